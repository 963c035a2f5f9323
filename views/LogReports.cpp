#include "views/LogReports.h"

#include <QLocale>
#include <charconv>

#include "engine/GenerationView.h"
#include "engine/Population.h"
#include "problem/Choices.h"
#include "problem/Format.h"
#include "problem/InputData.h"
#include "problem/Tsplib.h"
#include "run/RunState.h"
#include "services/NumberText.h"

using tessera::Format;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString IndividualLine(const tessera::GenerationView& p, int32_t i, const PopulationChoices& choices)
{
    std::string line = Format("%-3d: ", i);
    if (choices.genes && p.rowsKept) {
        const int16_t* genes = p.Row(i).data();
        // Four columns a city, and always a blank between two: "%-3d " is "%-4d" below 1,000.
        for (int32_t g = 0; g < p.Ilemiast; ++g)
            line += Format("%-3d ", int(genes[g]));
    }
    if (choices.statistics) {
        line += Format(" len %-14f", p.Length[size_t(i)]);
        line += Format(" fit %-14f", p.Fitness[size_t(i)]);
        line += Format(" rfit %-14f", p.Rfitness[size_t(i)]);
        line += Format(" lot %-4d", int(p.Lot[size_t(i)]));
    }
    return Q(line);
}

QStringList SummaryLines(const tessera::GenerationView& p)
{
    return {Q(Format("Meanfitness : %14f", p.Meanfitness)),
            Q(Format("Warfitness  : %14f", p.Warfitness)),
            QStringLiteral("thebest     : %1  theworst    : %2").arg(p.thebest).arg(p.theworst),
            QStringLiteral("crossing cnt: %1  mutation cnt: %2").arg(p.Crossingcnt).arg(p.Mutationcnt)};
}

}  // namespace

QString GeneralNumber(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

QStringList InputDataReport(const tessera::DaneRec& dane)
{
    QStringList lines;
    for (const std::string& line : tessera::InputDataLines(dane))
        lines << Q(line);
    return lines;
}

QStringList RunSourceReport(const tessera::RunState& run)
{
    QStringList lines{QStringLiteral("   Seed             = %1 %2")
                          .arg(run.seed)
                          .arg(run.seedFixed ? QStringLiteral("(fixed)") : QStringLiteral("(from the clock)"))};
    if (run.metric != tessera::Metric::Plane)
        lines << QStringLiteral("   Metric           = ") + QString::fromLatin1(tessera::MetricName(run.metric));
    if (run.optimum > 0.0)
        lines << QStringLiteral("   Best known length= ") + GeneralNumber(run.optimum) + QStringLiteral(" (")
                     + Q(run.optimumSource) + QLatin1Char(')');
    else if (!run.optimumSource.empty())
        lines << QStringLiteral("   Best known length= not known: ") + Q(run.optimumSource);
    return lines;
}

// A TSPLIB instance is listed with its own co-ordinates, not the plane's drawing of them.
QStringList CitiesReport(const tessera::RunState& run)
{
    QStringList lines{QStringLiteral("Cities co-ordinates :")};
    if (run.Miasta.empty()) {
        lines << QStringLiteral("  -brak!");
        return lines;
    }
    const bool exact = run.metric != tessera::Metric::Plane && run.points.size() == run.Miasta.size();
    for (size_t i = 0; i < run.Miasta.size(); ++i) {
        if (exact)
            lines << Q(Format(" %4d:  %4.15g , %4.15g", int(i + 1), run.points[i].x, run.points[i].y));
        else
            lines << Q(Format(" %4d:  %4d , %4d", int(i + 1), int(run.Miasta[i].x), int(run.Miasta[i].y)));
    }
    lines << QString();  // the block ends with a line feed of its own
    return lines;
}

// Three blanks, then each distance to the cities before it as "%-10.5f " writes it (to_chars
// gives printf's digits without its locale or its cost per call).
QString DistanceReportRow(const tessera::RunState& run, int32_t i)
{
    std::string line = "   ";
    line.reserve(3 + size_t(i) * 11);
    char number[64];
    for (int32_t j = 0; j < i; ++j) {
        const double distance = double(tessera::DistanceBetween(run, i, j));
        const char* end = std::to_chars(number, number + sizeof number, distance, std::chars_format::fixed, 5).ptr;
        const size_t width = size_t(end - number);
        line.append(number, width);
        line.append(width < 10 ? 11 - width : 1, ' ');
    }
    return QString::fromLatin1(line.data(), qsizetype(line.size()));
}

void WriteDistancesReport(const tessera::RunState& run, const std::function<void(const QString&)>& addLine)
{
    addLine(QStringLiteral("Matrix of Distances :"));
    if (run.Miasta.empty()) {
        addLine(QStringLiteral("   -brak"));
        return;
    }
    for (int32_t i = 1; i < int32_t(run.Miasta.size()); ++i)
        addLine(DistanceReportRow(run, i));
}

QStringList DistancesReport(const tessera::RunState& run)
{
    QStringList lines;
    WriteDistancesReport(run, [&lines](const QString& line) { lines << line; });
    return lines;
}

PopulationChoices ResolveChoices(bool force, bool genes, bool statistics, bool summary,
                                 const ViewOptions& options)
{
    if (force)
        return {genes, statistics, summary};
    if (options.LogAutoShow)
        return {options.LogShowGenes, options.LogShowStatistics, options.LogShowSummary};
    return {};
}

namespace {

// The gap of a length to the optimum, as the log writes it.
QString GapText(double length, double optimum)
{
    return Q(Format("%.4f %%", tessera::GapPercent(length, optimum)));
}

}  // namespace

QStringList PopulationReport(const std::optional<tessera::GenerationView>& generation, const PopulationChoices& choices,
                             double optimum)
{
    if (!generation)
        return {QStringLiteral("no population !")};
    if (!choices.any())
        return {};
    const tessera::GenerationView& p = *generation;
    QStringList lines{QString::fromLatin1(PopulationHeader) + QString::number(p.Pokolenie)};
    if (choices.genes || choices.statistics)
        for (int32_t i = 0; i < p.Ileosobnikow; ++i)
            lines << IndividualLine(p, i, choices);
    if (choices.summary) {
        lines << SummaryLines(p);
        if (optimum > 0.0 && p.HasBest())
            lines << QStringLiteral("gap of best: ") + GapText(p.LengthOfBest(), optimum);
    }
    return lines;
}

namespace {

template <typename Value>
QString ValuesLine(const QString& prefix, std::span<const Value> values)
{
    QString line = prefix + QLatin1Char(' ');
    for (const Value value : values)
        line += QString::number(value) + QLatin1Char(' ');
    return line;
}

}  // namespace

QString VectorLine(const QString& prefix, const int16_t* values, int count)
{
    if (!values)
        return QStringLiteral("brak wektora");
    return ValuesLine(prefix, std::span<const int16_t>(values, size_t(count)));
}

QString VectorLine(const QString& prefix, std::span<const int32_t> values)
{
    return ValuesLine(prefix, values);
}

QStringList RunSummaryReport(const tessera::RunState& run, const QString& ending, int64_t bestGeneration)
{
    const std::optional<tessera::GenerationView> generation = tessera::CurrentGeneration(run);
    if (!generation)
        return {};
    QStringList lines{QStringLiteral("Run summary: ") + ending,
                      QStringLiteral("   Best length      = ") + Q(tessera::LengthText(generation->Bestlength))};
    if (run.optimum > 0.0)
        lines << QStringLiteral("   Gap              = ") + GapText(generation->Bestlength, run.optimum);
    if (!run.optimalTour.empty())
        if (const std::vector<int32_t> best = tessera::BestPathSoFar(*generation, run.Dane.Kodowanie); !best.empty())
            lines << QStringLiteral("   Edges not in the optimal tour = ") +
                         QString::number(tessera::EdgesNotInTour(best, run.optimalTour));
    lines << QStringLiteral("   Best found in    = generation ") + ChartValueText(double(bestGeneration), 0)
          << QStringLiteral("   Time             = ") + Q(tessera::RunTimeText(generation->Czas))
          << RunSourceReport(run).front();
    return lines;
}

QStringList BestSoFarReport(const std::optional<tessera::GenerationView>& generation, double optimum)
{
    if (!generation)
        return {QStringLiteral("no population !")};
    const tessera::GenerationView& p = *generation;
    const bool hasVector = p.HasBestSoFar();
    QStringList lines{QStringLiteral("Best individual so far:"),
                      !p.rowsKept && !p.BestTour.empty()
                          ? VectorLine(QStringLiteral("  "), p.BestTour)
                          : VectorLine(QStringLiteral("  "), hasVector ? p.Bestsofar.data() : nullptr, p.Ilemiast),
                      QStringLiteral("  Length : ") + Q(tessera::LengthText(p.Bestlength))};
    if (optimum > 0.0)
        lines << QStringLiteral("  Gap    : ") + GapText(p.Bestlength, optimum);
    return lines;
}
