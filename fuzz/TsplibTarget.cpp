#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Targets.h"
#include "problem/Tsplib.h"

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "TSPLIB reader property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

// An instance read is within the limits the engine relies on, or an error naming the file and
// a line; a tour read is a permutation; a read tour written out reads back the same.
void FuzzTsplib(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto instance = tessera::ReadTsplibText(text, "f.tsp");
    if (instance.ok()) {
        const auto& points = instance.value.points;
        Require(points.size() >= 2 && points.size() <= 32767, "city count out of range");
        for (const tessera::Point& p : points)
            Require(std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= tessera::MaxTsplibCoordinate
                        && std::fabs(p.y) <= tessera::MaxTsplibCoordinate,
                    "co-ordinate out of range");
        const tessera::CityTable plane = tessera::PlaneCities(points, instance.value.metric);
        for (const tessera::City& c : plane)
            Require(c.x >= 0 && c.x < tessera::CoordRange && c.y >= 0 && c.y < tessera::CoordRange, "city off the plane");
        Require(tessera::TsplibDistance(instance.value.metric, points[0], points[1]) >= 0, "negative distance");
    } else {
        Require(instance.error.rfind("f.tsp:", 0) == 0, "error without the file name");
    }

    const auto tour = tessera::ReadTsplibTourText(text, "f.tour");
    if (!tour.ok()) {
        Require(tour.error.rfind("f.tour:", 0) == 0, "tour error without the file name");
        return;
    }
    std::vector<bool> seen(tour.value.cities.size() + 1, false);
    for (int32_t city : tour.value.cities) {
        Require(city >= 1 && size_t(city) <= tour.value.cities.size() && !seen[size_t(city)], "not a permutation");
        seen[size_t(city)] = true;
    }
    const auto again = tessera::ReadTsplibTourText(tessera::TsplibTourText("t", "", tour.value.cities), "t.tour");
    Require(again.ok() && again.value.cities == tour.value.cities, "written tour does not read back");
}
