#include "problem/Metric.h"

#include <cmath>
#include <limits>

namespace tessera {
namespace {

int64_t NearestInt(double value) { return int64_t(value + 0.5); }

// Degrees.minutes to radians, with the constants the format prescribes (not M_PI).
double GeoRadians(double value)
{
    constexpr double Pi = 3.141592;
    const double degrees = double(int64_t(value));
    const double minutes = value - degrees;
    return Pi * (degrees + 5.0 * minutes / 3.0) / 180.0;
}

int64_t GeoDistance(Point a, Point b)
{
    constexpr double EarthRadius = 6378.388;
    const double latA = GeoRadians(a.x), lonA = GeoRadians(a.y);
    const double latB = GeoRadians(b.x), lonB = GeoRadians(b.y);
    const double q1 = std::cos(lonA - lonB);
    const double q2 = std::cos(latA - latB);
    const double q3 = std::cos(latA + latB);
    return int64_t(EarthRadius * std::acos(0.5 * ((1.0 + q1) * q2 - (1.0 - q1) * q3)) + 1.0);
}

}  // namespace

const char* MetricName(Metric metric)
{
    switch (metric) {
    case Metric::Plane: return "PLANE";
    case Metric::Euc2d: return "EUC_2D";
    case Metric::Ceil2d: return "CEIL_2D";
    case Metric::Att: return "ATT";
    case Metric::Geo: return "GEO";
    }
    return "";
}

int64_t TsplibDistance(Metric metric, Point a, Point b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    switch (metric) {
    case Metric::Euc2d:
        return NearestInt(std::sqrt(dx * dx + dy * dy));
    case Metric::Ceil2d:
        return int64_t(std::ceil(std::sqrt(dx * dx + dy * dy)));
    case Metric::Att: {
        const double r = std::sqrt((dx * dx + dy * dy) / 10.0);
        const int64_t t = NearestInt(r);
        return double(t) < r ? t + 1 : t;
    }
    case Metric::Geo:
        return GeoDistance(a, b);
    case Metric::Plane:
        break;
    }
    return NearestInt(std::sqrt(dx * dx + dy * dy));
}

int64_t TsplibTourLength(Metric metric, const std::vector<Point>& points, const std::vector<int32_t>& tour)
{
    int64_t length = 0;
    for (size_t k = 0; k < tour.size(); ++k) {
        const int32_t from = tour[k];
        const int32_t to = tour[(k + 1) % tour.size()];
        length += TsplibDistance(metric, points[size_t(from - 1)], points[size_t(to - 1)]);
    }
    return length;
}

double GapPercent(double length, double optimum)
{
    if (!(optimum > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    return (length - optimum) / optimum * 100.0;
}

}  // namespace tessera
