#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"
#include "run/RunSetup.h"

namespace tessera {
namespace {

using namespace test;

// The parents' neighbours of every city, each once (index: city number).
std::vector<std::set<int16_t>> ParentNeighbours(const Row& p1, const Row& p2)
{
    const size_t n = p1.size();
    std::vector<std::set<int16_t>> neighbours(n + 1);
    for (const Row* parent : {&p1, &p2})
        for (size_t k = 0; k < n; ++k) {
            neighbours[size_t((*parent)[k])].insert((*parent)[(k + n - 1) % n]);
            neighbours[size_t((*parent)[k])].insert((*parent)[(k + 1) % n]);
        }
    return neighbours;
}

// Walks the child: wherever the city just placed still has parent neighbours outside the child,
// the next city is one of them, and one with the fewest such neighbours of its own. Returns the
// first place that breaks the rule, or -1.
int32_t FirstStepOffTheEdges(const Row& child, const Row& p1, const Row& p2)
{
    const auto neighbours = ParentNeighbours(p1, p2);
    std::vector<bool> placed(child.size() + 1, false);
    auto freeNeighbours = [&](int16_t city) {
        int32_t count = 0;
        for (const int16_t other : neighbours[size_t(city)])
            count += placed[size_t(other)] ? 0 : 1;
        return count;
    };
    for (size_t i = 0; i + 1 < child.size(); ++i) {
        placed[size_t(child[i])] = true;
        int32_t fewest = 5;
        for (const int16_t other : neighbours[size_t(child[i])])
            if (!placed[size_t(other)])
                fewest = std::min(fewest, freeNeighbours(other));
        if (fewest == 5)
            continue;  // a dead end: any city left may follow
        const int16_t next = child[i + 1];
        if (!neighbours[size_t(child[i])].count(next) || freeNeighbours(next) != fewest)
            return int32_t(i);
    }
    return -1;
}

Row RandomRow(int32_t n, std::mt19937& random)
{
    Row row = Identity(n);
    std::shuffle(row.begin(), row.end(), random);
    return row;
}

TEST(EdgeRecombination, BuildsTheWorkedExampleOfTheHelp)
{
    // Edge table: 1: 2 6 4, 2: 1 3 4, 3: 2 4 5, 4: 1 2 3 5, 5: 4 6 3, 6: 5 1. From 1, city 6 has
    // the fewest edges left; 5 is 6's only one; 4 and 3 tie and the draw takes 4; 3 and 2 tie
    // and the draw takes 2. The second child starts at 2.
    RunFixture f({{0, 0}, {100, 0}, {200, 0}, {200, 100}, {100, 100}, {0, 100}}, 2);
    const Row p1 = {1, 2, 3, 4, 5, 6};
    const Row p2 = {2, 4, 1, 6, 5, 3};
    f.SetRows({p1, p2});
    ScriptedRandom script({0, 0, 1,  // passes; a = 0, b = 1
                           0, 1,     // first child: 4 of (4, 3), 2 of (3, 2)
                           1, 0});   // second child: 1 of (3, 1), 4 of (4, 3)
    Apply(CrossoverERX, f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{1, 6, 5, 4, 2, 3}));
    EXPECT_EQ(f.GetRow(1), (Row{2, 1, 6, 5, 4, 3}));
    EXPECT_EQ(f.state().Crossingcnt, 1);
    EXPECT_EQ(script.Remaining(), 0u);
}

struct ParentsCase {
    const char* name;
    int32_t cities;
    bool equalParents;
};

class EdgeRecombinationChildren : public ::testing::TestWithParam<ParentsCase> {};

TEST_P(EdgeRecombinationChildren, AreToursAlongTheParentsEdgesWhereOneIsFree)
{
    const ParentsCase& c = GetParam();
    std::vector<City> cities;
    std::mt19937 random(uint32_t(c.cities));
    for (int32_t i = 0; i < c.cities; ++i)
        cities.push_back({int16_t(random() % 1000), int16_t(random() % 1000)});
    RunFixture f(cities, 2);
    f.dane().Prawkrzyz = 1.0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const Row p1 = RandomRow(c.cities, random);
        const Row p2 = c.equalParents ? p1 : RandomRow(c.cities, random);
        f.SetRows({p1, p2});
        ProgramRandom().Seed(seed);
        Apply(CrossoverERX, f.pop());
        for (int32_t row = 0; row < 2; ++row) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " row " << row);
            const Row child = f.GetRow(row);
            const Row& own = row == 0 ? p1 : p2;
            const Row& other = row == 0 ? p2 : p1;
            ASSERT_TRUE(IsPermutation(child));
            EXPECT_EQ(child[0], own[0]) << "a child starts where its own parent does";
            EXPECT_EQ(FirstStepOffTheEdges(child, own, other), -1);
            if (c.equalParents) {
                // Only the tour's own edges are there to follow: it comes back, either way round.
                Row back(child.rbegin(), child.rend());
                std::rotate(back.begin(), back.end() - 1, back.end());
                EXPECT_TRUE(child == own || back == own);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Crossover, EdgeRecombinationChildren,
                         ::testing::Values(ParentsCase{"TwoCities", 2, false}, ParentsCase{"ThreeCities", 3, false},
                                           ParentsCase{"FiveCities", 5, false}, ParentsCase{"TwelveCities", 12, false},
                                           ParentsCase{"SixtyCities", 60, false},
                                           ParentsCase{"ThreeHundredCities", 300, false},
                                           ParentsCase{"EqualParents", 40, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RunOutcome {
    double bestLength = 0;
    std::vector<int16_t> bestTour;
    double startLength = 0;
    bool operator==(const RunOutcome&) const = default;
};

RunOutcome RunErx(uint32_t seed)
{
    NullHost host;
    RunState run(host, seed);
    run.Dane.Ilemiast = 40;
    run.Dane.Ileosobnikow = 30;
    run.Dane.Typkrzyz = CrossoverType::ERX;
    run.Dane.Warwstrzymania = StopCondition::Generations;
    run.Dane.Ilepokolen = 120;
    if (!BuildRun(run))
        return {};
    run.Populacja->Run(0);
    const EngineProbe::ConstFields p = *run.Populacja;
    return {p.Bestlength, p.Bestsofar, p.Startlength};
}

TEST(EdgeRecombination, AFixedSeedRepeatsARun)
{
    const RunOutcome first = RunErx(31);
    ASSERT_TRUE(IsPermutation(first.bestTour));
    EXPECT_LT(first.bestLength, first.startLength);
    EXPECT_EQ(RunErx(31), first);
    EXPECT_NE(RunErx(32).bestTour, first.bestTour);
}

}  // namespace
}  // namespace tessera
