#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"

namespace tessera {
namespace {

using namespace test;

using Operator = OperatorStep;

const Row P1 = {1, 2, 3, 4, 5, 6, 7, 8};
const Row P2 = {3, 7, 5, 1, 6, 8, 2, 4};
const std::vector<City> EightCities = {{10, 500}, {300, 80}, {620, 900}, {910, 130},
                                       {450, 450}, {70, 880}, {800, 620}, {230, 260}};

struct ExampleCase {
    const char* name;
    friend void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }
    Operator op;
    bool withCuts;
    Row c1;
    Row c2;
};

const std::vector<ExampleCase> Examples = {
    {"OX", &CrossoverOX, true, {7, 1, 8, 4, 5, 6, 2, 3}, {3, 4, 5, 1, 6, 8, 7, 2}},
    {"PMX", &CrossoverPMX, true, {4, 2, 3, 1, 6, 8, 7, 5}, {3, 7, 8, 4, 5, 6, 2, 1}},
    {"CX", &CrossoverCX, false, {1, 7, 3, 4, 5, 6, 2, 8}, {3, 2, 5, 1, 6, 8, 7, 4}},
};

class CrossoverExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(CrossoverExample, ChildrenReplaceTheirParents)
{
    const ExampleCase& c = GetParam();
    RunFixture f(EightCities, 2);
    f.SetRows({P1, P2});
    std::vector<uint32_t> draws = {0, 0, 1};  // passes; a = 0, b = 1
    if (c.withCuts)
        draws.insert(draws.end(), {3, 6});
    ScriptedRandom script(draws);
    Apply(c.op, f.pop());
    EXPECT_EQ(f.GetRow(0), c.c1);
    EXPECT_EQ(f.GetRow(1), c.c2);
    EXPECT_EQ(f.state().Crossingcnt, 1);
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST_P(CrossoverExample, EqualParentsAndForbiddenCutsAreDrawnAgain)
{
    // P1 in row 1 and P2 in row 0: a = b = 1 is drawn again, then a = 1, b = 0. The cut pairs
    // (0, 8), (5, 5) and (8, 0) are drawn again before (6, 3).
    const ExampleCase& c = GetParam();
    RunFixture f(EightCities, 2);
    f.SetRows({P2, P1});
    std::vector<uint32_t> draws = {0, 1, 1, 1, 0};
    if (c.withCuts)
        draws.insert(draws.end(), {0, 8, 5, 5, 8, 0, 6, 3});
    ScriptedRandom script(draws);
    Apply(c.op, f.pop());
    EXPECT_EQ(f.GetRow(1), c.c1);
    EXPECT_EQ(f.GetRow(0), c.c2);
    EXPECT_EQ(script.Remaining(), 0u);
}

double ClosedLength(const PopulacjaRec& pop, const Row& row)
{
    double length = 0;
    for (size_t k = 0; k < row.size(); ++k)
        length += pop.Dist(row[k], row[(k + 1) % row.size()]);
    return length;
}

TEST_P(CrossoverExample, LocalOptimizationKeepsTheTwoShortestOfTheFamily)
{
    const ExampleCase& c = GetParam();
    RunFixture f(EightCities, 2);
    f.dane().Typoptymal = tessera::Optimisation::Local;
    f.SetRows({P1, P2});
    std::vector<uint32_t> draws = {0, 0, 1};
    if (c.withCuts)
        draws.insert(draws.end(), {3, 6});
    ScriptedRandom script(draws);
    Apply(c.op, f.pop());

    std::vector<Row> family = {c.c1, c.c2, P1, P2};
    std::stable_sort(family.begin(), family.end(), [&](const Row& a, const Row& b) {
        return ClosedLength(f.pop(), a) < ClosedLength(f.pop(), b);
    });
    EXPECT_EQ(f.GetRow(0), family[0]);
    EXPECT_EQ(f.GetRow(1), family[1]);
}

INSTANTIATE_TEST_SUITE_P(Crossover, CrossoverExample, ::testing::ValuesIn(Examples),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
    Operator op;
};

class CrossoverEveryCutPair : public ::testing::TestWithParam<CutCase> {};

TEST_P(CrossoverEveryCutPair, ChildrenArePermutations)
{
    for (uint32_t lo = 0; lo < 8; ++lo) {
        for (uint32_t hi = lo + 1; hi <= 8; ++hi) {
            if (lo == 0 && hi == 8)
                continue;
            SCOPED_TRACE(testing::Message() << "segment " << lo << ".." << hi);
            RunFixture f(EightCities, 2);
            f.SetRows({P1, P2});
            ScriptedRandom script({0, 0, 1, hi, lo});
            Apply(GetParam().op, f.pop());
            EXPECT_TRUE(IsPermutation(f.GetRow(0)));
            EXPECT_TRUE(IsPermutation(f.GetRow(1)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Crossover, CrossoverEveryCutPair,
                         ::testing::Values(CutCase{"OX", &CrossoverOX},
                                           CutCase{"PMX", &CrossoverPMX}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TwoCityCase {
    const char* name;
    friend void PrintTo(const TwoCityCase& c, std::ostream* os) { *os << c.name; }
    Operator op;
    uint32_t c1;
    uint32_t c2;
    bool exchanged;
};

class CrossoverOnTwoCities : public ::testing::TestWithParam<TwoCityCase> {};

TEST_P(CrossoverOnTwoCities, OxKeepsAndPmxExchangesTheParents)
{
    const TwoCityCase& c = GetParam();
    RunFixture f({{0, 0}, {9, 9}}, 2);
    f.SetRows({{1, 2}, {2, 1}});
    ScriptedRandom script({0, 0, 1, c.c1, c.c2});
    Apply(c.op, f.pop());
    EXPECT_EQ(f.GetRow(0), c.exchanged ? (Row{2, 1}) : (Row{1, 2}));
    EXPECT_EQ(f.GetRow(1), c.exchanged ? (Row{1, 2}) : (Row{2, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Crossover, CrossoverOnTwoCities,
    ::testing::Values(TwoCityCase{"OXFirst", &CrossoverOX, 0, 1, false},
                      TwoCityCase{"OXSecond", &CrossoverOX, 2, 1, false},
                      TwoCityCase{"PMXFirst", &CrossoverPMX, 1, 0, true},
                      TwoCityCase{"PMXSecond", &CrossoverPMX, 1, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeuristicCase {
    const char* name;
    friend void PrintTo(const HeuristicCase& c, std::ostream* os) { *os << c.name; }
    City fourth;
    Row child;
};

class HeuristicOfEqualParents : public ::testing::TestWithParam<HeuristicCase> {};

TEST_P(HeuristicOfEqualParents, FollowsTheTourTowardsTheShorterEdge)
{
    // City 3 at (200, 0) has city 2 at distance 100 and city 4 at the case's position.
    RunFixture f({{0, 0}, {100, 0}, {200, 0}, GetParam().fourth, {300, 100}}, 2);
    f.SetRows({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
    f.dane().Prawkrzyz = 0.6;
    ScriptedRandom script({0, 0, 1, 2,  // passes; a = 0, b = 1; start at position 2 (city 3)
                           DrawAt(0.6)});  // the second attempt fails
    Apply(CrossoverHeuristic, f.pop());
    EXPECT_EQ(f.GetRow(0), GetParam().child);
    EXPECT_EQ(f.GetRow(1), (Row{1, 2, 3, 4, 5}));
    EXPECT_EQ(f.state().Crossingcnt, 1);
    EXPECT_EQ(script.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Crossover, HeuristicOfEqualParents,
                         ::testing::Values(HeuristicCase{"SuccessorNearer", {250, 0}, {3, 4, 5, 1, 2}},
                                           HeuristicCase{"EqualEdgesGoToThePredecessor", {300, 0}, {3, 2, 1, 5, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeuristicCrossover, ChildIsATourBuiltFromTheParentsEdges)
{
    RunFixture f(EightCities, 2);
    for (uint32_t start = 0; start < 8; ++start) {
        f.SetRows({P1, P2});
        ScriptedRandom script({0, 0, 1, start, DrawOne});
        Apply(CrossoverHeuristic, f.pop());
        const Row child = f.GetRow(0);
        EXPECT_TRUE(IsPermutation(child)) << "start " << start;
        EXPECT_EQ(child[0], P1[start]);
        EXPECT_EQ(f.GetRow(1), P2);
    }
}

TEST(HeuristicCrossover, DeadEndTakesTheFirstListedUnvisitedCity)
{
    // From city 1 the greedy walk over the parents' edges goes 1 4 7 3 2; every neighbour of 2
    // is then visited. The scan by city number finds 5 in the row of city 1, although 6 lies
    // nearer to 2; 5 then leads to 6.
    RunFixture f({{200, 200}, {700, 700}, {200, 300}, {210, 200}, {200, 100}, {800, 800}, {220, 210}}, 2);
    f.SetRows({{4, 2, 3, 1, 5, 6, 7}, {4, 2, 3, 7, 6, 5, 1}});
    ScriptedRandom script({0, 0, 1, 3, DrawOne});
    Apply(CrossoverHeuristic, f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{1, 4, 7, 3, 2, 5, 6}));
    EXPECT_EQ(f.GetRow(1), (Row{4, 2, 3, 7, 6, 5, 1}));
    EXPECT_EQ(script.Remaining(), 0u);
}

struct CountCase {
    const char* name;
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
    Operator op;
    int32_t kodowanie;
    std::vector<uint32_t> extraDraws;  // after the parents, per crossover made
    std::vector<bool> attempts;        // which attempts pass the probability test
};

class CrossingCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(CrossingCount, CountsTheAttemptsThatPassedTheProbability)
{
    const CountCase& c = GetParam();
    RunFixture f({{0, 0}, {100, 0}, {200, 50}, {100, 300}, {0, 200}}, 4);
    const Row row = c.kodowanie == 0 ? Identity(5) : Row(5, 1);
    f.SetRows({row, row, row, row});
    f.dane().Kodowanie = tessera::Representation{c.kodowanie};
    f.dane().Prawkrzyz = 0.5;
    f.state().Crossingcnt = 99;
    std::vector<uint32_t> draws;
    for (bool pass : c.attempts) {
        draws.push_back(pass ? DrawBelow(0.5) : DrawAt(0.5));
        if (pass) {
            draws.insert(draws.end(), {2, 3});
            draws.insert(draws.end(), c.extraDraws.begin(), c.extraDraws.end());
        }
    }
    ScriptedRandom script(draws);
    Apply(c.op, f.pop());
    EXPECT_EQ(f.state().Crossingcnt, std::count(c.attempts.begin(), c.attempts.end(), true));
    EXPECT_EQ(script.Remaining(), 0u);
    for (int32_t i = 0; i < 4; ++i) {
        if (c.op == &CrossoverHeuristic)
            EXPECT_TRUE(IsPermutation(f.GetRow(i)));
        else
            EXPECT_EQ(f.GetRow(i), row) << "equal parents give equal children";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Crossover, CrossingCount,
    ::testing::Values(
        CountCase{"OX", &CrossoverOX, 0, {1, 3}, {false, true}},
        CountCase{"CX", &CrossoverCX, 0, {}, {true, true}},
        CountCase{"PMX", &CrossoverPMX, 0, {4, 2}, {true, false}},
        CountCase{"Heuristic", &CrossoverHeuristic, 0, {0}, {true, false, true, true}},
        CountCase{"ClassicOrdinal", &CrossoverClassic, 1, {2}, {false, true}},
        CountCase{"ClassicNone", &CrossoverClassic, 1, {2}, {false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassicCrossover, ExchangesTheTailsAfterAnInnerCut)
{
    RunFixture f({{0, 0}, {100, 0}, {200, 50}, {100, 300}, {0, 200}}, 2);
    f.dane().Kodowanie = tessera::Representation::Ordinal;
    f.SetRows({{5, 4, 3, 2, 1}, {1, 1, 1, 1, 1}});
    ScriptedRandom script({0, 0, 1, 0, 5, 2});  // the cuts 0 and 5 are drawn again
    Apply(CrossoverClassic, f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{5, 4, 1, 1, 1}));
    EXPECT_EQ(f.GetRow(1), (Row{1, 1, 3, 2, 1}));
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST(ClassicCrossover, LocalOptimizationKeepsTheTwoShortestCodes)
{
    // Ordinal codes over the rectangle: 1 2 1 1 is 1 3 2 4 (18), 1 1 2 1 is 1 2 4 3 (16).
    RunFixture f(Rectangle(), 2);
    f.dane().Kodowanie = tessera::Representation::Ordinal;
    f.dane().Typoptymal = tessera::Optimisation::Local;
    f.SetRows({{1, 2, 1, 1}, {1, 1, 2, 1}});
    ScriptedRandom script({0, 0, 1, 1});  // cut at 1: the children are 1 1 2 1 and 1 2 1 1
    Apply(CrossoverClassic, f.pop());
    // The two of length 16 are kept, the child before the parent; both codes stay encoded.
    EXPECT_EQ(f.GetRow(0), (Row{1, 1, 2, 1}));
    EXPECT_EQ(f.GetRow(1), (Row{1, 1, 2, 1}));
}

struct BestTwoCase {
    const char* name;
    friend void PrintTo(const BestTwoCase& c, std::ostream* os) { *os << c.name; }
    Row c1, c2, p1, p2;
    Row expected1, expected2;
};

class BestTwoOfFourCases : public ::testing::TestWithParam<BestTwoCase> {};

// Over the rectangle: 1 2 3 4, 2 3 4 1, 3 4 1 2 and 4 1 2 3 are 14 long, 1 2 4 3 is 16,
// 1 3 2 4 and 3 1 4 2 are 18.
TEST_P(BestTwoOfFourCases, KeepsTheShortestInC1AndTheRunnerUpInC2)
{
    const BestTwoCase& c = GetParam();
    RunFixture f(Rectangle(), 2);
    f.dane().Typoptymal = tessera::Optimisation::Local;
    Row c1 = c.c1;
    Row c2 = c.c2;
    Breeding(f.pop()).BestTwoOfFour(c1.data(), c2.data(), c.p1.data(), c.p2.data());
    EXPECT_EQ(c1, c.expected1);
    EXPECT_EQ(c2, c.expected2);
}

INSTANTIATE_TEST_SUITE_P(
    LocalOptimization, BestTwoOfFourCases,
    ::testing::Values(
        BestTwoCase{"ChildrenLongerThanParents", {1, 3, 2, 4}, {3, 1, 4, 2}, {1, 2, 4, 3}, {1, 2, 3, 4},
                    {1, 2, 3, 4}, {1, 2, 4, 3}},
        BestTwoCase{"SecondChildShortestOfAll", {1, 2, 4, 3}, {1, 2, 3, 4}, {1, 3, 2, 4}, {3, 1, 4, 2},
                    {1, 2, 3, 4}, {1, 2, 4, 3}},
        BestTwoCase{"AllEqual", {1, 2, 3, 4}, {2, 3, 4, 1}, {3, 4, 1, 2}, {4, 1, 2, 3},
                    {1, 2, 3, 4}, {2, 3, 4, 1}},
        BestTwoCase{"FirstChildTiesTheShorterParent", {1, 2, 3, 4}, {1, 3, 2, 4}, {2, 3, 4, 1}, {1, 2, 4, 3},
                    {1, 2, 3, 4}, {2, 3, 4, 1}},
        BestTwoCase{"SecondChildTiesTheShorterParent", {1, 3, 2, 4}, {2, 3, 4, 1}, {1, 2, 3, 4}, {1, 2, 4, 3},
                    {2, 3, 4, 1}, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessera
