#include "run/CompareRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "problem/Format.h"
#include "problem/Metric.h"

namespace tessera {
namespace {

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',')
            fields.emplace_back();
        else if (c != '\n' && c != '\r')
            fields.back() += c;
    }
    return fields;
}

// The runs' CSV columns: run, method, trial, seed, best length, gap, generations, generation of
// the best, processor seconds, curve.
constexpr size_t RunFields = 10;

std::string ReadRun(const std::vector<std::string>& fields, const std::vector<std::string>& methodKeys, CompareRun& run)
{
    if (fields.size() != RunFields)
        return Format("it has %zu fields, not %zu", fields.size(), RunFields);
    const auto method = std::find(methodKeys.begin(), methodKeys.end(), fields[1]);
    if (method == methodKeys.end())
        return "its method '" + fields[1] + "' is not one of the comparison's";
    run.method = int(method - methodKeys.begin());
    char* end = nullptr;
    run.bestLength = std::strtod(fields[4].c_str(), &end);
    if (fields[4].empty() || *end != '\0' || !(run.bestLength > 0.0))
        return "its best length '" + fields[4] + "' is not a length";
    run.generations = std::strtoll(fields[6].c_str(), &end, 10);
    if (fields[6].empty() || *end != '\0' || run.generations < 0)
        return "its generations '" + fields[6] + "' are not a whole number";
    run.processorSeconds = std::strtod(fields[8].c_str(), &end);
    if (fields[8].empty() || *end != '\0' || !(run.processorSeconds >= 0.0))
        return "its processor seconds '" + fields[8] + "' are not a number";
    return ReadCurve(fields[9], run.curve);
}

std::string Number(double value) { return Format("%.6g", value); }

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string CurveText(const std::vector<CurvePoint>& curve)
{
    std::string text;
    for (size_t i = 0; i < curve.size(); ++i)
        text += Format("%s%lld:%.4f:%.15g", i > 0 ? " " : "", (long long)curve[i].generation, curve[i].processorSeconds,
                       curve[i].bestLength);
    return text;
}

std::string ReadCurve(const std::string& text, std::vector<CurvePoint>& steps)
{
    steps.clear();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        CurvePoint step;
        long long generation = 0;
        int used = 0;
        const std::string item = text.substr(at, end - at);
        if (std::sscanf(item.c_str(), "%lld:%lf:%lf%n", &generation, &step.processorSeconds, &step.bestLength, &used) != 3 ||
            size_t(used) != item.size() || generation < 0 || !(step.bestLength > 0.0) ||
            (!steps.empty() && (generation < steps.back().generation || step.bestLength >= steps.back().bestLength)))
            return "the curve's point '" + item + "' is not generation:seconds:length after a longer one";
        step.generation = generation;
        steps.push_back(step);
        at = end + 1;
    }
    if (steps.empty())
        return "the curve is empty";
    return {};
}

std::string ReadCompareRuns(const std::string& text, const std::vector<std::string>& methodKeys,
                            std::vector<CompareRun>& runs)
{
    runs.clear();
    size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string row = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (line <= 2 || row.empty())  // the settings line and the header
            continue;
        CompareRun run;
        if (const std::string error = ReadRun(SplitFields(row), methodKeys, run); !error.empty())
            return Format("line %d: ", line) + error;
        runs.push_back(std::move(run));
    }
    return {};
}

std::vector<CurvePoint> ThinnedCurve(const std::vector<CurvePoint>& curve, int points, double keepAtOrBelow)
{
    if (curve.size() <= size_t(2 * points + 3) || points < 1)
        return curve;
    const CurvePoint& first = curve.front();
    const CurvePoint& last = curve.back();
    const double firstSeconds = std::max(first.processorSeconds, 1e-6);
    const double secondsRatio = std::max(last.processorSeconds, firstSeconds) / firstSeconds;
    const double generations = double(std::max<int64_t>(last.generation - first.generation, 1));
    const auto generationSpan = [&](const CurvePoint& p) {
        return std::min<int64_t>(points - 1, int64_t(double(p.generation - first.generation) / generations * points));
    };
    const auto secondsSpan = [&](const CurvePoint& p) {
        if (secondsRatio <= 1.0 || p.processorSeconds <= firstSeconds)
            return int64_t(0);
        return std::min<int64_t>(points - 1, int64_t(std::log(p.processorSeconds / firstSeconds) / std::log(secondsRatio) * points));
    };
    std::vector<CurvePoint> kept{first};
    bool belowKept = first.bestLength <= keepAtOrBelow;
    for (size_t i = 1; i < curve.size(); ++i) {
        const CurvePoint& p = curve[i];
        const bool lastOfSpans = i + 1 == curve.size() || generationSpan(curve[i + 1]) != generationSpan(p) ||
                                 secondsSpan(curve[i + 1]) != secondsSpan(p);
        const bool firstBelow = !belowKept && p.bestLength <= keepAtOrBelow;
        belowKept = belowKept || firstBelow;
        if (lastOfSpans || firstBelow)
            kept.push_back(p);
    }
    return kept;
}

double CompareFigure(double length, double optimum) { return optimum > 0.0 ? GapPercent(length, optimum) : length; }

RunCurve CurveOf(const CompareRun& run, double optimum, bool bySeconds)
{
    RunCurve curve;
    for (const CurvePoint& step : run.curve) {
        const double x = bySeconds ? step.processorSeconds : double(step.generation);
        // Two improvements in the same tick: the later one holds.
        if (!curve.x.empty() && curve.x.back() >= x) {
            curve.y.back() = CompareFigure(step.bestLength, optimum);
            continue;
        }
        curve.x.push_back(x);
        curve.y.push_back(CompareFigure(step.bestLength, optimum));
    }
    return curve;
}

std::vector<std::vector<RunCurve>> CurvesByMethod(const CompareSettings& settings, const std::vector<CompareRun>& runs,
                                                  bool bySeconds)
{
    std::vector<std::vector<RunCurve>> curves(settings.names.size());
    for (const CompareRun& run : runs)
        curves[size_t(run.method)].push_back(CurveOf(run, settings.optimum, bySeconds));
    return curves;
}

std::vector<std::vector<double>> FinalsByMethod(const CompareSettings& settings, const std::vector<CompareRun>& runs)
{
    std::vector<std::vector<double>> finals(settings.names.size());
    for (const CompareRun& run : runs)
        finals[size_t(run.method)].push_back(CompareFigure(run.bestLength, settings.optimum));
    return finals;
}

std::vector<double> CompareGrid(const std::vector<CompareRun>& runs, bool bySeconds)
{
    double lo = std::numeric_limits<double>::max(), hi = 0.0;
    for (const CompareRun& run : runs) {
        const CurvePoint& first = run.curve.front();
        lo = std::min(lo, bySeconds ? first.processorSeconds : double(first.generation));
        hi = std::max(hi, bySeconds ? run.processorSeconds : double(run.generations));
    }
    if (runs.empty())
        return {};
    if (bySeconds)
        return CurveGrid(std::max(lo, 1e-3), std::max(hi, 2e-3), 120, true);
    return CurveGrid(lo, std::max(hi, lo + 1.0), 120, false);
}

std::vector<MethodSummary> SummariesByMethod(const CompareSettings& settings, const std::vector<CompareRun>& runs)
{
    const bool gaps = settings.optimum > 0.0;
    std::vector<MethodSummary> summaries;
    for (size_t m = 0; m < settings.names.size(); ++m) {
        std::vector<MethodResult> results;
        for (const CompareRun& run : runs) {
            if (run.method != int(m))
                continue;
            MethodResult result;
            result.finalValue = CompareFigure(run.bestLength, settings.optimum);
            result.optimumReached = gaps && run.bestLength <= settings.optimum;
            result.generations = double(run.generations);
            if (gaps)
                if (const auto t = TimeToTarget(CurveOf(run, settings.optimum, true), settings.targetGap))
                    result.timeToTarget = *t;
            results.push_back(result);
        }
        summaries.push_back(SummariseMethod(results));
    }
    return summaries;
}

std::string SummaryCsv(const CompareSettings& settings, const std::vector<CompareRun>& runs)
{
    const bool gaps = settings.optimum > 0.0;
    std::string text = gaps ? "method,runs,mean gap (%),standard deviation,median,best,worst,optimum reached,"
                              "median time to target (s),median generations\n"
                            : "method,runs,mean length,standard deviation,median,best,worst,optimum reached,"
                              "median time to target (s),median generations\n";
    const std::vector<MethodSummary> summaries = SummariesByMethod(settings, runs);
    for (size_t m = 0; m < summaries.size(); ++m) {
        const MethodSummary& s = summaries[m];
        text += CsvField(settings.names[m]) + Format(",%d,", s.runs) + Number(s.mean) + "," + Number(s.stdDev) + "," +
                Number(s.median) + "," + Number(s.best) + "," + Number(s.worst) + "," +
                (gaps ? Format("%d", s.optimumReached) : std::string()) + "," +
                (s.medianTimeToTarget ? Number(*s.medianTimeToTarget) : std::string()) + "," +
                Number(s.medianGenerations) + "\n";
    }
    return text;
}

std::string PairsCsv(const CompareSettings& settings, const std::vector<std::vector<double>>& finals)
{
    std::string text = "first,second,U,p,p (Holm),A,effect,verdict\n";
    for (const PairComparison& pair : ComparePairs(settings.names, finals))
        text += CsvField(settings.names[size_t(pair.first)]) + "," + CsvField(settings.names[size_t(pair.second)]) + "," +
                Number(pair.test.u) + "," + Number(pair.test.pValue) + "," + Number(pair.adjustedP) + "," +
                Format("%.3f", pair.a) + "," + EffectSizeWord(pair.a) + "," + CsvField(pair.verdict) + "\n";
    return text;
}

std::string BandsCsv(const CompareSettings& settings, const std::vector<std::vector<RunCurve>>& curves,
                     const std::vector<double>& grid, const char* xName)
{
    std::string text = Format("method,%s,lower quartile,median,upper quartile\n", xName);
    for (size_t m = 0; m < curves.size(); ++m) {
        const QuartileBand band = ComputeQuartileBand(curves[m], grid);
        for (size_t i = 0; i < band.x.size(); ++i)
            text += CsvField(settings.names[m]) + "," + Number(band.x[i]) + "," + Number(band.lower[i]) + "," +
                    Number(band.median[i]) + "," + Number(band.upper[i]) + "\n";
    }
    return text;
}

std::string ReachedCsv(const CompareSettings& settings, const std::vector<std::vector<RunCurve>>& curves,
                       const std::vector<double>& grid)
{
    std::string text = "method,processor seconds,share of runs at the target\n";
    for (size_t m = 0; m < curves.size(); ++m) {
        const std::vector<double> share = ReachedShare(curves[m], settings.targetGap, grid);
        for (size_t i = 0; i < grid.size(); ++i)
            text += CsvField(settings.names[m]) + "," + Number(grid[i]) + "," + Number(share[i]) + "\n";
    }
    return text;
}

}  // namespace tessera
