#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Population.h"
#include "random/Random.h"
#include "host/UiHost.h"
#include "problem/Cities.h"
#include "problem/Dane.h"
#include "problem/Metric.h"

namespace tessera {

// Everything of the current run: the parameters, the two tables and the population, and the
// host through which the engine reaches the user interface. The main window owns one.
// A run of the windows draws from the program's random source, so it draws what it always
// has; a run given a seed owns its source and can go side by side with others.
struct RunState {
    explicit RunState(UiHost& uiHost) : host(&uiHost) {}
    RunState(UiHost& uiHost, uint32_t clockSeed) : host(&uiHost) { UseOwnRandom(clockSeed); }

    // From now on the run draws from a source of its own whose clock seed is fixed.
    void UseOwnRandom(uint32_t clockSeed)
    {
        ownRandom = std::make_unique<RandomSource>();
        ownRandom->FixClockSeed(clockSeed);
        random = ownRandom.get();
    }

    // What the population works with.
    RunContext Context() { return {Dane, Miasta, Odleglosci, metric, points, host, random}; }

    DaneRec Dane;
    CityTable Miasta;
    DistanceTable Odleglosci;
    std::unique_ptr<PopulacjaRec> Populacja;
    // How distances are measured. For a TSPLIB instance also its exact co-ordinates: Miasta
    // then holds the same cities drawn on the program's plane, for the views.
    Metric metric = Metric::Plane;
    std::vector<Point> points;
    // The length the gap is measured to (0: not known), and where it came from: "entered",
    // the optimal tour file, or why that file could not be used.
    double optimum = 0.0;
    std::string optimumSource;
    // The optimal tour (city numbers from 1) when the optimum came from its file; else empty.
    std::vector<int32_t> optimalTour;
    // The seed the last set-up started its draws from, and whether it was fixed or read from the clock.
    uint32_t seed = 0;
    bool seedFixed = false;
    // The seed of a test series' first trial: trial k runs with it + k.
    uint32_t firstTrialSeed = 0;
    UiHost* host;
    std::unique_ptr<RandomSource> ownRandom;
    RandomSource* random = &ProgramRandom();
};

// The current generation as the windows and tessera-run read it; none before a population is built.
inline std::optional<GenerationView> CurrentGeneration(const RunState& run)
{
    if (!run.Populacja)
        return std::nullopt;
    return run.Populacja->View();
}

// The distance between rows a and b (a != b) of the run's cities as the engine measures it: from
// the distance table where the run has one, else from the co-ordinates in the same steps.
inline float DistanceBetween(const RunState& run, int32_t a, int32_t b)
{
    if (!run.Odleglosci.empty())
        return run.Odleglosci.between(a, b);
    if (run.metric != Metric::Plane)
        return float(TsplibDistance(run.metric, run.points[size_t(a)], run.points[size_t(b)]));
    return CityDistance(run.Miasta[size_t(a)], run.Miasta[size_t(b)]);
}

}  // namespace tessera
