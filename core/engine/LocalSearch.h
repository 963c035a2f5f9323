#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/CityDistances.h"
#include "engine/Neighbours.h"
#include "engine/OperatorTrace.h"

namespace tessera {

// 2-opt and Or-opt on a closed tour of 0-based cities, trying moves only between a city and
// the cities of its neighbour list, with don't-look bits: a city is looked at again only when
// one of its tour neighbours changed. A tour it returns has no improving move of either kind
// among the neighbour lists, and it is never longer than the tour it was given.
//
// The moves "among the neighbour lists" are, for every city a and every b in a's list: the
// 2-opt move that adds the edge (a, b) and joins a's successor to b's successor, and the one
// that joins their predecessors; and for every segment of 1 to 3 consecutive cities (leaving at
// least 3 others), every end e and every x in e's list outside the segment: the segment taken
// out, its neighbours joined, and the segment put back between x and x's successor or between
// x's predecessor and x, turned so that e lies next to x. ThreeOpt adds the sequential 3-opt
// moves: (t1, t2) removed, (t2, t3) added for t3 in t2's list, (t3, t4) removed, (t4, t5) added
// for t5 in t4's list, (t5, t6) removed and (t6, t1) added, each partial sum of the removed
// lengths less the added ones above 0 (every improving 3-opt move has a start with this
// property). They include the moves Or-opt cannot make: two neighbouring stretches of any
// length swapped, or both turned round in place.
//
// One object serves many tours of the same cities: its work tables are kept between calls.
// The tour is kept as an array with a position index; a reversal turns the shorter side of the
// cycle, and a segment moves by shifting the shorter stretch between its old and new place.
class LocalSearch {
public:
    // Precondition: both describe the same cities (Count() equal).
    LocalSearch(const CityDistances& distances, const NeighbourLists& neighbours);
    ~LocalSearch();
    LocalSearch(const LocalSearch&) = delete;
    LocalSearch& operator=(const LocalSearch&) = delete;

    // 2-opt to its local optimum, then 2-opt and Or-opt (segments of 1 to 3 cities moved next
    // to a neighbour of one of their ends, kept or reversed) together, until neither improves.
    // Returns the length change (0 or negative). tour is a permutation of 0..n-1.
    double Improve(std::span<int32_t> tour);
    // 2-opt alone, to a tour that no 2-opt move among the neighbour lists improves.
    double TwoOpt(std::span<int32_t> tour);
    // Improve, then 2-opt, Or-opt and 3-opt moves together until none improves. A 3-opt move
    // rewrites the whole tour, so this is meant for polishing a few good tours.
    double ThreeOpt(std::span<int32_t> tour);

    // Asked at the start of a search and about every 50 ms during it: false ends the search at
    // once, with the moves made so far (a set-up that is stopped needs no better tour).
    // Stopped() tells whether the last search ended so.
    void SetGoOn(std::function<bool()> goOn) { goOn_ = std::move(goOn); }
    // Every 2-opt and Or-opt move made from now on is written into the trace (nullptr: none, as
    // in runs): its removed and added edges, its gain and the tour after it, cities from 1.
    // Where cities share positions the search runs on one city a position and records nothing.
    void SetTrace(OperatorTrace* trace) { trace_ = trace; }
    bool Stopped() const { return stopped_; }

private:
    enum class Moves { TwoOpt, TwoOptAndOrOpt, UpToThreeOpt };

    double Run(std::span<int32_t> tour, Moves moves);
    void FindSpots();
    void SearchOnSpots(Moves moves);
    // Every city queued, then the queue worked off; the number of moves made.
    int64_t Search(Moves moves);
    void Push(int32_t city);
    bool TryTwoOpt(int32_t a);
    bool TryOrOpt(int32_t city);
    bool TryOrOptSegment(int32_t first, int32_t length);
    bool TryThreeOpt(int32_t t1);
    // A stretch of the tour from one city to another, read forwards (along the tour) or backwards.
    struct Stretch {
        int32_t from, to;
        bool forwards;
    };
    void Rebuild(std::initializer_list<Stretch> stretches);
    void Reverse(int32_t from, int32_t to);
    void MoveSegment(int32_t first, int32_t length, int32_t before, bool reversed);
    double Length() const;
    using Edge = std::pair<int32_t, int32_t>;
    void TraceMove(const char* kind, std::initializer_list<Edge> removed, std::initializer_list<Edge> added,
                   double gain);

    int32_t Next(int32_t city) const
    {
        const int32_t at = position_[size_t(city)] + 1;
        return tour_[size_t(at == n_ ? 0 : at)];
    }
    int32_t Prev(int32_t city) const
    {
        const int32_t at = position_[size_t(city)];
        return tour_[size_t(at == 0 ? n_ - 1 : at - 1)];
    }
    int32_t Wrap(int32_t at) const { return at >= n_ ? at - n_ : (at < 0 ? at + n_ : at); }

    const CityDistances& distances_;
    const NeighbourLists& neighbours_;
    std::vector<double> neighbourDistance_;  // distance from each city to each of its neighbours
    int32_t n_ = 0;
    std::span<int32_t> tour_;
    std::vector<int32_t> position_;    // where each city stands in the tour
    std::vector<uint8_t> queued_;      // don't-look bits: 1 while a city waits to be looked at
    std::vector<int32_t> queue_;       // a ring of the waiting cities, each at most once
    int32_t queueHead_ = 0;
    int32_t queueCount_ = 0;
    std::vector<int32_t> original_;    // the tour as given, put back should the search lengthen it
    std::vector<int32_t> rebuilt_;     // the tour a 3-opt move makes, before it is copied back
    std::function<bool()> goOn_;
    OperatorTrace* trace_ = nullptr;
    bool stopped_ = false;
    // Where cities share positions: each city's position, the cities of position s (spotMembers_
    // from spotStart_[s] to spotStart_[s + 1]), and a search of its own on one city a position.
    std::vector<int32_t> spotOf_;
    std::vector<int32_t> spotStart_;
    std::vector<int32_t> spotMembers_;
    std::vector<Point> spotPoints_;
    CityTable spotCities_;
    DistanceTable noTable_;
    std::unique_ptr<CityDistances> spotDistances_;
    std::unique_ptr<NeighbourLists> spotNeighbours_;
    std::unique_ptr<LocalSearch> onSpots_;
    std::vector<int32_t> spotTour_;
};

}  // namespace tessera
