#include "CompareReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "problem/Format.h"

namespace tessera::cli {
namespace {

std::string Number(double value) { return Format("%.6g", value); }

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const char* const Colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};

const char* Colour(size_t method) { return Colours[method % (sizeof Colours / sizeof *Colours)]; }

struct Scale {
    double lo = 0.0, hi = 1.0;
    bool log = false;
    double from = 0.0, to = 1.0;  // pixels

    double operator()(double v) const
    {
        const double f = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) : (v - lo) / (hi - lo);
        return from + f * (to - from);
    }
};

std::vector<double> Ticks(const Scale& scale)
{
    std::vector<double> ticks;
    if (scale.log) {
        // Over few decades the powers of ten alone leave the axis nearly bare: 2 and 5 join them.
        const bool fewDecades = scale.hi / scale.lo < 1000.0;
        for (double p = std::pow(10.0, std::floor(std::log10(scale.lo))); p <= scale.hi * 1.0001; p *= 10.0)
            for (const double step : {1.0, 2.0, 5.0})
                if ((step == 1.0 || fewDecades) && p * step >= scale.lo * 0.9999 && p * step <= scale.hi * 1.0001)
                    ticks.push_back(p * step);
        return ticks;
    }
    const double raw = (scale.hi - scale.lo) / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double step = raw / magnitude < 2.0 ? magnitude * 2.0 : raw / magnitude < 5.0 ? magnitude * 5.0 : magnitude * 10.0;
    for (double t = std::ceil(scale.lo / step) * step; t <= scale.hi + step * 1e-9; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

// The value range with a margin, so no line lies on the frame; a single value gets a range too.
std::pair<double, double> Padded(double lo, double hi)
{
    if (!(hi > lo)) {
        const double half = std::max(std::abs(lo) * 0.05, 0.5);
        return {lo - half, hi + half};
    }
    const double margin = (hi - lo) * 0.05;
    return {lo - margin, hi + margin};
}

constexpr int Width = 760, Height = 460, Left = 80, Right = 190, Top = 40, Bottom = 60;

std::string SvgStart(const std::string& title)
{
    return Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                  "font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
                  "<text x=\"%d\" y=\"24\" font-size=\"15\">%s</text>\n",
                  Width, Height, Width, Height, Left, Escaped(title).c_str());
}

std::string SvgAxes(const Scale& x, const Scale& y, const std::string& xLabel, const std::string& yLabel, bool xNames = true)
{
    std::string text = Format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#444\"/>\n", Left,
                              Top, Width - Left - Right, Height - Top - Bottom);
    if (xNames)
        for (const double t : Ticks(x))
            text += Format("<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#444\"/>"
                           "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%s</text>\n",
                           x(t), Height - Bottom, x(t), Height - Bottom + 5, x(t), Height - Bottom + 19, Number(t).c_str());
    for (const double t : Ticks(y))
        text += Format("<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                       "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%s</text>\n",
                       Left, y(t), Width - Right, y(t), Left - 6, y(t) + 4, Number(t).c_str());
    text += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%s</text>\n", (Left + Width - Right) / 2, Height - 18,
                   Escaped(xLabel).c_str());
    text += Format("<text transform=\"translate(18 %d) rotate(-90)\" text-anchor=\"middle\">%s</text>\n",
                   (Top + Height - Bottom) / 2, Escaped(yLabel).c_str());
    return text;
}

std::string SvgLegend(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t m = 0; m < names.size(); ++m)
        text += Format("<rect x=\"%d\" y=\"%zu\" width=\"14\" height=\"10\" fill=\"%s\"/>"
                       "<text x=\"%d\" y=\"%zu\">%s</text>\n",
                       Width - Right + 14, Top + 6 + m * 20, Colour(m), Width - Right + 34, Top + 16 + m * 20,
                       Escaped(names[m]).c_str());
    return text;
}

std::string Polyline(const std::vector<double>& xs, const std::vector<double>& ys, const Scale& x, const Scale& y)
{
    std::string points;
    for (size_t i = 0; i < xs.size(); ++i)
        points += Format("%s%.1f,%.1f", i > 0 ? " " : "", x(xs[i]), y(ys[i]));
    return points;
}

std::string BandsSvg(const CompareSettings& settings, const std::vector<std::vector<RunCurve>>& curves,
                     const std::vector<double>& grid, bool bySeconds)
{
    std::vector<QuartileBand> bands;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const std::vector<RunCurve>& method : curves) {
        bands.push_back(ComputeQuartileBand(method, grid));
        for (size_t i = 0; i < bands.back().x.size(); ++i) {
            lo = std::min(lo, bands.back().lower[i]);
            hi = std::max(hi, bands.back().upper[i]);
        }
    }
    const bool gaps = settings.optimum > 0.0;
    std::string text = SvgStart(std::string(gaps ? "Gap" : "Length") + ": median and quartiles of the runs");
    if (grid.empty() || lo > hi)
        return text + "</svg>\n";
    const auto [yLo, yHi] = Padded(lo, hi);
    const Scale x{grid.front(), grid.back(), bySeconds, double(Left), double(Width - Right)};
    const Scale y{yLo, yHi, false, double(Height - Bottom), double(Top)};
    text += SvgAxes(x, y, bySeconds ? "processor seconds (log scale)" : "generations", gaps ? "gap (%)" : "length");
    for (size_t m = 0; m < bands.size(); ++m) {
        const QuartileBand& band = bands[m];
        if (band.x.empty())
            continue;
        std::vector<double> xs(band.x), ys(band.upper);
        xs.insert(xs.end(), band.x.rbegin(), band.x.rend());
        ys.insert(ys.end(), band.lower.rbegin(), band.lower.rend());
        text += Format("<polygon points=\"%s\" fill=\"%s\" fill-opacity=\"0.18\" stroke=\"none\"/>\n",
                       Polyline(xs, ys, x, y).c_str(), Colour(m));
        text += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"/>\n",
                       Polyline(band.x, band.median, x, y).c_str(), Colour(m));
    }
    return text + SvgLegend(settings.names) + "</svg>\n";
}

std::string BoxesSvg(const CompareSettings& settings, const std::vector<std::vector<double>>& finals)
{
    const bool gaps = settings.optimum > 0.0;
    std::string text = SvgStart(std::string("Final ") + (gaps ? "gap" : "length") + " of each run (box: quartiles; whiskers: best and worst)");
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const std::vector<double>& values : finals)
        for (const double v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (lo > hi)
        return text + "</svg>\n";
    const auto [yLo, yHi] = Padded(lo, hi);
    const Scale x{0.0, double(finals.size()), false, double(Left), double(Width - Right)};
    const Scale y{yLo, yHi, false, double(Height - Bottom), double(Top)};
    text += SvgAxes(x, y, "method", gaps ? "gap (%)" : "length", false);
    for (size_t m = 0; m < finals.size(); ++m) {
        if (finals[m].empty())
            continue;
        const double centre = x(double(m) + 0.5), half = std::min(40.0, (x(1.0) - x(0.0)) * 0.3);
        const double q1 = *Quantile(finals[m], 0.25), median = *Quantile(finals[m], 0.5), q3 = *Quantile(finals[m], 0.75);
        const double best = *std::min_element(finals[m].begin(), finals[m].end());
        const double worst = *std::max_element(finals[m].begin(), finals[m].end());
        text += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\"/>\n", centre, y(best), centre,
                       y(worst), Colour(m));
        text += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" fill-opacity=\"0.25\" stroke=\"%s\"/>\n",
                       centre - half, y(q3), 2 * half, std::max(1.0, y(q1) - y(q3)), Colour(m), Colour(m));
        text += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"3\"/>\n",
                       centre - half, y(median), centre + half, y(median), Colour(m));
        for (const double v : finals[m])
            text += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\" fill=\"%s\"/>\n", centre + half * 1.3, y(v), Colour(m));
        text += Format("<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%s</text>\n", centre, Height - Bottom + 19,
                       Escaped(settings.names[m]).c_str());
    }
    return text + "</svg>\n";
}

std::string ReachedSvg(const CompareSettings& settings, const std::vector<std::vector<RunCurve>>& curves,
                       const std::vector<double>& grid)
{
    std::string text = SvgStart(Format("Runs within %s %% of the optimum by each processor second", Number(settings.targetGap).c_str()));
    if (grid.empty())
        return text + "</svg>\n";
    const Scale x{grid.front(), grid.back(), true, double(Left), double(Width - Right)};
    const Scale y{-0.05, 1.05, false, double(Height - Bottom), double(Top)};
    text += SvgAxes(x, y, "processor seconds (log scale)", "share of runs");
    for (size_t m = 0; m < curves.size(); ++m)
        text += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"/>\n",
                       Polyline(grid, ReachedShare(curves[m], settings.targetGap, grid), x, y).c_str(), Colour(m));
    return text + SvgLegend(settings.names) + "</svg>\n";
}

}  // namespace

std::vector<ReportFile> CompareReport(const CompareSettings& settings, const std::vector<CompareRun>& runs)
{
    const std::vector<std::vector<double>> finals = FinalsByMethod(settings, runs);
    const std::vector<double> secondsGrid = CompareGrid(runs, true), generationsGrid = CompareGrid(runs, false);
    const auto bySeconds = CurvesByMethod(settings, runs, true), byGenerations = CurvesByMethod(settings, runs, false);
    std::vector<ReportFile> files = {
        {"summary.csv", SummaryCsv(settings, runs)},
        {"pairs.csv", PairsCsv(settings, finals)},
        {"bands-seconds.csv", BandsCsv(settings, bySeconds, secondsGrid, "processor seconds")},
        {"bands-generations.csv", BandsCsv(settings, byGenerations, generationsGrid, "generation")},
        {"bands-seconds.svg", BandsSvg(settings, bySeconds, secondsGrid, true)},
        {"bands-generations.svg", BandsSvg(settings, byGenerations, generationsGrid, false)},
        {"final.svg", BoxesSvg(settings, finals)},
    };
    if (settings.optimum > 0.0) {
        files.push_back({"target.csv", ReachedCsv(settings, bySeconds, secondsGrid)});
        files.push_back({"target.svg", ReachedSvg(settings, bySeconds, secondsGrid)});
    }
    return files;
}

}  // namespace tessera::cli
