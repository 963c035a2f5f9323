#pragma once
// Trials of tessera-run: each one a full set-up and run with its own seed, watched through the
// host so budgets can stop it and the trace can record it; then the records written out.
// Trials go side by side on several threads: each owns its run, its random source and its
// host, so they reach what they reach one after the other, and their records come in trial order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "problem/Dane.h"
#include "problem/SafeWrite.h"
#include "run/RunSetup.h"

namespace tessera::cli {

struct ExperimentSettings {
    int32_t trials = 1;
    uint32_t seed = 0;                      // trial k runs with seed + k
    std::optional<PresetCities> cities;     // made once: an instance, or cities of --city-seed
    double optimum = 0.0;                   // 0: not known
    double timeLimit = 0.0;                 // seconds per trial, 0: none
    int64_t evaluations = 0;                // per trial, 0: none
    int32_t traceEvery = 1;
    SafeFileWriter* trace = nullptr;        // the trace's rows go there, in trial order, as trials end
    bool progress = false;
    int32_t jobs = 1;                       // threads running trials side by side
    bool stopAtOptimum = false;             // a trial ends once its best reaches the optimum
};

// A moment a trial's best got shorter: seconds since its set-up began, and the new best.
struct Improvement {
    double seconds = 0.0;
    double bestLength = 0.0;
    int64_t generation = 0;
    double processorSeconds = 0.0;  // of the trial's own thread since its set-up began
};

struct TrialResult {
    int32_t trial = 0;
    uint32_t seed = 0;
    double bestLength = 0.0;    // exact under a TSPLIB metric (the engine keeps single precision)
    double startLength = 0.0;
    double setUpSeconds = 0.0;
    int64_t generations = 0;
    int64_t bestGeneration = 0;
    double seconds = 0.0;
    double processorSeconds = 0.0;  // of the trial's own thread: all of its work when it runs on one
    std::vector<int32_t> bestTour;  // city numbers in visiting order
    std::vector<Improvement> improvements;  // generation 0's best first
    CityTable cities;               // the trial's cities on the plane
};

struct ExperimentResult {
    std::vector<TrialResult> trials;
    std::string error;  // set when a set-up failed or the trace could not be written
};

ExperimentResult RunExperiment(const DaneRec& dane, const ExperimentSettings& settings);

using tessera::GapPercent;

// One row per trial, then the summary rows; header with names and units.
// Every trial's improvements: trial, seconds, best length and the gap when the optimum is known.
std::string ConvergenceCsv(const std::vector<TrialResult>& trials, double optimum);
std::string TrialsCsv(const std::vector<TrialResult>& trials, double optimum);
std::string TraceCsvHeader();

}  // namespace tessera::cli
