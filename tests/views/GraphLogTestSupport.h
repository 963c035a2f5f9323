#pragma once
// Shared pieces of the graph and log window tests: a run over fixed cities and a dialog
// service that records instead of asking.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/EngineProbe.h"
#include "AnsweringDialogs.h"
#include "engine/Population.h"
#include "host/UiHost.h"
#include "problem/Cities.h"
#include "run/RunState.h"

namespace graphlog {

// A run over the given cities, with their distances and a population whose rows are the
// tours given (each a permutation of 1..n), evaluated once as a set-up would.
class FixedRun {
public:
    FixedRun(std::vector<tessera::City> cities, const std::vector<std::vector<int16_t>>& tours)
    {
        const int32_t n = int32_t(cities.size());
        run.Dane.Ilemiast = n;
        run.Dane.Ileosobnikow = int32_t(tours.size());
        run.Miasta = std::move(cities);
        run.Odleglosci.allocate(n);
        tessera::ComputeDistances(run.Miasta, run.Odleglosci, n);
        run.Populacja = std::make_unique<tessera::PopulacjaRec>(int32_t(tours.size()), n, run.Context());
        for (size_t i = 0; i < tours.size(); ++i)
            std::copy(tours[i].begin(), tours[i].end(), Probe(*run.Populacja).Trasy[int32_t(i)]);
        run.Populacja->Evaluate();
    }

    // The population, with the record as the test has set it: the record counts at once, as if
    // the run were set up again from it.
    tessera::PopulacjaRec& pop()
    {
        run.Populacja->ResolveRecord();
        return *run.Populacja;
    }
    // The population's fields by name, to set a state up or check one.
    tessera::EngineProbe::Fields state() { return pop(); }

    // Runs `generations` generations from `seed`, each reported to `watching`; the run's own
    // host is back afterwards.
    void RunWatched(tessera::UiHost& watching, int32_t generations, uint32_t seed)
    {
        run.host = &watching;
        run.Dane.Warwstrzymania = tessera::StopCondition::Generations;
        run.Dane.Ilepokolen = int32_t(pop().View().Pokolenie) + generations;  // the limit counts from the set-up
        pop().ResolveRecord();  // the run reads its record once, as a set-up would
        tessera::SeedRandom(seed);
        pop().Run(0);
        run.host = &host;
    }

    tessera::NullHost host;
    tessera::RunState run{host};
};

// Ten cities on a circle-ish ring and ten tours: rotations of 1..10 and a few reversals.
inline std::vector<tessera::City> TenCities()
{
    return {{100, 100}, {400, 80}, {700, 120}, {900, 300}, {880, 600},
            {700, 850}, {400, 900}, {120, 800}, {60, 500}, {250, 350}};
}

inline std::vector<std::vector<int16_t>> TenTours(int count)
{
    std::vector<std::vector<int16_t>> tours;
    for (int t = 0; t < count; ++t) {
        std::vector<int16_t> tour(10);
        for (int k = 0; k < 10; ++k)
            tour[size_t(k)] = int16_t((k * (t % 3 + 1) + t) % 10 + 1);
        // Steps 1 and 3 give permutations of 1..10; step 2 does not, so swap in a shuffle.
        if (t % 3 == 1)
            for (int k = 0; k < 10; ++k)
                tour[size_t(k)] = int16_t((k * 7 + t) % 10 + 1);
        tours.push_back(tour);
    }
    return tours;
}

}  // namespace graphlog
