#include "engine/Selection.h"

#include <algorithm>
#include <numeric>

namespace tessera {

void RankingProbabilities(const double* lengths, int32_t n, double pressure, int32_t* order, double* probabilities)
{
    // Rank 0 is the longest tour, rank n - 1 the shortest.
    std::iota(order, order + n, 0);
    std::sort(order, order + n, [lengths](int32_t a, int32_t b) { return lengths[a] > lengths[b]; });
    const double base = (2.0 - pressure) / n;
    const double step = 2.0 * (pressure - 1.0) / (double(n) * (n - 1));
    for (int32_t first = 0; first < n;) {
        int32_t last = first;
        while (last + 1 < n && lengths[order[last + 1]] == lengths[order[first]])
            ++last;
        const double p = base + step * (0.5 * (first + last));
        for (int32_t r = first; r <= last; ++r)
            probabilities[order[r]] = p;
        first = last + 1;
    }
}

int32_t TournamentWinner(const double* lengths, int32_t n, int32_t size, RandomSource& random)
{
    int32_t winner = random.Int(n);
    for (int32_t k = 1; k < size; ++k) {
        const int32_t rival = random.Int(n);
        if (lengths[rival] < lengths[winner])
            winner = rival;
    }
    return winner;
}

}  // namespace tessera
