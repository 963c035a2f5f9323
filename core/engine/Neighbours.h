#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/CityDistances.h"

namespace tessera {

// For every city K of its nearest other cities, nearest first (ties by the lower number), so
// the solvers try moves only between a city and its neighbours. Cities are 0-based. Where cities
// share a position, those copies take one place in a city's list before a second copy of any
// position does, so that the list reaches past a pile of copies to the positions around it;
// where every city has a position of its own the list is exactly the K nearest. Found in a k-d
// tree of the distinct positions in about O(n log n) however the cities are spread; under the
// geographical metric, whose nearness is not the plane's, by comparing every pair.
class NeighbourLists {
public:
    NeighbourLists() = default;
    // goOn is asked about every 50 ms while a large set of cities is searched; false stops the
    // search and leaves no lists (Stopped()).
    NeighbourLists(const CityDistances& distances, int32_t k, const std::function<bool()>& goOn = {});

    int32_t Count() const { return cities_; }
    // K, or fewer when there are not that many other cities; 0 once stopped.
    int32_t Width() const { return width_; }
    bool Stopped() const { return stopped_; }
    std::span<const int32_t> Of(int32_t city) const
    {
        return {lists_.data() + size_t(city) * size_t(width_), size_t(width_)};
    }

private:
    // A city that may take a place: its turn (the how-manieth copy of its position it is
    // offered as), then its distance.
    struct Candidate {
        int32_t turn;
        double distance;
        int32_t city;
    };

    bool ByTree(const CityDistances& distances, const std::function<bool()>& goOn);
    bool ByPairs(const CityDistances& distances, const std::function<bool()>& goOn);
    void Keep(int32_t city, std::vector<Candidate>& candidates);

    int32_t cities_ = 0;
    int32_t width_ = 0;
    bool stopped_ = false;
    std::vector<int32_t> lists_;  // row city holds its width_ neighbours
};

}  // namespace tessera
