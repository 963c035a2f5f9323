#pragma once
// A run's choices as its generations use them, taken from the record once, when the run is set
// up. The driver and every step it calls read these and never the record, so a record edited
// while a run pauses (a form, a command line, a bench) changes nothing until the run is set up
// again from it.
#include <cstdint>

#include "engine/Operators.h"
#include "problem/Dane.h"

namespace tessera {

// When a run ends of its own accord, asked after every generation, as a continuator would be.
struct StopRule {
    StopCondition condition = StopCondition::NoImprovement;
    int64_t generations = 0;         // the run's generations, counted from its set-up
    int64_t withoutImprovement = 0;  // generations since the best tour so far last improved

    // The generation limit alone: a run that reached it has nothing left to do, even on Start.
    bool LimitReached(int64_t generation) const
    {
        return condition == StopCondition::Generations && generation >= generations;
    }
    bool Stagnated(int64_t generation, int64_t lastImproved) const
    {
        return condition == StopCondition::NoImprovement && generation - lastImproved >= withoutImprovement;
    }
    bool CountsStagnation() const { return condition == StopCondition::NoImprovement; }
};

// The classic GA's generation: which steps run, and the operators' functions.
struct ClassicSteps {
    bool select = true;                // Reproduce from the last generation's draws
    OperatorStep cross = &NoOperator;  // NoOperator when crossing is off
    OperatorStep mutate = &NoOperator; // NoOperator when mutation is off
    bool keepElite = true;             // the best row of before the generation replaces the worst after it
    OperatorStep draw = &NoOperator;   // the selection scheme's draws for the next generation
};

struct RunSteps {
    Algorithm algorithm = Algorithm::Classic;
    Representation representation = Representation::Path;
    ClassicSteps classic;
    double crossoverProbability = 0.0;
    // Variable mutation adapts this one in the run after every evaluation; the record keeps the
    // probability it was set up with.
    double mutationProbability = 0.0;
    bool variableMutation = false;
    Optimisation optimisation = Optimisation::None;
    FitnessType fitness = FitnessType::InverseLength;
    bool scaleFitness = true;
    // The chosen selection scheme's setting (a tournament's size, ranking's pressure; none for
    // the roulette).
    double selectionSetting = 0.0;
    StopRule stop;
    // A trial of a test series keeps the run time and the mutation probability to itself.
    bool quiet = false;
    // The EAX GA's settings.
    int32_t eaxChildren = 0;
    bool eaxEntropySelection = true;
    int32_t threads = 0;  // 0: every core
};

// The steps a record chooses. A crossover or mutation the representation does not offer runs
// none; a selection number no scheme has draws by the roulette.
RunSteps ResolveSteps(const DaneRec& dane);

}  // namespace tessera
