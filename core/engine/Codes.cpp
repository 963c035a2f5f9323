#include <algorithm>
#include <vector>

#include "engine/Breeding.h"
#include "engine/OperatorFunctions.h"
#include "engine/Population.h"
#include "random/Random.h"
#include "engine/Ranks.h"
#include "engine/TracedOperators.h"
#include "problem/Format.h"

namespace tessera {
void EncodeOrdinal(int16_t* row, int32_t n)
{
    RankTree left(n);
    left.Fill();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t city = row[i];
        row[i] = int16_t(left.CountBelow(city) + 1);
        left.Remove(city);
    }
}

void DecodeOrdinal(int16_t* row, int32_t n)
{
    RankTree left(n);
    left.Fill();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t city = left.Select(row[i] - 1);
        row[i] = int16_t(city);
        left.Remove(city);
    }
}

void EncodeRcd(int16_t* row, int32_t n)
{
    std::vector<int16_t> code(static_cast<size_t>(n));
    std::vector<int32_t> position(static_cast<size_t>(n) + 1);
    for (int32_t k = 0; k < n; ++k)
        position[size_t(row[k])] = k;
    for (int32_t i = n; i >= 1; --i) {
        const int32_t a = position[size_t(i)];
        code[size_t(i - 1)] = row[i - 1];
        std::swap(row[a], row[i - 1]);
        position[size_t(row[a])] = a;
        position[size_t(row[i - 1])] = i - 1;
    }
    std::copy(code.begin(), code.end(), row);
}

void DecodeRcd(int16_t* row, int32_t n)
{
    std::vector<int16_t> path = CityNumbers(n);
    for (int32_t i = n; i >= 1; --i) {
        const int16_t v = row[i - 1];
        if (v != i)
            std::swap(path[size_t(v - 1)], path[size_t(i - 1)]);
    }
    std::copy(path.begin(), path.end(), row);
}

void PopulacjaRec::EncodeRow(int16_t* row) const
{
    if (steps_.representation == Representation::Ordinal)
        EncodeOrdinal(row, Ilemiast);
    else if (steps_.representation == Representation::Rcd)
        EncodeRcd(row, Ilemiast);
}

void PopulacjaRec::DecodeRow(int16_t* row) const
{
    if (steps_.representation == Representation::Ordinal)
        DecodeOrdinal(row, Ilemiast);
    else if (steps_.representation == Representation::Rcd)
        DecodeRcd(row, Ilemiast);
}

void PopulacjaRec::EncodeAll()
{
    for (int32_t i = 0; i < Ileosobnikow; ++i)
        EncodeRow(Trasy[i]);
}

namespace {

// The classic operators' changes of code rows, for runs and traces alike; a trace is asked
// about once a crossing or a mutation.

// A cut 1..n-1 is drawn and the tails of r and s from it change places.
void ExchangeTails(RandomSource& random, int16_t* r, int16_t* s, int32_t n, OperatorTrace* trace = nullptr)
{
    int32_t c = 0;
    do {
        c = random.Int(n + 1);
    } while (c == 0 || c == n);
    std::swap_ranges(r + c, r + n, s + c);
    if (!trace)
        return;
    std::vector<int32_t> tail;
    for (int32_t k = c; k < n; ++k)
        tail.push_back(k);
    for (int32_t child = 0; child < 2; ++child)
        trace->Add<int16_t>(TraceStepKind::Copy, child, std::span<const int16_t>(child == 0 ? r : s, size_t(n)),
                            Format("The cut drawn is %d: the code of parent %d keeps positions 0 to %d and takes "
                                   "positions %d to %d from parent %d. Each position keeps its own range of values, "
                                   "so the child is a valid code.",
                                   c, child + 1, c - 1, c, n - 1, 2 - child))
            .positions = tail;
}

void ResetGene(RandomSource& random, int16_t* row, int32_t n, OperatorTrace* trace = nullptr)
{
    const int32_t p = random.Int(n);
    row[p] = int16_t(1 + random.Int(n - p));
    if (trace)
        trace->Add<int16_t>(TraceStepKind::Mutate, 0, std::span<const int16_t>(row, size_t(n)),
                            Format("Position %d is drawn and takes the value %d, drawn from 1 to %d, the values that "
                                   "position may hold.",
                                   p, row[p], n - p))
            .positions = {p};
}

}  // namespace

void TraceCrossoverClassic(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                           OperatorTrace& trace)
{
    std::vector<int16_t> r(p1.begin(), p1.end());
    std::vector<int16_t> s(p2.begin(), p2.end());
    ExchangeTails(random, r.data(), s.data(), int32_t(r.size()), &trace);
}

void TraceMutateClassic(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace)
{
    std::vector<int16_t> child(row.begin(), row.end());
    ResetGene(random, child.data(), int32_t(child.size()), &trace);
}

void CrossoverClassic(Breeding& breeding)
{
    const int32_t n = breeding.Cities();
    std::vector<int16_t> R(static_cast<size_t>(n));
    std::vector<int16_t> S(static_cast<size_t>(n));
    breeding.CrossoverAttempts(breeding.Individuals() / 2, [&](int32_t a, int32_t b) {
        std::copy_n(breeding.Row(a), n, R.begin());
        std::copy_n(breeding.Row(b), n, S.begin());
        ExchangeTails(breeding.Random(), R.data(), S.data(), n);
        if (breeding.Steps().optimisation == Optimisation::Local) {
            for (int16_t* row : {R.data(), S.data(), breeding.Row(a), breeding.Row(b)})
                breeding.DecodeRow(row);
            breeding.BestTwoOfFour(R.data(), S.data(), breeding.Row(a), breeding.Row(b));
            for (int16_t* row : {R.data(), S.data(), breeding.Row(a), breeding.Row(b)})
                breeding.EncodeRow(row);
        }
        std::copy(R.begin(), R.end(), breeding.Row(a));
        std::copy(S.begin(), S.end(), breeding.Row(b));
        breeding.MarkChanged(a);
        breeding.MarkChanged(b);
    });
}

void MutateClassic(Breeding& breeding)
{
    const int32_t n = breeding.Cities();
    breeding.Mutations([&](int16_t* row) { ResetGene(breeding.Random(), row, n); });
}

std::vector<int32_t> BestPathSoFar(const GenerationView& view, Representation kodowanie)
{
    if (!view.rowsKept)
        return {view.BestTour.begin(), view.BestTour.end()};
    if (!view.HasBestSoFar() || int32_t(view.Bestsofar.size()) < view.Ilemiast)
        return {};
    std::vector<int16_t> row(view.Bestsofar.begin(), view.Bestsofar.begin() + view.Ilemiast);
    if (kodowanie == Representation::Ordinal)
        DecodeOrdinal(row.data(), view.Ilemiast);
    else if (kodowanie == Representation::Rcd)
        DecodeRcd(row.data(), view.Ilemiast);
    return {row.begin(), row.end()};
}

}  // namespace tessera
