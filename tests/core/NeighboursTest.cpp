#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "SolverCities.h"
#include "engine/Neighbours.h"

namespace {

using tessera::CityDistances;
using tessera::Metric;
using tessera::NeighbourLists;

using Cities = tessera::test::SolverCities;

Cities Scattered(Metric metric, int32_t n, uint32_t seed, bool clustered)
{
    Cities c;
    c.metric = metric;
    std::mt19937 random(seed);
    for (int32_t i = 0; i < n; ++i) {
        // Clusters leave most of the grid's cells empty, which the ring search must step over.
        const int32_t base = clustered ? int32_t(random() % 3) * 400 : 0;
        const int32_t x = base + int32_t(random() % (clustered ? 60 : 1000));
        const int32_t y = base + int32_t(random() % (clustered ? 60 : 1000));
        c.miasta.push_back({int16_t(x), int16_t(y)});
        // GEO co-ordinates are degrees.minutes: keep them in range.
        c.points.push_back(metric == Metric::Geo ? tessera::Point{x / 20.0, y / 20.0} : tessera::Point{x * 7.0, y * 7.0});
    }
    return c;
}

// The distances a list must hold, by comparing every pair: the cities on one position are offered
// in turns (the first of every position, then the second, ...), and the K first by turn and
// distance are kept, nearest first. Where no two cities share a position, simply the K nearest.
std::vector<double> NearestDistances(const CityDistances& d, int32_t city, int32_t k)
{
    std::map<std::pair<double, double>, int32_t> offered;  // how many of each position's cities so far
    std::vector<std::pair<int32_t, double>> all;           // turn, distance
    for (int32_t other = 0; other < d.Count(); ++other) {
        if (other == city)
            continue;
        const tessera::Point p = d.Position(other);
        all.emplace_back(offered[{p.x, p.y}]++, d(city, other));
    }
    std::sort(all.begin(), all.end());
    std::vector<double> nearest;
    for (int32_t i = 0; i < k; ++i)
        nearest.push_back(all[size_t(i)].second);
    std::sort(nearest.begin(), nearest.end());
    return nearest;
}

struct NeighbourCase {
    const char* name;
    Cities (*cities)();
    int32_t k;
};

class NeighboursTest : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighboursTest, EveryListHoldsTheNearestCitiesInOrder)
{
    const NeighbourCase& c = GetParam();
    const Cities cities = c.cities();
    const CityDistances d = cities.distances();
    const NeighbourLists lists(d, c.k);
    const int32_t width = std::min(c.k, d.Count() - 1);
    ASSERT_EQ(lists.Width(), width);
    ASSERT_FALSE(lists.Stopped());
    for (int32_t city = 0; city < d.Count(); ++city) {
        const std::vector<double> expected = NearestDistances(d, city, width);
        const auto got = lists.Of(city);
        // Equal distances may fall either side of the K-th place, and which of a position's
        // cities is offered is the lists' choice: the distances must agree.
        for (int32_t i = 0; i < width; ++i)
            ASSERT_EQ(d(city, got[size_t(i)]), expected[size_t(i)]) << "city " << city << " place " << i;
        ASSERT_EQ(std::count(got.begin(), got.end(), city), 0);
        ASSERT_EQ(std::set<int32_t>(got.begin(), got.end()).size(), size_t(width)) << "city " << city;
    }
}

using tessera::test::Layout;
using tessera::test::LaidOut;

// The layouts a grid of cells could not take: 200 cities on one line took minutes to set up,
// and every list of a city piled on a point held only its copies.
INSTANTIATE_TEST_SUITE_P(
    Metrics, NeighboursTest,
    ::testing::Values(NeighbourCase{"Plane", [] { return Scattered(Metric::Plane, 700, 7, false); }, 8},
                      NeighbourCase{"PlaneClusters", [] { return Scattered(Metric::Plane, 600, 7, true); }, 10},
                      NeighbourCase{"Euc2d", [] { return Scattered(Metric::Euc2d, 500, 7, false); }, 10},
                      NeighbourCase{"Ceil2d", [] { return Scattered(Metric::Ceil2d, 300, 7, true); }, 5},
                      NeighbourCase{"Att", [] { return Scattered(Metric::Att, 400, 7, false); }, 8},
                      NeighbourCase{"Geo", [] { return Scattered(Metric::Geo, 150, 7, false); }, 8},
                      NeighbourCase{"GeoClusters", [] { return Scattered(Metric::Geo, 300, 7, true); }, 8},
                      NeighbourCase{"FewerCitiesThanK", [] { return Scattered(Metric::Plane, 4, 7, false); }, 10},
                      NeighbourCase{"Line", [] { return LaidOut(Layout::Line, 200, 1); }, 10},
                      NeighbourCase{"Column", [] { return LaidOut(Layout::Column, 500, 2); }, 10},
                      NeighbourCase{"OnePoint", [] { return LaidOut(Layout::OnePoint, 300, 3); }, 10},
                      NeighbourCase{"TenPoints", [] { return LaidOut(Layout::TenPoints, 1000, 4); }, 10},
                      NeighbourCase{"TenPointsFewerThanK", [] { return LaidOut(Layout::TenPoints, 1000, 5); }, 25},
                      NeighbourCase{"Outlier", [] { return LaidOut(Layout::Outlier, 1500, 6); }, 10},
                      NeighbourCase{"TwoFarClusters", [] { return LaidOut(Layout::TwoFarClusters, 1000, 7); }, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies of a position take one place each turn, so a city on one of ten points reaches its own
// point once and every other point.
TEST(Neighbours, ACityOnTenPointsReachesEveryPoint)
{
    const Cities cities = LaidOut(Layout::TenPoints, 1000, 4);
    const CityDistances d = cities.distances();
    const NeighbourLists lists(d, 10);
    for (int32_t city = 0; city < d.Count(); ++city) {
        std::set<std::pair<double, double>> reached;
        for (const int32_t other : lists.Of(city))
            reached.insert({d.Position(other).x, d.Position(other).y});
        ASSERT_EQ(reached.size(), 10u) << "city " << city;
    }
}

// A set-up that is asked to stop leaves no lists behind.
TEST(Neighbours, StopLeavesNoLists)
{
    const Cities cities = Scattered(Metric::Euc2d, 500, 7, false);
    for (const Metric metric : {Metric::Euc2d, Metric::Geo}) {
        Cities c = cities;
        c.metric = metric;
        int32_t asked = 0;
        const NeighbourLists lists(c.distances(), 10, [&] { return ++asked < 1; });
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(lists.Stopped());
        EXPECT_EQ(lists.Width(), 0);
    }
}

}  // namespace
