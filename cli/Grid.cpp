#include "Grid.h"

#include <cmath>
#include <set>

#include "problem/Format.h"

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
    return text + ",trial,seed,best length,gap (%),generations,generation of the best\n";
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
    return text + Format(",%lld,%lld\n", (long long)result.generations, (long long)result.bestGeneration);
}

}  // namespace tessera::cli
