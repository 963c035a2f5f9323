// The edge assembly crossover of one pair, step by step, made by the crossover's own parts.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/EaxParts.h"
#include "problem/Format.h"

namespace tessera::eax {

int32_t DrawCentre(std::vector<int32_t>& centres, int32_t c, Stream& random)
{
    const auto count = int32_t(centres.size());
    std::swap(centres[size_t(c)], centres[size_t(c + random.Below(count - c))]);
    return centres[size_t(c)];
}

std::vector<std::vector<int32_t>> Child::Subtours() const
{
    const int32_t n = a_->Size();
    std::vector<uint8_t> seen(size_t(n), 0);
    std::vector<std::vector<int32_t>> subtours;
    for (int32_t start = 0; start < n; ++start) {
        if (seen[size_t(start)])
            continue;
        auto& subtour = subtours.emplace_back();
        int32_t previous = -1, city = start;
        while (!seen[size_t(city)]) {
            seen[size_t(city)] = 1;
            subtour.push_back(city);
            int32_t l1 = 0, l2 = 0;
            Links(city, l1, l2);
            const int32_t next = l1 != previous ? l1 : l2;
            previous = city;
            city = next;
        }
    }
    return subtours;
}

namespace {

using Edges = std::vector<std::pair<int32_t, int32_t>>;

std::vector<std::vector<int32_t>> FromOne(std::vector<std::vector<int32_t>> subtours)
{
    for (auto& subtour : subtours)
        for (int32_t& city : subtour)
            ++city;
    return subtours;
}

std::string EdgeText(const Edges& edges, size_t limit = 8)
{
    std::string text;
    for (size_t k = 0; k < edges.size() && k < limit; ++k)
        text += (k == 0 ? "" : ", ") + Format("%d-%d", edges[k].first, edges[k].second);
    if (edges.size() > limit)
        text += Format(" and %zu more", edges.size() - limit);
    return text;
}

std::string SizesText(const std::vector<std::vector<int32_t>>& subtours)
{
    std::string text;
    for (const auto& subtour : subtours)
        text += (text.empty() ? "" : ", ") + std::to_string(subtour.size());
    return text;
}

// An AB-cycle's A-edges (c0 c1, c2 c3, ...) and B-edges (c1 c2, ..., c(2m-1) c0), cities from 1.
void CycleEdges(std::span<const int32_t> cycle, Edges& aEdges, Edges& bEdges)
{
    const size_t m = cycle.size();
    for (size_t k = 0; k < m; ++k) {
        const std::pair<int32_t, int32_t> edge{cycle[k] + 1, cycle[(k + 1) % m] + 1};
        (k % 2 == 0 ? aEdges : bEdges).push_back(edge);
    }
}

bool HasEdge(const Tour& tour, int32_t x, int32_t y) { return tour.Next(x) == y || tour.Prev(x) == y; }

void TraceUnion(const Tour& a, const Tour& b, OperatorTrace& trace)
{
    Edges onlyA, onlyB;
    for (int32_t k = 0; k < a.Size(); ++k) {
        const int32_t x = a.order[size_t(k)], y = a.Next(x);
        if (!HasEdge(b, x, y))
            onlyA.emplace_back(x + 1, y + 1);
        const int32_t u = b.order[size_t(k)], v = b.Next(u);
        if (!HasEdge(a, u, v))
            onlyB.emplace_back(u + 1, v + 1);
    }
    std::vector<int32_t> genes(a.order.begin(), a.order.end());
    for (int32_t& city : genes)
        ++city;
    TraceStep& step = trace.Add<int32_t>(
        TraceStepKind::Union, 0, genes,
        Format("The union graph of A and B: %zu edges both parents share, %zu of A only and %zu of B only. The "
               "edges of one parent only are split into AB-cycles.",
               size_t(a.Size()) - onlyA.size(), onlyA.size(), onlyB.size()));
    step.removed = std::move(onlyA);
    step.added = std::move(onlyB);
}

void TraceCycles(const AbCycles& cycles, OperatorTrace& trace)
{
    for (int32_t k = 0; k < cycles.Count(); ++k) {
        TraceStep& step = trace.Add(TraceStepKind::AbCycle, std::string());
        CycleEdges(cycles.Cities(k), step.removed, step.added);
        for (const int32_t city : cycles.Cities(k))
            step.cities.push_back(city + 1);
        step.text = Format("AB-cycle %d of %d: a walk from city %d along an edge of A, then one of B, and so on "
                           "until it closes; A-edges %s; B-edges %s.",
                           k + 1, cycles.Count(), step.cities[0], EdgeText(step.removed).c_str(),
                           EdgeText(step.added).c_str());
    }
}

}  // namespace

void Child::TraceJoin(const JoinMove& move)
{
    const double removed = distances_(move.u, move.u1) + distances_(move.v, move.v1);
    const int32_t x = move.crossed ? move.v1 : move.v, y = move.crossed ? move.v : move.v1;
    const double added = distances_(move.u, x) + distances_(move.u1, y);
    TraceStep& step = trace_->Add(TraceStepKind::Merge, std::string());
    step.removed = {{move.u + 1, move.u1 + 1}, {move.v + 1, move.v1 + 1}};
    step.added = {{move.u + 1, x + 1}, {move.u1 + 1, y + 1}};
    step.gain = removed - added;
    step.subtours = FromOne(Subtours());
    step.text = Format("The smallest subtour is joined to its neighbour by the cheapest exchange near its cities: "
                       "edges %s removed, %s added, a change of %s. Subtours left: %zu.",
                       EdgeText(step.removed).c_str(), EdgeText(step.added).c_str(), LengthText(-step.gain).c_str(),
                       step.subtours.size());
}

void TraceCrossing(const CityDistances& distances, const NeighbourLists& neighbours, std::span<const int32_t> a,
                   std::span<const int32_t> b, bool block2, Stream& random, OperatorTrace& trace)
{
    Tour tourA, tourB;
    tourA.SetOrder(a);
    tourA.length = MeasureTour(distances, a);
    tourB.SetOrder(b);
    TraceUnion(tourA, tourB, trace);

    AbCycles cycles(distances.Count());
    cycles.Build(tourA, tourB, random);
    TraceCycles(cycles, trace);
    if (cycles.Count() == 0)
        return;

    std::vector<int32_t> centres(size_t(cycles.Count()));
    for (int32_t k = 0; k < cycles.Count(); ++k)
        centres[size_t(k)] = k;
    const int32_t centre = DrawCentre(centres, 0, random);
    Child child(distances, neighbours, MergeWidth);
    std::vector<int32_t> chosen = {centre};
    if (block2)
        Block2Set(child, tourA, cycles, centre, random, chosen);
    TraceStep& eset = trace.Add(TraceStepKind::ESet, std::string());
    for (const int32_t k : chosen) {
        CycleEdges(cycles.Cities(k), eset.removed, eset.added);
        for (const int32_t city : cycles.Cities(k))
            eset.cities.push_back(city + 1);
    }
    std::string numbers;
    for (const int32_t k : chosen)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(k + 1);
    eset.text = block2 ? Format("Block2 gathers around the drawn cycle %d the AB-cycles that, taken with it, leave the "
                                "fewest subtours: the E-set is cycle%s %s, %zu edges of A to go and %zu of B to come.",
                                centre + 1, chosen.size() == 1 ? "" : "s", numbers.c_str(), eset.removed.size(),
                                eset.added.size())
                       : Format("The single strategy draws one AB-cycle as the E-set: cycle %d, %zu edges of A to go "
                                "and %zu of B to come.",
                                centre + 1, eset.removed.size(), eset.added.size());
    const Edges esetA = eset.removed, esetB = eset.added;

    child.Reset(tourA);
    for (const int32_t k : chosen)
        child.ApplyCycle(cycles.Cities(k));
    TraceStep& middle = trace.Add(TraceStepKind::Intermediate, std::string());
    middle.removed = esetA;
    middle.added = esetB;
    middle.subtours = FromOne(child.Subtours());
    middle.text = Format("The intermediate: A without the E-set's A-edges and with its B-edges. Every city keeps "
                         "two edges, in %zu subtour%s (%s cities)%s.",
                         middle.subtours.size(), middle.subtours.size() == 1 ? "" : "s",
                         SizesText(middle.subtours).c_str(),
                         middle.subtours.size() == 1 ? ": it is a tour already" : ", to be joined into one tour");

    child.SetTrace(&trace);
    child.Merge();
    child.SetTrace(nullptr);

    std::vector<int32_t> order;
    child.WalkOrder(order);
    for (int32_t& city : order)
        ++city;
    TraceStep& result = trace.Add<int32_t>(
        TraceStepKind::Result, 0, order,
        Format("The child is one tour: A's length %s, the child's %s, a change of %s.", LengthText(tourA.length).c_str(),
               LengthText(tourA.length + child.Delta()).c_str(), LengthText(child.Delta()).c_str()));
    result.gain = -child.Delta();
    std::vector<Edge> removed, added;
    child.Changes(removed, added);
    for (const Edge& edge : removed)
        result.removed.emplace_back(edge.first + 1, edge.second + 1);
    for (const Edge& edge : added)
        result.added.emplace_back(edge.first + 1, edge.second + 1);
}

}  // namespace tessera::eax
