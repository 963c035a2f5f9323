// Runs that own their random sources go side by side: two runs on two threads reach exactly
// what the same runs reach one after the other. Built also under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "core/EngineProbe.h"
#include "engine/Eax.h"
#include "engine/LocalSearch.h"
#include "host/UiHost.h"
#include "problem/Choices.h"
#include "problem/OperatorTypes.h"
#include "run/RunSetup.h"

namespace tessera {
namespace {

struct Outcome {
    double bestLength = 0;
    std::vector<int16_t> bestTour;
    int64_t generations = 0;
    double mutationProbability = 0;
    bool operator==(const Outcome&) const = default;
};

DaneRec Setting(Representation representation, CrossoverType crossover)
{
    DaneRec d;
    d.Ilemiast = 30;
    d.Ileosobnikow = 20;
    d.Kodowanie = representation;
    d.Typkrzyz = crossover;
    d.Warwstrzymania = StopCondition::Generations;
    d.Ilepokolen = 150;
    d.czyzmiennamutacja = true;  // the run writes into its own record as it goes
    return d;
}

Outcome RunWithOwnSource(const DaneRec& dane, uint32_t seed)
{
    NullHost host;
    RunState run(host, seed);
    run.Dane = dane;
    if (!BuildRun(run))
        return {};
    run.Populacja->Run(0);
    const EngineProbe::ConstFields p = *run.Populacja;
    return {p.Bestlength, p.Bestsofar, p.Pokolenie, run.Dane.Prawmutacji};
}

TEST(ParallelRuns, TwoThreadsEqualTheSameRunsOneAfterTheOther)
{
    const DaneRec first = Setting(Representation::Path, CrossoverType::PMX);
    const DaneRec second = Setting(
        Representation::Rcd, CrossoverType{FindOperator(OperatorKind::Crossover, Representation::Rcd, "classic")->value});
    const Outcome firstAlone = RunWithOwnSource(first, 17);
    const Outcome secondAlone = RunWithOwnSource(second, 29);
    ASSERT_EQ(firstAlone.generations, 150);

    Outcome firstBeside, secondBeside;
    std::thread a([&] { firstBeside = RunWithOwnSource(first, 17); });
    std::thread b([&] { secondBeside = RunWithOwnSource(second, 29); });
    a.join();
    b.join();

    EXPECT_EQ(firstBeside, firstAlone);
    EXPECT_EQ(secondBeside, secondAlone);
    EXPECT_NE(firstAlone.bestTour, secondAlone.bestTour);
}

TEST(ParallelRuns, ARunWithItsOwnSourceLeavesTheProgramSourceAlone)
{
    ProgramRandom().Seed(5);
    const int32_t expected = RandomInt(1000000);
    ProgramRandom().Seed(5);
    RunWithOwnSource(Setting(Representation::Path, CrossoverType::OX), 3);
    EXPECT_EQ(RandomInt(1000000), expected);
}

// ---- The EAX GA's first tours, made on all the solver's threads ------------------------------

CityTable Scattered(int32_t n)
{
    std::mt19937 random(7);
    CityTable miasta;
    for (int32_t i = 0; i < n; ++i)
        miasta.push_back({int16_t(random() % 1000), int16_t(random() % 1000)});
    return miasta;
}

struct Plane {
    explicit Plane(int32_t n) : miasta(Scattered(n)) {}
    std::vector<Point> points;
    CityTable miasta;
    DistanceTable odleglosci;
    CityDistances distances{Metric::Plane, points, miasta, odleglosci};
    NeighbourLists neighbours{distances, 10};
};

struct FirstTours {
    std::vector<std::vector<int32_t>> tours;
    std::vector<double> lengths;
    std::vector<int32_t> reports;     // progress's arguments, in the order of the calls
    bool reportsOnCaller = true;      // every call came on the thread that called Start
};

// Each thread's improver is a search of its own, as the runs give them.
EaxSolver::MakeImprove Searches(const Plane& plane)
{
    return [&plane]() -> EaxSolver::Improve {
        auto search = std::make_shared<LocalSearch>(plane.distances, plane.neighbours);
        return [search](std::span<int32_t> tour) { search->Improve(tour); };
    };
}

FirstTours Start(const Plane& plane, int32_t threads, const EaxSolver::MakeImprove& makeImprove)
{
    EaxSettings settings;
    settings.population = 40;
    settings.threads = threads;
    EaxSolver solver(plane.distances, plane.neighbours, settings);
    FirstTours first;
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_TRUE(solver.Start(9, makeImprove, [&](int32_t made) {
        first.reports.push_back(made);
        first.reportsOnCaller = first.reportsOnCaller && std::this_thread::get_id() == caller;
        return true;
    }));
    for (int32_t i = 0; i < solver.PopulationSize(); ++i) {
        first.tours.emplace_back(solver.Tour(i).begin(), solver.Tour(i).end());
        first.lengths.push_back(solver.Length(i));
    }
    return first;
}

// The tours are the random orders of the seed, each taken to its local optimum by one search,
// whatever the number of threads; each is reported once, in order, on the calling thread.
TEST(EaxFirstTours, AreTheSameOnOneTwoAndThreeThreads)
{
    const Plane plane(300);
    FirstTours expected = Start(plane, 1, EaxSolver::MakeImprove{});
    LocalSearch search(plane.distances, plane.neighbours);
    for (size_t i = 0; i < expected.tours.size(); ++i)
        expected.lengths[i] += search.Improve(expected.tours[i]);
    std::vector<int32_t> inOrder(expected.tours.size());
    std::iota(inOrder.begin(), inOrder.end(), 1);
    for (const int32_t threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        const FirstTours first = Start(plane, threads, Searches(plane));
        EXPECT_EQ(first.tours, expected.tours);
        for (size_t i = 0; i < first.lengths.size(); ++i)
            EXPECT_NEAR(first.lengths[i], expected.lengths[i], 1e-6 * expected.lengths[i]);
        EXPECT_EQ(first.reports, inOrder);
        EXPECT_TRUE(first.reportsOnCaller);
    }
}

// A stop asked while the threads make the first tours: Start returns once no thread works on a
// tour, long before all are made, and leaves no population; the next start is a whole one.
TEST(EaxFirstTours, AStopLeavesNoPopulationAndNoThreadAtWork)
{
    const Plane plane(200);
    EaxSettings settings;
    settings.population = 120;
    settings.threads = 2;
    EaxSolver solver(plane.distances, plane.neighbours, settings);
    std::atomic<int32_t> improving{0}, improved{0};
    const EaxSolver::MakeImprove counted = [&]() -> EaxSolver::Improve {
        auto search = std::make_shared<LocalSearch>(plane.distances, plane.neighbours);
        return [&, search](std::span<int32_t> tour) {
            ++improving;
            search->Improve(tour);
            ++improved;
            --improving;
        };
    };
    std::vector<int32_t> reports;
    EXPECT_FALSE(solver.Start(9, counted, [&](int32_t made) {
        reports.push_back(made);
        return made < 3;
    }));
    EXPECT_EQ(improving, 0) << "a thread still improves a tour";
    EXPECT_EQ(reports, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_GE(improved, 3);
    EXPECT_LT(improved, settings.population) << "the threads went on after the stop";
    EXPECT_EQ(solver.PopulationSize(), 0);
    EXPECT_EQ(solver.BestLength(), 0.0);

    ASSERT_TRUE(solver.Start(9, Searches(plane)));
    EaxSolver fresh(plane.distances, plane.neighbours, settings);
    ASSERT_TRUE(fresh.Start(9, Searches(plane)));
    ASSERT_EQ(solver.PopulationSize(), settings.population);
    for (int32_t i = 0; i < settings.population; ++i)
        ASSERT_TRUE(std::ranges::equal(solver.Tour(i), fresh.Tour(i))) << "tour " << i;
}

}  // namespace
}  // namespace tessera
