#include "engine/Operators.h"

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
    return op ? kSteps[size_t(op - Operators().data())] : otherwise;
}

}  // namespace

void NoOperator(Breeding&) {}

OperatorStep CrossoverStep(const DaneRec& dane) { return StepOf(CrossoverOf(dane), &NoOperator); }
OperatorStep MutationStep(const DaneRec& dane) { return StepOf(MutationOf(dane), &NoOperator); }
OperatorStep SelectionStep(const DaneRec& dane) { return StepOf(SelectionOf(dane), &RouletteDraws); }

}  // namespace tessera
