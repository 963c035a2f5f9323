#pragma once
// The report of a comparison of methods, made from the rows of its runs alone: the table per
// method, the pairwise tests, the convergence bands, the share of runs that reached the target,
// each as CSV, and the same figures as SVG pictures. The same rows make the same bytes, so a
// paper's figure can be made again from the file of runs.
#include <string>
#include <vector>

#include "Experiment.h"

namespace tessera::cli {

// One finished run of one method, as its row in the runs' CSV holds it.
struct CompareRun {
    int method = 0;
    double bestLength = 0.0;
    long long generations = 0;
    double processorSeconds = 0.0;
    std::vector<Improvement> curve;  // the best after each improvement, generation 0's first
};

// Reads the runs' CSV of a comparison (the sweep's settings line, its header, one row per run)
// whose method column holds one of methodKeys. Returns an error text, empty when it reads.
std::string ReadCompareRuns(const std::string& text, const std::vector<std::string>& methodKeys,
                            std::vector<CompareRun>& runs);

struct ReportFile {
    std::string name;  // within the report's folder
    std::string text;
};

struct CompareSettings {
    std::vector<std::string> names;  // one per method
    double optimum = 0.0;            // 0: unknown, the figures are lengths
    double targetGap = 1.0;          // percent above the optimum; without one, no target
};

std::vector<ReportFile> CompareReport(const CompareSettings& settings, const std::vector<CompareRun>& runs);

}  // namespace tessera::cli
