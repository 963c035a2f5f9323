// Candidate lists for the local search from a Delaunay triangulation against the k-d tree's K
// nearest (NeighbourLists), on the shapes of tessera_neighbours_bench. Built with
// -DTESSERA_DELAUNAY_BENCH=ON where CGAL is installed; the program itself never needs it.
//
//   tessera_delaunay_bench                 build times at 1k, 10k and 100k cities, then the
//                                          local search at 10k cities, for every shape
//
// Build: ms to build the k-d tree's lists of 10; ms to triangulate (copies of a position share
// one vertex) and ms to sort each city's Delaunay neighbours by distance.
// Search: 2-opt alone, and 2-opt with Or-opt, from the same 5 random tours: mean ms and tour
// length, on the distinct positions of 10k cities (LocalSearch searches copies of a position as
// one city, with lists of its own whatever lists it is given). Three candidate sets of width 10:
// the k-d tree's 10 nearest; a city's Delaunay neighbours, nearest first, at most 10, one with
// fewer than 5 filled up to 5 from the k-d list; and the k-d list's 5 nearest with the Delaunay
// neighbours added (k-d5+dt).
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/LocalSearch.h"
#include "Shapes.h"

using namespace tessera;
using namespace tessera::bench;

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int32_t, Kernel>;
using Structure = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Structure>;

constexpr int32_t NeighboursPerCity = 10;
constexpr int32_t FewestDelaunay = 5;

// LocalSearch reads its candidates from a NeighbourLists, which offers no way to be filled with
// lists made elsewhere. An explicit instantiation may name private members, so this reaches the
// two fields the Delaunay lists replace without a change to the library for one measurement.
template <typename Tag, typename Tag::type Member>
struct Reach {
    friend typename Tag::type Field(Tag) { return Member; }
};
struct ListsField {
    using type = std::vector<int32_t> NeighbourLists::*;
    friend type Field(ListsField);
};
struct WidthField {
    using type = int32_t NeighbourLists::*;
    friend type Field(WidthField);
};
template struct Reach<ListsField, &NeighbourLists::lists_>;
template struct Reach<WidthField, &NeighbourLists::width_>;

// Every city's Delaunay neighbours, unsorted: the first city of each position whose vertex shares
// an edge with its own, and where its position has copies, one of them. Like the k-d tree's
// lists, a pile of copies takes one place, so that a list reaches the positions around it.
struct Triangulated {
    std::vector<std::vector<int32_t>> around;
    double triangulateMs = 0.0;
    int32_t positions = 0;
};

Triangulated Triangulate(const std::vector<Point>& points)
{
    const auto start = std::chrono::steady_clock::now();
    // One vertex a position, carrying the position's first city.
    std::map<std::pair<double, double>, int32_t> firstAt;
    std::vector<int32_t> firstOf(points.size());
    std::vector<std::pair<Kernel::Point_2, int32_t>> distinct;
    for (int32_t c = 0; c < int32_t(points.size()); ++c) {
        const auto [it, fresh] = firstAt.try_emplace({points[size_t(c)].x, points[size_t(c)].y}, c);
        firstOf[size_t(c)] = it->second;
        if (fresh)
            distinct.emplace_back(Kernel::Point_2(points[size_t(c)].x, points[size_t(c)].y), c);
    }
    const Delaunay triangulation(distinct.begin(), distinct.end());
    Triangulated result;
    result.triangulateMs = Ms(start);
    result.positions = int32_t(distinct.size());
    // Per first city, the positions next to it; then every copy takes its position's.
    std::vector<std::vector<int32_t>> adjacent(points.size());
    for (auto edge = triangulation.finite_edges_begin(); edge != triangulation.finite_edges_end(); ++edge) {
        const int32_t a = edge->first->vertex(Delaunay::cw(edge->second))->info();
        const int32_t b = edge->first->vertex(Delaunay::ccw(edge->second))->info();
        adjacent[size_t(a)].push_back(b);
        adjacent[size_t(b)].push_back(a);
    }
    std::vector<int32_t> secondOf(points.size(), -1);
    for (int32_t c = 0; c < int32_t(points.size()); ++c)
        if (firstOf[size_t(c)] != c && secondOf[size_t(firstOf[size_t(c)])] < 0)
            secondOf[size_t(firstOf[size_t(c)])] = c;
    result.around.resize(points.size());
    for (int32_t c = 0; c < int32_t(points.size()); ++c) {
        const int32_t first = firstOf[size_t(c)];
        auto& list = result.around[size_t(c)];
        list = adjacent[size_t(first)];
        const int32_t copy = first != c ? first : secondOf[size_t(c)];
        if (copy >= 0)
            list.push_back(copy);
    }
    return result;
}

// Each city's Delaunay neighbours nearest first, at most NeighboursPerCity.
// Each city's Delaunay neighbours nearest first.
void SortByDistance(const CityDistances& distances, std::vector<std::vector<int32_t>>& around)
{
    for (int32_t c = 0; c < int32_t(around.size()); ++c)
        std::sort(around[size_t(c)].begin(), around[size_t(c)].end(), [&](int32_t a, int32_t b) {
            return std::make_pair(distances(c, a), a) < std::make_pair(distances(c, b), b);
        });
}

// Delaunay lists as a NeighbourLists of the k-d tree's width: a city's Delaunay neighbours, with
// the first `alwaysNearest` of its k-d list added and a list still short of FewestDelaunay filled
// up from it; nearest first, at most the width, and padded by repeating the farthest city, which
// only makes the search try the same move twice and keeps every row nearest first.
NeighbourLists DelaunayLists(const CityDistances& distances, const std::vector<std::vector<int32_t>>& around,
                             const NeighbourLists& nearest, int32_t alwaysNearest)
{
    NeighbourLists lists = nearest;
    const int32_t width = nearest.Width();
    auto& cells = lists.*Field(ListsField{});
    lists.*Field(WidthField{}) = width;
    for (int32_t c = 0; c < int32_t(around.size()); ++c) {
        std::vector<int32_t> list = around[size_t(c)];
        int32_t taken = 0;
        for (const int32_t extra : nearest.Of(c)) {
            const bool wanted = taken++ < alwaysNearest || list.size() < size_t(FewestDelaunay);
            if (wanted && std::find(list.begin(), list.end(), extra) == list.end())
                list.push_back(extra);
        }
        std::stable_sort(list.begin(), list.end(), [&](int32_t a, int32_t b) { return distances(c, a) < distances(c, b); });
        for (int32_t i = 0; i < width; ++i)
            cells[size_t(c) * size_t(width) + size_t(i)] = list[size_t(std::min<int32_t>(i, int32_t(list.size()) - 1))];
    }
    return lists;
}

// The shape's points with later copies of a position left out. Where positions repeat,
// LocalSearch searches one city a position with lists of its own, so only cities at distinct
// positions let the candidate lists it is given show.
std::vector<Point> Distinct(const std::vector<Point>& points)
{
    std::set<std::pair<double, double>> seen;
    std::vector<Point> distinct;
    for (const Point& p : points)
        if (seen.insert({p.x, p.y}).second)
            distinct.push_back(p);
    return distinct;
}

struct Searched {
    double twoOptMs, twoOptLength, improveMs, improveLength;
};

constexpr int32_t Starts = 5;

// Means over the same Starts random tours.
Searched Search(const CityDistances& distances, const NeighbourLists& lists)
{
    Searched result{};
    LocalSearch search(distances, lists);
    for (int32_t seed = 1; seed <= Starts; ++seed) {
        std::vector<int32_t> start(size_t(distances.Count()));
        std::iota(start.begin(), start.end(), 0);
        std::shuffle(start.begin(), start.end(), std::mt19937(uint32_t(seed)));
        for (const bool orOpt : {false, true}) {
            std::vector<int32_t> tour = start;
            const auto begin = std::chrono::steady_clock::now();
            orOpt ? search.Improve(tour) : search.TwoOpt(tour);
            (orOpt ? result.improveMs : result.twoOptMs) += Ms(begin) / Starts;
            (orOpt ? result.improveLength : result.twoOptLength) += TourLength(distances, tour) / Starts;
        }
    }
    return result;
}

}  // namespace

int main()
{
    std::printf("Build (ms)\n%-11s %7s %10s %12s %12s %12s\n", "shape", "cities", "k-d lists", "triangulate",
                "dt lists", "dt total");
    for (const std::string& shape : AllShapes)
        for (const int32_t n : {1000, 10000, 100000}) {
            const Cities cities(Shape(shape, n));
            auto start = std::chrono::steady_clock::now();
            const NeighbourLists nearest(cities.distances, NeighboursPerCity);
            const double nearestMs = Ms(start);
            Triangulated triangulated = Triangulate(cities.points);
            start = std::chrono::steady_clock::now();
            SortByDistance(cities.distances, triangulated.around);
            const double listsMs = Ms(start);
            std::printf("%-11s %7d %10.1f %12.1f %12.1f %12.1f\n", shape.c_str(), n, nearestMs,
                        triangulated.triangulateMs, listsMs, triangulated.triangulateMs + listsMs);
            std::fflush(stdout);
        }
    constexpr int32_t searched = 10000;
    std::printf("\nLocal search, mean of %d random tours, on the distinct positions of %d cities\n"
                "%-11s %7s %-9s %10s %14s %10s %14s\n",
                Starts, searched, "shape", "cities", "lists", "2-opt ms", "2-opt length", "+Or ms", "+Or length");
    for (const std::string& shape : AllShapes) {
        const Cities cities(Distinct(Shape(shape, searched)));
        const NeighbourLists nearest(cities.distances, NeighboursPerCity);
        Triangulated triangulated = Triangulate(cities.points);
        SortByDistance(cities.distances, triangulated.around);
        const NeighbourLists delaunay = DelaunayLists(cities.distances, triangulated.around, nearest, 0);
        const NeighbourLists mixed = DelaunayLists(cities.distances, triangulated.around, nearest, FewestDelaunay);
        for (const auto& [name, lists] : {std::pair<const char*, const NeighbourLists*>{"k-d", &nearest},
                                          {"delaunay", &delaunay},
                                          {"k-d5+dt", &mixed}}) {
            const Searched s = Search(cities.distances, *lists);
            std::printf("%-11s %7d %-9s %10.1f %14.0f %10.1f %14.0f\n", shape.c_str(), cities.distances.Count(), name,
                        s.twoOptMs, s.twoOptLength, s.improveMs, s.improveLength);
            std::fflush(stdout);
        }
    }
    return 0;
}
