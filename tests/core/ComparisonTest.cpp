#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "run/CompareRuns.h"
#include "run/Comparison.h"

namespace {

// Samples whose U is exactly u: the first sample's values sit above u of the second's
// (b = 1..n2, a value just above c + 0.5 lies above c of them), filled from the largest down,
// all distinct so that no ties change the distribution.
std::pair<std::vector<double>, std::vector<double>> SamplesWithU(int n1, int n2, int u) {
    std::vector<double> a(static_cast<std::size_t>(n1)), b;
    for (int j = 1; j <= n2; ++j) b.push_back(j);
    for (int i = n1 - 1; i >= 0; --i) {
        const int above = std::min(n2, u);
        a[static_cast<std::size_t>(i)] = above + 0.5 + 0.001 * i;
        u -= above;
    }
    return {a, b};
}

// The two-sided p-value by listing every split of the pooled values: an oracle independent of
// the rank-sum counting.
double EnumeratedP(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> all(a);
    all.insert(all.end(), b.begin(), b.end());
    const auto uOf = [&](unsigned mask) {
        std::vector<double> x, y;
        for (std::size_t i = 0; i < all.size(); ++i) ((mask >> i) & 1u ? x : y).push_back(all[i]);
        double u = 0;
        for (double p : x)
            for (double q : y) u += p > q ? 1.0 : (p == q ? 0.5 : 0.0);
        return u;
    };
    const double observed = uOf((1u << a.size()) - 1);
    double below = 0, above = 0, total = 0;
    for (unsigned mask = 0; mask < (1u << all.size()); ++mask) {
        if (static_cast<std::size_t>(__builtin_popcount(mask)) != a.size()) continue;
        const double u = uOf(mask);
        total += 1;
        below += u <= observed + 1e-9;
        above += u >= observed - 1e-9;
    }
    return std::min(1.0, 2.0 * std::min(below, above) / total);
}

TEST(ComparisonTest, MannWhitneyMatchesAPublishedExample)
{
    // SciPy's documented example: U = 17, exact p = 0.1111, normal approximation 0.11135.
    const std::vector<double> males{19, 22, 16, 29, 24}, females{20, 11, 17, 12};
    const MannWhitneyResult exact = MannWhitneyU(males, females);
    EXPECT_TRUE(exact.exact);
    EXPECT_DOUBLE_EQ(exact.u, 17.0);
    EXPECT_NEAR(exact.pValue, 0.1111111111, 1e-9);
    EXPECT_NEAR(MannWhitneyUNormal(males, females).pValue, 0.11134688653314041, 1e-9);
}

TEST(ComparisonTest, MannWhitneyMeetsTheCriticalValuesOfTheTable)
{
    // Two-sided critical values of U at the 0.05 level: a U at the value is significant, one
    // above it is not.
    struct Critical {
        int n1, n2, u;
    };
    for (const Critical c : {Critical{5, 5, 2}, Critical{5, 10, 8}, Critical{8, 8, 13}, Critical{10, 10, 23},
                             Critical{20, 20, 127}}) {
        SCOPED_TRACE(std::to_string(c.n1) + " x " + std::to_string(c.n2));
        const auto [a, b] = SamplesWithU(c.n1, c.n2, c.u);
        const MannWhitneyResult at = MannWhitneyU(a, b);
        EXPECT_TRUE(at.exact);
        EXPECT_DOUBLE_EQ(at.u, c.u);
        EXPECT_LE(at.pValue, 0.05);
        const auto [a1, b1] = SamplesWithU(c.n1, c.n2, c.u + 1);
        EXPECT_GT(MannWhitneyU(a1, b1).pValue, 0.05);
    }
}

TEST(ComparisonTest, MannWhitneyWithTiesCountsEverySplit)
{
    const std::pair<std::vector<double>, std::vector<double>> cases[] = {
        {{1, 2, 2, 3, 5}, {2, 3, 3, 4}},
        {{0.5, 0.5, 0.5, 1.0}, {0.5, 1.0, 1.0, 1.5, 2.0, 2.0}},
        {{7, 7, 7}, {7, 7, 7, 8}},
        {{4, 4}, {4, 4}},
    };
    for (const auto& [a, b] : cases) {
        const MannWhitneyResult result = MannWhitneyU(a, b);
        EXPECT_TRUE(result.exact);
        EXPECT_NEAR(result.pValue, EnumeratedP(a, b), 1e-12);
    }
}

TEST(ComparisonTest, LargeSamplesUseTheNormalApproximationWhichTheExactCountApproaches)
{
    std::vector<double> a, b;
    for (int i = 0; i < 30; ++i) {
        a.push_back(i + 3.5);
        b.push_back(i);
    }
    const MannWhitneyResult exact = MannWhitneyU(a, b);
    const MannWhitneyResult normal = MannWhitneyUNormal(a, b);
    ASSERT_TRUE(exact.exact);
    EXPECT_NEAR(exact.pValue, normal.pValue, 0.01);

    a.push_back(100);  // 61 values: above the exact limit
    const MannWhitneyResult large = MannWhitneyU(a, b);
    EXPECT_FALSE(large.exact);
    EXPECT_DOUBLE_EQ(large.pValue, MannWhitneyUNormal(a, b).pValue);
    EXPECT_DOUBLE_EQ(MannWhitneyU({1, 1, 1}, {1, 1}).pValue, 1.0);
}

TEST(ComparisonTest, HolmAdjustsInStepsAndKeepsTheOrder)
{
    const std::vector<double> adjusted = HolmAdjusted({0.01, 0.04, 0.03, 0.005});
    const std::vector<double> expected{0.03, 0.06, 0.06, 0.02};
    ASSERT_EQ(adjusted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(adjusted[i], expected[i], 1e-12);
    EXPECT_EQ(HolmAdjusted({0.5, 0.6}), (std::vector<double>{1.0, 1.0}));
    EXPECT_TRUE(HolmAdjusted({}).empty());
}

TEST(ComparisonTest, VarghaDelaneyACountsTiesAsHalf)
{
    struct Case {
        std::vector<double> a, b;
        double expected;
        const char* word;
    };
    const Case cases[] = {
        {{1, 2, 3}, {2, 2, 4}, 3.0 / 9.0, "medium"},
        {{5, 6}, {1, 2}, 1.0, "large"},
        {{1, 2}, {1, 2}, 0.5, "negligible"},
        {{1, 2, 3, 4}, {2.5, 3.5, 4.5, 0.5}, 7.0 / 16.0, "small"},
    };
    for (const Case& c : cases) {
        const double a = VarghaDelaneyA(c.a, c.b);
        EXPECT_NEAR(a, c.expected, 1e-12);
        EXPECT_EQ(EffectSizeWord(a), c.word);
    }
}

TEST(ComparisonTest, QuartileBandHoldsTheLastValueOfRunsThatEndedEarly)
{
    const std::vector<RunCurve> runs = {
        {{0, 1, 2, 3}, {10, 8, 6, 4}},
        {{0, 1}, {12, 9}},  // ended after one step: holds 9
        {{1, 2, 3, 4}, {11, 7, 5, 3}},  // started late: absent at 0
    };
    const QuartileBand band = ComputeQuartileBand(runs, {-1, 0, 2, 4});
    EXPECT_EQ(band.x, (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(band.median, (std::vector<double>{11, 7, 4}));
    EXPECT_EQ(band.lower, (std::vector<double>{10.5, 6.5, 3.5}));
    EXPECT_EQ(band.upper, (std::vector<double>{11.5, 8, 6.5}));

    EXPECT_EQ(ReachedShare(runs, 6, {0, 2, 3, 4}), (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 2.0 / 3}));
}

TEST(ComparisonTest, MethodSummaryCountsMissesAsNever)
{
    std::vector<MethodResult> results = {
        {0.0, true, 2.0, 100}, {1.0, false, std::nullopt, 300}, {0.0, true, 4.0, 200}, {3.0, false, std::nullopt, 50}};
    MethodSummary s = SummariseMethod(results);
    EXPECT_EQ(s.runs, 4);
    EXPECT_DOUBLE_EQ(s.mean, 1.0);
    EXPECT_NEAR(s.stdDev, std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(s.median, 0.5);
    EXPECT_DOUBLE_EQ(s.best, 0.0);
    EXPECT_DOUBLE_EQ(s.worst, 3.0);
    EXPECT_EQ(s.optimumReached, 2);
    EXPECT_DOUBLE_EQ(s.medianGenerations, 150);
    EXPECT_FALSE(s.medianTimeToTarget.has_value());  // half missed: the median run never got there

    results.push_back({0.0, true, 6.0, 100});
    s = SummariseMethod(results);
    ASSERT_TRUE(s.medianTimeToTarget.has_value());
    EXPECT_DOUBLE_EQ(*s.medianTimeToTarget, 6.0);
}

TEST(ComparisonTest, PairsNameTheWinnerInWords)
{
    const std::vector<double> eax{0, 0, 0, 0.01, 0, 0, 0.02, 0, 0, 0};
    const std::vector<double> ox{5.1, 4.8, 6.0, 5.5, 4.9, 5.2, 6.3, 5.0, 5.8, 4.7};
    const std::vector<double> pmx{5.0, 4.9, 6.1, 5.4, 5.0, 5.3, 6.2, 5.1, 5.7, 4.8};
    const std::vector<PairComparison> pairs = ComparePairs({"OX", "PMX", "EAX"}, {ox, pmx, eax});
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].verdict.rfind("no difference shown between OX and PMX", 0), 0u) << pairs[0].verdict;
    EXPECT_EQ(pairs[1].verdict.rfind("EAX is better than OX (p = ", 0), 0u) << pairs[1].verdict;
    EXPECT_NE(pairs[2].verdict.find("large)"), std::string::npos);
    for (const PairComparison& pair : pairs) EXPECT_GE(pair.adjustedP, pair.test.pValue);
}

TEST(ComparisonTest, TheTableOfAComparisonFollowsFromItsRowsAlone)
{
    const std::string rows =
        "# settings\nheader\n"
        "1,a.params,1,1,110,10,50,40,2.0,0:0.1:150 40:1.5:110\n"
        "2,a.params,2,2,100,0,60,30,3.0,0:0.1:140 30:2.5:100\n"
        "3,b.params,1,3,120,20,50,10,1.0,0:0.1:130 10:0.5:120\n";
    std::vector<tessera::CompareRun> runs;
    ASSERT_EQ(tessera::ReadCompareRuns(rows, {"a.params", "b.params"}, runs), "");
    ASSERT_EQ(runs.size(), 3u);
    // A: gaps 10 and 0; the target of 10 % reached at 1.5 s and 2.5 s. B: one run, gap 20, missed.
    EXPECT_EQ(tessera::SummaryCsv({{"A", "B"}, 100.0, 10.0}, runs),
              "method,runs,mean gap (%),standard deviation,median,best,worst,optimum reached,median time to target (s),"
              "median generations\n"
              "A,2,5,7.07107,5,0,10,1,2,55\n"
              "B,1,20,0,20,20,20,0,,50\n");

    EXPECT_NE(tessera::ReadCompareRuns("# s\nh\n1,a.params,1,1,110,10,50,40,2.0,0:0.1:150 40:1.5:160\n",
                                            {"a.params"}, runs)
                  .find("line 3: the curve's point '40:1.5:160'"),
              std::string::npos);
    EXPECT_NE(tessera::ReadCompareRuns("# s\nh\n1,c.params,1,1,110,10,50,40,2.0,0:0.1:150\n", {"a.params"}, runs)
                  .find("its method 'c.params' is not one of the comparison's"),
              std::string::npos);
}

TEST(ComparisonTest, AThinnedCurveKeepsItsEndsItsSpansAndItsTimeToTheTarget)
{
    std::vector<tessera::CurvePoint> curve;
    for (int g = 0; g < 5000; ++g)
        curve.push_back({g, 0.001 * (g + 1), 100000.0 - g});
    const double target = 100000.0 - 3333;
    const std::vector<tessera::CurvePoint> thin = tessera::ThinnedCurve(curve, 50, target);
    EXPECT_LE(thin.size(), 2u * 50 + 3);
    EXPECT_EQ(thin.front().generation, 0);
    EXPECT_EQ(thin.back().generation, 4999);
    const auto reached = [](const std::vector<tessera::CurvePoint>& points, double length) {
        for (const tessera::CurvePoint& p : points)
            if (p.bestLength <= length)
                return p.processorSeconds;
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(reached(thin, target), reached(curve, target));
    // Every 100 generations ends a span: the thinned curve holds the value there.
    for (int g = 99; g < 5000; g += 100) {
        const auto at = std::find_if(thin.rbegin(), thin.rend(), [g](const auto& p) { return p.generation <= g; });
        ASSERT_NE(at, thin.rend());
        EXPECT_EQ(at->generation, g);
    }
    EXPECT_EQ(tessera::ThinnedCurve(std::vector<tessera::CurvePoint>(curve.begin(), curve.begin() + 20), 50, target).size(), 20u);
}

}  // namespace
