#include <algorithm>

#include "engine/Population.h"
#include "random/Random.h"

namespace tessera {

void PopulacjaRec::MutateInversion()
{
    Mutationcnt = 0;
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        if (!(Random().Unit() < run_.Dane.Prawmutacji))
            continue;
        ++Mutationcnt;
        int32_t lo = 0;
        int32_t hi = 0;
        DrawCuts(lo, hi);
        std::reverse(Trasy[i] + lo, Trasy[i] + hi);
        MarkChanged(i);
    }
}

void PopulacjaRec::MutateTransposition()
{
    Mutationcnt = 0;
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        if (!(Random().Unit() < run_.Dane.Prawmutacji))
            continue;
        const int32_t p = Random().Int(Ilemiast);
        const int32_t q = Random().Int(Ilemiast);
        std::swap(Trasy[i][p], Trasy[i][q]);
        MarkChanged(i);
        ++Mutationcnt;
    }
}

}  // namespace tessera
