#include "engine/OperatorFunctions.h"
#include "engine/RunSteps.h"

#include <array>

#include "problem/Choices.h"

namespace tessera {
namespace {

// In the order of the names' table (Operators()), made from the same lines.
constexpr std::array kSteps{
#define CROSSOVER(name, stored, form, log, cli, path, codes, function) OperatorStep{&function},
#define MUTATION(name, stored, form, log, cli, path, codes, function) OperatorStep{&function},
#define SELECTION(name, stored, form, log, cli, path, codes, function) OperatorStep{&function},
#include "problem/Operators.def"
};

OperatorStep StepOf(const OperatorName* op, OperatorStep otherwise)
{
    return op ? StepOf(*op) : otherwise;
}

}  // namespace

OperatorStep StepOf(const OperatorName& op)
{
    return kSteps[size_t(&op - Operators().data())];
}

void NoOperator(Breeding&) {}

OperatorStep CrossoverStep(const DaneRec& dane) { return StepOf(CrossoverOf(dane), &NoOperator); }
OperatorStep MutationStep(const DaneRec& dane) { return StepOf(MutationOf(dane), &NoOperator); }
OperatorStep SelectionStep(const DaneRec& dane) { return StepOf(SelectionOf(dane), &RouletteDraws); }

RunSteps ResolveSteps(const DaneRec& dane)
{
    RunSteps steps;
    steps.algorithm = dane.algorithm;
    steps.representation = dane.Kodowanie;
    steps.classic = {
        .select = dane.czyselekcja,
        .cross = dane.czykrzyz ? CrossoverStep(dane) : &NoOperator,
        .mutate = dane.czymutacja ? MutationStep(dane) : &NoOperator,
        .keepElite = dane.czypodmiana,
        .draw = SelectionStep(dane),
    };
    steps.crossoverProbability = dane.Prawkrzyz;
    steps.mutationProbability = dane.Prawmutacji;
    steps.variableMutation = dane.czyzmiennamutacja;
    steps.optimisation = dane.Typoptymal;
    steps.fitness = dane.Typfitness;
    steps.scaleFitness = dane.czyscalefitness;
    steps.selectionSetting = SelectionSetting(dane);
    steps.stop = {dane.Warwstrzymania, dane.Ilepokolen, dane.Ilepokolenbezpopr};
    steps.quiet = dane.czytesty;
    steps.eaxChildren = dane.eaxChildren;
    steps.eaxEntropySelection = dane.eaxSelection == EaxSelection::Entropy;
    steps.threads = dane.threads;
    return steps;
}

}  // namespace tessera
