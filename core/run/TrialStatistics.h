#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Figures of a test series, kept apart from the window so they can be checked on their own.
struct TrialStatistics {
    double mean = 0.0;
    // Population standard deviation: the divisor is the number of trials, not one less.
    double stdDev = 0.0;
};

// Mean and deviation of the given figures; both 0 when there are none.
TrialStatistics ComputeTrialStatistics(const std::vector<double>& values);
TrialStatistics ComputeTrialStatistics(const std::vector<int64_t>& values);

// The spread of a series beside its mean; all 0 when there are no figures.
struct TrialSpread {
    double min = 0.0;
    double median = 0.0;  // of an even count, the mean of the two middle figures
    double max = 0.0;
};

TrialSpread ComputeTrialSpread(const std::vector<double>& values);
TrialSpread ComputeTrialSpread(const std::vector<int64_t>& values);

// One finished trial of a series, as its CSV lists it.
struct TrialRow {
    int32_t trial = 0;  // from 1
    uint32_t seed = 0;
    double bestLength = 0.0;
    int64_t generations = 0;
    int64_t bestGeneration = 0;  // the generation that found the best length
    double seconds = 0.0;
};

// One row per trial (the gap left empty without an optimum above 0), then the rows mean,
// standard deviation, min, median and max under best length and generations. The windows'
// results and tessera-run --csv write this one text.
std::string TrialsCsvText(const std::vector<TrialRow>& trials, double optimum);
