#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "views/ViewOptions.h"

namespace tessera {
struct DaneRec;
struct RunState;
class DistanceTable;
struct GenerationView;
}

// The texts of the log's reports, one entry per log line, built without a window.

QStringList InputDataReport(const tessera::DaneRec& dane);
// What makes the run repeatable and what its gap is measured to: the seed the set-up used,
// the metric of a TSPLIB instance and the best known length with its source.
QStringList RunSourceReport(const tessera::RunState& run);
QStringList CitiesReport(const tessera::RunState& run);
// The matrix of distances, each row computed as it is handed on: from the distance table, or
// from the co-ordinates where the run keeps none, in the same figures.
void WriteDistancesReport(const tessera::RunState& run, const std::function<void(const QString&)>& addLine);
// Row i (1 .. cities - 1) of the matrix: the distances of city i to the cities before it.
QString DistanceReportRow(const tessera::RunState& run, int32_t i);
QStringList DistancesReport(const tessera::RunState& run);
// The matrix grows with the square of the cities: 2,000 cities already make about two million
// numbers, some 22 MB of text in the log. Past that it can be neither read nor held.
constexpr int32_t MaxDistanceReportCities = 2000;

// What a population report lists. Without force the log's own options decide.
struct PopulationChoices {
    bool genes = false;
    bool statistics = false;
    bool summary = false;
    bool any() const { return genes || statistics || summary; }
};
PopulationChoices ResolveChoices(bool force, bool genes, bool statistics, bool summary,
                                 const ViewOptions& options);
// With a header its first line is the "POPULATION " line, which the log shows in blue.
// With an optimum (above 0) the summary and the best so far add the gap to it.
// Without a generation (no population) each says so.
QStringList PopulationReport(const std::optional<tessera::GenerationView>& generation,
                             const PopulationChoices& choices, double optimum = 0.0);
QStringList BestSoFarReport(const std::optional<tessera::GenerationView>& generation, double optimum = 0.0);

// What a run that has ended reached, added after its last reports: how it ended (`ending`),
// the best length with its gap where the optimum is known, the generation that found it, the
// run's time and the seed that repeats it. Nothing without a population.
QStringList RunSummaryReport(const tessera::RunState& run, const QString& ending, int64_t bestGeneration);

// The prefix, a blank, then every value followed by a blank; "brak wektora" without values.
QString VectorLine(const QString& prefix, const int16_t* values, int count);
// The same line for a tour kept in 32 bits (the EAX GA beyond the rows' limit).
QString VectorLine(const QString& prefix, std::span<const int32_t> values);
// A double in the general form: up to 15 significant digits, with a decimal point whatever the locale.
QString GeneralNumber(double value);

constexpr const char* PopulationHeader = "POPULATION ";
