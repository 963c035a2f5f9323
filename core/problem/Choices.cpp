#include "problem/Choices.h"
#include "problem/OperatorTypes.h"

#include <array>
#include <cmath>
#include <optional>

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
#define CROSSOVER(name, stored, form, log, cli, path, codes, function) \
    OperatorName{OperatorKind::Crossover, stored, form, log, cli, path, codes},
#define MUTATION(name, stored, form, log, cli, path, codes, function) \
    OperatorName{OperatorKind::Mutation, stored, form, log, cli, path, codes},
#define SELECTION(name, stored, form, log, cli, path, codes, function) \
    OperatorName{OperatorKind::Selection, stored, form, log, cli, path, codes},
#include "problem/Operators.def"
};

using K = ChoiceKind;
constexpr std::array kChoices{
    ChoiceName{K::Algorithm, Index(Algorithm::Classic), "Classic GA", "Classic GA", "classic", true, true},
    ChoiceName{K::Algorithm, Index(Algorithm::Eax), "EAX GA", "EAX GA", "eax", true, true},
    ChoiceName{K::Fitness, Index(FitnessType::InverseLength), "1/length", " 1/Length", "1/length", true, false},
    ChoiceName{K::Fitness, Index(FitnessType::MaxLengthMinusLength), "maxlength - length", " MaxLength-Length",
               "maxlength-length", true, false},
    ChoiceName{K::Optimisation, Index(Optimisation::None), "None", " None", "none", true, false},
    ChoiceName{K::Optimisation, Index(Optimisation::Local), "Local", " Local ", "local", true, false},
    ChoiceName{K::Optimisation, Index(Optimisation::TwoOptOrOpt), "2-opt + Or-opt", " 2-opt + Or-opt", "2opt", true, false},
    ChoiceName{K::InitialTours, Index(InitialTours::Random), "Random", " Random", "random", true, false},
    ChoiceName{K::InitialTours, Index(InitialTours::ClosestNeighbour), "The closest neighbour algorithm",
               " Closest neighbour", "closest", true, false},
    ChoiceName{K::InitialTours, Index(InitialTours::RandomImproved), "Random + 2-opt/Or-opt", " Random + 2-opt/Or-opt",
               "random-2opt", true, false},
    ChoiceName{K::InitialTours, Index(InitialTours::ClosestNeighbourImproved), "Closest neighbour + 2-opt/Or-opt",
               " Closest neighbour + 2-opt/Or-opt", "closest-2opt", true, false},
    ChoiceName{K::DataSource, Index(DataSource::Random), "Random", " Random ", "random", true, true},
    ChoiceName{K::DataSource, Index(DataSource::File), "From file", " From file ", "file", true, true},
    ChoiceName{K::Stop, Index(StopCondition::Generations), "generations", "generations", "generations", true, true},
    ChoiceName{K::Stop, Index(StopCondition::NoImprovement), "no improvement", "no improvement", "no-improvement", true, true},
    ChoiceName{K::Stop, Index(StopCondition::Converged), "converged", "converged", "converged", false, true},
    ChoiceName{K::EaxSelection, Index(EaxSelection::Entropy), "entropy-preserving", "entropy-preserving", "entropy", false, true},
    ChoiceName{K::EaxSelection, Index(EaxSelection::Greedy), "greedy", "greedy", "greedy", false, true},
};

// The length of the optimal tour that lies next to the record's instance, or 0.
double KnownTourLength(const DaneRec& dane)
{
    if (dane.Zrdanych != DataSource::File || !(dane.bestKnownLength > 0.0))
        return 0.0;
    const FileContent content = ReadRegularFile(dane.Plikmiast);
    if (!content.ok() || !LooksLikeTsplib(content.value))
        return 0.0;
    const TsplibRead<TsplibInstance> instance = ReadTsplibText(content.value, dane.Plikmiast);
    if (!instance.ok())
        return 0.0;
    const TsplibRead<double> optimal = OptimalTourLength(dane.Plikmiast, instance.value.metric, instance.value.points);
    return optimal.ok() ? optimal.value : 0.0;
}

bool ProbabilityOutOfRange(double p)
{
    return p > 1 || !(p >= 0);
}

// The EAX GA works on path tours and has settings of its own; the converged stop is its alone.
DaneProblem CheckAlgorithm(const DaneRec& dane)
{
    if (!FindChoice(ChoiceKind::Algorithm, Index(dane.algorithm)))
        return {DaneField::Algorithm, "Unknown algorithm"};
    if (dane.algorithm == Algorithm::Classic) {
        if (dane.Warwstrzymania == StopCondition::Converged)
            return {DaneField::Algorithm, "The stop on convergence goes with the EAX GA"};
        return {};
    }
    if (dane.Kodowanie != Representation::Path)
        return {DaneField::Algorithm, "The EAX GA works on the path representation"};
    if (dane.eaxChildren < 1 || dane.eaxChildren > MaxEaxChildren)
        return {DaneField::EaxChildren, Format("Children per pair 1..%d", MaxEaxChildren)};
    return {};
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

double SelectionSetting(const DaneRec& d)
{
    if (d.selection == SelectionScheme::Tournament)
        return d.tournamentSize;
    if (d.selection == SelectionScheme::Ranking)
        return d.selectionPressure;
    return 0.0;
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

std::vector<const ChoiceName*> ChoicesOf(ChoiceKind kind)
{
    std::vector<const ChoiceName*> rows;
    for (const ChoiceName& c : kChoices)
        if (c.kind == kind)
            rows.push_back(&c);
    return rows;
}

const ChoiceName* FindChoice(ChoiceKind kind, int32_t value)
{
    for (const ChoiceName& c : kChoices)
        if (c.kind == kind && c.value == value)
            return &c;
    return nullptr;
}

const ChoiceName* FindChoice(ChoiceKind kind, const std::string& cliName)
{
    for (const ChoiceName& c : kChoices)
        if (c.kind == kind && cliName == c.cliName)
            return &c;
    return nullptr;
}

std::vector<std::string> ChoiceCliNames(ChoiceKind kind)
{
    std::vector<std::string> names;
    for (const ChoiceName* c : ChoicesOf(kind))
        names.push_back(c->cliName);
    return names;
}

const char* ChoiceLogName(ChoiceKind kind, int32_t value)
{
    const ChoiceName* c = FindChoice(kind, value);
    return c ? c->logName : "";
}

bool Offers(const ChoiceName& choice, Algorithm algorithm)
{
    return algorithm == Algorithm::Eax ? choice.eax : choice.classic;
}

// The option of tessera-run (and key of a parameters file) that names each kind.
const char* OptionName(ChoiceKind kind)
{
    switch (kind) {
    case ChoiceKind::Algorithm: return "algorithm";
    case ChoiceKind::Fitness: return "fitness";
    case ChoiceKind::Optimisation: return "optimization";
    case ChoiceKind::InitialTours: return "init";
    case ChoiceKind::DataSource: return "";  // --file names the source
    case ChoiceKind::Stop: return "stop";
    case ChoiceKind::EaxSelection: return "eax-selection";
    }
    return "";
}

namespace {

std::optional<ChoiceKind> KindOfOption(const std::string& option)
{
    for (const ChoiceName& c : kChoices)
        if (!option.empty() && option == OptionName(c.kind))
            return c.kind;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> ChoiceCliNames(const std::string& option)
{
    const std::optional<ChoiceKind> kind = KindOfOption(option);
    return kind ? ChoiceCliNames(*kind) : std::vector<std::string>{};
}

int32_t ChoiceValue(const std::string& option, const std::string& cliName)
{
    const std::optional<ChoiceKind> kind = KindOfOption(option);
    const ChoiceName* choice = kind ? FindChoice(*kind, cliName) : nullptr;
    return choice ? choice->value : -1;
}

const char* ChoiceCliName(const std::string& option, int32_t value)
{
    const std::optional<ChoiceKind> kind = KindOfOption(option);
    const ChoiceName* choice = kind ? FindChoice(*kind, value) : nullptr;
    return choice ? choice->cliName : nullptr;
}

namespace {

// The rules of a record after its city file was counted; the optimal tour file next to an
// instance is read only where tourFile says so.
DaneProblem CheckRules(const DaneRec& dane, bool tourFile)
{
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
    if (DaneProblem eax = CheckAlgorithm(dane); !eax.ok())
        return eax;
    // Nor is a length above that of a tour already known: the gap to it would be negative.
    if (const double shortest = tourFile ? KnownTourLength(dane) : 0.0; shortest > 0.0 && dane.bestKnownLength > shortest)
        return {DaneField::BestKnownLength, Format("Best known length <= %.15g (the optimal tour file)", shortest)};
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
        return {DaneField::Prawkrzyz, "Crossover probability <0..1>"};
    if (ProbabilityOutOfRange(dane.Prawmutacji))
        return {DaneField::Prawmutacji, "Mutation probability <0..1>"};
    // Individuals and cities are counted in 16-bit values of the genotype rows; the EAX GA
    // keeps its tours in 32-bit arrays.
    if (dane.algorithm == Algorithm::Eax && dane.Ilemiast > MaxEaxCities)
        return {DaneField::Ilemiast, Format("Cities number <= %d for the EAX GA", MaxEaxCities)};
    if (dane.algorithm != Algorithm::Eax && dane.Ilemiast > MaxCities)
        return {DaneField::Ilemiast, Format("Cities number <= %d for the classic GA; the EAX GA takes up to %d cities",
                                            MaxCities, MaxEaxCities)};
    if (dane.Ilemiast < 2)
        return {DaneField::Ilemiast, "Cities number > 1"};
    if (dane.Ileosobnikow > MaxIndividuals)
        return {DaneField::Ileosobnikow, Format("Amount of individual <= %d", MaxIndividuals)};
    if (dane.Ileosobnikow < 2)
        return {DaneField::Ileosobnikow, "Amount of individual > 1"};
    return {};
}

}  // namespace

DaneProblem CheckSettings(const DaneRec& dane)
{
    return CheckRules(dane, false);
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
    if (DaneProblem rule = CheckRules(dane, true); !rule.ok())
        return rule;
    return file;
}

}  // namespace tessera
