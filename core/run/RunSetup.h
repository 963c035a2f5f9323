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

// The memory a run's tables take, in bytes.
struct RunTableSizes {
    double tours = 0.0;
    double distances = 0.0;
    double measures = 0.0;
    double total() const { return tours + distances + measures; }
};
RunTableSizes RunTableBytes(int32_t individuals, int32_t cities);
// The memory this program may have: the machine's, or less when a limit is set on it.
double MemoryForRuns();

// Frees the tables and destroys the population.
void FreeRun(RunState& run);

// Allocates the tables and the population for run.Dane, makes the cities (random with
// repair, the city file or TSPLIB instance, or the preset cities when given), the distances
// and the first tours, and evaluates them once.
// Each first tour made is reported to the host as a step of the set-up's progress. A run whose
// tables would not fit in MemoryForRuns is refused with an error naming the sizes, before any
// is allocated.
// Returns false when the set-up failed (a fatal error, a failed population or a city file that
// cannot be read) or the host asked it to stop; the run is then freed to a consistent empty
// state, except after a fatal error, which ends the program.
bool BuildRun(RunState& run, const PresetCities* preset = nullptr);

// Finds the optimum of a run that is set up: the record's best known length when one is given,
// otherwise the optimal tour next to a TSPLIB instance. A tour file that cannot be used leaves
// the optimum unknown and its error in optimumSource.
void FindOptimum(RunState& run);

// Starts the draws of a set-up from one seed: the record's fixed seed, or one reading of the
// clock, plus the trial (trial k of a test series runs with the first trial's seed + k, as
// tessera-run's trials do). While alive, every clock seeding of the run's source gives that seed too, so the
// seed alone repeats the set-up and the run that follows: with "fixed" in the windows, or
// with tessera-run --seed. The run records the seed.
class SetUpSeed {
public:
    SetUpSeed(RunState& run, int32_t trial);
    ~SetUpSeed();
    SetUpSeed(const SetUpSeed&) = delete;
    SetUpSeed& operator=(const SetUpSeed&) = delete;

private:
    RandomSource& source_;
    std::optional<uint32_t> before_;
};

}  // namespace tessera
