#include <algorithm>

#include "engine/Breeding.h"
#include "engine/OperatorFunctions.h"

namespace tessera {

void MutateInversion(Breeding& breeding)
{
    breeding.Mutations([&breeding](int16_t* row) {
        int32_t lo = 0;
        int32_t hi = 0;
        breeding.DrawCuts(lo, hi);
        std::reverse(row + lo, row + hi);
    });
}

void MutateTransposition(Breeding& breeding)
{
    const int32_t n = breeding.Cities();
    breeding.Mutations([&breeding, n](int16_t* row) {
        const int32_t p = breeding.Random().Int(n);
        const int32_t q = breeding.Random().Int(n);
        std::swap(row[p], row[q]);
    });
}

// One city taken out of its place and put back at another drawn place: the two edges at the
// city and the one it is put into change, the order of the rest stays.
void MutateInsertion(Breeding& breeding)
{
    const int32_t n = breeding.Cities();
    breeding.Mutations([&breeding, n](int16_t* row) {
        const int32_t from = breeding.Random().Int(n);
        const int32_t to = breeding.Random().Int(n);
        if (from < to)
            std::rotate(row + from, row + from + 1, row + to + 1);
        else
            std::rotate(row + to, row + from, row + from + 1);
    });
}

}  // namespace tessera
