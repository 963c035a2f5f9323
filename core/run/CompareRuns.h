#pragma once
// The runs of a comparison of methods as tessera-run --compare keeps them (one CSV row a run,
// its curve in one field), and the tables made from them. The command line and the windows
// read the same rows with the same functions, so they give the same table.
#include <cstdint>
#include <string>
#include <vector>

#include "run/Comparison.h"

namespace tessera {

// A moment a run's best got shorter.
struct CurvePoint {
    int64_t generation = 0;
    double processorSeconds = 0.0;
    double bestLength = 0.0;
};

// "generation:seconds:length" points separated by blanks, and back; ReadCurve returns what is
// wrong (a point that does not read, or one that is not shorter and later than the one before).
std::string CurveText(const std::vector<CurvePoint>& curve);
std::string ReadCurve(const std::string& text, std::vector<CurvePoint>& curve);

// At most about 2 x points + 3 of a curve's points, for a window that keeps many runs: the first
// and the last, the last of each of `points` even spans of generations and of `points` spans of
// processor seconds even on a log scale (so the curve is exact at every span's end, on either
// axis), and the first at or below keepAtOrBelow (so the time to that length is the curve's own).
std::vector<CurvePoint> ThinnedCurve(const std::vector<CurvePoint>& curve, int points, double keepAtOrBelow);

// One finished run of one method.
struct CompareRun {
    int method = 0;
    double bestLength = 0.0;
    long long generations = 0;
    double processorSeconds = 0.0;
    std::vector<CurvePoint> curve;  // generation 0's best first
};

// Reads the runs' CSV (the sweep's settings line, its header, one row per run) whose method
// column holds one of methodKeys. Returns an error text naming the line, empty when it reads.
std::string ReadCompareRuns(const std::string& text, const std::vector<std::string>& methodKeys,
                            std::vector<CompareRun>& runs);

struct CompareSettings {
    std::vector<std::string> names;  // one per method
    double optimum = 0.0;            // 0: unknown, the figures are lengths
    double targetGap = 1.0;          // percent above the optimum; without one, no target
};

// What a run is judged by: its gap in percent when the optimum is known, else its length.
double CompareFigure(double length, double optimum);
RunCurve CurveOf(const CompareRun& run, double optimum, bool bySeconds);
std::vector<std::vector<RunCurve>> CurvesByMethod(const CompareSettings& settings, const std::vector<CompareRun>& runs,
                                                  bool bySeconds);
std::vector<std::vector<double>> FinalsByMethod(const CompareSettings& settings, const std::vector<CompareRun>& runs);
// From the first improvement any run recorded to the end of the longest run: 120 points,
// spaced on a log scale for seconds.
std::vector<double> CompareGrid(const std::vector<CompareRun>& runs, bool bySeconds);
std::vector<MethodSummary> SummariesByMethod(const CompareSettings& settings, const std::vector<CompareRun>& runs);

// The tables as CSV text.
std::string SummaryCsv(const CompareSettings& settings, const std::vector<CompareRun>& runs);
std::string PairsCsv(const CompareSettings& settings, const std::vector<std::vector<double>>& finals);
std::string BandsCsv(const CompareSettings& settings, const std::vector<std::vector<RunCurve>>& curves,
                     const std::vector<double>& grid, const char* xName);
std::string ReachedCsv(const CompareSettings& settings, const std::vector<std::vector<RunCurve>>& curves,
                       const std::vector<double>& grid);

}  // namespace tessera
