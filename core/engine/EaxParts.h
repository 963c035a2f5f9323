#pragma once
// The steps of the edge assembly crossover, apart from the GA that uses them, so that each can
// be checked on its own: AB-cycles, E-sets, the intermediate and its merge into one tour, the
// population's edge counts and the selection score.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/CityDistances.h"
#include "engine/Neighbours.h"
#include "engine/OperatorTrace.h"

namespace tessera::eax {

// A small, fast generator (SplitMix64). Each pair of a generation draws from its own, seeded
// from the run's seed, the generation and the pair, so the pairs can be crossed in any order.
class Stream {
public:
    explicit Stream(uint64_t seed = 0) : state_(seed) {}
    static Stream For(uint32_t seed, int64_t generation, int32_t pair);
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0).
    int32_t Below(int32_t n) { return int32_t(((Next() >> 32) * uint64_t(uint32_t(n))) >> 32); }

private:
    uint64_t state_;
};

// A closed tour as the crossover reads it: the order of the cities and where each stands.
struct Tour {
    std::vector<int32_t> order;
    std::vector<int32_t> pos;
    double length = 0.0;

    int32_t Size() const { return int32_t(order.size()); }
    int32_t Next(int32_t city) const
    {
        const int32_t p = pos[size_t(city)] + 1;
        return order[size_t(p == Size() ? 0 : p)];
    }
    int32_t Prev(int32_t city) const
    {
        const int32_t p = pos[size_t(city)];
        return order[size_t(p == 0 ? Size() - 1 : p - 1)];
    }
    // Takes the order and fills the positions; the length is left as it was.
    void SetOrder(std::span<const int32_t> cities);
    // Fills the positions from the order as it stands.
    void SetPositions();
};

double MeasureTour(const CityDistances& distances, std::span<const int32_t> order);

// An undirected edge, lower city first.
using Edge = std::pair<int32_t, int32_t>;
inline Edge MakeEdge(int32_t a, int32_t b) { return a < b ? Edge{a, b} : Edge{b, a}; }

// The AB-cycles of a pair of parents. Cycle k is the cities Cities(k) = c0 c1 ... c(2m-1):
// (c0, c1) is an edge of A, (c1, c2) of B, and so on alternately, (c(2m-1), c0) of B.
class AbCycles {
public:
    explicit AbCycles(int32_t cities);
    // Every edge of A missing from B and of B missing from A lies in exactly one cycle. The walk
    // chooses at random wherever a city offers two edges.
    void Build(const Tour& a, const Tour& b, Stream& random);

    int32_t Count() const { return int32_t(start_.size()) - 1; }
    std::span<const int32_t> Cities(int32_t k) const
    {
        return {cities_.data() + start_[size_t(k)], size_t(start_[size_t(k) + 1] - start_[size_t(k)])};
    }
    // The cycles through a city (at most two, -1 for none): valid after Build for every city.
    std::pair<int32_t, int32_t> Through(int32_t city) const { return through_[size_t(city)]; }

private:
    void Differences(const Tour& a, const Tour& b);
    void Walk(int32_t from, Stream& random);
    int32_t Take(int32_t city, bool ofA, Stream& random);
    void Close(int32_t at);
    void Forget(int32_t city, int32_t index);

    std::vector<int32_t> cities_;
    std::vector<int32_t> start_;
    std::vector<std::pair<int32_t, int32_t>> through_;
    // Per city, the differing edges not walked yet: two slots of A, two of B (-1 empty).
    std::vector<int32_t> restA_, restB_;
    std::vector<int32_t> active_;    // cities that had differing edges
    std::vector<int32_t> path_;      // the open walk
    std::vector<int32_t> onPath_;    // two slots per city: its indices in path_, -1 empty
};

// How many of a city's nearest the merge of subtours looks at.
inline constexpr int32_t MergeWidth = 10;

// A child under construction: A with edges removed and added. Only the cities whose edges
// changed are touched, so making and undoing a child costs in the changes, not in n.
class Child {
public:
    Child(const CityDistances& distances, const NeighbourLists& neighbours, int32_t mergeWidth);

    // Starts again from A (the tour must outlive the child's use of it).
    void Reset(const Tour& a);
    // Applies AB-cycle k of the cycles: its A-edges go, its B-edges come.
    void ApplyCycle(std::span<const int32_t> cycle);
    void RemoveEdge(int32_t a, int32_t b);
    void AddEdge(int32_t a, int32_t b);

    // The subtours of the current edges (1 when the child is a tour).
    int32_t CountSubtours();
    // After CountSubtours: the cities of every subtour but the largest, at most limit of them.
    void SmallSubtourCities(std::vector<int32_t>& cities, size_t limit) const;
    // Joins the subtours, smallest first, each by the cheapest exchange of one of its edges with
    // an edge at one of its cities' neighbours in another subtour.
    void Merge();
    // Every join of Merge from now on is written into the trace (nullptr: none, as in runs): its
    // removed and added edges, its gain and the subtours after it.
    void SetTrace(OperatorTrace* trace) { trace_ = trace; }
    // The subtours of the current edges, each as its cities in order (O(n); for traces and checks).
    std::vector<std::vector<int32_t>> Subtours() const;

    // The summed length change from A.
    double Delta() const { return delta_; }
    // The net changes from A: its edges now missing and the edges that are new.
    void Changes(std::vector<Edge>& removed, std::vector<Edge>& added) const;
    // The child's order, walked from city 0 (O(n); for kept children and checks).
    void WalkOrder(std::vector<int32_t>& order) const;

    // Both neighbours of a city in the current edges.
    void Links(int32_t city, int32_t& first, int32_t& second) const
    {
        if (stamp_[size_t(city)] == now_) {
            first = link_[2 * size_t(city)];
            second = link_[2 * size_t(city) + 1];
        } else {
            first = a_->Prev(city);
            second = a_->Next(city);
        }
    }

private:
    struct Segment {
        int32_t first, last;  // positions in A, first..last going forward (may wrap)
        int32_t subtour;
    };
    struct Piece {
        int32_t segment;
        bool forward;
    };
    void Touch(int32_t city);
    void Split();
    void Trace();
    int32_t SegmentAt(int32_t position) const;
    int32_t Root(int32_t subtour) const;
    int32_t SubtourOf(int32_t city) const { return Root(segments_[size_t(SegmentAt(a_->pos[size_t(city)]))].subtour); }
    int32_t OtherEnd(int32_t segment, int32_t city) const;
    int32_t Exit(int32_t segment, int32_t entered, int32_t from) const;
    enum class JoinSearch { NearestInside, NearestOutside, Everywhere };
    // An exchange of the edge (u, u1) inside a subtour with (v, v1) outside it; u < 0: none.
    struct JoinMove {
        int32_t u = -1, u1 = -1, v = -1, v1 = -1;
        bool crossed = false;  // (u, v1) and (u1, v) are added, else (u, v) and (u1, v1)
    };
    // Joins the smallest subtour to another in three steps: mark its cities, find the cheapest
    // exchange the search allows, make it.
    int32_t JoinSmallest(int32_t smallest, JoinSearch search);
    void MarkInside(int32_t smallest);
    JoinMove CheapestJoin(int32_t smallest, JoinSearch search) const;
    void ApplyJoin(const JoinMove& move);
    void TraceJoin(const JoinMove& move);

    const CityDistances& distances_;
    const NeighbourLists& neighbours_;
    int32_t mergeWidth_;
    const Tour* a_ = nullptr;
    OperatorTrace* trace_ = nullptr;
    std::vector<int32_t> link_;
    std::vector<uint32_t> stamp_;
    uint32_t now_ = 1;
    std::vector<int32_t> touched_;
    double delta_ = 0.0;
    // The pieces of A between its removed edges, and the subtours they make.
    std::vector<int32_t> cuts_;
    std::vector<Segment> segments_;
    std::vector<int32_t> endSegment_;  // a piece's end city -> its segment (valid when stamped)
    std::vector<uint32_t> endStamp_;
    uint32_t endNow_ = 1;
    std::vector<Piece> pieces_;
    std::vector<int32_t> subtourStart_;  // subtour s is pieces_[subtourStart_[s] .. subtourStart_[s+1])
    std::vector<int64_t> subtourSize_;
    // While merging: the subtours joined so far (a forest) and each one's segments, listed.
    std::vector<int32_t> parent_, firstSegment_, lastSegment_, nextSegment_;
    std::vector<double> near_;  // distance from each city to its mergeWidth_ nearest
    std::vector<uint32_t> insideStamp_;  // the cities of the subtour being joined, while joining
    uint32_t insideNow_ = 0;
};

// How many tours of the population use each edge, kept per city for the edges in use (never a
// table of all pairs). An edge is kept at its lower city.
class EdgeCounts {
public:
    explicit EdgeCounts(int32_t cities = 0) : rows_(size_t(cities)) {}
    int32_t Count(int32_t a, int32_t b) const;
    void Add(int32_t a, int32_t b, int32_t by);
    void AddTour(std::span<const int32_t> order, int32_t by);
    // H = -sum F(e)/N log(F(e)/N) over the edges in use.
    double Entropy(int32_t population) const;

private:
    std::vector<std::vector<std::pair<int32_t, int32_t>>> rows_;
};

// The entropy change when a tour loses the edges removed and gains the edges added.
double EntropyChange(const EdgeCounts& counts, int32_t population, std::span<const Edge> removed,
                     std::span<const Edge> added);
// The entropy-preserving score of a child: the length it saves over the entropy it loses (the
// saving over a tiny number when it loses none). Only children that save length are scored
// by the caller.
double EntropyScore(double saved, double entropyChange);

// E-sets by Block2: around a centre AB-cycle, the AB-cycles through the cities of every subtour
// but the largest that the centre leaves are candidates, and a short tabu search chooses those
// that, applied with the centre, leave the fewest subtours: large blocks of A and B taken whole.
void Block2Set(Child& child, const Tour& a, const AbCycles& cycles, int32_t centre, Stream& random,
               std::vector<int32_t>& chosen);

// The centre AB-cycle of a pair's child c: drawn among the cycles not yet taken (centres holds
// every cycle's number, those of children 0..c-1 first).
int32_t DrawCentre(std::vector<int32_t>& centres, int32_t c, Stream& random);

// One crossing of A and B as a pair's first child is made, with the single strategy (stage I)
// or Block2 (stage II): the union graph, each AB-cycle, the E-set, the intermediate with its
// subtours, each join of the merge with its gain, and the child with its length change. Tours
// are 0-based orders; the steps name cities from 1. Parents with the same edges have no
// AB-cycle: the trace then ends with the union graph.
void TraceCrossing(const CityDistances& distances, const NeighbourLists& neighbours, std::span<const int32_t> a,
                   std::span<const int32_t> b, bool block2, Stream& random, OperatorTrace& trace);

}  // namespace tessera::eax
