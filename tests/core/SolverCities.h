#pragma once
// The cities of a solver test case and the distances measured on them: the plane's from Miasta
// (with or without the distance table), an instance's from its exact points.
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "engine/CityDistances.h"
#include "problem/Tsplib.h"

namespace tessera::test {

struct SolverCities {
    Metric metric = Metric::Plane;
    std::vector<Point> points;
    CityTable miasta;
    DistanceTable odleglosci;
    CityDistances distances() const { return CityDistances(metric, points, miasta, odleglosci); }
};

// A TSPLIB instance of data/tsplib by its file name, measured on its exact points.
inline SolverCities TsplibCities(const std::string& file)
{
    const auto read = ReadTsplibFile(std::string(TESSERA_TSPLIB_DIR) + "/" + file);
    EXPECT_TRUE(read.ok()) << read.error;
    SolverCities c;
    c.metric = read.value.metric;
    c.points = read.value.points;
    c.miasta = PlaneCities(c.points, c.metric);
    return c;
}

// Eleven cities from a corner of pr1002 on the plane, numbered along their shortest tour 0 1 .. 10.
// The GA on the edge assembly crossover can end on CornerStuckTour there, 17 longer: no 2-opt or
// Or-opt move shortens it, one 3-opt move does (4 3 2 and 6 5 both turned in place).
inline SolverCities Pr1002Corner()
{
    SolverCities c;
    c.miasta = {{4650, 8150}, {4550, 7900}, {4550, 7650}, {4400, 7750}, {4250, 7800}, {4250, 7300},
                {4450, 7450}, {4650, 7450}, {5150, 7000}, {5400, 7600}, {5100, 8300}};
    return c;
}
inline const std::vector<int32_t> CornerStuckTour = {0, 1, 4, 3, 2, 6, 5, 7, 8, 9, 10};

// Cities whose positions a grid of cells handles badly, on exact EUC_2D points: all on one line or
// one column, all on one point, piled on ten points, all in a small square but one far away, and
// two small clusters far apart.
enum class Layout { Line, Column, OnePoint, TenPoints, Outlier, TwoFarClusters };

inline SolverCities LaidOut(Layout layout, int32_t n, uint32_t seed)
{
    SolverCities c;
    c.metric = Metric::Euc2d;
    std::mt19937 random(seed);
    const auto below = [&](int32_t limit) { return double(random() % uint32_t(limit)); };
    std::vector<Point> spots;
    for (int32_t i = 0; i < 10; ++i)
        spots.push_back({below(1000), below(1000)});
    for (int32_t i = 0; i < n; ++i) {
        switch (layout) {
        case Layout::Line: c.points.push_back({below(100000), 500}); break;
        case Layout::Column: c.points.push_back({500, below(100000)}); break;
        case Layout::OnePoint: c.points.push_back({300, 700}); break;
        case Layout::TenPoints: c.points.push_back(spots[size_t(i % 10)]); break;
        case Layout::Outlier:
            c.points.push_back(i == n / 2 ? Point{9e6, 9e6} : Point{below(1000), below(1000)});
            break;
        case Layout::TwoFarClusters:
            c.points.push_back({below(100) + (i % 2) * 5e6, below(100) + (i % 2) * 5e6});
            break;
        }
    }
    c.miasta = PlaneCities(c.points);
    return c;
}

}  // namespace tessera::test
