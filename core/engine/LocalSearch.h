#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/CityDistances.h"
#include "engine/Neighbours.h"

namespace tessera {

// 2-opt and Or-opt on a closed tour of 0-based cities, trying moves only between a city and
// the cities of its neighbour list, with don't-look bits: a city is looked at again only when
// one of its tour neighbours changed. A tour it returns has no improving move of either kind
// among the neighbour lists, and it is never longer than the tour it was given.
//
// One object serves many tours of the same cities: its work tables are kept between calls.
class LocalSearch {
public:
    LocalSearch(const CityDistances& distances, const NeighbourLists& neighbours);

    // 2-opt, then Or-opt (segments of 1 to 3 cities moved next to a neighbour of one of their
    // ends, kept or reversed), repeated until neither improves. Returns the length change
    // (0 or negative). tour is a permutation of 0..n-1.
    double Improve(std::span<int32_t> tour);
    // 2-opt alone, to a tour that no 2-opt move among the neighbour lists improves.
    double TwoOpt(std::span<int32_t> tour);

private:
    struct Impl;
    const CityDistances& distances_;
    const NeighbourLists& neighbours_;
    std::vector<int32_t> position_;    // where each city stands in the tour
    std::vector<uint8_t> queued_;      // don't-look bits: 1 while a city waits to be looked at
    std::vector<int32_t> queue_;
};

}  // namespace tessera
