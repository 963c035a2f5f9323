#include "engine/Selection.h"

#include <bit>
#include <utility>

namespace tessera {

namespace {

// Sorts keys by their upper 32 bits, a byte at a time from the lowest, using other (n entries)
// as the second buffer; returns where the sorted keys lie. A byte that all keys share is skipped,
// as the high bytes of a population's lengths mostly are. The sort runs without a comparison
// per pair, whose outcome a processor could not guess.
uint64_t* SortByUpperHalf(uint64_t* keys, uint64_t* other, int32_t n)
{
    for (int shift = 32; shift < 64; shift += 8) {
        int32_t count[257] = {};
        for (int32_t i = 0; i < n; ++i)
            ++count[((keys[i] >> shift) & 0xff) + 1];
        if (count[((keys[0] >> shift) & 0xff) + 1] == n)
            continue;
        for (int b = 0; b < 256; ++b)
            count[b + 1] += count[b];
        for (int32_t i = 0; i < n; ++i)
            other[count[(keys[i] >> shift) & 0xff]++] = keys[i];
        std::swap(keys, other);
    }
    return keys;
}

}  // namespace

void RankingProbabilities(const double* lengths, int32_t n, double pressure, uint64_t* work, double* probabilities)
{
    // Non-negative floats order as their bits do; the index rides in the lower half.
    for (int32_t i = 0; i < n; ++i)
        work[i] = uint64_t(std::bit_cast<uint32_t>(float(lengths[i]))) << 32 | uint32_t(i);
    const uint64_t* sorted = SortByUpperHalf(work, work + n, n);
    // Position k from the shortest has rank n - 1 - k from the longest.
    const double base = (2.0 - pressure) / n;
    const double step = 2.0 * (pressure - 1.0) / (double(n) * (n - 1));
    for (int32_t first = 0; first < n;) {
        int32_t last = first;
        while (last + 1 < n && (sorted[last + 1] >> 32) == (sorted[first] >> 32))
            ++last;
        const double p = base + step * ((n - 1) - 0.5 * (first + last));
        for (int32_t k = first; k <= last; ++k)
            probabilities[uint32_t(sorted[k])] = p;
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
