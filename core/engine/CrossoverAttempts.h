#pragma once
// The attempt loop that every crossover operator shares; included by the operators' sources.
#include "engine/Population.h"
#include "random/Random.h"

namespace tessera {

// Every crossover operator: each attempt that passes the probability test is counted and
// crosses two distinct parents drawn at random.
template <typename Cross>
void PopulacjaRec::CrossoverAttempts(int32_t attempts, Cross cross)
{
    Crossingcnt = 0;
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        if (!(Random().Unit() < run_.Dane.Prawkrzyz))
            continue;
        ++Crossingcnt;
        int32_t a = 0;
        int32_t b = 0;
        DrawParents(a, b);
        cross(a, b);
        // The memetic GA: every child is taken to a local optimum at once.
        if (run_.Dane.Typoptymal == Optimisation::TwoOptOrOpt) {
            ImproveRow(a);
            ImproveRow(b);
        }
    }
}

}  // namespace tessera
