#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "SolverCities.h"
#include "engine/Eax.h"
#include "engine/EaxParts.h"
#include "engine/LocalSearch.h"
#include "problem/Tsplib.h"

namespace {

using tessera::CityDistances;
using tessera::EaxSettings;
using tessera::EaxSolver;
using tessera::EaxStage;
using tessera::LocalSearch;
using tessera::Metric;
using tessera::NeighbourLists;
using tessera::eax::Edge;
using tessera::eax::MakeEdge;

using Instance = tessera::test::SolverCities;

Instance Scattered(int32_t n, uint32_t seed)
{
    Instance c;
    std::mt19937 random(seed);
    for (int32_t i = 0; i < n; ++i) {
        const int16_t x = int16_t(random() % 1000), y = int16_t(random() % 1000);
        c.miasta.push_back({x, y});
        c.points.push_back({double(x), double(y)});
    }
    return c;
}

Instance FromTsplib(const std::string& name) { return tessera::test::TsplibCities(name + ".tsp"); }

tessera::eax::Tour MakeTour(const std::vector<int32_t>& order, const CityDistances& d)
{
    tessera::eax::Tour tour;
    tour.SetOrder(order);
    tour.length = tessera::eax::MeasureTour(d, order);
    return tour;
}

std::set<Edge> EdgesOf(std::span<const int32_t> order)
{
    std::set<Edge> edges;
    for (size_t i = 0; i < order.size(); ++i)
        edges.insert(MakeEdge(order[i], order[(i + 1) % order.size()]));
    return edges;
}

std::vector<int32_t> Shuffled(int32_t n, uint32_t seed)
{
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

// A tour near the given one: a few of its stretches reversed.
std::vector<int32_t> Near(std::vector<int32_t> order, int32_t reversals, uint32_t seed)
{
    std::mt19937 random(seed);
    for (int32_t r = 0; r < reversals; ++r) {
        size_t i = random() % order.size(), j = random() % order.size();
        if (i > j)
            std::swap(i, j);
        std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j) + 1);
    }
    return order;
}

bool IsPermutation(std::span<const int32_t> order, int32_t n)
{
    std::vector<int32_t> sorted(order.begin(), order.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> all(static_cast<size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    return sorted == all;
}

// ---- AB-cycles --------------------------------------------------------------------------------

struct CycleCase {
    const char* name;
    std::vector<int32_t> a, b;
    int32_t cycles;  // -1: any number
};

std::vector<CycleCase> CycleCases()
{
    std::vector<CycleCase> cases = {
        {"OneSwap", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 3, 2, 4, 5, 6, 7}, 1},
        {"TwoApartSwaps", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 2, 1, 3, 4, 5, 7, 6, 8, 9}, 2},
        {"SameEdgesOtherWay", {0, 1, 2, 3, 4, 5}, {3, 2, 1, 0, 5, 4}, 0},
        {"Interleaved", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 2, 4, 6, 1, 3, 5, 7}, -1},
        {"NoSharedEdge", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 2, 4, 6, 8, 1, 3, 5, 7}, -1},
    };
    for (uint32_t seed = 1; seed <= 4; ++seed)
        cases.push_back({"Random", Shuffled(60, seed), Shuffled(60, seed + 100), -1});
    cases.push_back({"Close", Shuffled(80, 9), Near(Shuffled(80, 9), 4, 9), -1});
    return cases;
}

TEST(EaxAbCycles, PartitionTheEdgesTheParentsDoNotShareAlternatingAAndB)
{
    for (const CycleCase& c : CycleCases()) {
        const int32_t n = int32_t(c.a.size());
        tessera::eax::Tour a, b;
        a.SetOrder(c.a);
        b.SetOrder(c.b);
        const std::set<Edge> edgesA = EdgesOf(c.a), edgesB = EdgesOf(c.b);
        std::multiset<Edge> onlyA, onlyB;
        for (const Edge& e : edgesA)
            if (!edgesB.count(e))
                onlyA.insert(e);
        for (const Edge& e : edgesB)
            if (!edgesA.count(e))
                onlyB.insert(e);
        for (uint64_t stream = 0; stream < 8; ++stream) {
            SCOPED_TRACE(std::string(c.name) + " stream " + std::to_string(stream));
            tessera::eax::AbCycles cycles(n);
            tessera::eax::Stream random(stream);
            cycles.Build(a, b, random);
            if (c.cycles >= 0) {
                EXPECT_EQ(cycles.Count(), c.cycles);
            }
            std::multiset<Edge> walkedA, walkedB;
            for (int32_t k = 0; k < cycles.Count(); ++k) {
                const auto cities = cycles.Cities(k);
                ASSERT_GE(cities.size(), 4u);
                ASSERT_EQ(cities.size() % 2, 0u) << "as many A-edges as B-edges";
                for (size_t i = 0; i < cities.size(); ++i) {
                    const Edge e = MakeEdge(cities[i], cities[(i + 1) % cities.size()]);
                    if (i % 2 == 0) {
                        EXPECT_TRUE(edgesA.count(e) && !edgesB.count(e)) << "edge " << i << " of cycle " << k << " is A's";
                        walkedA.insert(e);
                    } else {
                        EXPECT_TRUE(edgesB.count(e) && !edgesA.count(e)) << "edge " << i << " of cycle " << k << " is B's";
                        walkedB.insert(e);
                    }
                    const auto through = cycles.Through(cities[i]);
                    EXPECT_TRUE(through.first == k || through.second == k);
                }
            }
            EXPECT_EQ(walkedA, onlyA);
            EXPECT_EQ(walkedB, onlyB);
        }
    }
}

// ---- Intermediate and merge ---------------------------------------------------------------------

struct ChildCase {
    const char* name;
    Instance (*cities)();
    int32_t reversals;  // B is A with this many stretches reversed; 0: B is a random tour
    bool block2;
};

Instance Kroa100() { return FromTsplib("kroA100"); }
Instance Att48() { return FromTsplib("att48"); }
Instance Plane300() { return Scattered(300, 5); }

class EaxChildTest : public ::testing::TestWithParam<ChildCase> {};

// Every child made from A and B, whatever its E-set, is one tour, and its length is A's plus the
// summed changes, as a full walk of it measures.
TEST_P(EaxChildTest, IsOneTourWhoseLengthIsAPlusTheChanges)
{
    const ChildCase& c = GetParam();
    const Instance instance = c.cities();
    const CityDistances d = instance.distances();
    const int32_t n = d.Count();
    const NeighbourLists neighbours(d, 10);
    const bool exact = instance.metric != Metric::Plane;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const std::vector<int32_t> orderA = Shuffled(n, seed);
        const tessera::eax::Tour a = MakeTour(orderA, d);
        const tessera::eax::Tour b = MakeTour(c.reversals ? Near(orderA, c.reversals, seed) : Shuffled(n, seed + 50), d);
        tessera::eax::AbCycles cycles(n);
        tessera::eax::Stream random(seed);
        cycles.Build(a, b, random);
        ASSERT_GT(cycles.Count(), 0);
        tessera::eax::Child child(d, neighbours, 10);
        std::vector<int32_t> chosen, order;
        std::vector<Edge> removed, added;
        for (int32_t k = 0; k < cycles.Count(); ++k) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " cycle " + std::to_string(k));
            if (c.block2)
                tessera::eax::Block2Set(child, a, cycles, k, random, chosen);
            else
                chosen.assign(1, k);
            child.Reset(a);
            for (const int32_t id : chosen)
                child.ApplyCycle(cycles.Cities(id));
            child.Merge();
            ASSERT_EQ(child.CountSubtours(), 1);
            child.WalkOrder(order);
            ASSERT_TRUE(IsPermutation(order, n));
            const double walked = tessera::eax::MeasureTour(d, order);
            if (exact) {
                ASSERT_EQ(walked, a.length + child.Delta());
            } else {
                ASSERT_NEAR(walked, a.length + child.Delta(), 1e-6 * a.length);
            }
            // The net changes turn A's edges into the child's.
            child.Changes(removed, added);
            std::set<Edge> edges = EdgesOf(a.order);
            for (const Edge& e : removed)
                ASSERT_EQ(edges.erase(e), 1u);
            for (const Edge& e : added)
                ASSERT_TRUE(edges.insert(e).second);
            ASSERT_EQ(edges, EdgesOf(order));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EaxChildTest,
                         ::testing::Values(ChildCase{"Kroa100RandomParents", Kroa100, 0, false},
                                           ChildCase{"Kroa100CloseParents", Kroa100, 5, false},
                                           ChildCase{"Att48Block2", Att48, 0, true},
                                           ChildCase{"Kroa100Block2Close", Kroa100, 6, true},
                                           ChildCase{"PlaneRandomParents", Plane300, 0, false},
                                           ChildCase{"PlaneBlock2", Plane300, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The entropy-preserving score ----------------------------------------------------------------

// Four tours of five cities: 01234 twice, 02134 and 01324. Edge counts: 01, 12, 23, 34 three
// each, 40 four, 13 two, 02 and 24 one each. With h(F) = -(F/4) ln(F/4): h(1) = ln4/4,
// h(2) = ln2/2, h(3) = (3/4) ln(4/3), h(4) = 0.
struct ScoreCase {
    const char* name;
    int32_t mother;                  // the tour the child replaces
    std::vector<int32_t> child;
    double entropyChange;            // worked out by hand below
};

TEST(EaxSelection, EntropyPreservingScoreOfAHandMadePopulation)
{
    const std::vector<std::vector<int32_t>> population = {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 2, 1, 3, 4}, {0, 1, 3, 2, 4}};
    const double h1 = std::log(4.0) / 4, h2 = std::log(2.0) / 2, h3 = 0.75 * std::log(4.0 / 3.0);
    const ScoreCase cases[] = {
        // 02134 -> 01234: loses 02 (1 -> 0) and 13 (2 -> 1), gains 01 and 23 (3 -> 4 each).
        {"CopyingCommonEdgesLosesEntropy", 2, {0, 1, 2, 3, 4}, (0 - h1) + (h1 - h2) + 2 * (0 - h3)},
        // 01234 -> 02134: loses 01 and 23 (3 -> 2), gains 02 (1 -> 2) and 13 (2 -> 3).
        {"TakingRareEdgesGainsEntropy", 0, {0, 2, 1, 3, 4}, 2 * (h2 - h3) + (h2 - h1) + (h3 - h2)},
    };
    Instance instance;
    instance.miasta = {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}};
    for (const auto& city : instance.miasta)
        instance.points.push_back({double(city.x), double(city.y)});
    const CityDistances d = instance.distances();

    tessera::eax::EdgeCounts counts(5);
    for (const auto& tour : population)
        counts.AddTour(tour, 1);
    const double entropy = 4 * h3 + 0.0 + 2 * h1 + h2;
    EXPECT_NEAR(counts.Entropy(4), entropy, 1e-12);

    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t>& mother = population[size_t(c.mother)];
        std::vector<Edge> removed, added;
        const std::set<Edge> before = EdgesOf(mother), after = EdgesOf(c.child);
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        const double change = tessera::eax::EntropyChange(counts, 4, removed, added);
        EXPECT_NEAR(change, c.entropyChange, 1e-12);

        tessera::eax::EdgeCounts replaced = counts;
        replaced.AddTour(mother, -1);
        replaced.AddTour(c.child, 1);
        EXPECT_NEAR(replaced.Entropy(4), entropy + change, 1e-12);

        const double saved = 5.0;  // whatever the cities, the score divides the saving
        const double score = tessera::eax::EntropyScore(saved, change);
        if (change < 0) {
            EXPECT_DOUBLE_EQ(score, saved / -c.entropyChange);
        } else {
            EXPECT_GT(score, saved * 1e9) << "a child that loses no diversity wins over any that does";
        }
    }

    // The solver measures its population the same way.
    const NeighbourLists neighbours(d, 4);
    EaxSolver solver(d, neighbours, {});
    solver.Start(1, population);
    EXPECT_NEAR(solver.Entropy(), entropy, 1e-12);
}

// ---- Whole runs -----------------------------------------------------------------------------------

struct RunRecord {
    std::vector<double> best;                    // per generation
    std::vector<std::vector<int32_t>> tours;     // at the end
    std::vector<double> lengths;
    std::vector<EaxStage> stages;
};

RunRecord RunFor(const CityDistances& d, const NeighbourLists& neighbours, EaxSettings settings, uint32_t seed, int32_t generations)
{
    EaxSolver solver(d, neighbours, settings);
    solver.Start(seed, EaxSolver::MakeImprove{});
    RunRecord run;
    for (int32_t g = 0; g < generations && solver.Stage() != EaxStage::Converged; ++g) {
        solver.Generation();
        run.best.push_back(solver.BestLength());
        run.stages.push_back(solver.Stage());
    }
    for (int32_t i = 0; i < solver.PopulationSize(); ++i) {
        run.tours.emplace_back(solver.Tour(i).begin(), solver.Tour(i).end());
        run.lengths.push_back(solver.Length(i));
    }
    return run;
}

struct FormCase {
    const char* name;
    bool synchronous;
    bool entropy;
};

class EaxRunTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(EaxRunTest, AFixedSeedRepeatsTheRun)
{
    const Instance instance = Scattered(150, 3);
    const CityDistances d = instance.distances();
    const NeighbourLists neighbours(d, 10);
    EaxSettings settings;
    settings.population = 30;
    settings.synchronous = GetParam().synchronous;
    settings.entropySelection = GetParam().entropy;
    const RunRecord first = RunFor(d, neighbours, settings, 77, 25);
    const RunRecord second = RunFor(d, neighbours, settings, 77, 25);
    EXPECT_EQ(first.best, second.best);
    EXPECT_EQ(first.tours, second.tours);
    EXPECT_EQ(first.lengths, second.lengths);
    EXPECT_LT(first.best.back(), first.best.front()) << "the run improved";
    EXPECT_NE(RunFor(d, neighbours, settings, 78, 25).best, first.best) << "another seed, another run";
}

// A run on a small instance reaches the optimum from random tours, and every kept length
// stays the length a full walk measures.
TEST_P(EaxRunTest, ReachesTheOptimumOfSmallInstances)
{
    const std::pair<const char*, double> instances[] = {{"berlin52", 7542}, {"kroA100", 21282}};
    for (const auto& [name, optimum] : instances) {
        SCOPED_TRACE(name);
        const Instance instance = FromTsplib(name);
        const CityDistances d = instance.distances();
        const NeighbourLists neighbours(d, 10);
        EaxSettings settings;
        settings.synchronous = GetParam().synchronous;
        settings.entropySelection = GetParam().entropy;
        EaxSolver solver(d, neighbours, settings);
        solver.Start(5, EaxSolver::MakeImprove{});
        for (int32_t g = 0; g < 300 && solver.BestLength() > optimum && solver.Stage() != EaxStage::Converged; ++g) {
            solver.Generation();
            if (g % 10 != 0)
                continue;
            for (int32_t i = 0; i < solver.PopulationSize(); ++i)
                ASSERT_EQ(tessera::eax::MeasureTour(d, solver.Tour(i)), solver.Length(i));
        }
        EXPECT_EQ(solver.BestLength(), optimum);
        EXPECT_TRUE(IsPermutation(solver.BestTour(), d.Count()));
        EXPECT_EQ(tessera::eax::MeasureTour(d, solver.BestTour()), optimum);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, EaxRunTest,
                         ::testing::Values(FormCase{"SynchronousEntropy", true, true},
                                           FormCase{"SequentialEntropy", false, true},
                                           FormCase{"SynchronousGreedy", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

size_t DifferentTours(const EaxSolver& solver)
{
    std::set<std::set<Edge>> tours;
    for (int32_t i = 0; i < solver.PopulationSize(); ++i)
        tours.insert(EdgesOf(solver.Tour(i)));
    return tours.size();
}

// A child that is a copy of a tour already kept never takes a place: the number of different
// tours never falls, in stage I and in stage II (whose E-sets may take every AB-cycle, B itself).
TEST(EaxCopies, NoGenerationLowersTheNumberOfDifferentTours)
{
    const Instance instance = FromTsplib("kroA100");
    const CityDistances d = instance.distances();
    const NeighbourLists neighbours(d, 10);
    EaxSettings settings;
    settings.population = 30;
    settings.children = 20;
    settings.patience = 2;  // stage II while the population still differs
    EaxSolver solver(d, neighbours, settings);
    solver.Start(4, EaxSolver::MakeImprove{});
    size_t different = DifferentTours(solver);
    ASSERT_EQ(different, 30u);
    bool block2 = false;
    for (int32_t g = 0; g < 400 && solver.Stage() != EaxStage::Converged; ++g) {
        solver.Generation();
        block2 = block2 || solver.Stage() == EaxStage::Block2;
        const size_t now = DifferentTours(solver);
        ASSERT_GE(now, different) << "generation " << solver.Generations();
        different = now;
    }
    EXPECT_TRUE(block2) << "the run went through stage II";
}

// Two tours that differ in one AB-cycle: the child that takes it is B itself, which A's place
// does not get; B's child from A is longer than B. The population keeps both.
TEST(EaxCopies, APairDifferingInOneCycleKeepsBothTours)
{
    const Instance instance = FromTsplib("berlin52");
    const CityDistances d = instance.distances();
    const NeighbourLists neighbours(d, 10);
    std::vector<int32_t> b(52);
    std::iota(b.begin(), b.end(), 0);
    std::vector<int32_t> a = b;
    std::reverse(a.begin() + 10, a.begin() + 20);  // one 2-opt move apart: one AB-cycle
    if (tessera::eax::MeasureTour(d, a) < tessera::eax::MeasureTour(d, b))
        std::swap(a, b);
    ASSERT_GT(tessera::eax::MeasureTour(d, a), tessera::eax::MeasureTour(d, b));
    for (const bool entropy : {true, false}) {
        EaxSettings settings;
        settings.population = 2;
        settings.entropySelection = entropy;
        EaxSolver solver(d, neighbours, settings);
        solver.Start(1, {a, b});
        for (int32_t g = 0; g < 5; ++g)
            solver.Generation();
        EXPECT_EQ(DifferentTours(solver), 2u) << (entropy ? "entropy" : "greedy");
        EXPECT_NE(solver.Stage(), EaxStage::Converged);
    }
}

// One thread and two give the same run, bit for bit, through both stages.
TEST(EaxThreads, OneAndTwoThreadsGiveTheSamePopulations)
{
    const Instance instance = FromTsplib("a280");
    const CityDistances d = instance.distances();
    const NeighbourLists neighbours(d, 10);
    EaxSettings settings;
    settings.population = 24;
    settings.children = 20;
    settings.patience = 1;  // so that stage II comes before the population converges
    settings.threads = 1;
    // A seed whose run reaches stage II before it converges (seed 11 did so while a280's two
    // cities on one point both stood in their neighbours' lists).
    const RunRecord one = RunFor(d, neighbours, settings, 2, 400);
    settings.threads = 2;
    const RunRecord two = RunFor(d, neighbours, settings, 2, 400);
    EXPECT_EQ(one.best, two.best);
    EXPECT_EQ(one.tours, two.tours);
    EXPECT_EQ(one.lengths, two.lengths);
    EXPECT_EQ(one.stages, two.stages);
    EXPECT_NE(std::find(one.stages.begin(), one.stages.end(), EaxStage::Block2), one.stages.end())
        << "the run went through stage II";
}

}  // namespace

namespace {

// The entropy of the population's edges counted afresh from its tours.
double EntropyOf(const EaxSolver& solver)
{
    tessera::eax::EdgeCounts counts(int32_t(solver.Tour(0).size()));
    for (int32_t i = 0; i < solver.PopulationSize(); ++i)
        counts.AddTour(solver.Tour(i), 1);
    return counts.Entropy(solver.PopulationSize());
}

// A population converged on a tour that one 3-opt move shortens: without a polish the run ends
// there; with one, the shorter tour takes the best's place, stage II goes on, and the run ends
// once it stagnates and a second polish finds nothing.
TEST(EaxPolish, AConvergedRunGoesOnWithTheShorterTourThePolishFinds)
{
    const Instance corner = tessera::test::Pr1002Corner();
    const CityDistances d = corner.distances();
    const NeighbourLists neighbours(d, 10);
    const std::vector<std::vector<int32_t>> copies(4, tessera::test::CornerStuckTour);
    const double stuck = tessera::eax::MeasureTour(d, tessera::test::CornerStuckTour);
    std::vector<int32_t> shortest(11);
    std::iota(shortest.begin(), shortest.end(), 0);

    EaxSolver unpolished(d, neighbours, {});
    unpolished.Start(1, copies);
    EXPECT_EQ(unpolished.Stage(), EaxStage::Converged);
    EXPECT_EQ(unpolished.BestLength(), stuck);

    EaxSolver solver(d, neighbours, {});
    LocalSearch search(d, neighbours);
    int32_t polished = 0;
    solver.SetPolish([&](std::span<int32_t> tour) {
        ++polished;
        search.ThreeOpt(tour);
    });
    solver.Start(1, copies);
    EXPECT_EQ(solver.Stage(), EaxStage::Block2);
    EXPECT_EQ(polished, 1);
    EXPECT_DOUBLE_EQ(solver.BestLength(), tessera::eax::MeasureTour(d, shortest));
    EXPECT_EQ(EdgesOf(solver.BestTour()), EdgesOf(shortest));
    EXPECT_NEAR(solver.Entropy(), EntropyOf(solver), 1e-12) << "the edge counts follow the replacement";
    for (int32_t g = 0; g < 1000 && solver.Stage() != EaxStage::Converged; ++g)
        solver.Generation();
    EXPECT_EQ(solver.Stage(), EaxStage::Converged);
    EXPECT_EQ(polished, 2);
    EXPECT_EQ(EdgesOf(solver.BestTour()), EdgesOf(shortest));
    EXPECT_NEAR(solver.Entropy(), EntropyOf(solver), 1e-12);
}

// A start the caller stops leaves no population: no generation runs and the measures read 0.
TEST(EaxStart, AStoppedStartLeavesAnEmptyPopulation)
{
    const Instance instance = Scattered(40, 2);
    const CityDistances d = instance.distances();
    const NeighbourLists neighbours(d, 10);
    EaxSolver solver(d, neighbours, {});
    int32_t improved = 0;
    const bool started = solver.Start(
        3, [&] { return [&](std::span<int32_t>) { ++improved; }; }, [](int32_t made) { return made < 3; });
    EXPECT_FALSE(started);
    EXPECT_EQ(improved, 3);
    EXPECT_EQ(solver.PopulationSize(), 0);
    solver.Generation();
    EXPECT_EQ(solver.Generations(), 0);
    EXPECT_EQ(solver.BestLength(), 0.0);
    EXPECT_TRUE(solver.BestTour().empty());
    ASSERT_TRUE(solver.Start(3, EaxSolver::MakeImprove{}));
    EXPECT_EQ(solver.PopulationSize(), 100);
    EXPECT_TRUE(IsPermutation(solver.BestTour(), 40));
}

// A traced crossing: its AB-cycles partition the edges one parent has and the other lacks, each
// edge in one cycle only; every join takes one subtour away; the child at the end is the child
// the crossover's parts make untraced from the same draws, and the change it reports is its
// length less A's.
TEST(EaxTrace, CyclesPartitionTheDifferenceAndTheChildIsTheCrossovers)
{
    using tessera::OperatorTrace;
    using tessera::TraceStep;
    using tessera::TraceStepKind;
    namespace eax = tessera::eax;
    for (const int32_t n : {10, 60, 300})
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            const bool block2 = seed > 3;
            SCOPED_TRACE(testing::Message() << "n " << n << ", seed " << seed << (block2 ? ", Block2" : ", single"));
            const Instance cities = Scattered(n, seed);
            const CityDistances d = cities.distances();
            const NeighbourLists lists(d, 10);
            const std::vector<int32_t> a = Shuffled(n, seed);
            const std::vector<int32_t> b = seed % 2 ? Shuffled(n, seed + 50) : Near(a, 3, seed + 100);
            const std::set<Edge> edgesA = EdgesOf(a), edgesB = EdgesOf(b);
            if (edgesA == edgesB)
                continue;
            OperatorTrace trace;
            eax::Stream traced(seed);
            eax::TraceCrossing(d, lists, a, b, block2, traced, trace);

            std::multiset<Edge> cycleA, cycleB, onlyA, onlyB;
            size_t subtours = 0;
            for (const TraceStep& step : trace.Steps()) {
                if (step.kind == TraceStepKind::AbCycle) {
                    EXPECT_EQ(step.removed.size(), step.added.size());
                    for (const auto& [x, y] : step.removed)
                        cycleA.insert(MakeEdge(x - 1, y - 1));
                    for (const auto& [x, y] : step.added)
                        cycleB.insert(MakeEdge(x - 1, y - 1));
                }
                if (step.kind == TraceStepKind::Intermediate)
                    subtours = step.subtours.size();
                if (step.kind == TraceStepKind::Merge) {
                    EXPECT_EQ(step.subtours.size(), subtours - 1) << step.text;
                    subtours = step.subtours.size();
                }
            }
            EXPECT_EQ(subtours, 1u);
            for (const Edge& edge : edgesA)
                if (!edgesB.count(edge))
                    onlyA.insert(edge);
            for (const Edge& edge : edgesB)
                if (!edgesA.count(edge))
                    onlyB.insert(edge);
            EXPECT_EQ(cycleA, onlyA);
            EXPECT_EQ(cycleB, onlyB);

            eax::Stream plain(seed);
            const eax::Tour tourA = MakeTour(a, d), tourB = MakeTour(b, d);
            eax::AbCycles cycles(n);
            cycles.Build(tourA, tourB, plain);
            std::vector<int32_t> centres(size_t(cycles.Count()));
            std::iota(centres.begin(), centres.end(), 0);
            eax::Child child(d, lists, eax::MergeWidth);
            std::vector<int32_t> chosen = {eax::DrawCentre(centres, 0, plain)};
            if (block2)
                eax::Block2Set(child, tourA, cycles, chosen[0], plain, chosen);
            child.Reset(tourA);
            for (const int32_t k : chosen)
                child.ApplyCycle(cycles.Cities(k));
            child.Merge();
            std::vector<int32_t> order;
            child.WalkOrder(order);
            for (int32_t& city : order)
                ++city;
            EXPECT_EQ(trace.LastGenes(0), order);
            const TraceStep& result = trace.Steps().back();
            ASSERT_EQ(result.kind, TraceStepKind::Result);
            std::vector<int32_t> walked = order;
            for (int32_t& city : walked)
                --city;
            EXPECT_NEAR(-result.gain, eax::MeasureTour(d, walked) - tourA.length, 1e-6 * tourA.length);
        }
}

// The example of the help: ten cities on a circle in B's order, A = 1 2 .. 10, B = 1 2 3 8 9 6 7
// 4 5 10 (cities from 1). The parents share six edges; the others make two AB-cycles of four
// edges. Either one as the E-set leaves A in two subtours, and the cheapest join of the two is
// the other cycle's exchange, so the child is B, the circle, whichever cycle is drawn.
TEST(EaxTrace, StepsOfTheTenCityExample)
{
    using tessera::OperatorTrace;
    using tessera::TraceStep;
    using tessera::TraceStepKind;
    namespace eax = tessera::eax;
    using Edges = std::set<Edge>;
    using Subtours = std::set<std::set<int32_t>>;
    const std::vector<int32_t> a = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<int32_t> b = {0, 1, 2, 7, 8, 5, 6, 3, 4, 9};
    Instance circle;
    circle.miasta.resize(b.size());
    circle.points.resize(b.size());
    for (size_t k = 0; k < b.size(); ++k) {
        const double angle = 2 * M_PI * double(k) / double(b.size());
        const auto x = int16_t(500 + 400 * std::cos(angle)), y = int16_t(500 + 400 * std::sin(angle));
        circle.miasta[size_t(b[k])] = {x, y};
        circle.points[size_t(b[k])] = {double(x), double(y)};
    }
    const CityDistances d = circle.distances();
    const NeighbourLists lists(d, 10);
    const auto edges = [](const std::vector<std::pair<int32_t, int32_t>>& list) {
        Edges set;
        for (const auto& [x, y] : list)
            set.insert(MakeEdge(x, y));
        return set;
    };
    struct Cycle {
        Edges ofA, ofB;
        Subtours left;  // the intermediate's subtours when this cycle is the E-set
    };
    const std::vector<Cycle> expected = {
        {{{3, 4}, {7, 8}}, {{4, 7}, {3, 8}}, {{4, 5, 6, 7}, {8, 9, 10, 1, 2, 3}}},
        {{{5, 6}, {9, 10}}, {{6, 9}, {5, 10}}, {{6, 7, 8, 9}, {10, 1, 2, 3, 4, 5}}},
    };
    std::set<int32_t> drawn;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        OperatorTrace trace;
        eax::Stream random(seed);
        eax::TraceCrossing(d, lists, a, b, false, random, trace);
        const auto& steps = trace.Steps();
        ASSERT_EQ(steps.size(), 7u);  // union, two cycles, E-set, intermediate, one join, child
        EXPECT_EQ(steps[0].kind, TraceStepKind::Union);
        EXPECT_EQ(edges(steps[0].removed), (Edges{{3, 4}, {5, 6}, {7, 8}, {9, 10}}));
        EXPECT_EQ(edges(steps[0].added), (Edges{{3, 8}, {6, 9}, {4, 7}, {5, 10}}));
        std::set<std::pair<Edges, Edges>> cycles, wanted;
        for (int k : {1, 2}) {
            EXPECT_EQ(steps[size_t(k)].kind, TraceStepKind::AbCycle);
            cycles.insert({edges(steps[size_t(k)].removed), edges(steps[size_t(k)].added)});
            wanted.insert({expected[size_t(k - 1)].ofA, expected[size_t(k - 1)].ofB});
        }
        EXPECT_EQ(cycles, wanted);
        EXPECT_EQ(steps[3].kind, TraceStepKind::ESet);
        const bool first = edges(steps[3].removed) == expected[0].ofA;
        const Cycle& taken = expected[first ? 0 : 1];
        const Cycle& other = expected[first ? 1 : 0];
        drawn.insert(first ? 0 : 1);
        EXPECT_EQ(edges(steps[3].added), taken.ofB);
        EXPECT_EQ(steps[4].kind, TraceStepKind::Intermediate);
        Subtours left;
        for (const auto& subtour : steps[4].subtours)
            left.insert(std::set<int32_t>(subtour.begin(), subtour.end()));
        EXPECT_EQ(left, taken.left);
        EXPECT_EQ(steps[5].kind, TraceStepKind::Merge);
        EXPECT_EQ(edges(steps[5].removed), other.ofA);
        EXPECT_EQ(edges(steps[5].added), other.ofB);
        EXPECT_EQ(steps[6].kind, TraceStepKind::Result);
        std::vector<int32_t> child;
        for (const int32_t gene : steps[6].genes)
            child.push_back(gene - 1);
        EXPECT_EQ(EdgesOf(child), EdgesOf(b));
        EXPECT_NEAR(steps[6].gain, eax::MeasureTour(d, a) - eax::MeasureTour(d, b), 1e-9);
    }
    EXPECT_EQ(drawn.size(), 2u) << "the seeds draw both cycles";
}

}  // namespace
