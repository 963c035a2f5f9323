#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "problem/Cities.h"
#include "problem/Metric.h"

namespace tessera {

// The distance between two cities as the run measures it, for the solvers that work on whole
// tours: cities are 0-based here (row i of Miasta), and a distance is a double so that sums of
// the integer TSPLIB distances stay exact. The table is read where the run has one.
class CityDistances {
public:
    CityDistances(Metric metric, const std::vector<Point>& points, const CityTable& miasta,
                  const DistanceTable& odleglosci)
        : metric_(metric), points_(points), miasta_(miasta), odleglosci_(odleglosci)
    {
    }

    int32_t Count() const { return int32_t(miasta_.size()); }
    Metric metric() const { return metric_; }

    double operator()(int32_t a, int32_t b) const
    {
        if (a == b)
            return 0.0;
        if (!odleglosci_.empty())
            return odleglosci_.between(a, b);
        if (metric_ == Metric::Euc2d) {
            // The commonest metric, measured here with the same arithmetic as TsplibDistance:
            // the solvers ask for millions of distances, and a call per distance was a sixth of
            // an EAX run's time.
            const double dx = points_[size_t(a)].x - points_[size_t(b)].x;
            const double dy = points_[size_t(a)].y - points_[size_t(b)].y;
            return double(int64_t(std::sqrt(dx * dx + dy * dy) + 0.5));
        }
        if (metric_ != Metric::Plane)
            return double(TsplibDistance(metric_, points_[size_t(a)], points_[size_t(b)]));
        return CityDistance(miasta_[size_t(a)], miasta_[size_t(b)]);
    }

    // Where a city lies, for searches by position: the exact co-ordinates of an instance, the
    // plane's otherwise.
    Point Position(int32_t a) const
    {
        if (metric_ != Metric::Plane)
            return points_[size_t(a)];
        return {double(miasta_[size_t(a)].x), double(miasta_[size_t(a)].y)};
    }

    // Whether nearness by position (the straight-line distance) orders cities as the metric
    // does: true of every metric but the geographical one.
    bool PlanarNearness() const { return metric_ != Metric::Geo; }

private:
    Metric metric_;
    const std::vector<Point>& points_;
    const CityTable& miasta_;
    const DistanceTable& odleglosci_;
};

}  // namespace tessera
