#pragma once
// The cities of a solver test case and the distances measured on them: the plane's from Miasta
// (with or without the distance table), an instance's from its exact points.
#include <vector>

#include "engine/CityDistances.h"

namespace tessera::test {

struct SolverCities {
    Metric metric = Metric::Plane;
    std::vector<Point> points;
    CityTable miasta;
    DistanceTable odleglosci;
    CityDistances distances() const { return CityDistances(metric, points, miasta, odleglosci); }
};

}  // namespace tessera::test
