#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// The K nearest by comparing every pair, nearest first, lower number first among equals.
std::vector<int32_t> Nearest(const CityDistances& d, int32_t city, int32_t k)
{
    std::vector<std::pair<double, int32_t>> all;
    for (int32_t other = 0; other < d.Count(); ++other)
        if (other != city)
            all.emplace_back(d(city, other), other);
    std::sort(all.begin(), all.end());
    std::vector<int32_t> nearest;
    for (int32_t i = 0; i < k; ++i)
        nearest.push_back(all[size_t(i)].second);
    return nearest;
}

struct NeighbourCase {
    const char* name;
    Metric metric;
    int32_t cities;
    int32_t k;
    bool clustered;
};

class NeighboursTest : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighboursTest, EveryListHoldsTheNearestCitiesInOrder)
{
    const NeighbourCase& c = GetParam();
    const Cities cities = Scattered(c.metric, c.cities, 7, c.clustered);
    const CityDistances d = cities.distances();
    const NeighbourLists lists(d, c.k);
    const int32_t width = std::min(c.k, c.cities - 1);
    ASSERT_EQ(lists.Width(), width);
    for (int32_t city = 0; city < c.cities; ++city) {
        const std::vector<int32_t> expected = Nearest(d, city, width);
        const auto got = lists.Of(city);
        // Equal distances may fall either side of the K-th place; the distances must agree.
        for (int32_t i = 0; i < width; ++i)
            ASSERT_EQ(d(city, got[size_t(i)]), d(city, expected[size_t(i)])) << "city " << city << " place " << i;
        ASSERT_EQ(std::count(got.begin(), got.end(), city), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Metrics, NeighboursTest,
                         ::testing::Values(NeighbourCase{"Plane", Metric::Plane, 700, 8, false},
                                           NeighbourCase{"PlaneClusters", Metric::Plane, 600, 10, true},
                                           NeighbourCase{"Euc2d", Metric::Euc2d, 500, 10, false},
                                           NeighbourCase{"Ceil2d", Metric::Ceil2d, 300, 5, true},
                                           NeighbourCase{"Att", Metric::Att, 400, 8, false},
                                           NeighbourCase{"Geo", Metric::Geo, 150, 8, false},
                                           NeighbourCase{"FewerCitiesThanK", Metric::Plane, 4, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
