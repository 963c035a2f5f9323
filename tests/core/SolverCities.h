#pragma once
// The cities of a solver test case and the distances measured on them: the plane's from Miasta
// (with or without the distance table), an instance's from its exact points.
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
    c.miasta = PlaneCities(c.points);
    return c;
}

}  // namespace tessera::test
