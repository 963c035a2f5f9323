#pragma once

#include "problem/Dane.h"
#include "run/RunState.h"

namespace tessera {

struct TsplibInstance;

// Cities made before the set-up (drawn with their own seed, or an instance read once for
// many trials), used instead of the parameters' city source.
struct PresetCities {
    CityTable miasta;
    Metric metric = Metric::Plane;
    std::vector<Point> points;
};
PresetCities PresetFromInstance(const TsplibInstance& instance);

// Frees the tables and destroys the population.
void FreeRun(RunState& run);

// Allocates the tables and the population for run.Dane, makes the cities (random with
// repair, the city file or TSPLIB instance, or the preset cities when given), the distances
// and the first tours, and evaluates them once.
// Returns false when the set-up failed (a fatal error, a failed population or a city file that
// cannot be read); the run is then freed to a consistent empty state, except after a fatal
// error, which ends the program.
bool BuildRun(RunState& run, const PresetCities* preset = nullptr);

}  // namespace tessera
