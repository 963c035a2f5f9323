#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "CoreTestSupport.h"
#include "ScopedFolder.h"
#include "run/RunSetup.h"

namespace tessera {
namespace {

using namespace test;

class BuildRunTest : public ::testing::Test {
protected:
    // Points the run at a city file holding the given text, sized for `cities` cities.
    void UseCityFile(const std::string& text, int32_t cities)
    {
        const std::string path = (folder / "cities.mst").string();
        std::ofstream(path, std::ios::binary) << text;
        run.Dane.Zrdanych = tessera::DataSource::File;
        run.Dane.Plikmiast = path;
        run.Dane.Ilemiast = cities;
    }

    bool IsFreed() const { return !run.Populacja && run.Miasta.empty() && run.Odleglosci.empty(); }

    ::test::ScopedFolder folder;
    RecordingHost host;
    RunState run{host};
};

struct RandomSetUpCase {
    int32_t kodowanie;
    int32_t inittrasy;
};

class BuildRunFromRandomCities : public ::testing::TestWithParam<RandomSetUpCase> {};

// Up to the size where the engine reads the distance table the set-up makes one; above it
// only the co-ordinates are kept, and the distances the engine measures are the same.
TEST(BuildRun, KeepsADistanceTableOnlyWhereTheEngineReadsIt)
{
    for (const int32_t n : {DistanceTableCacheLimit, DistanceTableCacheLimit + 1}) {
        RecordingHost host;
        RunState run(host);
        run.Dane.Ilemiast = n;
        run.Dane.Ileosobnikow = 2;
        ASSERT_TRUE(BuildRun(run));
        EXPECT_EQ(run.Odleglosci.rows(), KeepsDistanceTable(n) ? n : 0) << n;
        EXPECT_EQ(DistanceBetween(run, n - 1, 3), CityDistance(run.Miasta[size_t(n - 1)], run.Miasta[3])) << n;
        EXPECT_EQ(run.Populacja->Dist(n, 4), DistanceBetween(run, n - 1, 3)) << n;
    }
}

TEST_P(BuildRunFromRandomCities, BuildsAnEvaluatedGenerationZero)
{
    RecordingHost host;
    RunState run(host);
    run.Dane.Ilemiast = 12;
    run.Dane.Ileosobnikow = 9;
    run.Dane.Kodowanie = tessera::Representation{GetParam().kodowanie};
    run.Dane.Inittrasy = tessera::InitialTours{GetParam().inittrasy};
    ASSERT_TRUE(BuildRun(run));
    ASSERT_TRUE(run.Populacja);
    const EngineProbe::ConstFields pop = *run.Populacja;
    EXPECT_EQ(run.Miasta.size(), 12u);
    EXPECT_EQ(run.Odleglosci.rows(), 12);
    EXPECT_EQ(pop.Ileosobnikow, 9);
    EXPECT_EQ(pop.Ilemiast, 12);
    EXPECT_EQ(pop.Pokolenie, 0);
    ASSERT_GE(pop.thebest, 0);
    ASSERT_LT(pop.thebest, 9);
    EXPECT_EQ(pop.Bestlength, pop.Length[pop.thebest]);
    EXPECT_EQ(pop.Startlength, pop.Bestlength);
    EXPECT_EQ(pop.Improvement, 0.0);
    for (int32_t i = 0; i < 9; ++i) {
        Row row(pop.Trasy[i], pop.Trasy[i] + 12);
        if (GetParam().kodowanie == 1)
            DecodeOrdinal(row.data(), 12);
        if (GetParam().kodowanie == 2)
            DecodeRcd(row.data(), 12);
        EXPECT_TRUE(IsPermutation(row)) << "row " << i;
    }
    for (size_t i = 0; i < 12; ++i)
        for (size_t k = i + 1; k < 12; ++k)
            EXPECT_FALSE(run.Miasta[i].x == run.Miasta[k].x && run.Miasta[i].y == run.Miasta[k].y);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.fatalErrors.empty());
    EXPECT_EQ(host.populationsConstructed, 1);
}

INSTANTIATE_TEST_SUITE_P(SetUp, BuildRunFromRandomCities,
                         ::testing::Values(RandomSetUpCase{0, 0}, RandomSetUpCase{0, 1},
                                           RandomSetUpCase{1, 0}, RandomSetUpCase{2, 1}));

// Every first tour made is a step of the set-up's progress; a host that asks the set-up to stop
// gets no run at all, whichever way the tours are made.
TEST(BuildRun, ReportsEachTourAndStopsWhenTheHostAsks)
{
    for (const InitialTours tours : {InitialTours::Random, InitialTours::ClosestNeighbour}) {
        for (const int64_t stopAt : {int64_t(-1), int64_t(3)}) {
            RecordingHost host;
            host.stopSetUpAt = stopAt;
            RunState run(host);
            run.Dane.Ilemiast = 40;
            run.Dane.Ileosobnikow = 6;
            run.Dane.Inittrasy = tours;
            const bool built = BuildRun(run);
            const int64_t steps = stopAt < 0 ? 6 : stopAt;
            std::vector<std::pair<int64_t, int64_t>> expected;
            for (int64_t done = 1; done <= steps; ++done)
                expected.emplace_back(done, 6);
            EXPECT_EQ(host.setUpProgress, expected) << int(tours) << " " << stopAt;
            EXPECT_EQ(built, stopAt < 0);
            EXPECT_EQ(run.Populacja != nullptr, stopAt < 0);
            EXPECT_EQ(run.Miasta.empty(), stopAt >= 0);
            EXPECT_EQ(run.Odleglosci.empty(), stopAt >= 0);
            EXPECT_TRUE(host.messages.empty());
        }
    }
}

// The neighbour lists and the local search of one first tour ask the host on the way, not only
// between two tours: a stop asked for while the lists are made (their first question) or while
// the first tour is improved (the next) ends the set-up before that tour is done, with no run
// left. The classic GA first reports its four random tours.
TEST(BuildRun, ALongSetUpNoticesAStopBeforeTheFirstTourIsImproved)
{
    for (const bool eax : {false, true}) {
        const int64_t before = eax ? 0 : 4;
        for (const int64_t questions : {before, before + 1}) {
            RecordingHost host;
            host.stopSetUpAfterQuestions = questions;
            RunState run(host);
            run.Dane.Ilemiast = 300;
            run.Dane.Ileosobnikow = 4;
            run.Dane.threads = 1;  // so that the EAX GA's first tour is improved by the thread that asks
            run.Dane.Inittrasy = InitialTours::RandomImproved;
            run.Dane.algorithm = eax ? tessera::Algorithm::Eax : tessera::Algorithm::Classic;
            EXPECT_FALSE(BuildRun(run)) << eax << " " << questions;
            EXPECT_EQ(run.Populacja, nullptr);
            ASSERT_GE(host.setUpProgress.size(), size_t(questions + 1));
            // No tour was improved up to the stop; after it at most the tour the calling thread
            // was improving is reported.
            for (int64_t q = before; q <= questions; ++q)
                EXPECT_EQ(host.setUpProgress[size_t(q)], std::make_pair(int64_t(0), int64_t(4))) << eax << " " << q;
            EXPECT_LE(host.setUpProgress.size(), size_t(questions + 2)) << eax << " " << questions;
        }
    }
}

TEST_F(BuildRunTest, FreeRunThenBuildRunFollowsTheNewSizes)
{
    ASSERT_TRUE(BuildRun(run));
    FreeRun(run);
    EXPECT_TRUE(IsFreed());
    run.Dane.Ilemiast = 5;
    run.Dane.Ileosobnikow = 3;
    ASSERT_TRUE(BuildRun(run));
    EXPECT_EQ(run.Miasta.size(), 5u);
    EXPECT_EQ(run.Odleglosci.rows(), 5);
    EXPECT_EQ(Probe(*run.Populacja).Ileosobnikow, 3);
    EXPECT_EQ(Probe(*run.Populacja).Ilemiast, 5);
}

TEST_F(BuildRunTest, SameClockSeedGivesTheSameCitiesAndTours)
{
    run.Dane.Ilemiast = 40;
    run.Dane.Ileosobnikow = 6;
    FixedSeed seed(3 * 7 * 11);
    ASSERT_TRUE(BuildRun(run));
    const CityTable cities = run.Miasta;
    const Row firstTour(Probe(*run.Populacja).Trasy[0], Probe(*run.Populacja).Trasy[0] + 40);
    FreeRun(run);
    ASSERT_TRUE(BuildRun(run));
    for (size_t k = 0; k < 40; ++k) {
        EXPECT_EQ(run.Miasta[k].x, cities[k].x);
        EXPECT_EQ(run.Miasta[k].y, cities[k].y);
    }
    EXPECT_EQ(Row(Probe(*run.Populacja).Trasy[0], Probe(*run.Populacja).Trasy[0] + 40), firstTour);
}

// Set-ups seeded from the clock take different seeds, never 0; a series' trial k takes the
// first trial's seed + k, read once from the clock or given fixed.
TEST_F(BuildRunTest, ClockSeedsOfSetUpsDifferAndSeriesTrialsFollowTheFirst)
{
    std::set<uint32_t> seeds;
    constexpr int SetUps = 500;
    for (int k = 0; k < SetUps; ++k) {
        SetUpSeed seed(run, 0);
        ASSERT_NE(run.seed, 0u);
        EXPECT_FALSE(run.seedFixed);
        seeds.insert(run.seed);
    }
    EXPECT_GE(seeds.size(), size_t(SetUps - 1));
    for (const bool fixed : {false, true}) {
        run.Dane.fixedSeed = fixed;
        run.Dane.seed = 4000000000u;
        uint32_t first = 0;
        for (int32_t trial = 0; trial < 4; ++trial) {
            SetUpSeed seed(run, trial);
            if (trial == 0)
                first = run.seed;
            EXPECT_EQ(run.seed, first + uint32_t(trial)) << fixed << " " << trial;
            // Every clock seeding during the set-up gives the trial's seed.
            EXPECT_EQ(run.random->ClockSeedNow(), run.seed);
        }
        EXPECT_EQ(first == 4000000000u, fixed);
    }
}

TEST_F(BuildRunTest, FileWithTwoEqualLinesWarnsOnceAndKeepsBothCities)
{
    UseCityFile("10 20\n300 400\n999 0\n10 20\n", 4);
    ASSERT_TRUE(BuildRun(run));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(host.messages[0].text, "Cities co-ordinates are doubled!");
    EXPECT_TRUE(host.fatalErrors.empty());
    EXPECT_EQ(run.Miasta[3].x, 10);
    EXPECT_EQ(run.Miasta[3].y, 20);
    EXPECT_EQ(run.Odleglosci.between(0, 3), 0.0f);
    ASSERT_TRUE(run.Populacja);
    EXPECT_GE(Probe(*run.Populacja).thebest, 0);
}

TEST_F(BuildRunTest, FileCitiesAreUsedAsWritten)
{
    UseCityFile("   5  712\n 999    0\n   0    0\n", 3);
    ASSERT_TRUE(BuildRun(run));
    EXPECT_EQ(run.Miasta[0].x, 5);
    EXPECT_EQ(run.Miasta[0].y, 712);
    EXPECT_EQ(run.Miasta[1].x, 999);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(BuildRunTest, FileWithFewerCitiesLeavesTheLastRowsAtTheOrigin)
{
    UseCityFile("5 5\n7 9\n", 3);
    ASSERT_TRUE(BuildRun(run));
    EXPECT_EQ(run.Miasta[2].x, 0);
    EXPECT_EQ(run.Miasta[2].y, 0);
}

struct UnreadableCase {
    const char* name;
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
    const char* text;  // null: no file at all
    int32_t cities;
};

class BuildRunFromUnreadableFile : public BuildRunTest,
                                   public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(BuildRunFromUnreadableFile, IsTheFatalFileError)
{
    const UnreadableCase& c = GetParam();
    UseCityFile(c.text ? c.text : "", c.cities);
    if (!c.text)
        run.Dane.Plikmiast = (folder / "absent.mst").string();
    EXPECT_FALSE(BuildRun(run));
    EXPECT_EQ(host.fatalErrors, std::vector<std::string>{"File Error *.mst"});
}

INSTANTIATE_TEST_SUITE_P(SetUp, BuildRunFromUnreadableFile,
                         ::testing::Values(UnreadableCase{"Missing", nullptr, 3},
                                           UnreadableCase{"Empty", "", 3},
                                           UnreadableCase{"CoordinateOf1000", "1 2\n1000 3\n", 2},
                                           UnreadableCase{"Tab", "1 2\n3\t4\n", 2},
                                           UnreadableCase{"MoreCitiesThanIlemiast", "1 2\n3 4\n5 6\n", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildRunTest, ConversionErrorShowsItsMessageAndLeavesTheRunFreed)
{
    UseCityFile("1 2\n1 2 3\n", 2);
    EXPECT_FALSE(BuildRun(run));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(host.messages[0].text, "'2 3' is not a valid integer value");
    EXPECT_TRUE(host.fatalErrors.empty());
    EXPECT_TRUE(IsFreed());
}

}  // namespace
}  // namespace tessera
