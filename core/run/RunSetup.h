#pragma once

#include "problem/Dane.h"
#include "run/RunState.h"

namespace tessera {

// Frees the tables and destroys the population.
void FreeRun(RunState& run);

// Allocates the tables and the population for run.Dane, makes the cities (random with
// repair, or the city file), the distances and the first tours, and evaluates them once.
// Returns false when the set-up failed (a fatal error, a failed population or a city file that
// cannot be read); the run is then freed to a consistent empty state, except after a fatal
// error, which ends the program.
bool BuildRun(RunState& run);

}  // namespace tessera
