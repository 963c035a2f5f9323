#pragma once
// tessera-run --grid: the sweep from its options to its CSV, on one process or on many.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Experiment.h"
#include "Peers.h"
#include "problem/Dane.h"

namespace tessera::cli {

struct SweepRequest {
    std::string grid;
    std::string csvPath;
    std::string settings;  // the CSV's first line: the options that set the runs, as given
    bool resume = false;
    bool curves = false;           // rows hold each run's processor seconds and curve
    int32_t trials = 1;
    int32_t jobs = 1;              // runs at once on each process
    std::optional<uint32_t> seed;  // base seed; from the CSV on --resume, else from the clock
};

// One combination of the grid made ready to run.
struct SweepSetting {
    DaneRec dane;
    ExperimentSettings settings;
    std::string parameterFile;  // its --config, read like its city file
};

// Tells whether an option name may vary in a grid; returns an error text.
using GridKeyCheck = std::function<std::string(const std::string& key)>;
// Parses the command line with the combination's options after it, as one run of its own.
using CombinationResolver = std::function<std::string(const std::vector<std::string>& arguments, SweepSetting& setting)>;

// Every check is made, on every process, before any run starts. Returns the exit status.
int RunGridSweep(Peers& peers, const SweepRequest& request, const GridKeyCheck& checkKey,
                 const CombinationResolver& resolve);

}  // namespace tessera::cli
