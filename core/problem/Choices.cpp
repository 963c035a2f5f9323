#include "problem/Choices.h"

#include <array>
#include <cmath>

#include "problem/CityFile.h"
#include "problem/Format.h"
#include "problem/Tsplib.h"

namespace tessera {
namespace {

constexpr std::array kRepresentations{
    RepresentationName{Representation::Path, "Path", "Path ", "path"},
    RepresentationName{Representation::Ordinal, "Ordinal", "Ordinal ", "ordinal"},
    RepresentationName{Representation::Rcd, "RCD", "RCD ", "rcd"},
};

constexpr std::array kOperators{
    OperatorName{OperatorKind::Crossover, 0, "OX", "OX", "ox", true, false},
    OperatorName{OperatorKind::Crossover, 1, "CX", "CX", "cx", true, false},
    OperatorName{OperatorKind::Crossover, 2, "PMX", "PMX", "pmx", true, false},
    OperatorName{OperatorKind::Crossover, 3, "heuristic(Grefenstette)", "Heuristic", "heuristic", true, false},
    OperatorName{OperatorKind::Crossover, 0, "Classic", "Classic", "classic", false, true},
    OperatorName{OperatorKind::Mutation, 0, "Inversion", "Inversion", "inversion", true, false},
    OperatorName{OperatorKind::Mutation, 1, "Transposition", "Transposition", "transposition", true, false},
    OperatorName{OperatorKind::Mutation, 0, "Classic", "Classic", "classic", false, true},
    OperatorName{OperatorKind::Selection, 0, "Roulette", "Roulette", "roulette", true, true},
    OperatorName{OperatorKind::Selection, 1, "Tournament", "Tournament", "tournament", true, true},
    OperatorName{OperatorKind::Selection, 2, "Linear ranking", "Linear ranking", "ranking", true, true},
};

bool ProbabilityOutOfRange(double p)
{
    return p > 1 || !(p >= 0);
}

}  // namespace

std::span<const RepresentationName> Representations() { return kRepresentations; }
std::span<const OperatorName> Operators() { return kOperators; }

bool Offers(const OperatorName& op, Representation representation)
{
    if (representation == Representation::Path)
        return op.path;
    return IsCode(representation) && op.codes;
}

const OperatorName* FindOperator(OperatorKind kind, Representation representation, int32_t value)
{
    for (const OperatorName& op : kOperators)
        if (op.kind == kind && op.value == value && Offers(op, representation))
            return &op;
    return nullptr;
}

const OperatorName* FindOperator(OperatorKind kind, Representation representation, const std::string& cliName)
{
    for (const OperatorName& op : kOperators)
        if (op.kind == kind && cliName == op.cliName && Offers(op, representation))
            return &op;
    return nullptr;
}

std::string SelectionText(const DaneRec& d)
{
    const OperatorName* scheme = SelectionOf(d);
    if (!scheme)
        return {};
    if (d.selection == SelectionScheme::Tournament)
        return Format("%s, size %d", scheme->logName, d.tournamentSize);
    if (d.selection == SelectionScheme::Ranking)
        return Format("%s, pressure %.15g", scheme->logName, d.selectionPressure);
    return scheme->logName;
}

const RepresentationName& NameOf(Representation representation)
{
    for (const RepresentationName& r : kRepresentations)
        if (r.value == representation)
            return r;
    return kRepresentations[0];
}

DaneProblem CheckDane(DaneRec& dane)
{
    DaneProblem file;
    if (dane.Zrdanych == DataSource::File) {
        const CityFileResult read = CountFileCities(dane.Plikmiast);
        if (!read.conversionError.empty())
            return {DaneField::Plikmiast, read.conversionError, true};
        if (!read.readError.empty() && !dane.Plikmiast.empty())  // no name at all: a wrong format
            file = {DaneField::Plikmiast, read.readError};
        else if (read.count == 0)
            file = {DaneField::Plikmiast, "Wrong File Format *.mst"};
        else
            dane.Ilemiast = read.count;
    }
    if (!SelectionOf(dane))
        return {DaneField::Selection, "Selection: roulette, tournament or ranking"};
    if (dane.selection == SelectionScheme::Tournament
        && (dane.tournamentSize < MinTournamentSize || dane.tournamentSize > MaxTournamentSize))
        return {DaneField::TournamentSize, Format("Tournament size <%d..%d>", MinTournamentSize, MaxTournamentSize)};
    if (dane.selection == SelectionScheme::Ranking
        && !(dane.selectionPressure >= MinSelectionPressure && dane.selectionPressure <= MaxSelectionPressure))
        return {DaneField::SelectionPressure, Format("Selection pressure <%g..%g>", MinSelectionPressure, MaxSelectionPressure)};
    // 0 stands for "not known"; a negative length or no number at all is no optimum.
    if (!(dane.bestKnownLength >= 0.0) || !std::isfinite(dane.bestKnownLength))
        return {DaneField::BestKnownLength, "Best known length >= 0"};
    if (!CrossoverOf(dane))
        return {DaneField::Typkrzyz, "Crossover type does not go with the representation"};
    if (!MutationOf(dane))
        return {DaneField::Typmutacji, "Mutation type does not go with the representation"};
    // The results window keeps a bar and two figures for every trial.
    if (dane.Ileprob > MaxTrials)
        return {DaneField::Ileprob, Format("Trial number <= %d", MaxTrials)};
    if (dane.Ileprob <= 0)
        return {DaneField::Ileprob, "Trial number >0"};
    if (dane.Ilepokolenbezpopr <= 0)
        return {DaneField::Ilepokolenbezpopr, "Generation's number >0"};
    if (dane.Ilepokolen <= 0)
        return {DaneField::Ilepokolen, "Generation's number>0"};
    if (ProbabilityOutOfRange(dane.Prawkrzyz))
        return {DaneField::Prawkrzyz, "Probability <0..1>"};
    if (ProbabilityOutOfRange(dane.Prawmutacji))
        return {DaneField::Prawmutacji, "Probability <0..1>"};
    // Individuals and cities are counted in 16-bit values of the genotype rows.
    if (dane.Ilemiast > MaxCities)
        return {DaneField::Ilemiast, Format("Cities number <= %d", MaxCities)};
    if (dane.Ilemiast < 2)
        return {DaneField::Ilemiast, "Cities number > 1"};
    if (dane.Ileosobnikow > MaxIndividuals)
        return {DaneField::Ileosobnikow, Format("Amount of individual <= %d", MaxIndividuals)};
    if (dane.Ileosobnikow < 2)
        return {DaneField::Ileosobnikow, "Amount of individual > 1"};
    return file;
}

}  // namespace tessera
