#include <gtest/gtest.h>

#include <limits>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"

namespace tessera {
namespace {

using namespace test;

TEST(PopulationConstruction, StartsEmptyAndUnevaluated)
{
    RunFixture f(Rectangle(), 3);
    PopulacjaRec& pop = f.pop();
    EngineProbe::Fields fields = pop;
    ASSERT_TRUE(pop.Valid());
    EXPECT_EQ(fields.Ileosobnikow, 3);
    EXPECT_EQ(fields.Ilemiast, 4);
    EXPECT_EQ(fields.thebest, -1);
    EXPECT_EQ(fields.theworst, -1);
    EXPECT_EQ(fields.Bestlength, std::numeric_limits<double>::max());
    EXPECT_EQ(fields.Diversity, -1.0);
    EXPECT_EQ(fields.Pokolenie, 0);
    EXPECT_EQ(fields.Pokoleniepopr, 0);
    EXPECT_EQ(fields.Crossingcnt, 0);
    EXPECT_EQ(fields.Mutationcnt, 0);
    EXPECT_EQ(pop.czystop, 0);
    EXPECT_EQ(pop.czydziala, 0);
    EXPECT_EQ(fields.Czas, 0.0);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.GetRow(i), Row(4, 0));
        EXPECT_EQ(Row(fields.Nowetrasy[i], fields.Nowetrasy[i] + 4), Row(4, 0));
    }
    EXPECT_EQ(fields.Elita, Row(4, 0));
    EXPECT_EQ(fields.Bestsofar, Row(4, 0));
    EXPECT_EQ(fields.Lot, Row(3, 0));
    EXPECT_EQ(fields.Length, std::vector<double>(3, 0.0));
}

// The readers' view of a generation shows the population's fields as they stand, and its spans
// follow the rows and measures through the next generation (selection swaps the row tables).
TEST(GenerationView, ShowsThePopulationAsItStands)
{
    RunFixture f(Rectangle(), 3);
    f.SetRows({{1, 2, 3, 4}, {1, 3, 2, 4}, {2, 1, 3, 4}});
    f.dane().Warwstrzymania = StopCondition::Generations;
    f.dane().Ilepokolen = 1;
    f.pop().Evaluate();
    const GenerationView view = f.pop().View();
    f.pop().Run(0);
    const GenerationView now = f.pop().View();
    const EngineProbe::ConstFields p = f.pop();
    for (const GenerationView& v : {view, now}) {
        ASSERT_EQ(v.Length.data(), p.shownLength.data());
        EXPECT_EQ(std::vector<double>(v.Length.begin(), v.Length.end()), p.shownLength);
        EXPECT_EQ(std::vector<double>(v.Fitness.begin(), v.Fitness.end()), p.Fitness);
        EXPECT_EQ(std::vector<double>(v.Rfitness.begin(), v.Rfitness.end()), p.Rfitness);
        EXPECT_EQ(std::vector<int16_t>(v.Lot.begin(), v.Lot.end()), p.Lot);
        EXPECT_EQ(Row(v.Bestsofar.begin(), v.Bestsofar.end()), p.Bestsofar);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Row(v.Row(i).begin(), v.Row(i).end()), f.GetRow(i)) << "row " << i;
    }
    EXPECT_EQ(view.Pokolenie, 0);
    EXPECT_EQ(now.Pokolenie, 1);
    const std::vector<std::pair<double, double>> measures{
        {now.Meanfitness, p.Meanfitness}, {now.Meanlength, p.Meanlength}, {now.Warfitness, p.Warfitness},
        {now.sumfitness, p.sumfitness},   {now.Bestlength, p.Bestlength}, {now.Startlength, p.Startlength},
        {now.Improvement, p.Improvement}, {now.Diversity, p.Diversity},   {now.Czas, p.Czas}};
    for (size_t k = 0; k < measures.size(); ++k)
        EXPECT_EQ(measures[k].first, measures[k].second) << "measure " << k;
    EXPECT_EQ(now.Ileosobnikow, 3);
    EXPECT_EQ(now.Ilemiast, 4);
    EXPECT_EQ(now.Pokoleniepopr, p.Pokoleniepopr);
    EXPECT_EQ(now.Crossingcnt, p.Crossingcnt);
    EXPECT_EQ(now.Mutationcnt, p.Mutationcnt);
    ASSERT_TRUE(now.HasBest());
    ASSERT_TRUE(now.HasWorst());
    EXPECT_EQ(now.thebest, p.thebest);
    EXPECT_EQ(now.theworst, p.theworst);
    EXPECT_EQ(now.LengthOfBest(), p.Length[size_t(p.thebest)]);
    EXPECT_EQ(now.FitnessOfWorst(), p.Fitness[size_t(p.theworst)]);
    EXPECT_TRUE(now.HasBestSoFar());
}

TEST(GenerationView, NamesNoBestBeforeTheFirstEvaluation)
{
    RunFixture f(Rectangle(), 2);
    const GenerationView view = f.pop().View();
    EXPECT_FALSE(view.HasBest());
    EXPECT_FALSE(view.HasWorst());
    EXPECT_EQ(view.Lot.size(), 2u);
}

TEST(PopulationConstruction, AnnouncesItself)
{
    RunFixture f(Rectangle(), 2);
    EXPECT_EQ(f.host.populationsConstructed, 1);
}

TEST(TourLength, IsTheClosedSumOfTheDistances)
{
    // d(1,2) = 3, d(2,3) = 4, d(1,3) = 5.
    RunFixture f({{0, 0}, {3, 0}, {3, 4}}, 2);
    f.SetRows({{1, 2, 3}, {3, 1, 2}});
    EXPECT_EQ(EngineProbe::TourLength(f.pop(), 0), 12.0);
    EXPECT_EQ(EngineProbe::TourLength(f.pop(), 1), 12.0);
    EXPECT_EQ(f.pop().Dist(1, 3), 5.0f);
    EXPECT_EQ(f.pop().Dist(3, 1), 5.0f);
    EXPECT_EQ(f.pop().Dist(2, 3), 4.0f);
}

struct NeighbourCase {
    const char* name;
    friend void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.name; }
    std::vector<City> cities;
    Row expected;
};

class ClosestNeighbourFromCityOne : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(ClosestNeighbourFromCityOne, FollowsTheNearestUnvisitedCity)
{
    const NeighbourCase& c = GetParam();
    RunFixture f(c.cities, 1);
    ScriptedRandom script({0});  // start at the first city of the list, city 1
    f.pop().InitClosestNeighbour();
    EXPECT_EQ(f.GetRow(0), c.expected);
    EXPECT_EQ(script.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Tours, ClosestNeighbourFromCityOne,
    ::testing::Values(
        NeighbourCase{"TieGoesToTheLowerCityNumber", {{0, 0}, {10, 0}, {0, 10}}, {1, 2, 3}},
        NeighbourCase{"StrictlyCloserCityWins", {{0, 0}, {10, 0}, {0, 9}}, {1, 3, 2}},
        NeighbourCase{"ChainAlongALine", {{0, 0}, {300, 0}, {100, 0}, {200, 0}, {50, 500}},
                      {1, 3, 4, 2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClosestNeighbour, TwoCitiesGiveOneTwoOrTwoOneByTheStartCity)
{
    RunFixture f({{0, 0}, {5, 5}}, 4);
    ScriptedRandom script({0, 1, 3, 2});  // RandomInt(2): 0, 1, 1, 0
    f.pop().InitClosestNeighbour();
    EXPECT_EQ(f.GetRow(0), (Row{1, 2}));
    EXPECT_EQ(f.GetRow(1), (Row{2, 1}));
    EXPECT_EQ(f.GetRow(2), (Row{2, 1}));
    EXPECT_EQ(f.GetRow(3), (Row{1, 2}));
}

TEST(ClosestNeighbour, RowsAreTours)
{
    RunFixture f({{0, 0}, {300, 0}, {100, 0}, {200, 700}, {50, 500}, {999, 999}, {5, 6}}, 12);
    f.pop().InitClosestNeighbour();
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_TRUE(IsPermutation(f.GetRow(i))) << "row " << i;
}

struct EncodedInitCase {
    int32_t kodowanie;
    Row expected;
};

class InitialToursByRepresentation : public ::testing::TestWithParam<EncodedInitCase> {};

TEST_P(InitialToursByRepresentation, RandomToursAreEncodedForCodes)
{
    // Draws 2, 0, 0 over the shrinking list 1 2 3 make the path 3 1 2.
    RunFixture f({{0, 0}, {3, 0}, {3, 4}}, 1);
    f.dane().Kodowanie = tessera::Representation{GetParam().kodowanie};
    ScriptedRandom script({2, 0, 0});
    f.pop().InitRandomTours();
    EXPECT_EQ(f.GetRow(0), GetParam().expected);
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST_P(InitialToursByRepresentation, ClosestNeighbourToursAreEncodedForCodes)
{
    // From city 3 of this triangle, city 1 is nearer than city 2: the path 3 1 2.
    RunFixture f({{0, 0}, {10, 0}, {1, 5}}, 1);
    f.dane().Kodowanie = tessera::Representation{GetParam().kodowanie};
    ScriptedRandom script({2});
    f.pop().InitClosestNeighbour();
    EXPECT_EQ(f.GetRow(0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tours, InitialToursByRepresentation,
                         ::testing::Values(EncodedInitCase{0, {3, 1, 2}},  // path
                                           EncodedInitCase{1, {3, 1, 1}},  // ordinal
                                           EncodedInitCase{2, {1, 1, 2}}),  // RCD
                         [](const auto& info) { return "Kodowanie" + std::to_string(info.param.kodowanie); });

TEST(RandomTours, EveryRowIsAPermutation)
{
    std::vector<City> cities;
    for (int16_t k = 0; k < 9; ++k)
        cities.push_back({int16_t(k * 100), int16_t(k * k)});
    RunFixture f(cities, 25);
    f.pop().InitRandomTours();
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_TRUE(IsPermutation(f.GetRow(i))) << "row " << i;
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

using namespace test;

TEST(TourLength, LargeProblemMeasuresAsTheDistanceTableDoes)
{
    // Big enough that the engine may measure from the co-ordinates rather than the table.
    const int32_t n = 1600;
    std::vector<City> cities;
    for (int32_t k = 0; k < n; ++k)
        cities.push_back({int16_t((k * 7919) % 1000), int16_t((k / 2) % 1000 + k % 2)});
    RunFixture f(cities, 3);
    ProgramRandom().Seed(5);
    f.pop().InitRandomTours();
    const DistanceTable& table = f.run.Odleglosci;
    for (int32_t i = 0; i < 3; ++i) {
        const Row row = f.GetRow(i);
        double expected = 0;
        for (int32_t k = 0; k < n; ++k)
            expected += table.between(row[size_t(k)] - 1, row[size_t((k + 1) % n)] - 1);
        EXPECT_EQ(EngineProbe::TourLength(f.pop(), i), expected) << "row " << i;
    }
    EXPECT_EQ(f.pop().Dist(1, n), table.between(0, n - 1));
    EXPECT_EQ(f.pop().Dist(n, 2), table.between(n - 1, 1));
}

}  // namespace
}  // namespace tessera
