#pragma once
// The instance shapes the neighbour-list benches share: cities spread evenly, in clusters, on one
// line or one column, piled on 10 points, and with one city far away from all the others. Each
// shape is drawn from a fixed seed, so every bench sees the same cities.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/CityDistances.h"
#include "problem/Dane.h"
#include "problem/Tsplib.h"

namespace tessera::bench {

inline std::vector<Point> Shape(const std::string& shape, int32_t n)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> spread(0.0, 1.0);
    auto whole = [&](double scale) { return std::floor(unit(random) * scale); };
    std::vector<Point> points;
    points.reserve(size_t(n));
    if (shape == "clustered") {
        std::vector<Point> centres;
        for (int32_t i = 0; i < 20; ++i)
            centres.push_back({whole(1e6), whole(1e6)});
        for (int32_t i = 0; i < n; ++i) {
            const Point c = centres[random() % centres.size()];
            points.push_back({std::round(c.x + 2000 * spread(random)), std::round(c.y + 2000 * spread(random))});
        }
    } else if (shape == "coincident") {
        std::vector<Point> spots;
        for (int32_t i = 0; i < 10; ++i)
            spots.push_back({whole(1e4), whole(1e4)});
        for (int32_t i = 0; i < n; ++i)
            points.push_back(spots[random() % spots.size()]);
    } else {
        const double side = shape == "outlier" ? 1e4 : 1e6;
        for (int32_t i = 0; i < n; ++i) {
            const double x = whole(side), y = whole(side);
            points.push_back(shape == "line" ? Point{x, 0.0} : shape == "column" ? Point{0.0, y} : Point{x, y});
        }
        if (shape == "outlier")
            points.back() = {1e9, 1e9};
    }
    return points;
}

inline const std::vector<std::string> AllShapes = {"uniform", "clustered", "line", "column", "coincident", "outlier"};

inline double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A shape's cities with their plane distances.
struct Cities {
    std::vector<Point> points;
    CityTable miasta;
    DistanceTable none;
    CityDistances distances;
    explicit Cities(std::vector<Point> p)
        : points(std::move(p)), miasta(PlaneCities(points)), distances(Metric::Euc2d, points, miasta, none)
    {
    }
};

inline double TourLength(const CityDistances& distances, const std::vector<int32_t>& tour)
{
    double length = 0.0;
    for (size_t i = 0; i < tour.size(); ++i)
        length += distances(tour[i], tour[(i + 1) % tour.size()]);
    return length;
}

}  // namespace tessera::bench
