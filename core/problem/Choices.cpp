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
};

constexpr std::array kNamedChoices{
    ChoiceName{"fitness", Index(FitnessType::InverseLength), "1/length"},
    ChoiceName{"fitness", Index(FitnessType::MaxLengthMinusLength), "maxlength-length"},
    ChoiceName{"optimization", Index(Optimisation::None), "none"},
    ChoiceName{"optimization", Index(Optimisation::Local), "local"},
    ChoiceName{"init", Index(InitialTours::Random), "random"},
    ChoiceName{"init", Index(InitialTours::ClosestNeighbour), "closest"},
    ChoiceName{"stop", Index(StopCondition::Generations), "generations"},
    ChoiceName{"stop", Index(StopCondition::NoImprovement), "no-improvement"},
};

// The length of the optimal tour that lies next to the record's instance, or 0.
double KnownTourLength(const DaneRec& dane)
{
    if (dane.Zrdanych != DataSource::File || !(dane.bestKnownLength > 0.0))
        return 0.0;
    const TsplibRead<std::string> content = ReadRegularFile(dane.Plikmiast);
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

const RepresentationName& NameOf(Representation representation)
{
    for (const RepresentationName& r : kRepresentations)
        if (r.value == representation)
            return r;
    return kRepresentations[0];
}

std::span<const ChoiceName> NamedChoices() { return kNamedChoices; }

std::vector<std::string> ChoiceCliNames(const std::string& option)
{
    std::vector<std::string> names;
    for (const ChoiceName& choice : kNamedChoices)
        if (option == choice.option)
            names.push_back(choice.cliName);
    return names;
}

int32_t ChoiceValue(const std::string& option, const std::string& cliName)
{
    for (const ChoiceName& choice : kNamedChoices)
        if (option == choice.option && cliName == choice.cliName)
            return choice.value;
    return -1;
}

const char* ChoiceCliName(const std::string& option, int32_t value)
{
    for (const ChoiceName& choice : kNamedChoices)
        if (option == choice.option && value == choice.value)
            return choice.cliName;
    return nullptr;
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
    // 0 stands for "not known"; a negative length or no number at all is no optimum.
    if (!(dane.bestKnownLength >= 0.0) || !std::isfinite(dane.bestKnownLength))
        return {DaneField::BestKnownLength, "Best known length >= 0"};
    // Nor is a length above that of a tour already known: the gap to it would be negative.
    if (const double shortest = KnownTourLength(dane); shortest > 0.0 && dane.bestKnownLength > shortest)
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
