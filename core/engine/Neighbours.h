#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/CityDistances.h"

namespace tessera {

// For every city its K nearest other cities, nearest first (ties by the lower number), so the
// solvers try moves only between a city and its neighbours. Cities are 0-based. Built in about
// O(n·K) from a grid of the cities' positions; under the geographical metric, whose nearness is
// not the plane's, by comparing every pair.
class NeighbourLists {
public:
    NeighbourLists() = default;
    NeighbourLists(const CityDistances& distances, int32_t k);

    int32_t Count() const { return cities_; }
    // K, or fewer when there are not that many other cities.
    int32_t Width() const { return width_; }
    std::span<const int32_t> Of(int32_t city) const
    {
        return {lists_.data() + size_t(city) * size_t(width_), size_t(width_)};
    }

private:
    void ByGrid(const CityDistances& distances);
    void ByPairs(const CityDistances& distances);
    void Keep(int32_t city, std::vector<std::pair<double, int32_t>>& candidates, const CityDistances& distances);

    int32_t cities_ = 0;
    int32_t width_ = 0;
    std::vector<int32_t> lists_;  // row city holds its width_ neighbours
};

}  // namespace tessera
