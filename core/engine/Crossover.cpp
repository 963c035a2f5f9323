#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Population.h"
#include "engine/AllocationFaults.h"
#include "engine/Breeding.h"
#include "engine/OperatorFunctions.h"
#include "engine/TracedOperators.h"
#include "problem/Format.h"
#include "random/Random.h"

namespace tessera {

namespace {

// Appends the cities of from..to-1 that are outside the segment to `order`, written without
// branches: each is stored, and the count moves past it only when it is outside.
inline size_t AppendOutside(const int16_t* __restrict from, const int16_t* to, const uint8_t* __restrict outside,
                            int16_t* __restrict order, size_t count)
{
#pragma GCC unroll 4
    for (; from < to; ++from) {
        const int16_t city = *from;
        order[count] = city;
        count += outside[city];
    }
    return count;
}

// The cities of `fill` outside `keep`'s segment lo..hi-1, in cyclic order from hi, into `order`.
void OutsideInOrder(const int16_t* __restrict keep, const int16_t* __restrict fill, int32_t n, int32_t lo, int32_t hi,
                    uint8_t* __restrict outside, int16_t* __restrict order)
{
    for (int32_t k = lo; k < hi; ++k)
        outside[keep[k]] = 0;
    const size_t count = AppendOutside(fill + hi, fill + n, outside, order, 0);
    AppendOutside(fill, fill + hi, outside, order, count);
    for (int32_t k = lo; k < hi; ++k)
        outside[keep[k]] = 1;
}

// Both children's orders of one OX crossing at once: the cities of `second` outside `first`'s
// segment into `order1`, and those of `first` outside `second`'s segment into `order2`, each in
// cyclic order from hi. `outside1` and `outside2` have n + 1 entries, all 1, and are left so.
void BothOutsideInOrder(const int16_t* __restrict first, const int16_t* __restrict second, int32_t n, int32_t lo,
                        int32_t hi, uint8_t* __restrict outside1, uint8_t* __restrict outside2,
                        int16_t* __restrict order1, int16_t* __restrict order2)
{
    for (int32_t k = lo; k < hi; ++k) {
        outside1[first[k]] = 0;
        outside2[second[k]] = 0;
    }
    size_t count1 = 0;
    size_t count2 = 0;
    auto scan = [&](int32_t from, int32_t to) {
#pragma GCC unroll 4
        for (int32_t k = from; k < to; ++k) {
            const int16_t city2 = second[k];
            const int16_t city1 = first[k];
            order1[count1] = city2;
            order2[count2] = city1;
            count1 += outside1[city2];
            count2 += outside2[city1];
        }
    };
    scan(hi, n);
    scan(0, hi);
    for (int32_t k = lo; k < hi; ++k) {
        outside1[first[k]] = 1;
        outside2[second[k]] = 1;
    }
}

// Writes the cities in `order` over the places of `row` outside lo..hi-1: hi..n-1, then 0..lo-1.
void FillOutside(const int16_t* order, int32_t n, int32_t lo, int32_t hi, int16_t* row)
{
    const size_t tail = size_t(n - hi);
    std::copy_n(order, tail, row + hi);
    std::copy_n(order + tail, size_t(lo), row);
}

// Child keeps `keep`'s segment lo..hi-1; the other places take `fill`'s cities in cyclic order
// from hi, skipping those of the segment. `outside` has n + 1 entries, all 1, and is left so;
// `order` has room for n cities.
void OrderChild(const int16_t* keep, const int16_t* fill, int32_t n, int32_t lo, int32_t hi, int16_t* child,
                uint8_t* outside, int16_t* order)
{
    OutsideInOrder(keep, fill, n, lo, hi, outside, order);
    FillOutside(order, n, lo, hi, child);
    std::copy(keep + lo, keep + hi, child + lo);
}

// Where a traced crossing writes the steps of one child: the child's genes as they stand, and
// which parent is the child's own (whose place it takes) and which the other.
struct ChildTrace {
    OperatorTrace& trace;
    int32_t child;
    const int16_t* genes;
    int32_t n;
    const char* own;
    const char* other;

    TraceStep& Add(TraceStepKind kind, std::vector<int32_t> positions, std::vector<int32_t> cities,
                   std::string text) const
    {
        TraceStep& step = trace.Add(kind, child, std::span<const int16_t>(genes, size_t(n)), std::move(text));
        step.positions = std::move(positions);
        step.cities = std::move(cities);
        return step;
    }
};

std::string CityList(const std::vector<int32_t>& cities)
{
    std::string text;
    for (const int32_t city : cities)
        text += (text.empty() ? "" : ", ") + std::to_string(city);
    return text;
}

// Positions lo..hi-1.
std::vector<int32_t> Span(int32_t lo, int32_t hi)
{
    std::vector<int32_t> positions;
    for (int32_t k = lo; k < hi; ++k)
        positions.push_back(k);
    return positions;
}

// Copies the cycle through position 0 from `first`, the rest from `second`. Traced, each city
// the cycle takes is a step, and the rest one step.
template <bool Traced>
void CycleChild(const int16_t* first, const int16_t* second, int32_t n, int16_t* child,
                std::vector<int32_t>& positionInFirst, const ChildTrace* trace = nullptr)
{
    std::fill_n(child, n, int16_t(0));
    for (int32_t k = 0; k < n; ++k)
        positionInFirst[size_t(first[k])] = k;
    child[0] = first[0];
    if constexpr (Traced)
        trace->Add(TraceStepKind::Copy, {0}, {first[0]},
                   Format("The cycle starts at position 0: the child takes city %d there from %s.", first[0],
                          trace->own));
    int32_t k = 0;
    for (;;) {
        const int32_t j = positionInFirst[size_t(second[k])];
        if (child[j] != 0)
            break;
        child[j] = first[j];
        if constexpr (Traced)
            trace->Add(TraceStepKind::Map, {j}, {first[j]},
                       Format("City %d stands at position %d of %s; in %s it stands at position %d, so the "
                              "child takes city %d there from %s.",
                              second[k], k, trace->other, trace->own, j, first[j], trace->own));
        k = j;
    }
    [[maybe_unused]] TraceList<Traced> rest;
    for (int32_t p = 0; p < n; ++p)
        if (child[p] == 0) {
            child[p] = second[p];
            if constexpr (Traced)
                rest.push_back(p);
        }
    if constexpr (Traced)
        trace->Add(TraceStepKind::Fill, rest, {},
                   Format("City %d, at position %d of %s, is already in the child: the cycle is closed. The "
                          "positions outside it (%s) take the cities of %s at the same positions.",
                          second[k], k, trace->other, rest.empty() ? "none" : CityList(rest).c_str(),
                          trace->other));
}

// One PMX child: its segment from `other`, the rest from `own` where free, conflicts resolved
// through the mapping held by the sibling's segment.
template <bool Traced>
void MappedChildOutside(const int16_t* own, int32_t n, int32_t lo, int32_t hi, int16_t* child,
                        std::vector<int32_t>& position, const ChildTrace* trace = nullptr)
{
    [[maybe_unused]] TraceList<Traced> kept;
    for (int32_t k = 0; k < n; ++k)
        if (k < lo || k >= hi)
            if (position[size_t(own[k])] < 0) {
                child[k] = own[k];
                position[size_t(own[k])] = k;
                if constexpr (Traced)
                    kept.push_back(k);
            }
    if constexpr (Traced)
        trace->Add(TraceStepKind::Fill, kept, {},
                   Format("Outside the segment the child keeps the cities of %s that the segment does not hold "
                          "(positions %s); the other places wait for the mapping.",
                          trace->own, kept.empty() ? "none" : CityList(kept).c_str()));
}

template <bool Traced>
void MappedChildResolve(const int16_t* own, int32_t n, const int16_t* sibling, int16_t* child,
                        std::vector<int32_t>& position, const ChildTrace* trace = nullptr)
{
    for (int32_t k = 0; k < n; ++k) {
        if (child[k] != 0)
            continue;
        int16_t v = own[k];
        [[maybe_unused]] TraceList<Traced> chain;
        while (position[size_t(v)] >= 0) {
            if constexpr (Traced)
                chain.push_back(v);
            v = sibling[position[size_t(v)]];
        }
        child[k] = v;
        position[size_t(v)] = k;
        if constexpr (Traced) {
            chain.push_back(v);
            trace->Add(TraceStepKind::Map, {k}, chain,
                       Format("Position %d: city %d of %s is already in the segment; the segment maps it on "
                              "(%s) to city %d, not yet in the child, which goes here.",
                              k, own[k], trace->own, CityList(chain).c_str(), v));
        }
    }
}

// Both PMX children: each takes the other parent's segment, its own parent's cities where free,
// and the mapping's cities in the places left.
template <bool Traced>
void MappedChildren(const int16_t* p1, const int16_t* p2, int32_t n, int32_t lo, int32_t hi, int16_t* c1,
                    int16_t* c2, std::vector<int32_t>& position1, std::vector<int32_t>& position2,
                    const ChildTrace* trace1 = nullptr, const ChildTrace* trace2 = nullptr)
{
    std::fill_n(c1, n, int16_t(0));
    std::fill_n(c2, n, int16_t(0));
    std::fill(position1.begin(), position1.end(), -1);
    std::fill(position2.begin(), position2.end(), -1);
    for (int32_t k = lo; k < hi; ++k) {
        c1[k] = p2[k];
        position1[size_t(p2[k])] = k;
        c2[k] = p1[k];
        position2[size_t(p1[k])] = k;
    }
    if constexpr (Traced)
        for (const ChildTrace* trace : {trace1, trace2})
            trace->Add(TraceStepKind::Copy, Span(lo, hi), {},
                       Format("The segment, positions %d to %d, is copied from %s; with the same places of %s "
                              "it maps each city of one parent's segment to the other's.",
                              lo, hi - 1, trace->other, trace->own));
    MappedChildOutside<Traced>(p1, n, lo, hi, c1, position1, trace1);
    MappedChildOutside<Traced>(p2, n, lo, hi, c2, position2, trace2);
    MappedChildResolve<Traced>(p1, n, c2, c1, position1, trace1);
    MappedChildResolve<Traced>(p2, n, c1, c2, position2, trace2);
}

// OX traced: the child keeps `keep`'s segment, then takes the cities that OutsideInOrder lists
// (the run's own order) one by one, each with the cities of `fill` it passed over.
void TracedOrderChild(const int16_t* keep, const int16_t* fill, int32_t n, int32_t lo, int32_t hi, int16_t* child,
                      uint8_t* outside, int16_t* order, const ChildTrace& trace)
{
    std::fill_n(child, n, int16_t(0));
    std::copy(keep + lo, keep + hi, child + lo);
    trace.Add(TraceStepKind::Copy, Span(lo, hi), {},
              Format("The segment between the cuts, positions %d to %d, is copied from %s.", lo, hi - 1, trace.own));
    OutsideInOrder(keep, fill, n, lo, hi, outside, order);
    int32_t read = hi;
    for (int32_t k = 0; k < n - (hi - lo); ++k) {
        std::vector<int32_t> passed;
        for (; fill[read % n] != order[k]; ++read)
            passed.push_back(fill[read % n]);
        const int32_t at = (hi + k) % n;
        child[at] = order[k];
        const std::string skipped =
            passed.empty() ? std::string()
                           : Format(" (passing over %s, already in the segment)", CityList(passed).c_str());
        trace.Add(TraceStepKind::Take, {at}, {order[k]},
                  Format("City %d goes to position %d: it is the next city of %s, read from position %d on%s, "
                         "that the child does not hold yet.",
                         order[k], at, trace.other, hi % n, skipped.c_str()));
        ++read;
    }
}

// The cut points drawn as the run's operators draw them, written into the trace.
void DrawTracedCuts(RandomSource& random, int32_t n, OperatorTrace& trace, int32_t& lo, int32_t& hi)
{
    DrawCutPoints(random, n, lo, hi);
    trace.Add(TraceStepKind::Draw, Format("The cut points drawn are %d and %d: the segment is positions %d to %d.",
                                          lo, hi, lo, hi - 1))
        .positions = Span(lo, hi);
}

// The traces of the two children of a crossing, each over its own buffer.
struct ChildPair {
    explicit ChildPair(OperatorTrace& trace, int32_t n)
        : c1(static_cast<size_t>(n)), c2(static_cast<size_t>(n)),
          trace1{trace, 0, c1.data(), n, "parent 1", "parent 2"}, trace2{trace, 1, c2.data(), n, "parent 2", "parent 1"}
    {
    }
    std::vector<int16_t> c1, c2;
    ChildTrace trace1, trace2;
};

}  // namespace

void CrossoverOX(Breeding& breeding)
{
    std::vector<uint8_t> outside(size_t(breeding.Cities()) + 1, 1);
    std::vector<int16_t> order(size_t(breeding.Cities()) + 1);
    if (breeding.Steps().optimisation != Optimisation::Local) {
        // Each child keeps its parent's segment in place, so it is built over that parent once
        // both parents have given the cities the other child takes from them.
        std::vector<int16_t> order2(size_t(breeding.Cities()) + 1);
        std::vector<uint8_t> outside2(size_t(breeding.Cities()) + 1, 1);
        const int32_t n = breeding.Cities();
        breeding.CrossoverAttempts(breeding.Individuals() / 2, [&](int32_t a, int32_t b) {
            int32_t lo = 0;
            int32_t hi = 0;
            breeding.DrawCuts(lo, hi);
            int16_t* p1 = breeding.Row(a);
            int16_t* p2 = breeding.Row(b);
            BothOutsideInOrder(p1, p2, n, lo, hi, outside.data(), outside2.data(), order.data(), order2.data());
            FillOutside(order.data(), n, lo, hi, p1);
            FillOutside(order2.data(), n, lo, hi, p2);
            breeding.MarkChanged(a);
            breeding.MarkChanged(b);
        });
        return;
    }
    breeding.PathCrossover(true, [&](const int16_t* p1, const int16_t* p2, int32_t lo, int32_t hi, int16_t* c1, int16_t* c2) {
        OrderChild(p1, p2, breeding.Cities(), lo, hi, c1, outside.data(), order.data());
        OrderChild(p2, p1, breeding.Cities(), lo, hi, c2, outside.data(), order.data());
    });
}

void CrossoverCX(Breeding& breeding)
{
    std::vector<int32_t> position(size_t(breeding.Cities()) + 1);
    breeding.PathCrossover(false, [&](const int16_t* p1, const int16_t* p2, int32_t, int32_t, int16_t* c1, int16_t* c2) {
        CycleChild<false>(p1, p2, breeding.Cities(), c1, position);
        CycleChild<false>(p2, p1, breeding.Cities(), c2, position);
    });
}

void CrossoverPMX(Breeding& breeding)
{
    const int32_t n = breeding.Cities();
    std::vector<int32_t> position1(size_t(n) + 1);
    std::vector<int32_t> position2(size_t(n) + 1);
    breeding.PathCrossover(true, [&](const int16_t* p1, const int16_t* p2, int32_t lo, int32_t hi, int16_t* c1, int16_t* c2) {
        MappedChildren<false>(p1, p2, n, lo, hi, c1, c2, position1, position2);
    });
}

void TraceCrossoverOX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                      OperatorTrace& trace)
{
    const auto n = int32_t(p1.size());
    int32_t lo = 0;
    int32_t hi = 0;
    DrawTracedCuts(random, n, trace, lo, hi);
    std::vector<uint8_t> outside(size_t(n) + 1, 1);
    std::vector<int16_t> order(size_t(n) + 1);
    ChildPair children(trace, n);
    TracedOrderChild(p1.data(), p2.data(), n, lo, hi, children.c1.data(), outside.data(), order.data(),
                     children.trace1);
    TracedOrderChild(p2.data(), p1.data(), n, lo, hi, children.c2.data(), outside.data(), order.data(),
                     children.trace2);
}

void TraceCrossoverPMX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                       OperatorTrace& trace)
{
    const auto n = int32_t(p1.size());
    int32_t lo = 0;
    int32_t hi = 0;
    DrawTracedCuts(random, n, trace, lo, hi);
    std::vector<int32_t> position1(size_t(n) + 1);
    std::vector<int32_t> position2(size_t(n) + 1);
    ChildPair children(trace, n);
    MappedChildren<true>(p1.data(), p2.data(), n, lo, hi, children.c1.data(), children.c2.data(), position1,
                         position2, &children.trace1, &children.trace2);
}

void TraceCrossoverCX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource&, OperatorTrace& trace)
{
    const auto n = int32_t(p1.size());
    std::vector<int32_t> position(size_t(n) + 1);
    ChildPair children(trace, n);
    CycleChild<true>(p1.data(), p2.data(), n, children.c1.data(), position, &children.trace1);
    CycleChild<true>(p2.data(), p1.data(), n, children.c2.data(), position, &children.trace2);
}

namespace {

constexpr double NoNeighbour = std::numeric_limits<double>::max();

// Edge tables of the heuristic crossover: for every city its predecessor and successor in
// both parents, each neighbour listed once, and the distances to them.
struct EdgeTables {
    std::vector<std::array<int16_t, 4>> neighbour;  // rows 1..n; 0 marks an empty entry
    std::vector<std::array<int16_t, 4>> original;   // as filled, to find who lists a city
    std::vector<std::array<double, 4>> distance;

    template <typename Distance>
    void Fill(const int16_t* p1, const int16_t* p2, int32_t n, Distance dist)
    {
        for (int32_t k = 0; k < n; ++k) {
            const int32_t before = k == 0 ? n - 1 : k - 1;
            const int32_t after = k == n - 1 ? 0 : k + 1;
            neighbour[size_t(p1[k])][0] = p1[before];
            neighbour[size_t(p1[k])][1] = p1[after];
            neighbour[size_t(p2[k])][2] = p2[before];
            neighbour[size_t(p2[k])][3] = p2[after];
        }
        for (int32_t c = 1; c <= n; ++c) {
            auto& row = neighbour[size_t(c)];
            for (int l = 0; l < 3; ++l)
                for (int m = l + 1; m < 4; ++m)
                    if (row[m] != 0 && row[m] == row[l])
                        row[m] = 0;
            for (int l = 0; l < 4; ++l)
                distance[size_t(c)][l] = row[l] != 0 ? double(dist(c, row[l])) : NoNeighbour;
            original[size_t(c)] = row;
        }
    }

    // The city is visited: no row lists it any longer. Only its own neighbours list it.
    void Remove(int16_t city)
    {
        for (int16_t owner : original[size_t(city)]) {
            if (owner == 0)
                continue;
            for (int l = 0; l < 4; ++l)
                if (neighbour[size_t(owner)][l] == city) {
                    neighbour[size_t(owner)][l] = 0;
                    distance[size_t(owner)][l] = NoNeighbour;
                }
        }
    }

    int16_t Next(int16_t current, int32_t n)
    {
        const auto& dist = distance[size_t(current)];
        int best = 0;
        for (int l = 1; l < 4; ++l)
            if (dist[l] < dist[best])
                best = l;
        if (dist[best] < NoNeighbour)
            return neighbour[size_t(current)][best];
        // The first listed neighbour of the lowest row. Entries are only ever cleared while a
        // child is built, so rows found empty stay empty and the scan never goes back.
        for (; firstListing <= n; ++firstListing)
            for (int16_t entry : neighbour[size_t(firstListing)])
                if (entry != 0)
                    return entry;
        return 0;
    }

    int32_t firstListing = 1;
};

// One heuristic child of p1 and p2 (copies: the child may be written over p1's row), from
// p1's city at the drawn place. Traced, each city taken is a step with its reason.
template <bool Traced, typename Distance>
void HeuristicChild(EdgeTables& tables, const int16_t* p1, const int16_t* p2, int32_t n, Distance dist,
                    RandomSource& random, int16_t* child, const ChildTrace* trace = nullptr)
{
    tables.Fill(p1, p2, n, dist);
    tables.firstListing = 1;
    const int32_t start = random.Int(n);
    int16_t current = p1[size_t(start)];
    if constexpr (Traced) {
        std::fill_n(child, n, int16_t(0));
        child[0] = current;
        trace->Add(TraceStepKind::Draw, {0}, {current},
                   Format("The start is drawn: city %d, at position %d of parent 1, is the child's first city.",
                          current, start));
    }
    child[0] = current;
    tables.Remove(current);
    for (int32_t i = 1; i < n; ++i) {
        [[maybe_unused]] const int16_t from = current;
        [[maybe_unused]] bool listed = false;
        if constexpr (Traced)
            for (const double d : tables.distance[size_t(current)])
                listed = listed || d < NoNeighbour;
        current = tables.Next(current, n);
        tables.Remove(current);
        child[i] = current;
        if constexpr (Traced)
            trace->Add(TraceStepKind::Take, {i}, {current},
                       listed ? Format("City %d goes to position %d: of the neighbours city %d has in either parent "
                                       "and not yet in the child, it is the nearest.",
                                       current, i, from)
                              : Format("City %d goes to position %d: city %d has no neighbour left, so the walk "
                                       "goes on from the lowest city still listed as anyone's neighbour.",
                                       current, i, from));
    }
}

}  // namespace

void CrossoverHeuristic(Breeding& breeding)
{
    const int32_t n = breeding.Cities();
    EdgeTables tables;
    const bool allocated =
        AllocateOrReport(breeding.Host(), "Memory Error 9574", [&] {
            tables.neighbour.assign(size_t(n) + 1, {});
            tables.original.assign(size_t(n) + 1, {});
        }) &&
        AllocateOrReport(breeding.Host(), "Memory Error 9r74", [&] { tables.distance.assign(size_t(n) + 1, {}); });
    if (!allocated) {
        breeding.CrossoverAttempts(0, [](int32_t, int32_t) {});  // a generation without crossings
        return;
    }
    std::vector<int16_t> p1(static_cast<size_t>(n));
    std::vector<int16_t> p2(static_cast<size_t>(n));
    breeding.CrossoverAttempts(breeding.Individuals(), [&](int32_t a, int32_t b) {
        std::copy_n(breeding.Row(a), n, p1.begin());
        std::copy_n(breeding.Row(b), n, p2.begin());
        breeding.MarkChanged(a);
        HeuristicChild<false>(tables, p1.data(), p2.data(), n,
                              [&breeding](int32_t x, int32_t y) { return breeding.Dist(x, y); }, breeding.Random(),
                              breeding.Row(a));
    });
}

void TraceCrossoverHeuristic(std::span<const int16_t> p1, std::span<const int16_t> p2,
                             const std::function<float(int32_t, int32_t)>& distance, RandomSource& random,
                             OperatorTrace& trace)
{
    const auto n = int32_t(p1.size());
    EdgeTables tables;
    tables.neighbour.assign(size_t(n) + 1, {});
    tables.original.assign(size_t(n) + 1, {});
    tables.distance.assign(size_t(n) + 1, {});
    std::vector<int16_t> child(static_cast<size_t>(n));
    const ChildTrace traced{trace, 0, child.data(), n, "parent 1", "parent 2"};
    HeuristicChild<true>(tables, p1.data(), p2.data(), n, distance, random, child.data(), &traced);
}

namespace {

// The edge table of edge recombination: for every city its neighbours in either parent, each
// once, of which only the cities not yet in the child stay listed.
class EdgeRecombination {
public:
    explicit EdgeRecombination(int32_t n) : links_(size_t(n) + 1), count_(size_t(n) + 1), slot_(size_t(n) + 1) {}

    // One child from the parents, starting at the given city. draw(k) is a random number
    // 0..k-1, drawn only where there is a choice. Traced, each city taken is a step.
    template <bool Traced = false, typename Draw>
    void Build(const int16_t* p1, const int16_t* p2, int32_t n, int16_t start, int16_t* child, Draw draw,
               const ChildTrace* trace = nullptr)
    {
        Fill(p1, p2, n);
        if constexpr (Traced)
            std::fill_n(child, n, int16_t(0));
        int16_t current = start;
        [[maybe_unused]] std::string why;
        if constexpr (Traced)
            why = Format("City %d, the first of %s, starts the child.", start, trace->own);
        for (int32_t i = 0;; ++i) {
            child[i] = current;
            if constexpr (Traced)
                trace->Add(TraceStepKind::Take, {i}, {current}, why);
            Visit(current);
            if (i + 1 == n)
                break;
            [[maybe_unused]] const int16_t previous = current;
            current = Next(current, draw);
            if constexpr (Traced)
                why = Reason(previous, i + 1, current);
        }
    }

private:
    void Fill(const int16_t* p1, const int16_t* p2, int32_t n)
    {
        std::fill(count_.begin(), count_.end(), uint8_t(0));
        for (const int16_t* parent : {p1, p2})
            for (int32_t k = 0; k < n; ++k) {
                Link(parent[k], parent[k == 0 ? n - 1 : k - 1]);
                Link(parent[k], parent[k == n - 1 ? 0 : k + 1]);
            }
        unvisited_.clear();
        for (int32_t c = 1; c <= n; ++c) {
            slot_[size_t(c)] = int32_t(unvisited_.size());
            unvisited_.push_back(int16_t(c));
        }
    }

    void Link(int16_t city, int16_t neighbour)
    {
        auto& row = links_[size_t(city)];
        uint8_t& count = count_[size_t(city)];
        if (std::find(row.begin(), row.begin() + count, neighbour) == row.begin() + count)
            row[count++] = neighbour;
    }

    // The city joins the child: it leaves the rows of its listed neighbours, the only rows that
    // still list it, and the cities left.
    void Visit(int16_t city)
    {
        const auto& row = links_[size_t(city)];
        for (int l = 0; l < count_[size_t(city)]; ++l) {
            auto& other = links_[size_t(row[l])];
            uint8_t& count = count_[size_t(row[l])];
            const auto end = other.begin() + count;
            *std::find(other.begin(), end, city) = *(end - 1);
            --count;
        }
        const int32_t at = slot_[size_t(city)];
        unvisited_[size_t(at)] = unvisited_.back();
        slot_[size_t(unvisited_.back())] = at;
        unvisited_.pop_back();
    }

    // Of the current city's listed neighbours the one with the fewest neighbours listed itself,
    // a draw among equals; with none listed, a city left drawn at random.
    template <typename Draw>
    int16_t Next(int16_t current, Draw draw) const
    {
        const auto& row = links_[size_t(current)];
        const int count = count_[size_t(current)];
        if (count == 0)
            return unvisited_[size_t(draw(int32_t(unvisited_.size())))];
        std::array<int16_t, 4> fewest{};
        int ties = 0;
        int least = 5;
        for (int l = 0; l < count; ++l) {
            const int links = count_[size_t(row[l])];
            if (links < least) {
                least = links;
                ties = 0;
            }
            if (links == least)
                fewest[size_t(ties++)] = row[l];
        }
        return ties == 1 ? fewest[0] : fewest[size_t(draw(ties))];
    }

    // Why Next gave `next` after `current`, for position `at` (before `next` is visited).
    std::string Reason(int16_t current, int32_t at, int16_t next) const
    {
        const auto& row = links_[size_t(current)];
        const int count = count_[size_t(current)];
        if (count == 0)
            return Format("City %d goes to position %d: city %d has no neighbour left in either parent, so it is "
                          "drawn among the %zu cities left.",
                          next, at, current, unvisited_.size());
        int least = 5, ties = 0;
        std::string listed;
        for (int l = 0; l < count; ++l) {
            const int links = count_[size_t(row[l])];
            listed += Format("%s%d (%d left)", l == 0 ? "" : ", ", row[l], links);
            ties = links < least ? 1 : ties + (links == least);
            least = std::min(least, links);
        }
        const std::string drawn = ties > 1 ? Format(", drawn among %d with as few", ties) : std::string();
        return Format("City %d goes to position %d: of city %d's neighbours in the parents not yet in the child, "
                      "%s, it has the fewest neighbours left%s.",
                      next, at, current, listed.c_str(), drawn.c_str());
    }

    std::vector<std::array<int16_t, 4>> links_;  // rows 1..n, the first count_ entries listed
    std::vector<uint8_t> count_;
    std::vector<int16_t> unvisited_;             // the cities not in the child yet, in any order
    std::vector<int32_t> slot_;                  // where each city stands in unvisited_
};

}  // namespace

void TraceCrossoverERX(std::span<const int16_t> p1, std::span<const int16_t> p2, RandomSource& random,
                       OperatorTrace& trace)
{
    const auto n = int32_t(p1.size());
    EdgeRecombination edges(n);
    const auto draw = [&random](int32_t k) { return random.Int(k); };
    ChildPair children(trace, n);
    edges.Build<true>(p1.data(), p2.data(), n, p1[0], children.c1.data(), draw, &children.trace1);
    edges.Build<true>(p2.data(), p1.data(), n, p2[0], children.c2.data(), draw, &children.trace2);
}

// Edge recombination: each child walks from its own parent's first city along the parents'
// edges, to the neighbour that has the fewest edges left, so that few cities are stranded.
void CrossoverERX(Breeding& breeding)
{
    EdgeRecombination edges(breeding.Cities());
    const auto draw = [&breeding](int32_t k) { return breeding.Random().Int(k); };
    breeding.PathCrossover(false, [&](const int16_t* p1, const int16_t* p2, int32_t, int32_t, int16_t* c1, int16_t* c2) {
        edges.Build(p1, p2, breeding.Cities(), p1[0], c1, draw);
        edges.Build(p2, p1, breeding.Cities(), p2[0], c2, draw);
    });
}

}  // namespace tessera
