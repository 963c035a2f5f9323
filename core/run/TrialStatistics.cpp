#include "run/TrialStatistics.h"

#include <algorithm>
#include <cmath>

#include "problem/Format.h"
#include "problem/Metric.h"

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

TrialSpread ComputeTrialSpread(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    return {sorted.front(), median, sorted.back()};
}

TrialSpread ComputeTrialSpread(const std::vector<int64_t>& values)
{
    return ComputeTrialSpread(std::vector<double>(values.begin(), values.end()));
}

namespace {

std::string Number(double value) { return std::isnan(value) ? std::string() : tessera::Format("%.15g", value); }

std::string SummaryRow(const char* name, double length, double generations)
{
    return tessera::Format("%s,,%s,,%s,,\n", name, Number(length).c_str(), Number(generations).c_str());
}

}  // namespace

std::string TrialsCsvText(const std::vector<TrialRow>& trials, double optimum)
{
    std::string text = "trial,seed,best length,gap (%),generations,generation of the best,time (s)\n";
    std::vector<double> lengths, generations;
    for (const TrialRow& t : trials) {
        const double gap = optimum > 0.0 ? tessera::GapPercent(t.bestLength, optimum) : std::nan("");
        text += tessera::Format("%d,%u,%s,%s,%lld,%lld,%.3f\n", t.trial, t.seed, Number(t.bestLength).c_str(),
                                Number(gap).c_str(), static_cast<long long>(t.generations),
                                static_cast<long long>(t.bestGeneration), t.seconds);
        lengths.push_back(t.bestLength);
        generations.push_back(double(t.generations));
    }
    if (trials.empty())
        return text;
    const TrialStatistics l = ComputeTrialStatistics(lengths), g = ComputeTrialStatistics(generations);
    const TrialSpread ls = ComputeTrialSpread(lengths), gs = ComputeTrialSpread(generations);
    text += SummaryRow("mean", l.mean, g.mean);
    text += SummaryRow("standard deviation", l.stdDev, g.stdDev);
    text += SummaryRow("min", ls.min, gs.min);
    text += SummaryRow("median", ls.median, gs.median);
    text += SummaryRow("max", ls.max, gs.max);
    return text;
}
