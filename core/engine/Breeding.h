#pragma once
// What an operator sees of a population, and the frames the operators share. Operators are free
// functions of one signature, void(Breeding&), listed in problem/Operators.def; the driver finds
// a run's operators once per call (engine/Operators.h) and hands them a Breeding of its population.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Population.h"
#include "random/Random.h"

namespace tessera {

// Two distinct cut points 0..n, not the whole row, as lo < hi: the draws of every operator that
// cuts a row (OX, PMX, inversion).
void DrawCutPoints(RandomSource& random, int32_t n, int32_t& lo, int32_t& hi);

class Breeding {
public:
    explicit Breeding(PopulacjaRec& population) : p_(population) {}

    // What every operator reads.
    int32_t Cities() const { return p_.Ilemiast; }
    int32_t Individuals() const { return p_.Ileosobnikow; }
    const RunSteps& Steps() const { return p_.steps_; }
    UiHost& Host() const { return *p_.run_.host; }
    RandomSource& Random() const { return p_.Random(); }
    float Dist(int32_t a, int32_t b) const { return p_.Dist(a, b); }
    int16_t* Row(int32_t i) { return p_.Trasy[i]; }
    // A row an operator changed: it is measured again at the evaluation, and only then.
    void MarkChanged(int32_t i) { p_.MarkChanged(i); }
    void EncodeRow(int16_t* row) const { p_.EncodeRow(row); }
    void DecodeRow(int16_t* row) const { p_.DecodeRow(row); }

    // Two distinct parents drawn at random.
    void DrawParents(int32_t& a, int32_t& b) const;
    // Two distinct cut points 0..n, not the whole row, as lo < hi.
    void DrawCuts(int32_t& lo, int32_t& hi) const { DrawCutPoints(Random(), Cities(), lo, hi); }
    // Keeps the two shortest of the children c1, c2 and the parents p1, p2 in c1 and c2.
    void BestTwoOfFour(int16_t* c1, int16_t* c2, const int16_t* p1, const int16_t* p2) const;

    // Every crossover: each attempt that passes the probability test is counted and crosses two
    // distinct parents drawn at random; cross(a, b) writes the children over rows a and b.
    template <typename Cross>
    void CrossoverAttempts(int32_t attempts, Cross cross);
    // The frame of the path crossovers that build their children apart: N / 2 attempts, each
    // drawing cut points where the operator uses them, building two children into buffers
    // (build(p1, p2, lo, hi, c1, c2)) and writing them over the parents; "Local" keeps the two
    // best of children and parents.
    template <typename BuildChildren>
    void PathCrossover(bool withCuts, BuildChildren build);
    // Every mutation: each row that passes the probability test is counted, marked and handed
    // to mutate(row).
    template <typename Mutate>
    void Mutations(Mutate mutate);

    // What a selection scheme reads and fills: the rows' lengths, the roulette's running sums of
    // fitness shares, and the number of copies each row gets (Lot), with space for its work.
    std::span<const double> Lengths() const { return p_.Length; }
    std::span<const double> RunningSums() const { return p_.Sumrfitness; }
    std::span<int16_t> Lot() { return p_.Lot; }
    std::span<double> Draws() { return p_.draws_; }
    std::span<uint64_t> RankOrder() { return p_.rankOrder_; }
    std::span<double> RankSums() { return p_.rankSums_; }

private:
    PopulacjaRec& p_;
};

template <typename Cross>
void Breeding::CrossoverAttempts(int32_t attempts, Cross cross)
{
    p_.Crossingcnt = 0;
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        if (!(Random().Unit() < Steps().crossoverProbability))
            continue;
        ++p_.Crossingcnt;
        int32_t a = 0;
        int32_t b = 0;
        DrawParents(a, b);
        cross(a, b);
        // The memetic GA: every child is taken to a local optimum at once.
        if (Steps().optimisation == Optimisation::TwoOptOrOpt) {
            p_.ImproveRow(a);
            p_.ImproveRow(b);
        }
    }
}

template <typename BuildChildren>
void Breeding::PathCrossover(bool withCuts, BuildChildren build)
{
    const int32_t n = Cities();
    std::vector<int16_t> c1(static_cast<size_t>(n));
    std::vector<int16_t> c2(static_cast<size_t>(n));
    CrossoverAttempts(Individuals() / 2, [&](int32_t a, int32_t b) {
        int32_t lo = 0;
        int32_t hi = 0;
        if (withCuts)
            DrawCuts(lo, hi);
        build(Row(a), Row(b), lo, hi, c1.data(), c2.data());
        if (Steps().optimisation == Optimisation::Local)
            BestTwoOfFour(c1.data(), c2.data(), Row(a), Row(b));
        std::copy(c1.begin(), c1.end(), Row(a));
        std::copy(c2.begin(), c2.end(), Row(b));
        MarkChanged(a);
        MarkChanged(b);
    });
}

template <typename Mutate>
void Breeding::Mutations(Mutate mutate)
{
    p_.Mutationcnt = 0;
    for (int32_t i = 0; i < Individuals(); ++i) {
        if (!(Random().Unit() < Steps().mutationProbability))
            continue;
        ++p_.Mutationcnt;
        MarkChanged(i);
        mutate(Row(i));
    }
}

}  // namespace tessera
