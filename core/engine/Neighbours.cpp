#include "engine/Neighbours.h"

#include <algorithm>
#include <cmath>

namespace tessera {
namespace {

// Cities bucketed by position into square cells, about two cities a cell.
struct CityGrid {
    explicit CityGrid(const CityDistances& distances)
    {
        const int32_t n = distances.Count();
        double minX = distances.Position(0).x, maxX = minX;
        double minY = distances.Position(0).y, maxY = minY;
        for (int32_t c = 1; c < n; ++c) {
            const Point p = distances.Position(c);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        originX = minX, originY = minY;
        const double area = std::max(maxX - minX, 1e-9) * std::max(maxY - minY, 1e-9);
        cell = std::max(std::sqrt(2.0 * area / n), 1e-9);
        columns = std::clamp(int32_t((maxX - minX) / cell) + 1, 1, 1 << 14);
        rows = std::clamp(int32_t((maxY - minY) / cell) + 1, 1, 1 << 14);
        start.assign(size_t(columns) * size_t(rows) + 1, 0);
        cellOf.resize(size_t(n));
        for (int32_t c = 0; c < n; ++c) {
            cellOf[size_t(c)] = CellAt(distances.Position(c));
            ++start[size_t(cellOf[size_t(c)]) + 1];
        }
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        members.resize(size_t(n));
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (int32_t c = 0; c < n; ++c)
            members[size_t(fill[size_t(cellOf[size_t(c)])]++)] = c;
    }

    int32_t Column(double x) const { return std::clamp(int32_t((x - originX) / cell), 0, columns - 1); }
    int32_t Row(double y) const { return std::clamp(int32_t((y - originY) / cell), 0, rows - 1); }
    int32_t CellAt(Point p) const { return Row(p.y) * columns + Column(p.x); }

    double originX = 0, originY = 0, cell = 1;
    int32_t columns = 1, rows = 1;
    std::vector<int32_t> start;    // cell i's cities are members[start[i] .. start[i + 1])
    std::vector<int32_t> members;
    std::vector<int32_t> cellOf;
};

double Straight(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

NeighbourLists::NeighbourLists(const CityDistances& distances, int32_t k)
    : cities_(distances.Count()), width_(std::max(0, std::min(k, distances.Count() - 1)))
{
    lists_.assign(size_t(cities_) * size_t(width_), 0);
    if (width_ == 0)
        return;
    if (distances.PlanarNearness())
        ByGrid(distances);
    else
        ByPairs(distances);
}

// Searches rings of cells around each city until no city outside the rings searched can be
// nearer than the K-th nearest found: a cell r rings away lies at least (r - 1) cells off.
void NeighbourLists::ByGrid(const CityDistances& distances)
{
    const CityGrid grid(distances);
    std::vector<std::pair<double, int32_t>> found;
    for (int32_t city = 0; city < cities_; ++city) {
        const Point at = distances.Position(city);
        const int32_t column = grid.Column(at.x), row = grid.Row(at.y);
        found.clear();
        for (int32_t ring = 0;; ++ring) {
            for (int32_t r = row - ring; r <= row + ring; ++r) {
                if (r < 0 || r >= grid.rows)
                    continue;
                const bool edgeRow = r == row - ring || r == row + ring;
                for (int32_t c = column - ring; c <= column + ring; c += edgeRow ? 1 : 2 * std::max(ring, 1)) {
                    if (c < 0 || c >= grid.columns)
                        continue;
                    const int32_t cell = r * grid.columns + c;
                    for (int32_t i = grid.start[size_t(cell)]; i < grid.start[size_t(cell) + 1]; ++i) {
                        const int32_t other = grid.members[size_t(i)];
                        if (other != city)
                            found.emplace_back(Straight(at, distances.Position(other)), other);
                    }
                }
            }
            const bool coversAll = ring >= std::max(grid.rows, grid.columns);
            if (coversAll)
                break;
            if (int32_t(found.size()) >= width_) {
                std::nth_element(found.begin(), found.begin() + (width_ - 1), found.end());
                if (found[size_t(width_ - 1)].first <= double(ring) * grid.cell)
                    break;
            }
        }
        Keep(city, found, distances);
    }
}

void NeighbourLists::ByPairs(const CityDistances& distances)
{
    std::vector<std::pair<double, int32_t>> found;
    for (int32_t city = 0; city < cities_; ++city) {
        found.clear();
        for (int32_t other = 0; other < cities_; ++other)
            if (other != city)
                found.emplace_back(0.0, other);
        Keep(city, found, distances);
    }
}

// Orders the candidates by the metric's own distance (the straight line only found them), the
// lower number first among equals, and keeps the first K.
void NeighbourLists::Keep(int32_t city, std::vector<std::pair<double, int32_t>>& candidates,
                          const CityDistances& distances)
{
    for (auto& [distance, other] : candidates)
        distance = distances(city, other);
    const auto kept = candidates.begin() + width_;
    std::partial_sort(candidates.begin(), kept, candidates.end());
    int32_t* row = lists_.data() + size_t(city) * size_t(width_);
    for (int32_t i = 0; i < width_; ++i)
        row[i] = candidates[size_t(i)].second;
}

}  // namespace tessera
