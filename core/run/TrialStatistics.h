#pragma once
#include <cstdint>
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
