// Local search speed and quality on TSPLIB instances: 2-opt + Or-opt from closest-neighbour
// tours of pr1002 (20 start cities), and 2-opt from random tours of usa13509 (as the first tours of a GA on
// edge assembly are made). The instances are read from data/tsplib, or from the folder the
// environment variable TESSERA_TSPLIB names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>

#include "engine/LocalSearch.h"
#include "problem/Tsplib.h"

namespace {

using tessera::CityDistances;
using tessera::LocalSearch;
using tessera::NeighbourLists;
using Tour = std::vector<int32_t>;

constexpr int32_t NeighboursPerCity = 10;

// An instance with what CityDistances reads, the distance table filled as a run fills it.
struct Instance {
    tessera::TsplibInstance tsp;
    tessera::CityTable miasta;
    tessera::DistanceTable odleglosci;
    std::unique_ptr<CityDistances> distances;

    // Reads the instance; a file that cannot be read skips the benchmark, saying why.
    bool Read(const std::string& file, benchmark::State& state)
    {
        const char* folder = std::getenv("TESSERA_TSPLIB");
        const std::string path = std::string(folder ? folder : TESSERA_TSPLIB_DIR) + "/" + file;
        auto read = tessera::ReadTsplibFile(path);
        if (!read.ok()) {
            state.SkipWithError(read.error.c_str());
            return false;
        }
        tsp = std::move(read.value);
        const int32_t n = int32_t(tsp.points.size());
        miasta = tessera::PlaneCities(tsp.points, tsp.metric);
        if (tessera::KeepsDistanceTable(n)) {
            odleglosci.allocate(n);
            for (int32_t i = 1; i < n; ++i)
                for (int32_t j = 0; j < i; ++j)
                    odleglosci.at(i, j) = float(tessera::TsplibDistance(tsp.metric, tsp.points[size_t(i)], tsp.points[size_t(j)]));
        }
        distances = std::make_unique<CityDistances>(tsp.metric, tsp.points, miasta, odleglosci);
        return true;
    }

    double Length(const Tour& tour) const
    {
        double length = 0.0;
        for (size_t i = 0; i < tour.size(); ++i)
            length += (*distances)(tour[i], tour[(i + 1) % tour.size()]);
        return length;
    }
};

double Gap(double length, double optimum)
{
    return 100.0 * (length - optimum) / optimum;
}

// From the start city to the nearest city not taken yet: looked for in the neighbour list
// first, among all cities when every neighbour is taken.
Tour ClosestNeighbourTour(const CityDistances& d, const NeighbourLists& lists, int32_t start)
{
    const int32_t n = d.Count();
    std::vector<uint8_t> taken(size_t(n), 0);
    Tour tour{start};
    taken[size_t(start)] = 1;
    while (int32_t(tour.size()) < n) {
        const int32_t current = tour.back();
        int32_t next = -1;
        for (const int32_t candidate : lists.Of(current))
            if (!taken[size_t(candidate)]) {
                next = candidate;
                break;
            }
        if (next < 0) {
            double nearest = std::numeric_limits<double>::max();
            for (int32_t c = 0; c < n; ++c)
                if (!taken[size_t(c)] && d(current, c) < nearest)
                    nearest = d(current, c), next = c;
        }
        taken[size_t(next)] = 1;
        tour.push_back(next);
    }
    return tour;
}

// How far the tours of a case lie above the optimum.
struct Gaps {
    double sum = 0.0, worst = 0.0;
    int64_t count = 0;
    void Add(double gap) { sum += gap, worst = std::max(worst, gap), ++count; }
    void Report(benchmark::State& state, const std::string& prefix) const
    {
        state.counters[prefix + "mean_gap_%"] = sum / double(std::max<int64_t>(count, 1));
        state.counters[prefix + "worst_gap_%"] = worst;
    }
};

// pr1002: the closest-neighbour tour from one city and 2-opt + Or-opt on it, each iteration from
// another start city (the neighbour lists are made once; their time is the next case's).
void BM_Pr1002ClosestNeighbourImproved(benchmark::State& state)
{
    Instance pr1002;
    if (!pr1002.Read("pr1002.tsp", state))
        return;
    const CityDistances& d = *pr1002.distances;
    const NeighbourLists lists(d, NeighboursPerCity);
    LocalSearch search(d, lists);
    Gaps start, improved;
    int32_t startCity = 0;
    for (auto _ : state) {
        Tour tour = ClosestNeighbourTour(d, lists, startCity);
        startCity = (startCity + 97) % d.Count();
        state.PauseTiming();
        start.Add(Gap(pr1002.Length(tour), 259045.0));
        state.ResumeTiming();
        search.Improve(tour);
        state.PauseTiming();
        improved.Add(Gap(pr1002.Length(tour), 259045.0));
        state.ResumeTiming();
    }
    start.Report(state, "start_");
    improved.Report(state, "");
}
BENCHMARK(BM_Pr1002ClosestNeighbourImproved)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_Pr1002NeighbourLists(benchmark::State& state)
{
    Instance pr1002;
    if (!pr1002.Read("pr1002.tsp", state))
        return;
    for (auto _ : state) {
        const NeighbourLists lists(*pr1002.distances, NeighboursPerCity);
        benchmark::DoNotOptimize(lists.Of(0).data());
    }
}
BENCHMARK(BM_Pr1002NeighbourLists)->Unit(benchmark::kMillisecond);

// usa13509: 2-opt from each of 100 random tours; the time is per tour.
void BM_Usa13509TwoOptRandomTours(benchmark::State& state)
{
    Instance usa;
    if (!usa.Read("usa13509.tsp", state))
        return;
    const NeighbourLists lists(*usa.distances, NeighboursPerCity);
    LocalSearch search(*usa.distances, lists);
    std::mt19937 random(1);
    Tour tour(usa.tsp.points.size());
    Gaps gaps;
    for (auto _ : state) {
        state.PauseTiming();
        std::iota(tour.begin(), tour.end(), 0);
        std::shuffle(tour.begin(), tour.end(), random);
        state.ResumeTiming();
        search.TwoOpt(tour);
        state.PauseTiming();
        gaps.Add(Gap(usa.Length(tour), 19982859.0));
        state.ResumeTiming();
    }
    gaps.Report(state, "");
}
BENCHMARK(BM_Usa13509TwoOptRandomTours)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
