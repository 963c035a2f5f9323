#include "run/Comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

namespace {

// Midranks of the values of both samples together, doubled so that ties stay whole numbers.
std::vector<long> DoubledMidranks(const std::vector<double>& all) {
    std::vector<std::size_t> order(all.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return all[i] < all[j]; });
    std::vector<long> ranks(all.size());
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start;
        while (end + 1 < order.size() && all[order[end + 1]] == all[order[start]]) ++end;
        // Positions start..end (from 0) share the ranks start+1..end+1, whose mean doubled is:
        const long doubled = static_cast<long>(start + end + 2);
        for (std::size_t k = start; k <= end; ++k) ranks[order[k]] = doubled;
        start = end + 1;
    }
    return ranks;
}

double PairsAbove(const std::vector<double>& a, const std::vector<double>& b) {
    double u = 0.0;
    for (double x : a)
        for (double y : b) u += x > y ? 1.0 : (x == y ? 0.5 : 0.0);
    return u;
}

double NormalUpperTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// How many ways of choosing n1 of the ranks give each doubled rank sum; the ranks with their
// ties as observed, so this is the distribution conditional on the ties.
std::vector<double> RankSumCounts(const std::vector<long>& ranks, std::size_t n1) {
    const long maxSum = std::accumulate(ranks.begin(), ranks.end(), 0L);
    // ways[k][s]: subsets of k ranks seen so far whose doubled sum is s.
    std::vector<std::vector<double>> ways(n1 + 1, std::vector<double>(maxSum + 1, 0.0));
    ways[0][0] = 1.0;
    for (long r : ranks)
        for (std::size_t k = n1; k >= 1; --k)
            for (long s = maxSum; s >= r; --s) ways[k][s] += ways[k - 1][s - r];
    return ways[n1];
}

}  // namespace

MannWhitneyResult MannWhitneyUNormal(const std::vector<double>& a, const std::vector<double>& b) {
    MannWhitneyResult result;
    result.u = PairsAbove(a, b);
    const double n1 = static_cast<double>(a.size()), n2 = static_cast<double>(b.size());
    if (a.empty() || b.empty()) return result;
    std::vector<double> all(a);
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    double tieSum = 0.0;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = start;
        while (end + 1 < all.size() && all[end + 1] == all[start]) ++end;
        const double t = static_cast<double>(end - start + 1);
        tieSum += t * t * t - t;
        start = end + 1;
    }
    const double n = n1 + n2;
    const double variance = n1 * n2 / 12.0 * ((n + 1.0) - tieSum / (n * (n - 1.0)));
    if (variance <= 0.0) return result;  // every value equal: no evidence either way
    const double distance = std::abs(result.u - n1 * n2 / 2.0) - 0.5;
    result.pValue = std::min(1.0, 2.0 * NormalUpperTail(std::max(0.0, distance) / std::sqrt(variance)));
    return result;
}

MannWhitneyResult MannWhitneyU(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty() || a.size() + b.size() > MannWhitneyExactLimit) return MannWhitneyUNormal(a, b);
    std::vector<double> all(a);
    all.insert(all.end(), b.begin(), b.end());
    const std::vector<long> ranks = DoubledMidranks(all);
    const long observed = std::accumulate(ranks.begin(), ranks.begin() + static_cast<long>(a.size()), 0L);
    const std::vector<double> counts = RankSumCounts(ranks, a.size());
    const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
    double atMost = 0.0, atLeast = 0.0;
    for (long s = 0; s < static_cast<long>(counts.size()); ++s) {
        if (s <= observed) atMost += counts[s];
        if (s >= observed) atLeast += counts[s];
    }
    MannWhitneyResult result;
    result.u = PairsAbove(a, b);
    result.exact = true;
    result.pValue = std::min(1.0, 2.0 * std::min(atMost, atLeast) / total);
    return result;
}

std::vector<double> HolmAdjusted(const std::vector<double>& pValues) {
    const std::size_t m = pValues.size();
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return pValues[i] < pValues[j]; });
    std::vector<double> adjusted(m);
    double runningMax = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        runningMax = std::max(runningMax, std::min(1.0, static_cast<double>(m - k) * pValues[order[k]]));
        adjusted[order[k]] = runningMax;
    }
    return adjusted;
}

double VarghaDelaneyA(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty()) return 0.5;
    return PairsAbove(a, b) / (static_cast<double>(a.size()) * static_cast<double>(b.size()));
}

std::string EffectSizeWord(double a) {
    // Thresholds of Vargha and Delaney (2000) for A, folded about 0.5.
    const double distance = std::abs(a - 0.5);
    if (distance < 0.06) return "negligible";
    if (distance < 0.14) return "small";
    if (distance < 0.21) return "medium";
    return "large";
}

std::optional<double> CurveValueAt(const RunCurve& curve, double t) {
    const auto after = std::upper_bound(curve.x.begin(), curve.x.end(), t);
    if (after == curve.x.begin()) return std::nullopt;
    return curve.y[static_cast<std::size_t>(after - curve.x.begin()) - 1];
}

std::optional<double> TimeToTarget(const RunCurve& curve, double target) {
    for (std::size_t i = 0; i < curve.y.size(); ++i)
        if (curve.y[i] <= target) return curve.x[i];
    return std::nullopt;
}

std::optional<double> Quantile(std::vector<double> values, double q) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    // Without the test an infinite neighbour would turn an exact order statistic into NaN.
    if (fraction == 0.0) return values[below];
    return values[below] + fraction * (values[above] - values[below]);
}

QuartileBand ComputeQuartileBand(const std::vector<RunCurve>& runs, const std::vector<double>& grid) {
    QuartileBand band;
    std::vector<double> values;
    for (double t : grid) {
        values.clear();
        for (const RunCurve& run : runs)
            if (const auto value = CurveValueAt(run, t)) values.push_back(*value);
        if (values.empty()) continue;
        band.x.push_back(t);
        band.lower.push_back(*Quantile(values, 0.25));
        band.median.push_back(*Quantile(values, 0.5));
        band.upper.push_back(*Quantile(values, 0.75));
    }
    return band;
}

std::vector<double> CurveGrid(double lo, double hi, int points, bool logScale) {
    std::vector<double> grid;
    if (points < 2 || !(hi > lo)) return {lo};
    const bool useLog = logScale && lo > 0.0;
    for (int i = 0; i < points; ++i) {
        const double f = static_cast<double>(i) / (points - 1);
        grid.push_back(useLog ? lo * std::pow(hi / lo, f) : lo + f * (hi - lo));
    }
    return grid;
}

std::vector<double> ReachedShare(const std::vector<RunCurve>& runs, double target,
                                 const std::vector<double>& grid) {
    std::vector<double> times;
    for (const RunCurve& run : runs)
        if (const auto t = TimeToTarget(run, target)) times.push_back(*t);
    std::sort(times.begin(), times.end());
    std::vector<double> share;
    for (double t : grid) {
        const auto reached = std::upper_bound(times.begin(), times.end(), t) - times.begin();
        share.push_back(runs.empty() ? 0.0 : static_cast<double>(reached) / static_cast<double>(runs.size()));
    }
    return share;
}

MethodSummary SummariseMethod(const std::vector<MethodResult>& results) {
    MethodSummary summary;
    summary.runs = static_cast<int>(results.size());
    if (results.empty()) return summary;
    std::vector<double> finals, generations, times;
    for (const MethodResult& r : results) {
        finals.push_back(r.finalValue);
        generations.push_back(r.generations);
        times.push_back(r.timeToTarget.value_or(std::numeric_limits<double>::infinity()));
        summary.optimumReached += r.optimumReached ? 1 : 0;
    }
    const double n = static_cast<double>(finals.size());
    summary.mean = std::accumulate(finals.begin(), finals.end(), 0.0) / n;
    double squares = 0.0;
    for (double v : finals) squares += (v - summary.mean) * (v - summary.mean);
    summary.stdDev = finals.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    summary.median = *Quantile(finals, 0.5);
    summary.best = *std::min_element(finals.begin(), finals.end());
    summary.worst = *std::max_element(finals.begin(), finals.end());
    summary.medianGenerations = *Quantile(generations, 0.5);
    // A miss counts as never, so the median exists only when at least half the runs got there.
    const double medianTime = *Quantile(times, 0.5);
    if (std::isfinite(medianTime)) summary.medianTimeToTarget = medianTime;
    return summary;
}

namespace {

std::string PairVerdict(const std::string& first, const std::string& second, double p, double a, double alpha) {
    char figures[96];
    std::snprintf(figures, sizeof figures, " (p = %.4g, A = %.2f, %s)", p, a, EffectSizeWord(a).c_str());
    if (p >= alpha) return "no difference shown between " + first + " and " + second + figures;
    // Lower values are better, so the method whose values tend to be smaller wins.
    const bool firstWins = a < 0.5;
    return (firstWins ? first : second) + " is better than " + (firstWins ? second : first) + figures;
}

}  // namespace

std::vector<PairComparison> ComparePairs(const std::vector<std::string>& names,
                                         const std::vector<std::vector<double>>& finals, double alpha) {
    std::vector<PairComparison> pairs;
    for (int i = 0; i < static_cast<int>(finals.size()); ++i)
        for (int j = i + 1; j < static_cast<int>(finals.size()); ++j) {
            PairComparison pair;
            pair.first = i;
            pair.second = j;
            pair.test = MannWhitneyU(finals[i], finals[j]);
            pair.a = VarghaDelaneyA(finals[i], finals[j]);
            pairs.push_back(pair);
        }
    std::vector<double> raw;
    for (const PairComparison& pair : pairs) raw.push_back(pair.test.pValue);
    const std::vector<double> adjusted = HolmAdjusted(raw);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        pairs[k].adjustedP = adjusted[k];
        pairs[k].verdict = PairVerdict(names[pairs[k].first], names[pairs[k].second], adjusted[k], pairs[k].a, alpha);
    }
    return pairs;
}
