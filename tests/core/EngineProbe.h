#pragma once
#include <cstdint>

#include "engine/Population.h"

namespace tessera {

// What the tests read of a population beyond its public members. A friend of PopulacjaRec, so
// the engine keeps these steps private while the tests still check them directly.
struct EngineProbe {
    // Closed length of row i, measured as the engine measures its rows (a code row as it stands:
    // decode it first).
    static double TourLength(const PopulacjaRec& population, int32_t i) { return population.RowLength(population.Trasy[i]); }

    // Every row from the record's code into path form.
    static void DecodeAll(PopulacjaRec& population)
    {
        for (int32_t i = 0; i < population.Ileosobnikow; ++i)
            population.DecodeRow(population.Trasy[i]);
    }
};

}  // namespace tessera
