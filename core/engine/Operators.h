#pragma once
// The classic GA's operators as the engine runs them: free functions of one signature
// (engine/OperatorFunctions.h declares those of problem/Operators.def), and the steps a record
// chooses.
#include "problem/Dane.h"

namespace tessera {

class Breeding;
struct OperatorName;

using OperatorStep = void (*)(Breeding&);

// The step of an operator that is switched off, or that the representation does not offer.
void NoOperator(Breeding& breeding);

// The operators a record chooses for its representation. A crossover or mutation number the
// representation does not offer runs none; a selection number no scheme has draws by the roulette.
OperatorStep CrossoverStep(const DaneRec& dane);
OperatorStep MutationStep(const DaneRec& dane);
OperatorStep SelectionStep(const DaneRec& dane);
// The step of a row of the operators' table (an element of Operators()).
OperatorStep StepOf(const OperatorName& op);

}  // namespace tessera
