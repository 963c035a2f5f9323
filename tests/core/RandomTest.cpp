#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "ScriptedRandom.h"
#include "random/Random.h"

namespace tessera {
namespace {

// Fixed seeds of earlier runs must give the same runs: the generator is the standard MT19937,
// across several refills of its state and after reseeding.
TEST(MersenneTwister, GivesTheStandardSequence)
{
    for (uint32_t seed : {0u, 1u, 5489u, 12345u, 4294967295u}) {
        MersenneTwister ours(seed);
        std::mt19937 standard(seed);
        for (int k = 0; k < 5000; ++k)
            ASSERT_EQ(ours(), uint32_t(standard())) << "seed " << seed << ", value " << k;
        ours.seed(seed + 1);
        standard.seed(seed + 1);
        for (int k = 0; k < 1000; ++k)
            ASSERT_EQ(ours(), uint32_t(standard())) << "reseeded " << seed + 1 << ", value " << k;
    }
    MersenneTwister byDefault;
    for (int k = 1; k < 10000; ++k)
        byDefault();
    EXPECT_EQ(byDefault(), 4123659995u);  // the standard's check value
}

TEST(RandomInt, OfZeroIsZeroAndDrawsNothing)
{
    ScriptedRandom script({7});
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(script.Remaining(), 1u);
}

TEST(RandomInt, OfOneIsAlwaysZero)
{
    ScriptedRandom script({0, 1, 123456, 0x7fffffff});
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(RandomInt(1), 0);
}

TEST(RandomInt, ReducesTheRawValueModuloN)
{
    ScriptedRandom script({17, 0x7fffffff});
    EXPECT_EQ(RandomInt(5), 2);
    EXPECT_EQ(RandomInt(1000), 2147483647 % 1000);
}

TEST(RandomInt, UnscriptedValuesStayInRange)
{
    ProgramRandom().Seed(99);
    for (int k = 0; k < 2000; ++k) {
        const int32_t v = RandomInt(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
}

TEST(Random01, ReachesBothEnds)
{
    ScriptedRandom script({0, 10000000, 5000000});
    EXPECT_EQ(Random01(), 0.0);
    const double one = Random01();
    EXPECT_EQ(one, 1.0);
    EXPECT_FALSE(one < 1.0);  // so even a probability of 1 does not act on this draw
    EXPECT_DOUBLE_EQ(Random01(), 0.5);
}

// Seeds read from the clock a moment apart differ, are never 0, and stay in the range whose
// series seeds (first + k) the fixed-seed box and tessera-run --seed take back.
TEST(ClockSeed, ReadingsDifferAndAreNeverZero)
{
    constexpr int Readings = 4000;
    std::set<uint32_t> seeds;
    for (int k = 0; k < Readings; ++k) {
        const uint32_t seed = RandomSource().ClockSeedNow();
        ASSERT_GE(seed, 1u);
        ASSERT_LE(seed, MaxClockSeed);
        seeds.insert(seed);
    }
    // Among 4000 draws from 2^31 values a repeat or two may happen by chance, never more.
    EXPECT_GE(seeds.size(), size_t(Readings - 2));
}

// The clock readings that used to give 0 (minute :00, second :00, hundredth 0) and a random
// device that gives nothing still make seeds that are not 0 and differ from each other.
TEST(ClockSeed, ZeroClockFieldsAndNoDeviceStillGiveDistinctSeeds)
{
    std::set<uint32_t> seeds;
    for (const uint64_t ticks : {uint64_t(0), uint64_t(1), uint64_t(60'000'000'000), uint64_t(3'600'000'000'000)})
        for (const uint64_t device : {uint64_t(0), ~uint64_t(0)}) {
            const uint32_t seed = ClockSeed(ticks, device);
            EXPECT_NE(seed, 0u);
            EXPECT_LE(seed, MaxClockSeed);
            seeds.insert(seed);
        }
    EXPECT_EQ(seeds.size(), 8u);
    EXPECT_EQ(ClockSeed(12345, 678), ClockSeed(12345, 678));
}

// A fixed clock seed stands in for the clock, 0 included.
TEST(ClockSeed, FixedSeedStandsInForTheClock)
{
    RandomSource source;
    for (const uint32_t fixed : {0u, 1u, 4294967295u}) {
        source.FixClockSeed(fixed);
        EXPECT_EQ(source.ClockSeedNow(), fixed);
    }
}

TEST(ProgramRandom, SameSeedGivesTheSameStream)
{
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    ProgramRandom().Seed(344619);
    for (int k = 0; k < 20; ++k)
        first.push_back(RandomInt(1000));
    ProgramRandom().Seed(344619);
    for (int k = 0; k < 20; ++k)
        second.push_back(RandomInt(1000));
    EXPECT_EQ(first, second);
}

TEST(ScriptedRandom, SeedingLeavesTheScriptAlone)
{
    ScriptedRandom script({3, 4});
    SeedFromClock();
    ProgramRandom().Seed(1);
    EXPECT_EQ(RandomInt(10), 3);
    EXPECT_EQ(RandomInt(10), 4);
}

}  // namespace
}  // namespace tessera
