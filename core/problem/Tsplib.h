#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "problem/Cities.h"
#include "problem/Metric.h"

namespace tessera {

// A symmetric TSP instance with co-ordinates: city number i + 1 is points[i].
struct TsplibInstance {
    std::string name;
    std::string comment;
    Metric metric = Metric::Euc2d;
    std::vector<Point> points;
};

// A tour of city numbers 1..n, each once.
struct TsplibTour {
    std::string name;
    std::vector<int32_t> cities;
};

// The result of a read: the value, or an error of the form "FILE:LINE: what" ("FILE: what"
// when no line is to blame).
template <typename T>
struct TsplibRead {
    T value;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Largest co-ordinate magnitude accepted: it keeps every distance below 2^24, where the
// engine's single-precision distances are still exact integers.
constexpr double MaxTsplibCoordinate = 5'000'000.0;

// Reads a TSP file (TYPE TSP, NODE_COORD_SECTION, EDGE_WEIGHT_TYPE EUC_2D, CEIL_2D, ATT or
// GEO, 2 to MaxEaxCities cities; the classic GA takes up to MaxCities of them). fileName only
// names the file in messages. A UTF-8 byte-order mark before the first keyword is passed over,
// here and in tour files.
TsplibRead<TsplibInstance> ReadTsplibText(const std::string& text, const std::string& fileName);
TsplibRead<TsplibInstance> ReadTsplibFile(const std::string& path);
// Reads a tour file (TOUR_SECTION of city numbers ending with -1).
TsplibRead<TsplibTour> ReadTsplibTourText(const std::string& text, const std::string& fileName);
TsplibRead<TsplibTour> ReadTsplibTourFile(const std::string& path);

// A tour file that ReadTsplibTourText reads back.
std::string TsplibTourText(const std::string& name, const std::string& comment, const std::vector<int32_t>& tour);

// True when the text is meant as a TSPLIB file rather than a city file: its first
// character that is not white space (after a byte-order mark) is a letter (city files hold
// digits and spaces only).
bool LooksLikeTsplib(const std::string& text);

// The instance drawn on the program's plane (x across, y down the page): the bounding box
// scaled evenly into 0..999, for the views and the city reports; distances keep using the exact
// points. A GEO instance (latitude, longitude) is drawn as a map, east to the right, north up;
// points that are x and y (every other metric) may leave the metric out.
CityTable PlaneCities(const std::vector<Point>& points, Metric metric = Metric::Euc2d);

// The optimal-tour file that belongs to an instance: "NAME.opt.tour" next to "NAME.tsp".
std::string OptimalTourPath(const std::string& instancePath);

// The optimal tour next to an instance of `cities` cities; empty when there is no such file. A
// tour file that does not read, or that does not visit the instance's cities, gives its error
// naming the file.
TsplibRead<std::vector<int32_t>> OptimalTour(const std::string& instancePath, size_t cities);

// The length of the optimal tour next to an instance, measured under the instance's metric;
// 0 when there is no such file. A tour file that does not read, or that does not visit the
// instance's cities, gives its error naming the file.
TsplibRead<double> OptimalTourLength(const std::string& instancePath, Metric metric, const std::vector<Point>& points);

// How many edges of a tour (city numbers in visiting order, closed) the other tour of the same
// cities does not hold, either way round: 0 for the same tour, whatever its start or direction.
int64_t EdgesNotInTour(const std::vector<int32_t>& tour, const std::vector<int32_t>& other);

// The instance's cities as a city file holds them, when every co-ordinate is a whole number
// from 0 to 999; otherwise none, since a city file cannot hold them exactly.
std::optional<CityTable> CityFileCities(const std::vector<Point>& points);

}  // namespace tessera
