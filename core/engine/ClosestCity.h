#pragma once
#include <cstdint>
#include <vector>

#include "problem/Cities.h"

namespace tessera {

// The cities not taken yet, searched for the one closest to a given city exactly as a scan
// over them in ascending number finds it: the shortest CityDistance, and of equal distances
// the lowest number. A k-d tree over the co-ordinates, built once, keeps the count of cities
// left in every subtree, so a search passes over emptied parts and over parts that lie
// farther than the best city found so far. Cities must lie on the plane 0..CoordRange - 1.
class ClosestCitySearch {
public:
    explicit ClosestCitySearch(const CityTable& miasta);

    // Every city is left again.
    void Fill();
    // City numbers are 1-based, as in tours.
    void Remove(int32_t city);
    // The closest city left to the given one (which need not be left); at least one is left.
    int32_t ClosestTo(int32_t city) const;

    // Whether a table can be searched this way: every city on the program's plane.
    static bool Suits(const CityTable& miasta);

private:
    // A node is the range [lo, hi) of order_, kept at its middle position.
    struct Node {
        int16_t minX, maxX, minY, maxY;
        bool splitsOnX;
    };
    struct Best {
        float distance;
        int32_t index;  // 0-based row of Miasta
    };

    void Build(int32_t lo, int32_t hi);
    void Search(int32_t lo, int32_t hi, City from, Best& best) const;

    const CityTable& miasta_;
    std::vector<int32_t> order_;     // rows of Miasta in tree order
    std::vector<int32_t> position_;  // where each row stands in order_
    std::vector<Node> nodes_;
    std::vector<int32_t> left_;      // cities left in each node's range
    std::vector<uint8_t> taken_;     // by position
};

}  // namespace tessera
