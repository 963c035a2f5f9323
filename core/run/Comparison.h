#pragma once
#include <optional>
#include <string>
#include <vector>

// Figures for comparing methods over many runs: rank tests on final gaps, effect sizes, and
// quartile bands of convergence curves. Lower values are better everywhere (gaps, lengths,
// times), as in every figure a run reports.

// The two-sided Mann-Whitney U test of two independent samples. It assumes only that the runs
// of each method are independent and that their values can be ordered; it tests whether one
// method's values tend to be larger than the other's, not whether their means differ.
struct MannWhitneyResult {
    double u = 0.0;       // pairs (a, b) with a > b, a tie counting one half
    double pValue = 1.0;  // two-sided
    bool exact = false;   // from the exact distribution of the ranks (ties included), or normal
};

// Up to this many values in both samples together the p-value is exact: the distribution of the
// first sample's rank sum over every way of choosing its ranks, with the ties' midranks as
// observed. Above it the normal approximation with the tie and continuity corrections is used.
inline constexpr std::size_t MannWhitneyExactLimit = 60;

MannWhitneyResult MannWhitneyU(const std::vector<double>& a, const std::vector<double>& b);
MannWhitneyResult MannWhitneyUNormal(const std::vector<double>& a, const std::vector<double>& b);

// Holm's step-down correction of a family of p-values, returned in the given order: the
// smallest is multiplied by m, the next by m - 1, ..., each kept at least as large as the one
// before it and at most 1.
std::vector<double> HolmAdjusted(const std::vector<double>& pValues);

// Vargha and Delaney's A: the probability that a value of a is larger than one of b, ties
// counting one half. 0.5 means no difference; for gaps, A below 0.5 favours a.
double VarghaDelaneyA(const std::vector<double>& a, const std::vector<double>& b);

// The usual words for the size of |A - 0.5|: "negligible", "small", "medium" or "large".
std::string EffectSizeWord(double a);

// A convergence curve of one run: value y (a gap or a length) reached at x (processor seconds
// or generations), x increasing. A run holds its last value after it ends.
struct RunCurve {
    std::vector<double> x;
    std::vector<double> y;
};

// The run's value at t: its last point at or before t; none before its first point.
std::optional<double> CurveValueAt(const RunCurve& curve, double t);

// The first x at which the run's value is at or below the target; none if it never was.
std::optional<double> TimeToTarget(const RunCurve& curve, double target);

// The sample quantile with linear interpolation between order statistics (the default of R
// and NumPy): q = 0.5 is the median. The values need not be sorted; none when empty.
std::optional<double> Quantile(std::vector<double> values, double q);

// The median and quartiles of the runs at each point of the grid. A grid point before every
// run's first point is left out; runs that ended earlier hold their last value.
struct QuartileBand {
    std::vector<double> x;
    std::vector<double> lower;   // first quartile
    std::vector<double> median;
    std::vector<double> upper;   // third quartile
};

QuartileBand ComputeQuartileBand(const std::vector<RunCurve>& runs, const std::vector<double>& grid);

// Points from lo to hi, evenly spaced, or evenly spaced on a log scale when lo > 0 and asked.
std::vector<double> CurveGrid(double lo, double hi, int points, bool logScale);

// The empirical distribution of the time to a target: at each grid point, the share of all
// runs (those that never reached it included) that had reached the target by then.
std::vector<double> ReachedShare(const std::vector<RunCurve>& runs, double target,
                                 const std::vector<double>& grid);

// One method's final figures over its runs.
struct MethodResult {
    double finalValue = 0.0;          // gap in percent, or length where no optimum is known
    bool optimumReached = false;
    std::optional<double> timeToTarget;  // processor seconds; none if the target was missed
    double generations = 0.0;
};

struct MethodSummary {
    int runs = 0;
    double mean = 0.0;
    double stdDev = 0.0;  // sample deviation, divisor runs - 1 (0 for a single run)
    double median = 0.0;
    double best = 0.0;
    double worst = 0.0;
    int optimumReached = 0;
    std::optional<double> medianTimeToTarget;  // over the runs that reached it, counting misses as never
    double medianGenerations = 0.0;
};

MethodSummary SummariseMethod(const std::vector<MethodResult>& results);

// Every pair of methods compared on their final values: Mann-Whitney U, Holm-adjusted over
// all pairs, and A, with the verdict in words.
struct PairComparison {
    int first = 0;
    int second = 0;
    MannWhitneyResult test;
    double adjustedP = 1.0;
    double a = 0.5;       // A of the first against the second
    std::string verdict;  // e.g. "EAX is better than OX (p = 0.0002, A = 0.00, large)"
};

std::vector<PairComparison> ComparePairs(const std::vector<std::string>& names,
                                         const std::vector<std::vector<double>>& finals,
                                         double alpha = 0.05);
