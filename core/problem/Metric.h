#pragma once
#include <cstdint>
#include <vector>

namespace tessera {

// How the distance between two cities is measured. Plane is the program's own rule for
// random cities and city files (the root of the integer sum of squares, as a float); the
// others are the integer rules of TSPLIB instances, so a tour measures what the instance's
// publishers state.
enum class Metric { Plane, Euc2d, Ceil2d, Att, Geo };

// Exact co-ordinates of a city as its file gives them (for GEO: latitude, longitude in
// degrees.minutes).
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// The file's name of a metric: "EUC_2D", "CEIL_2D", "ATT", "GEO" ("PLANE" for the program's).
const char* MetricName(Metric metric);

// The integer distance of a TSPLIB metric (not Plane). Exact as a float while below 2^24,
// which the reader guarantees.
int64_t TsplibDistance(Metric metric, Point a, Point b);

// How far a length lies above the optimum, in percent of the optimum; NaN when the optimum
// is not known (not above 0).
double GapPercent(double length, double optimum);

// Closed length of a tour of city numbers 1..points.size() under a TSPLIB metric.
int64_t TsplibTourLength(Metric metric, const std::vector<Point>& points, const std::vector<int32_t>& tour);

}  // namespace tessera
