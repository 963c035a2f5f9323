// Whole runs with fixed seeds, compared with the best length and best tour they reached when
// these values were recorded. Any change to the engine's arithmetic or to the order of its
// random draws shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "CoreTestSupport.h"
#include "FixedCities.h"
#include "run/RunSetup.h"

namespace tessera {
namespace {

using namespace test;

struct GoldenCase {
    const char* name;
    std::function<void(DaneRec&)> set;
    double bestLength;
    uint64_t tourHash;
    int32_t generations;
};

// FNV-1a over the genes of the best tour.
uint64_t TourHash(const std::vector<int16_t>& tour)
{
    uint64_t hash = 14695981039346656037ull;
    for (const int16_t gene : tour) {
        hash ^= uint16_t(gene);
        hash *= 1099511628211ull;
    }
    return hash;
}

// 40 random cities, 30 individuals, 500 generations unless the case says otherwise.
DaneRec BaseRecord()
{
    DaneRec d;
    d.Ilemiast = 40;
    d.Ileosobnikow = 30;
    d.Warwstrzymania = StopCondition::Generations;
    d.Ilepokolen = 500;
    return d;
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRun, ReachesTheRecordedBestTour)
{
    const GoldenCase& c = GetParam();
    RecordingHost host;
    RunState run(host);
    run.Dane = BaseRecord();
    c.set(run.Dane);
    FixedSeed seed(4321);
    ASSERT_TRUE(BuildRun(run));
    run.Populacja->Run(0);
    const EngineProbe::ConstFields p = *run.Populacja;
    const uint64_t hash = TourHash(p.Bestsofar);
    EXPECT_EQ(p.Bestlength, c.bestLength);
    EXPECT_EQ(hash, c.tourHash);
    EXPECT_EQ(p.Pokolenie, c.generations);
}

const GoldenCase kCases[] = {
    {"PathOX", [](DaneRec&) {},
     6110.6650390625, 0x77e0f83beeb943afull, 500},
    {"PathCX", [](DaneRec& d) { d.Typkrzyz = CrossoverType::CX; },
     7598.681640625, 0xebfe8914bff3587dull, 500},
    {"PathPMX", [](DaneRec& d) { d.Typkrzyz = CrossoverType::PMX; },
     6388.005859375, 0xc8a38fbd17b93ebdull, 500},
    {"PathHeuristic", [](DaneRec& d) { d.Typkrzyz = CrossoverType::Heuristic; },
     5374.9453125, 0xe9e0c4e1899eed9bull, 500},
    {"PathTransposition", [](DaneRec& d) { d.Typmutacji = MutationType::Transposition; },
     5997.5419921875, 0x948465bf27e951d1ull, 500},
    {"Ordinal", [](DaneRec& d) { d.Kodowanie = Representation::Ordinal; },
     14465.896484375, 0xf2581f093be9d239ull, 500},
    {"Rcd", [](DaneRec& d) { d.Kodowanie = Representation::Rcd; },
     12754.396484375, 0x332ce9270f1be520ull, 500},
    {"PathLocalOptimisation", [](DaneRec& d) { d.Typoptymal = Optimisation::Local; },
     6159.21826171875, 0x69d8f67223b9143full, 500},
    {"RcdLocalOptimisation", [](DaneRec& d) { d.Kodowanie = Representation::Rcd; d.Typoptymal = Optimisation::Local; },
     10307.1845703125, 0x3a460a13aa2b1a34ull, 500},
    {"ClosestNeighbourTours", [](DaneRec& d) { d.Inittrasy = InitialTours::ClosestNeighbour; d.Typkrzyz = CrossoverType::PMX; },
     5359.7880859375, 0x4b84e8f24a8d4549ull, 500},
    {"OrdinalClosestNeighbourTours", [](DaneRec& d) { d.Kodowanie = Representation::Ordinal; d.Inittrasy = InitialTours::ClosestNeighbour; },
     5350.68115234375, 0x4e1780bf9902fd70ull, 500},
    {"StopWithoutImprovement",
     [](DaneRec& d) { d.Warwstrzymania = StopCondition::NoImprovement; d.Ilepokolenbezpopr = 60; },
     5843.8671875, 0x0ef72de54c56ecb5ull, 662},
    {"RcdStopWithoutImprovement",
     [](DaneRec& d) { d.Kodowanie = Representation::Rcd; d.Warwstrzymania = StopCondition::NoImprovement; d.Ilepokolenbezpopr = 60; },
     13273.654296875, 0x6dff82cc6fb50f96ull, 235},
    {"FitnessMaxLengthUnscaled",
     [](DaneRec& d) { d.Typfitness = FitnessType::MaxLengthMinusLength; d.czyscalefitness = false; },
     11222.1962890625, 0x27f217009fd8f811ull, 500},
    {"VariableMutationNoElitism",
     [](DaneRec& d) { d.czyzmiennamutacja = true; d.czypodmiana = false; d.Typmutacji = MutationType::Transposition; },
     9214.9775390625, 0xba87f69fc88803b3ull, 500},
    {"HeuristicWithoutSelection",
     [](DaneRec& d) { d.Typkrzyz = CrossoverType::Heuristic; d.czyselekcja = false; d.Prawmutacji = 0.3; },
     5260.48779296875, 0xd60eeda190cb20e7ull, 500},
};

INSTANTIATE_TEST_SUITE_P(Settings, GoldenRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A large problem, where the engine measures tours from the co-ordinates: the set-up and a few
// generations reach the best tour recorded for these cities and this seed.
TEST(GoldenRun, ThreeThousandCitiesReachTheRecordedBestTour)
{
    RecordingHost host;
    RunState run(host);
    run.Dane.Ilemiast = 3000;
    run.Dane.Ileosobnikow = 20;
    run.Dane.Warwstrzymania = StopCondition::Generations;
    run.Dane.Ilepokolen = 8;
    const PresetCities cities{fixture::FixedCities(3000), Metric::Plane, {}};
    FixedSeed seed(4321);
    ASSERT_TRUE(BuildRun(run, &cities));
    run.Populacja->Run(0);
    const EngineProbe::ConstFields p = *run.Populacja;
    EXPECT_EQ(p.Bestlength, 1524900.125);
    EXPECT_EQ(TourHash(p.Bestsofar), 0x1c8d733b78f01eb9ull);
    EXPECT_EQ(p.Pokolenie, 8);
}

// Closest-neighbour first tours of a large problem keep the rows recorded for them (FNV-1a over
// every row, in order); the fixed cities include a few that coincide.
TEST(GoldenRun, ThreeThousandCitiesKeepTheirRecordedClosestNeighbourTours)
{
    RecordingHost host;
    RunState run(host);
    run.Dane.Ilemiast = 3000;
    run.Dane.Ileosobnikow = 3;
    run.Dane.Inittrasy = InitialTours::ClosestNeighbour;
    const PresetCities cities{fixture::FixedCities(3000), Metric::Plane, {}};
    // Preset cities and closest-neighbour tours never seed from the clock: seed here, so the
    // tours do not hang on what earlier tests drew.
    SeedRandom(4321);
    ASSERT_TRUE(BuildRun(run, &cities));
    const EngineProbe::ConstFields p = *run.Populacja;
    std::vector<int16_t> genes;
    for (int32_t i = 0; i < p.Ileosobnikow; ++i)
        genes.insert(genes.end(), p.Trasy[i], p.Trasy[i] + p.Ilemiast);
    EXPECT_EQ(TourHash(genes), 0x75d233728da0f1c1ull);
}

}  // namespace
}  // namespace tessera
