#include "engine/Neighbours.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include <nanoflann.hpp>

#include "engine/Pace.h"

namespace tessera {
namespace {

// The distinct positions of the cities, each with the cities that lie on it.
struct Spots {
    explicit Spots(const CityDistances& distances)
    {
        const int32_t n = distances.Count();
        std::vector<int32_t> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        auto key = [&](int32_t c) {
            const Point p = distances.Position(c);
            return std::make_tuple(p.x, p.y, c);
        };
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
        spotOf.resize(size_t(n));
        rank.resize(size_t(n));
        members.reserve(size_t(n));
        for (const int32_t c : order) {
            const Point p = distances.Position(c);
            if (start.empty() || p.x != at.back().x || p.y != at.back().y) {
                start.push_back(int32_t(members.size()));
                at.push_back(p);
            }
            spotOf[size_t(c)] = int32_t(at.size()) - 1;
            rank[size_t(c)] = int32_t(members.size()) - start.back();
            members.push_back(c);
        }
        start.push_back(int32_t(members.size()));
    }

    int32_t Count() const { return int32_t(at.size()); }
    int32_t Size(int32_t spot) const { return start[size_t(spot) + 1] - start[size_t(spot)]; }
    int32_t Member(int32_t spot, int32_t i) const { return members[size_t(start[size_t(spot)] + i)]; }
    // The place among the spot's cities that the city is offered first from: on its own spot
    // the next city after it, elsewhere a place that changes from city to city.
    int32_t FirstOffered(int32_t spot, int32_t city) const
    {
        return spot == spotOf[size_t(city)] ? (rank[size_t(city)] + 1) % Size(spot) : city % Size(spot);
    }
    // The turn in which another city is offered to the city.
    int32_t Turn(int32_t city, int32_t other) const
    {
        const int32_t spot = spotOf[size_t(other)], size = Size(spot);
        return (rank[size_t(other)] - FirstOffered(spot, city) + size) % size;
    }

    // What the k-d tree reads.
    size_t kdtree_get_point_count() const { return at.size(); }
    double kdtree_get_pt(size_t i, size_t dimension) const { return dimension == 0 ? at[i].x : at[i].y; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const
    {
        return false;
    }

    std::vector<Point> at;
    std::vector<int32_t> start;    // spot i's cities are members[start[i] .. start[i + 1]), ascending
    std::vector<int32_t> members;
    std::vector<int32_t> spotOf;
    std::vector<int32_t> rank;     // a city's place among its spot's cities
};

using SpotTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Spots>, Spots, 2, uint32_t>;

// How far apart in a straight line two cities can lie at most whose distance is the given one:
// every metric but the geographical one grows with the straight line, after rounding.
double StraightReach(Metric metric, double distance)
{
    double reach = distance;
    if (metric == Metric::Euc2d)
        reach = distance + 0.5;
    else if (metric == Metric::Att)
        reach = std::sqrt(10.0) * distance;
    return reach * (1.0 + 1e-6) + 1e-9;  // the plane's float and the table's rounding
}

}  // namespace

NeighbourLists::NeighbourLists(const CityDistances& distances, int32_t k, const std::function<bool()>& goOn)
    : cities_(distances.Count()), width_(std::max(0, std::min(k, distances.Count() - 1)))
{
    lists_.assign(size_t(cities_) * size_t(width_), 0);
    if (width_ == 0)
        return;
    const bool built = distances.PlanarNearness() ? ByTree(distances, goOn) : ByPairs(distances, goOn);
    if (!built) {
        stopped_ = true;
        width_ = 0;
        lists_.clear();
    }
}

// Searches a k-d tree of the distinct positions, whose cost does not depend on how the cities
// are spread. Each position found offers its cities in turns: first one city of every position
// (a city's own included when others lie on it), then a second of each, and so on, the nearest
// first within a turn. So cities piled on one spot take one place among a city's neighbours,
// not all of them, and the list reaches the positions beyond; where every city has a position
// of its own this is simply the K nearest. The city a position offers first differs from city
// to city (the copies are taken in turn, from the city's number on), so that the cities of one
// spot do not all point at the same city of the next.
bool NeighbourLists::ByTree(const CityDistances& distances, const std::function<bool()>& goOn)
{
    const Spots spots(distances);
    const SpotTree tree(2, spots, nanoflann::KDTreeSingleIndexAdaptorParams(16));
    const int32_t wanted = std::min(width_ + 1, spots.Count());
    std::vector<uint32_t> nearest(static_cast<size_t>(wanted));
    std::vector<double> squared(static_cast<size_t>(wanted));
    std::vector<std::pair<uint32_t, double>> within;
    std::vector<uint32_t> reached;
    std::vector<Candidate> found;
    Pace pace(goOn, 256);
    for (int32_t city = 0; city < cities_; ++city) {
        if (pace.Stopped(city))
            return false;
        const int32_t own = spots.spotOf[size_t(city)];
        const double query[2] = {spots.at[size_t(own)].x, spots.at[size_t(own)].y};
        reached.clear();
        if (wanted == spots.Count()) {
            for (int32_t s = 0; s < spots.Count(); ++s)
                reached.push_back(uint32_t(s));
        } else {
            // The first turn alone fills the list: only positions that could beat the farthest
            // of the K + 1 nearest (after the metric's rounding) can take a place.
            tree.knnSearch(query, size_t(wanted), nearest.data(), squared.data());
            double farthest = 0.0;
            for (int32_t i = 0; i < wanted; ++i)
                farthest = std::max(farthest, distances(city, spots.Member(int32_t(nearest[size_t(i)]), 0)));
            const double reach = StraightReach(distances.metric(), farthest);
            tree.radiusSearch(query, reach * reach, within, nanoflann::SearchParams(32, 0.0f, false));
            for (const auto& [spot, d2] : within)
                reached.push_back(spot);
        }
        found.clear();
        for (const uint32_t spot : reached) {
            const int32_t size = spots.Size(int32_t(spot));
            const int32_t first = spots.FirstOffered(int32_t(spot), city);
            const int32_t offered = std::min(size - (int32_t(spot) == own ? 1 : 0), width_);
            for (int32_t turn = 0; turn < offered; ++turn) {
                const int32_t other = spots.Member(int32_t(spot), (first + turn) % size);
                found.push_back({turn, distances(city, other), other});
            }
        }
        Keep(city, found);
    }
    return true;
}

// The same turns among cities on one position as in the tree.
bool NeighbourLists::ByPairs(const CityDistances& distances, const std::function<bool()>& goOn)
{
    const Spots spots(distances);
    std::vector<Candidate> found;
    Pace pace(goOn, 16);
    for (int32_t city = 0; city < cities_; ++city) {
        if (pace.Stopped(city))
            return false;
        found.clear();
        for (int32_t other = 0; other < cities_; ++other)
            if (other != city)
                found.push_back({spots.Turn(city, other), distances(city, other), other});
        Keep(city, found);
    }
    return true;
}

// Keeps the first K candidates by turn, distance and the lower number, nearest first.
void NeighbourLists::Keep(int32_t city, std::vector<Candidate>& candidates)
{
    const auto kept = candidates.begin() + width_;
    auto byTurn = [](const Candidate& a, const Candidate& b) {
        return std::tie(a.turn, a.distance, a.city) < std::tie(b.turn, b.distance, b.city);
    };
    std::nth_element(candidates.begin(), kept - 1, candidates.end(), byTurn);
    std::sort(candidates.begin(), kept, [](const Candidate& a, const Candidate& b) {
        return std::tie(a.distance, a.city) < std::tie(b.distance, b.city);
    });
    int32_t* row = lists_.data() + size_t(city) * size_t(width_);
    for (int32_t i = 0; i < width_; ++i)
        row[i] = candidates[size_t(i)].city;
}

}  // namespace tessera
