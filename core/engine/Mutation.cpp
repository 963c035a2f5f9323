#include <algorithm>
#include <vector>

#include "engine/Breeding.h"
#include "engine/OperatorFunctions.h"
#include "engine/TracedOperators.h"
#include "problem/Format.h"

namespace tessera {

namespace {

// The changes of the path mutations, one row each, for runs and traces alike. A trace is asked
// about once a mutation, never per gene.

void NoteMutation(OperatorTrace* trace, const int16_t* row, int32_t n, std::vector<int32_t> positions,
                  std::string text)
{
    TraceStep& step = trace->Add<int16_t>(TraceStepKind::Mutate, 0, std::span<const int16_t>(row, size_t(n)),
                                          std::move(text));
    for (const int32_t at : positions)
        step.cities.push_back(row[at]);
    step.positions = std::move(positions);
}

std::vector<int32_t> Positions(int32_t from, int32_t to)
{
    std::vector<int32_t> positions;
    for (int32_t k = from; k <= to; ++k)
        positions.push_back(k);
    return positions;
}

void Invert(RandomSource& random, int16_t* row, int32_t n, OperatorTrace* trace = nullptr)
{
    int32_t lo = 0;
    int32_t hi = 0;
    DrawCutPoints(random, n, lo, hi);
    std::reverse(row + lo, row + hi);
    if (trace)
        NoteMutation(trace, row, n, Positions(lo, hi - 1),
                     Format("The cut points drawn are %d and %d: the cities at positions %d to %d are reversed.", lo,
                            hi, lo, hi - 1));
}

void Transpose(RandomSource& random, int16_t* row, int32_t n, OperatorTrace* trace = nullptr)
{
    const int32_t p = random.Int(n);
    const int32_t q = random.Int(n);
    std::swap(row[p], row[q]);
    if (trace)
        NoteMutation(trace, row, n, p == q ? std::vector<int32_t>{p} : std::vector<int32_t>{std::min(p, q), std::max(p, q)},
                     p == q ? Format("Positions %d and %d are drawn: the same place, so the row stays as it was.", p, q)
                            : Format("Positions %d and %d are drawn: their cities %d and %d change places.", p, q,
                                     row[q], row[p]));
}

// One city taken out of its place and put back at another drawn place: the two edges at the
// city and the one it is put into change, the order of the rest stays.
void Insert(RandomSource& random, int16_t* row, int32_t n, OperatorTrace* trace = nullptr)
{
    const int32_t from = random.Int(n);
    const int32_t to = random.Int(n);
    if (from < to)
        std::rotate(row + from, row + from + 1, row + to + 1);
    else
        std::rotate(row + to, row + from, row + from + 1);
    if (trace)
        NoteMutation(trace, row, n, Positions(std::min(from, to), std::max(from, to)),
                     Format("City %d is taken from position %d and put back at position %d; the cities between "
                            "move one place to close the gap.",
                            row[to], from, to));
}

void TraceMutation(void (*mutate)(RandomSource&, int16_t*, int32_t, OperatorTrace*), std::span<const int16_t> row,
                   RandomSource& random, OperatorTrace& trace)
{
    std::vector<int16_t> child(row.begin(), row.end());
    mutate(random, child.data(), int32_t(child.size()), &trace);
}

}  // namespace

void MutateInversion(Breeding& breeding)
{
    breeding.Mutations([&breeding](int16_t* row) { Invert(breeding.Random(), row, breeding.Cities()); });
}

void MutateTransposition(Breeding& breeding)
{
    breeding.Mutations([&breeding](int16_t* row) { Transpose(breeding.Random(), row, breeding.Cities()); });
}

void MutateInsertion(Breeding& breeding)
{
    breeding.Mutations([&breeding](int16_t* row) { Insert(breeding.Random(), row, breeding.Cities()); });
}

void TraceMutateInversion(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace)
{
    TraceMutation(Invert, row, random, trace);
}

void TraceMutateTransposition(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace)
{
    TraceMutation(Transpose, row, random, trace);
}

void TraceMutateInsertion(std::span<const int16_t> row, RandomSource& random, OperatorTrace& trace)
{
    TraceMutation(Insert, row, random, trace);
}

}  // namespace tessera
