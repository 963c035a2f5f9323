#include "run/TrialStatistics.h"

#include <cmath>

TrialStatistics ComputeTrialStatistics(const std::vector<double>& values)
{
    TrialStatistics result;
    if (values.empty())
        return result;
    const double n = double(values.size());
    double sum = 0.0;
    for (double v : values)
        sum += v;
    result.mean = sum / n;
    double squares = 0.0;
    for (double v : values)
        squares += (v - result.mean) * (v - result.mean);
    result.stdDev = std::sqrt(squares / n);
    return result;
}

TrialStatistics ComputeTrialStatistics(const std::vector<int64_t>& values)
{
    return ComputeTrialStatistics(std::vector<double>(values.begin(), values.end()));
}
