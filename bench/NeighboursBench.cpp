// Set-up time of the neighbour lists and of one first tour (2-opt and Or-opt from a random
// tour, as the EAX GA and the 2-opt options make them) on cities of every shape the lists must
// hold for: spread evenly, in clusters, on one line or one column, piled on 10 points, and with
// one city far away from all the others. Also the time of an EAX generation on 2,000 cities at
// 10 points against 2,000 spread ones.
//
//   tessera_neighbours_bench                     every shape at 1k, 10k and 100k cities
//   tessera_neighbours_bench SHAPE CITIES        one row (shapes: uniform clustered line column
//                                                coincident outlier)
//   tessera_neighbours_bench eax SHAPE CITIES [random]
//                                                ms per EAX generation (one thread), from first
//                                                tours by 2-opt and Or-opt or random ones
//
// Columns: lists in ms; the first tour in ms and its length (only up to the largest run of
// cities a run takes, since the array 2-opt is quadratic beyond).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/Eax.h"
#include "engine/LocalSearch.h"
#include "Shapes.h"

using namespace tessera;
using namespace tessera::bench;

namespace {

constexpr int32_t NeighboursPerCity = 10;

void Row(const std::string& shape, int32_t n)
{
    const Cities cities(Shape(shape, n));
    auto start = std::chrono::steady_clock::now();
    const NeighbourLists lists(cities.distances, NeighboursPerCity);
    const double listsMs = Ms(start);
    std::printf("%-11s %7d %10.1f", shape.c_str(), n, listsMs);
    if (n <= MaxCities) {
        std::vector<int32_t> tour(static_cast<size_t>(n));
        std::iota(tour.begin(), tour.end(), 0);
        std::shuffle(tour.begin(), tour.end(), std::mt19937(7));
        LocalSearch search(cities.distances, lists);
        start = std::chrono::steady_clock::now();
        search.Improve(tour);
        const double tourMs = Ms(start);
        std::printf(" %10.1f %14.0f", tourMs, TourLength(cities.distances, tour));
    }
    std::printf("\n");
    std::fflush(stdout);
}

void EaxRow(const std::string& shape, int32_t n, bool randomStart)
{
    const Cities cities(Shape(shape, n));
    const NeighbourLists lists(cities.distances, NeighboursPerCity);
    EaxSettings settings;
    settings.threads = 1;
    EaxSolver eax(cities.distances, lists, settings);
    if (randomStart) {
        eax.Start(1, EaxSolver::MakeImprove{});
    } else {
        eax.Start(1, [&] {
            auto search = std::make_shared<LocalSearch>(cities.distances, lists);
            return [search](std::span<int32_t> tour) { search->Improve(tour); };
        });
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t made = 0;
    for (; made < 20 && eax.Stage() != EaxStage::Converged; ++made)
        eax.Generation();
    made = std::max<int64_t>(made, 1);
    std::printf("eax %-6s %-11s %7d %10.2f ms a generation (%lld generations, best %.0f)\n",
                randomStart ? "random" : "2-opt", shape.c_str(), n, Ms(start) / double(made), (long long)made,
                eax.BestLength());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "eax") == 0) {
        EaxRow(argv[2], std::atoi(argv[3]), argc == 5 && std::strcmp(argv[4], "random") == 0);
        return 0;
    }
    std::printf("%-11s %7s %10s %10s %14s\n", "shape", "cities", "lists ms", "tour ms", "tour length");
    if (argc == 3) {
        Row(argv[1], std::atoi(argv[2]));
        return 0;
    }
    for (const std::string& shape : AllShapes)
        for (const int32_t n : {1000, 10000, 100000})
            Row(shape, n);
    return 0;
}
