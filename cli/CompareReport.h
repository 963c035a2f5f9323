#pragma once
// The report of a comparison of methods, made from the rows of its runs alone: the table per
// method, the pairwise tests, the convergence bands, the share of runs that reached the target,
// each as CSV, and the same figures as SVG pictures. The same rows make the same bytes, so a
// paper's figure can be made again from the file of runs.
#include <string>
#include <vector>

#include "run/CompareRuns.h"

namespace tessera::cli {

struct ReportFile {
    std::string name;  // within the report's folder
    std::string text;
};

std::vector<ReportFile> CompareReport(const CompareSettings& settings, const std::vector<CompareRun>& runs);

}  // namespace tessera::cli
