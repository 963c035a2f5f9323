#include "engine/Selection.h"

#include "engine/Breeding.h"
#include "engine/OperatorFunctions.h"
#include "engine/TracedOperators.h"
#include "problem/Format.h"

#include <algorithm>
#include <bit>
#include <span>
#include <string>
#include <vector>
#include <utility>

namespace tessera {

namespace {

// For each of four draws, the index of the first running sum above it, or n when none is: the
// probes of a plain bisection in the same order, so that each answers as one even where
// rounding left the sums out of order, but choosing each half without a branch, since the
// draws are unpredictable, and the four searches going side by side.
void FirstAboveFour(const double* sums, int32_t n, const double* r, int32_t* first)
{
    int32_t first0 = 0, first1 = 0, first2 = 0, first3 = 0;
    int32_t len0 = n, len1 = n, len2 = n, len3 = n;
    auto step = [sums, n](double draw, int32_t& at, int32_t& len) {
        const int32_t half = len >> 1;
        // A finished search (len 0) reads a valid entry and stays where it is.
        const int32_t probe = std::min(at + half, n - 1);
        const int32_t active = -int32_t(len > 0);
        // All ones when the probe is not above the draw: go past it; otherwise keep the lower half.
        const int32_t past = -int32_t(!(draw < sums[probe])) & active;
        at += (half + 1) & past;
        len = half + ((len - 2 * half - 1) & past);
    };
    while ((len0 | len1 | len2 | len3) > 0) {
        step(r[0], first0, len0);
        step(r[1], first1, len1);
        step(r[2], first2, len2);
        step(r[3], first3, len3);
    }
    first[0] = first0;
    first[1] = first1;
    first[2] = first2;
    first[3] = first3;
}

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

namespace {

// One tournament; traced, the entrants and the winner are a step whose genes are the copies each
// individual has after it (lot, already counting this win).
template <bool Traced>
int32_t Tournament(const double* lengths, int32_t n, int32_t size, RandomSource& random, OperatorTrace* trace = nullptr,
                   const int16_t* lot = nullptr)
{
    int32_t winner = random.Int(n);
    [[maybe_unused]] TraceList<Traced> entrants;
    if constexpr (Traced)
        entrants.push_back(winner);
    for (int32_t k = 1; k < size; ++k) {
        const int32_t rival = random.Int(n);
        if (lengths[rival] < lengths[winner])
            winner = rival;
        if constexpr (Traced)
            entrants.push_back(rival);
    }
    if constexpr (Traced) {
        std::string drawn;
        for (const int32_t entrant : entrants)
            drawn += Format("%s%d (%s)", drawn.empty() ? "" : ", ", entrant + 1, LengthText(lengths[entrant]).c_str());
        std::vector<int16_t> copies(lot, lot + n);
        ++copies[size_t(winner)];
        TraceStep& step = trace->Add<int16_t>(
            TraceStepKind::Spin, 0, copies,
            Format("The tournament draws %s; individual %d, the shortest (the first drawn of equals), wins a copy.",
                   drawn.c_str(), winner + 1));
        step.positions = {winner};
        step.cities = std::move(entrants);
    }
    return winner;
}

}  // namespace

int32_t TournamentWinner(const double* lengths, int32_t n, int32_t size, RandomSource& random)
{
    return Tournament<false>(lengths, n, size, random);
}

namespace {

// The wheel's sectors end at the running sums. A draw that no running sum exceeds (rounding can
// leave the last sum just below 1, and a draw can be exactly 1) goes to the last individual, so
// every draw counts.
template <bool Traced>
void SpinWheel(const double* runningSums, int32_t N, RandomSource& random, int16_t* lot, double* draws,
               OperatorTrace* trace = nullptr)
{
    std::fill_n(lot, N, int16_t(0));
    for (int32_t draw = 0; draw < N; ++draw)
        draws[draw] = double(float(random.Int(100000001) * 1e-8));
    // The running sums never decrease: the first one above a draw is found by bisection.
    for (int32_t draw = 0; draw < N; draw += 4) {
        int32_t above[4];
        FirstAboveFour(runningSums, N, &draws[draw], above);
        for (int32_t j = 0; j < 4 && draw + j < N; ++j) {
            const int32_t winner = above[j] == N ? N - 1 : above[j];
            ++lot[winner];
            if constexpr (Traced) {
                const double from = winner == 0 ? 0.0 : runningSums[winner - 1];
                TraceStep& step = trace->Add<int16_t>(
                    TraceStepKind::Spin, 0, std::span<const int16_t>(lot, size_t(N)),
                    Format("Spin %d stops at %.4f, in the sector of individual %d (%.4f to %.4f, its share of the "
                           "wheel): it gets a copy.",
                           draw + j + 1, draws[draw + j], winner + 1, from, runningSums[winner]));
                step.positions = {winner};
            }
        }
    }
}

void DrawsByRunningSums(Breeding& breeding, const double* runningSums)
{
    SpinWheel<false>(runningSums, breeding.Individuals(), breeding.Random(), breeding.Lot().data(),
                     breeding.Draws().data());
}

}  // namespace

void RouletteDraws(Breeding& breeding)
{
    DrawsByRunningSums(breeding, breeding.RunningSums().data());
}

void TournamentDraws(Breeding& breeding)
{
    const int32_t N = breeding.Individuals();
    const auto size = int32_t(breeding.Steps().selectionSetting);
    const double* const lengths = breeding.Lengths().data();
    int16_t* const lot = breeding.Lot().data();
    std::fill_n(lot, N, int16_t(0));
    for (int32_t draw = 0; draw < N; ++draw)
        ++lot[Tournament<false>(lengths, N, size, breeding.Random())];
}

void TraceRouletteDraws(std::span<const double> runningSums, RandomSource& random, OperatorTrace& trace)
{
    const auto N = int32_t(runningSums.size());
    std::vector<int16_t> lot(static_cast<size_t>(N));
    std::vector<double> draws(static_cast<size_t>(N) + 3);
    SpinWheel<true>(runningSums.data(), N, random, lot.data(), draws.data(), &trace);
}

void TraceRankingDraws(std::span<const double> lengths, double pressure, RandomSource& random, OperatorTrace& trace)
{
    const auto N = int32_t(lengths.size());
    std::vector<uint64_t> work(2 * static_cast<size_t>(N));
    std::vector<double> sums(static_cast<size_t>(N));
    RankingProbabilities(lengths.data(), N, pressure, work.data(), sums.data());
    for (int32_t i = 1; i < N; ++i)
        sums[size_t(i)] += sums[size_t(i - 1)];
    TraceRouletteDraws(sums, random, trace);
}

void TraceTournamentDraws(std::span<const double> lengths, int32_t size, RandomSource& random, OperatorTrace& trace)
{
    const auto N = int32_t(lengths.size());
    std::vector<int16_t> lot(static_cast<size_t>(N));
    for (int32_t draw = 0; draw < N; ++draw)
        ++lot[Tournament<true>(lengths.data(), N, size, random, &trace, lot.data())];
}

// The roulette's wheel with sectors by rank instead of by fitness.
void RankingDraws(Breeding& breeding)
{
    const int32_t N = breeding.Individuals();
    double* const sums = breeding.RankSums().data();
    RankingProbabilities(breeding.Lengths().data(), N, breeding.Steps().selectionSetting, breeding.RankOrder().data(), sums);
    for (int32_t i = 1; i < N; ++i)
        sums[i] += sums[i - 1];
    DrawsByRunningSums(breeding, sums);
}

}  // namespace tessera
