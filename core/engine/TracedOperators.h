#pragma once
// The operators' traced paths: one crossing, mutation, selection or tour move as a run makes it,
// with each step written into a trace. Each draws from `random` exactly what the run's operator
// draws once its parents (or its row) are chosen, and builds with the operator's own code, so
// the last step's child is the child the run would make from the same parents and draws.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/OperatorTrace.h"
#include "random/Random.h"

namespace tessera {

// Path crossovers of two parents, rows of the cities 1..n (n at least 2). Steps of child 0 build
// the first child (parent 1's place), steps of child 1 the second.
void TraceCrossoverOX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                      OperatorTrace& trace);
void TraceCrossoverPMX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                       OperatorTrace& trace);
void TraceCrossoverCX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                      OperatorTrace& trace);
void TraceCrossoverERX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                       OperatorTrace& trace);

// The heuristic crossover's one child (child 0), measured by `distance` (the run's distances of
// cities from 1, in single precision as the run measures them).
void TraceCrossoverHeuristic(std::span<const int16_t> p1, std::span<const int16_t> p2,
                             const std::function<float(int32_t, int32_t)>& distance, RandomSource& random,
                             OperatorTrace& trace);

// Path mutations of one row: one step, the row after the change.
void TraceMutateInversion(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace);
void TraceMutateTransposition(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace);
void TraceMutateInsertion(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace);

// The codes' classic operators on ordinal or RCD rows: the tails exchanged at a drawn cut (a step
// for each child), one position given a value of its range (one step).
void TraceCrossoverClassic(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                           OperatorTrace& trace);
void TraceMutateClassic(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace);

// The selection schemes' draws for N individuals: a step for each spin of the roulette (sectors
// ending at the running sums of the fitness shares) or each tournament of `size` drawn by length;
// a step's genes are the copies (Lot) each individual has after it.
void TraceRouletteDraws(std::span<const double> runningSums, RandomSource& random, OperatorTrace& trace);
// Linear ranking: the roulette's spins over a wheel whose sectors are the ranks' probabilities.
void TraceRankingDraws(std::span<const double> lengths, double pressure, RandomSource& random, OperatorTrace& trace);
void TraceTournamentDraws(std::span<const double> lengths, int32_t size, RandomSource& random, OperatorTrace& trace);

}  // namespace tessera
