#include <gtest/gtest.h>

#include <vector>

#include "CoreTestSupport.h"
#include "engine/ClosestCity.h"

namespace tessera {
namespace {

// The closest city left by a scan in ascending number: the first of the shortest.
int32_t ScanClosest(const CityTable& cities, const std::vector<bool>& taken, int32_t from)
{
    int32_t closest = 0;
    float shortest = 0.0f;
    for (int32_t c = 1; c <= int32_t(cities.size()); ++c) {
        if (taken[size_t(c - 1)])
            continue;
        const float d = CityDistance(cities[size_t(from - 1)], cities[size_t(c - 1)]);
        if (closest == 0 || d < shortest) {
            closest = c;
            shortest = d;
        }
    }
    return closest;
}

// Walks closest-neighbour tours through the tree and checks every step against the scan.
void ExpectToursAsTheScanFinds(const CityTable& cities, int tours)
{
    ClosestCitySearch search(cities);
    const int32_t n = int32_t(cities.size());
    for (int t = 0; t < tours; ++t) {
        search.Fill();
        std::vector<bool> taken(size_t(n), false);
        int32_t current = (t * 7919) % n + 1;
        for (int32_t step = 1; step < n; ++step) {
            search.Remove(current);
            taken[size_t(current - 1)] = true;
            const int32_t expected = ScanClosest(cities, taken, current);
            ASSERT_EQ(search.ClosestTo(current), expected) << "tour " << t << ", step " << step;
            current = expected;
        }
    }
}

TEST(ClosestCitySearch, FindsWhatTheScanFindsAmongTiesAndCoincidingCities)
{
    // A small lattice, so equal distances abound, with every fifth point standing twice.
    CityTable lattice;
    for (int16_t x = 0; x < 12; ++x)
        for (int16_t y = 0; y < 10; ++y) {
            lattice.push_back({int16_t(x * 3), int16_t(y * 3)});
            if ((x + y) % 5 == 0)
                lattice.push_back({int16_t(x * 3), int16_t(y * 3)});
        }
    ExpectToursAsTheScanFinds(lattice, 4);
}

TEST(ClosestCitySearch, FindsWhatTheScanFindsOnScatteredCitiesAndCorners)
{
    CityTable scattered;
    uint32_t state = 99;
    for (int k = 0; k < 400; ++k) {
        state = state * 1103515245u + 12345u;
        const int16_t x = int16_t((state >> 8) % 1000);
        state = state * 1103515245u + 12345u;
        scattered.push_back({x, int16_t((state >> 8) % 1000)});
    }
    scattered.push_back({0, 0});
    scattered.push_back({999, 999});
    scattered.push_back({0, 999});
    ExpectToursAsTheScanFinds(scattered, 3);
}

TEST(ClosestCitySearch, SuitsOnlyCitiesOnThePlane)
{
    EXPECT_TRUE(ClosestCitySearch::Suits({{0, 0}, {999, 999}}));
    EXPECT_FALSE(ClosestCitySearch::Suits({{0, 0}, {-1, 5}}));
    EXPECT_FALSE(ClosestCitySearch::Suits({{1000, 0}}));
}

}  // namespace
}  // namespace tessera
