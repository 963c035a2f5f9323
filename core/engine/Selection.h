#pragma once
#include <cstdint>

#include "random/Random.h"

namespace tessera {

// The selection schemes beside the roulette. Both look at lengths only (shorter is better), so
// neither the fitness function nor its scaling changes what they choose.

// Linear ranking: the probability of each of n individuals to be drawn. The longest gets
// (2 - pressure) / n, the shortest pressure / n, and the ranks between them steps of equal size;
// individuals of equal length share the mean of their ranks, so they are equally likely.
// Lengths are compared as the single-precision values the engine measures. work is space for
// 2 n entries. n at least 2; O(n).
void RankingProbabilities(const double* lengths, int32_t n, double pressure, uint64_t* work, double* probabilities);

// One tournament: size individuals drawn from the n with replacement (one draw of the source
// each, so one may be drawn twice), the shortest wins; of equal lengths the one drawn first.
int32_t TournamentWinner(const double* lengths, int32_t n, int32_t size, RandomSource& random);

}  // namespace tessera
