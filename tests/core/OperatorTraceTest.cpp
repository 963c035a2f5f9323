#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"
#include "engine/TracedOperators.h"

namespace tessera {
namespace {

using namespace test;

using TracedCrossover = void (*)(std::span<const int16_t>, std::span<const int16_t>, RandomSource&, OperatorTrace&);

struct TracedCase {
    const char* name;
    friend void PrintTo(const TracedCase& c, std::ostream* os) { *os << c.name; }
    OperatorStep op;
    TracedCrossover traced;
    Optimisation optimisation;
};

// OX has a path of its own for runs without "Local"; both must agree with the trace.
const std::vector<TracedCase> TracedCrossovers = {
    {"OX", &CrossoverOX, &TraceCrossoverOX, Optimisation::None},
    {"OX_Local", &CrossoverOX, &TraceCrossoverOX, Optimisation::Local},
    {"PMX", &CrossoverPMX, &TraceCrossoverPMX, Optimisation::None},
    {"CX", &CrossoverCX, &TraceCrossoverCX, Optimisation::None},
    {"ERX", &CrossoverERX, &TraceCrossoverERX, Optimisation::None},
};

class TracedCrossing : public ::testing::TestWithParam<TracedCase> {};

std::vector<int32_t> Genes(const Row& row) { return std::vector<int32_t>(row.begin(), row.end()); }

std::vector<City> RandomCities(int32_t n, std::mt19937& generator)
{
    std::vector<City> cities;
    for (int32_t k = 0; k < n; ++k)
        cities.push_back({int16_t(generator() % 1000), int16_t(generator() % 1000)});
    return cities;
}

Row RandomTour(int32_t n, std::mt19937& generator)
{
    Row row = Identity(n);
    std::shuffle(row.begin(), row.end(), generator);
    return row;
}

std::vector<uint32_t> RandomDraws(int count, std::mt19937& generator)
{
    std::vector<uint32_t> draws;
    for (int k = 0; k < count; ++k)
        draws.push_back(generator() >> 1);
    return draws;
}

// A closed tour's length summed as the run's own comparisons sum it, in single precision.
float RunLength(const PopulacjaRec& pop, const std::vector<int32_t>& genes)
{
    float length = 0.0f;
    for (size_t k = 0; k + 1 < genes.size(); ++k)
        length += pop.Dist(genes[k], genes[k + 1]);
    return length + pop.Dist(genes.back(), genes.front());
}

// The last step of each child is the child the run's operator makes from the same parents and
// draws, for random parents of several sizes, and both draw as many values.
TEST_P(TracedCrossing, LastStepsAreTheRunsChildren)
{
    const TracedCase& c = GetParam();
    std::mt19937 generator(38);
    for (const int32_t n : {2, 3, 8, 10, 37, 200}) {
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<City> cities = RandomCities(n, generator);
            const Row p1 = RandomTour(n, generator), p2 = RandomTour(n, generator);
            const std::vector<uint32_t> draws = RandomDraws(1000, generator);  // ERX draws at every tie

            RunFixture f(cities, 2);
            f.dane().Typoptymal = c.optimisation;
            f.SetRows({p1, p2});
            std::vector<uint32_t> runDraws = {0, 0, 1};  // the test passes; parents 0 and 1
            runDraws.insert(runDraws.end(), draws.begin(), draws.end());
            size_t runLeft = 0;
            {
                ScriptedRandom script(runDraws);
                Apply(c.op, f.pop());
                runLeft = script.Remaining();
            }
            RandomSource source;
            ScriptedRandom script(draws, source);
            OperatorTrace trace;
            c.traced(p1, p2, source, trace);
            SCOPED_TRACE(testing::Message() << "n " << n << ", trial " << trial);
            // "Local" then keeps the two shortest of children and parents, in that order.
            std::vector<std::vector<int32_t>> family = {trace.LastGenes(0), trace.LastGenes(1), Genes(p1), Genes(p2)};
            if (c.optimisation == Optimisation::Local)
                std::stable_sort(family.begin(), family.end(), [&](const auto& x, const auto& y) {
                    return RunLength(f.pop(), x) < RunLength(f.pop(), y);
                });
            EXPECT_EQ(family[0], Genes(f.GetRow(0)));
            EXPECT_EQ(family[1], Genes(f.GetRow(1)));
            EXPECT_EQ(script.Remaining(), runLeft);
            for (const TraceStep& step : trace.Steps())
                EXPECT_FALSE(step.text.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Crossovers, TracedCrossing, ::testing::ValuesIn(TracedCrossovers),
                         [](const auto& info) { return std::string(info.param.name); });

// The heuristic crossover makes one child, in parent 1's place, from the drawn start city.
TEST(TracedHeuristicCrossover, EndsInTheRunsChild)
{
    std::mt19937 generator(38);
    for (const int32_t n : {2, 3, 10, 60}) {
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<City> cities = RandomCities(n, generator);
            const Row p1 = RandomTour(n, generator), p2 = RandomTour(n, generator);
            const uint32_t start = generator() >> 1;
            RunFixture f(cities, 2);
            f.SetRows({p1, p2});
            {
                // Parents 0 and 1 from the start drawn; the second attempt fails its test.
                ScriptedRandom script({0, 0, 1, start, DrawOne});
                Apply(&CrossoverHeuristic, f.pop());
            }
            RandomSource source;
            ScriptedRandom script({start}, source);
            OperatorTrace trace;
            PopulacjaRec& pop = f.pop();
            TraceCrossoverHeuristic(p1, p2, [&pop](int32_t x, int32_t y) { return pop.Dist(x, y); }, source, trace);
            SCOPED_TRACE(testing::Message() << "n " << n << ", trial " << trial);
            EXPECT_EQ(trace.LastGenes(0), Genes(f.GetRow(0)));
            EXPECT_EQ(trace.Steps().size(), size_t(n));
            EXPECT_EQ(script.Remaining(), 0u);
        }
    }
}

using TracedMutation = void (*)(std::span<const int16_t>, RandomSource&, OperatorTrace&);

struct MutationCase {
    const char* name;
    friend void PrintTo(const MutationCase& c, std::ostream* os) { *os << c.name; }
    OperatorStep op;
    TracedMutation traced;
};

const std::vector<MutationCase> TracedMutations = {
    {"Inversion", &MutateInversion, &TraceMutateInversion},
    {"Transposition", &MutateTransposition, &TraceMutateTransposition},
    {"Insertion", &MutateInsertion, &TraceMutateInsertion},
};

class TracedMutationOf : public ::testing::TestWithParam<MutationCase> {};

// The traced mutation of a row ends in the row the run's mutation makes with the same draws; the
// step's positions hold every place whose city changed.
TEST_P(TracedMutationOf, EndsInTheRunsRow)
{
    const MutationCase& c = GetParam();
    std::mt19937 generator(38);
    for (const int32_t n : {2, 3, 8, 50}) {
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<City> cities = RandomCities(n, generator);
            const Row row = RandomTour(n, generator);
            const std::vector<uint32_t> draws = RandomDraws(60, generator);
            RunFixture f(cities, 2);
            f.dane().Prawmutacji = 1.0;
            f.SetRows({row, row});
            std::vector<uint32_t> runDraws = {0};  // the first row passes the test
            runDraws.insert(runDraws.end(), draws.begin(), draws.end());
            {
                ScriptedRandom script(runDraws);
                Apply(c.op, f.pop());
            }
            RandomSource source;
            ScriptedRandom script(draws, source);
            OperatorTrace trace;
            c.traced(row, source, trace);
            SCOPED_TRACE(testing::Message() << "n " << n << ", trial " << trial);
            ASSERT_EQ(trace.Steps().size(), 1u);
            const TraceStep& step = trace.Steps()[0];
            EXPECT_EQ(step.genes, Genes(f.GetRow(0)));
            for (int32_t k = 0; k < n; ++k) {
                const bool listed = std::find(step.positions.begin(), step.positions.end(), k) != step.positions.end();
                EXPECT_TRUE(listed || step.genes[size_t(k)] == row[size_t(k)]) << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mutations, TracedMutationOf, ::testing::ValuesIn(TracedMutations),
                         [](const auto& info) { return std::string(info.param.name); });

// The codes' classic operators on ordinal rows: the traced children are the run's.
TEST(TracedClassicOperators, EndInTheRunsCodes)
{
    std::mt19937 generator(38);
    const auto randomCode = [&](int32_t n) {
        Row code(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            code[size_t(k)] = int16_t(1 + generator() % uint32_t(n - k));
        return code;
    };
    for (const int32_t n : {2, 8, 40}) {
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<City> cities = RandomCities(n, generator);
            const Row r1 = randomCode(n), r2 = randomCode(n);
            const std::vector<uint32_t> draws = RandomDraws(30, generator);
            SCOPED_TRACE(testing::Message() << "n " << n << ", trial " << trial);
            for (const bool cross : {true, false}) {
                RunFixture f(cities, 2);
                f.dane().Kodowanie = Representation{1};
                f.dane().Prawmutacji = 1.0;
                f.SetRows({r1, r2});
                std::vector<uint32_t> runDraws = cross ? std::vector<uint32_t>{0, 0, 1} : std::vector<uint32_t>{0};
                runDraws.insert(runDraws.end(), draws.begin(), draws.end());
                {
                    ScriptedRandom script(runDraws);
                    Apply(cross ? &CrossoverClassic : &MutateClassic, f.pop());
                }
                RandomSource source;
                ScriptedRandom script(draws, source);
                OperatorTrace trace;
                if (cross)
                    TraceCrossoverClassic(r1, r2, source, trace);
                else
                    TraceMutateClassic(r1, source, trace);
                EXPECT_EQ(trace.LastGenes(0), Genes(f.GetRow(0)));
                EXPECT_EQ(trace.LastGenes(1), cross ? Genes(f.GetRow(1)) : std::vector<int32_t>{});
            }
        }
    }
}

// The hand-made example of the help pages: P1 = 1 2 3 4 5 6 7 8, P2 = 3 7 5 1 6 8 2 4, cut
// points 3 and 6 where the operator cuts.
const Row P1 = {1, 2, 3, 4, 5, 6, 7, 8};
const Row P2 = {3, 7, 5, 1, 6, 8, 2, 4};

struct ExpectedStep {
    int32_t child;
    TraceStepKind kind;
    std::vector<int32_t> positions;
    std::vector<int32_t> genes;  // empty for a draw
};

using K = TraceStepKind;

struct ExampleTrace {
    const char* name;
    friend void PrintTo(const ExampleTrace& c, std::ostream* os) { *os << c.name; }
    TracedCrossover traced;
    std::vector<ExpectedStep> steps;
};

const std::vector<ExampleTrace> ExampleTraces = {
    {"OX", &TraceCrossoverOX,
     {
         {0, K::Draw, {3, 4, 5}, {}},
         {0, K::Copy, {3, 4, 5}, {0, 0, 0, 4, 5, 6, 0, 0}},
         {0, K::Take, {6}, {0, 0, 0, 4, 5, 6, 2, 0}},
         {0, K::Take, {7}, {0, 0, 0, 4, 5, 6, 2, 3}},  // passing over 4
         {0, K::Take, {0}, {7, 0, 0, 4, 5, 6, 2, 3}},
         {0, K::Take, {1}, {7, 1, 0, 4, 5, 6, 2, 3}},  // passing over 5
         {0, K::Take, {2}, {7, 1, 8, 4, 5, 6, 2, 3}},  // passing over 6
         {1, K::Copy, {3, 4, 5}, {0, 0, 0, 1, 6, 8, 0, 0}},
         {1, K::Take, {6}, {0, 0, 0, 1, 6, 8, 7, 0}},
         {1, K::Take, {7}, {0, 0, 0, 1, 6, 8, 7, 2}},  // passing over 8 and 1
         {1, K::Take, {0}, {3, 0, 0, 1, 6, 8, 7, 2}},
         {1, K::Take, {1}, {3, 4, 0, 1, 6, 8, 7, 2}},
         {1, K::Take, {2}, {3, 4, 5, 1, 6, 8, 7, 2}},  // 6 is passed over after the last place
     }},
    {"PMX", &TraceCrossoverPMX,
     {
         {0, K::Draw, {3, 4, 5}, {}},
         {0, K::Copy, {3, 4, 5}, {0, 0, 0, 1, 6, 8, 0, 0}},
         {1, K::Copy, {3, 4, 5}, {0, 0, 0, 4, 5, 6, 0, 0}},
         {0, K::Fill, {1, 2, 6}, {0, 2, 3, 1, 6, 8, 7, 0}},
         {1, K::Fill, {0, 1, 6}, {3, 7, 0, 4, 5, 6, 2, 0}},
         {0, K::Map, {0}, {4, 2, 3, 1, 6, 8, 7, 0}},  // 1 -> 4
         {0, K::Map, {7}, {4, 2, 3, 1, 6, 8, 7, 5}},  // 8 -> 6 -> 5
         {1, K::Map, {2}, {3, 7, 8, 4, 5, 6, 2, 0}},  // 5 -> 6 -> 8
         {1, K::Map, {7}, {3, 7, 8, 4, 5, 6, 2, 1}},  // 4 -> 1
     }},
    {"CX", &TraceCrossoverCX,
     {
         {0, K::Copy, {0}, {1, 0, 0, 0, 0, 0, 0, 0}},
         {0, K::Map, {2}, {1, 0, 3, 0, 0, 0, 0, 0}},
         {0, K::Map, {4}, {1, 0, 3, 0, 5, 0, 0, 0}},
         {0, K::Map, {5}, {1, 0, 3, 0, 5, 6, 0, 0}},
         {0, K::Map, {7}, {1, 0, 3, 0, 5, 6, 0, 8}},
         {0, K::Map, {3}, {1, 0, 3, 4, 5, 6, 0, 8}},
         {0, K::Fill, {1, 6}, {1, 7, 3, 4, 5, 6, 2, 8}},
         {1, K::Copy, {0}, {3, 0, 0, 0, 0, 0, 0, 0}},
         {1, K::Map, {3}, {3, 0, 0, 1, 0, 0, 0, 0}},
         {1, K::Map, {7}, {3, 0, 0, 1, 0, 0, 0, 4}},
         {1, K::Map, {5}, {3, 0, 0, 1, 0, 8, 0, 4}},
         {1, K::Map, {4}, {3, 0, 0, 1, 6, 8, 0, 4}},
         {1, K::Map, {2}, {3, 0, 5, 1, 6, 8, 0, 4}},
         {1, K::Fill, {1, 6}, {3, 2, 5, 1, 6, 8, 7, 4}},
     }},
};

class ExampleSteps : public ::testing::TestWithParam<ExampleTrace> {};

TEST_P(ExampleSteps, AreTheExpectedOnes)
{
    const ExampleTrace& c = GetParam();
    RandomSource source;
    ScriptedRandom script({3, 6}, source);
    OperatorTrace trace;
    c.traced(P1, P2, source, trace);
    ASSERT_EQ(trace.Steps().size(), c.steps.size());
    for (size_t k = 0; k < c.steps.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k << ": " << trace.Steps()[k].text);
        const TraceStep& step = trace.Steps()[k];
        EXPECT_EQ(step.child, c.steps[k].child);
        EXPECT_EQ(step.kind, c.steps[k].kind);
        EXPECT_EQ(step.positions, c.steps[k].positions);
        EXPECT_EQ(step.genes, c.steps[k].genes);
    }
}

INSTANTIATE_TEST_SUITE_P(Crossovers, ExampleSteps, ::testing::ValuesIn(ExampleTraces),
                         [](const auto& info) { return std::string(info.param.name); });

// The sentences name what the step took and why, in the program's words.
TEST(OperatorTraceText, NamesTheCityAndItsReason)
{
    RandomSource source;
    ScriptedRandom script({3, 6}, source);
    OperatorTrace trace;
    TraceCrossoverOX(P1, P2, source, trace);
    EXPECT_EQ(trace.Steps()[1].text, "The segment between the cuts, positions 3 to 5, is copied from parent 1.");
    EXPECT_EQ(trace.Steps()[3].text,
              "City 3 goes to position 7: it is the next city of parent 2, read from position 6 on (passing over 4, "
              "already in the segment), that the child does not hold yet.");
}

}  // namespace
}  // namespace tessera
