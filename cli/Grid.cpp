#include "Grid.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <optional>
#include <set>

#include "problem/Format.h"
#include "run/CompareRuns.h"

namespace tessera::cli {
namespace {

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(Trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Runs are numbered in 64 bits, but a sweep of more than this is a typing error.
constexpr int64_t MaxRuns = int64_t(1) << 40;

}  // namespace

int64_t Grid::Combinations() const
{
    int64_t count = 1;
    for (const GridAxis& axis : axes)
        count *= int64_t(axis.values.size());
    return count;
}

std::vector<std::string> Grid::Values(int64_t combination) const
{
    std::vector<std::string> values(axes.size());
    for (size_t a = axes.size(); a-- > 0;) {
        const int64_t size = int64_t(axes[a].values.size());
        values[a] = axes[a].values[size_t(combination % size)];
        combination /= size;
    }
    return values;
}

std::vector<std::string> Grid::Arguments(int64_t combination) const
{
    const std::vector<std::string> values = Values(combination);
    std::vector<std::string> arguments;
    for (size_t a = 0; a < axes.size(); ++a)
        arguments.push_back("--" + axes[a].key + "=" + values[a]);
    return arguments;
}

std::string ParseGrid(const std::string& text, Grid& grid)
{
    grid.axes.clear();
    std::set<std::string> keys;
    int64_t combinations = 1;
    for (const std::string& part : Split(text, ';')) {
        if (part.empty())
            continue;
        const size_t equals = part.find('=');
        if (equals == std::string::npos)
            return "--grid: \"" + part + "\" is not KEY=VALUE,VALUE...";
        GridAxis axis{Trimmed(part.substr(0, equals)), Split(part.substr(equals + 1), ',')};
        if (axis.key.empty())
            return "--grid: \"" + part + "\" has no option name";
        for (const std::string& value : axis.values)
            if (value.empty())
                return "--grid: " + axis.key + " has an empty value";
        if (!keys.insert(axis.key).second)
            return "--grid: " + axis.key + " is given twice";
        combinations *= int64_t(axis.values.size());
        if (combinations > MaxCombinations)
            return Format("--grid: more than %lld combinations; a sweep takes at most %lld, each checked before the first run",
                          (long long)MaxCombinations, (long long)MaxCombinations);
        if (combinations * grid.trials > MaxRuns)
            return "--grid: too many runs";
        grid.axes.push_back(std::move(axis));
    }
    if (grid.axes.empty())
        return "--grid: no option to vary";
    return {};
}

std::string GridCsvHeader(const Grid& grid)
{
    std::string text = "run";
    for (const GridAxis& axis : grid.axes)
        text += "," + axis.key;
    text += ",trial,seed,best length,gap (%),generations,generation of the best";
    return text + (grid.curves ? ",processor seconds,curve\n" : "\n");
}

std::string GridRowStart(const Grid& grid, int64_t run)
{
    std::string text = Format("%lld", (long long)(run + 1));
    for (const std::string& value : grid.Values(run / grid.trials))
        text += "," + value;
    return text + Format(",%lld,", (long long)(run % grid.trials + 1));
}

std::string GridCsvRow(const Grid& grid, int64_t run, const TrialResult& result, double optimum)
{
    const double gap = GapPercent(result.bestLength, optimum);
    std::string text = GridRowStart(grid, run) + Format("%u,%.15g,", result.seed, result.bestLength);
    if (!std::isnan(gap))
        text += Format("%.15g", gap);
    text += Format(",%lld,%lld", (long long)result.generations, (long long)result.bestGeneration);
    if (grid.curves) {
        text += Format(",%.4f,", result.processorSeconds);
        std::vector<CurvePoint> curve;
        for (const Improvement& step : result.improvements)
            curve.push_back({step.generation, step.processorSeconds, step.bestLength});
        text += CurveText(curve);
    }
    return text + "\n";
}

namespace {

template <typename Number>
std::optional<Number> WholeField(const std::string& text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The fields after the run's start: seed, best length, gap, generations, generation of the best,
// and with curves the processor seconds and the curve.
std::string CheckRowFigures(const std::vector<std::string>& fields, double optimum, bool curves, uint32_t& seed)
{
    const size_t expected = curves ? 7 : 5;
    if (fields.size() != expected)
        return Format("it has %zu fields after the run's settings, not %zu", fields.size(), expected);
    if (curves) {
        double seconds = -1.0;
        const char* end = fields[5].data() + fields[5].size();
        const auto [stop, error] = std::from_chars(fields[5].data(), end, seconds);
        if (error != std::errc() || stop != end || !(seconds >= 0.0))
            return "the processor seconds '" + fields[5] + "' are not a number of seconds";
        std::vector<CurvePoint> steps;
        if (const std::string wrong = ReadCurve(fields[6], steps); !wrong.empty())
            return wrong;
    }
    const std::optional<uint32_t> rowSeed = WholeField<uint32_t>(fields[0]);
    if (!rowSeed || Format("%u", *rowSeed) != fields[0])
        return "the seed '" + fields[0] + "' is not a whole number";
    double best = 0.0;
    const char* end = fields[1].data() + fields[1].size();
    const auto [stop, error] = std::from_chars(fields[1].data(), end, best);
    if (fields[1].empty() || error != std::errc() || stop != end || !std::isfinite(best) || best <= 0.0 ||
        Format("%.15g", best) != fields[1])
        return "the best length '" + fields[1] + "' is not a length as written";
    const double gap = GapPercent(best, optimum);
    if (fields[2] != (std::isnan(gap) ? std::string() : Format("%.15g", gap)))
        return "the gap '" + fields[2] + "' does not follow from the best length and the optimum";
    const std::optional<long long> generations = WholeField<long long>(fields[3]);
    const std::optional<long long> bestGeneration = WholeField<long long>(fields[4]);
    if (!generations || *generations < 0 || Format("%lld", *generations) != fields[3])
        return "the generations '" + fields[3] + "' are not a whole number";
    if (!bestGeneration || *bestGeneration < 0 || *bestGeneration > *generations ||
        Format("%lld", *bestGeneration) != fields[4])
        return "the generation of the best '" + fields[4] + "' is not one of the run's generations";
    seed = *rowSeed;
    return {};
}

}  // namespace

std::string CheckGridRow(const Grid& grid, int64_t run, const std::string& line, double optimum, uint32_t& seed)
{
    const std::string start = GridRowStart(grid, run);
    if (line.compare(0, start.size(), start) != 0)
        return "its run number or settings columns are another run's";
    if (line.empty() || line.back() != '\n')
        return "it does not end";
    // Split as written: no space is trimmed, since none was written.
    std::vector<std::string> fields(1);
    for (size_t at = start.size(); at + 1 < line.size(); ++at) {
        if (line[at] == ',')
            fields.emplace_back();
        else
            fields.back() += line[at];
    }
    return CheckRowFigures(fields, optimum, grid.curves, seed);
}

}  // namespace tessera::cli
