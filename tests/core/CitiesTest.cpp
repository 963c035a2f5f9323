#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"
#include "problem/Cities.h"

namespace tessera {
namespace {

using test::RecordingHost;

bool SameTable(const CityTable& a, const CityTable& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].x != b[k].x || a[k].y != b[k].y)
            return false;
    return true;
}

bool AnyTwoCoincide(const CityTable& table)
{
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t k = i + 1; k < table.size(); ++k)
            if (table[i].x == table[k].x && table[i].y == table[k].y)
                return true;
    return false;
}

TEST(Distances, AreEuclideanAndReadFromTheLowerTriangle)
{
    const CityTable cities = {{0, 0}, {3, 4}, {999, 0}};
    DistanceTable table;
    table.allocate(3);
    ComputeDistances(cities, table, 3);
    EXPECT_EQ(table.at(1, 0), 5.0f);
    EXPECT_EQ(table.between(0, 1), 5.0f);
    EXPECT_EQ(table.between(2, 0), 999.0f);
    EXPECT_EQ(table.between(1, 2), float(std::sqrt(996.0 * 996.0 + 16.0)));
}

TEST(Distances, AllocationHoldsOneEntryPerPair)
{
    RecordingHost host;
    CityTable cities;
    DistanceTable distances;
    ASSERT_TRUE(AllocateTables(cities, distances, 5, host));
    EXPECT_EQ(cities.size(), 5u);
    EXPECT_EQ(distances.rows(), 5);
    EXPECT_EQ(distances.row(4) - distances.row(1), 1 + 2 + 3);
    FreeTables(cities, distances);
    EXPECT_TRUE(cities.empty());
    EXPECT_TRUE(distances.empty());
    EXPECT_TRUE(host.fatalErrors.empty());
}

TEST(Duplicates, RepairMakesEveryCityDistinctFromTheSameStream)
{
    // Every first draw is the same point, so each city after the first needs repair, and some
    // repairs land on an earlier city again and must be drawn once more.
    ScriptedRandom script({7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // the five cities
                           7, 7, 1, 1,                    // city 2: back on city 1, then (1, 1)
                           1, 1, 2, 2,                    // city 3: on city 2, then (2, 2)
                           3, 3,                          // city 4
                           4, 4});                        // city 5
    CityTable table(5);
    RandomCities(table, 5);
    EXPECT_FALSE(CheckDuplicates(table, 5, true));
    EXPECT_TRUE(SameTable(table, {{7, 7}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST(Duplicates, RepairedRandomTableHasNoCoincidingPair)
{
    CityTable table(300);
    RandomCities(table, 300);
    CheckDuplicates(table, 300, true);
    EXPECT_FALSE(AnyTwoCoincide(table));
    EXPECT_FALSE(CheckDuplicates(table, 300, false));
}

// The pairwise check as written out plainly: each pair i < k in turn; a city k on city i is
// drawn again until it meets none of the cities before it.
void PairwiseRepair(CityTable& table)
{
    const int32_t n = int32_t(table.size());
    const auto coincide = [](City a, City b) { return a.x == b.x && a.y == b.y; };
    for (int32_t i = 0; i < n - 1; ++i)
        for (int32_t k = i + 1; k < n; ++k) {
            if (!coincide(table[size_t(k)], table[size_t(i)]))
                continue;
            bool again = true;
            while (again) {
                table[size_t(k)].x = int16_t(ProgramRandom().Int(CoordRange));
                table[size_t(k)].y = int16_t(ProgramRandom().Int(CoordRange));
                again = false;
                for (int32_t j = 0; j < k; ++j)
                    again = again || coincide(table[size_t(j)], table[size_t(k)]);
            }
        }
}

// Crowded tables, where repairs meet earlier cities and later ones: the same draws, the same
// cities, and the stream left at the same place as the pairwise check.
TEST(Duplicates, RepairDrawsWhatThePairwiseCheckDraws)
{
    for (const int32_t points : {1, 3, 40}) {
        CityTable crowded;
        for (int32_t k = 0; k < 300; ++k)
            crowded.push_back({int16_t(k % points), int16_t((k / points) % 2)});
        CityTable expected = crowded;
        ProgramRandom().Seed(77);
        PairwiseRepair(expected);
        const int32_t nextExpected = ProgramRandom().Int(1000000);
        ProgramRandom().Seed(77);
        EXPECT_FALSE(CheckDuplicates(crowded, 300, true));
        EXPECT_TRUE(SameTable(crowded, expected)) << points << " points";
        EXPECT_EQ(ProgramRandom().Int(1000000), nextExpected);
    }
}

TEST(Duplicates, CheckWithoutRepairFindsEqualLinesAndChangesNothing)
{
    const CityTable original = {{1, 2}, {5, 6}, {3, 4}, {5, 6}};
    CityTable table = original;
    ScriptedRandom noDraws({});
    EXPECT_TRUE(CheckDuplicates(table, 4, false));
    EXPECT_TRUE(SameTable(table, original));
    EXPECT_FALSE(CheckDuplicates(table, 3, false));  // only the first three cities
}

TEST(Duplicates, SameSeedGivesTheSameRepairedTable)
{
    const CityTable clashing(40, City{5, 5});
    CityTable first = clashing;
    CityTable second = clashing;
    ProgramRandom().Seed(4321);
    CheckDuplicates(first, 40, true);
    ProgramRandom().Seed(4321);
    CheckDuplicates(second, 40, true);
    EXPECT_TRUE(SameTable(first, second));
    EXPECT_FALSE(AnyTwoCoincide(first));
}

// The largest table a run can have, drawn and repaired from a fixed seed, keeps the cities and
// the number of draws recorded for it: FNV-1a over the co-ordinates, and the value drawn next.
TEST(Duplicates, RepairOfTheLargestTableKeepsItsRecordedCities)
{
    const int32_t n = 32767;
    FixedSeed seed(4321);
    CityTable table(static_cast<size_t>(n));
    RandomCities(table, n);
    EXPECT_FALSE(CheckDuplicates(table, n, true));
    uint64_t hash = 14695981039346656037ull;
    for (const City city : table)
        for (const int16_t value : {city.x, city.y}) {
            hash ^= uint16_t(value);
            hash *= 1099511628211ull;
        }
    EXPECT_EQ(hash, 0x98e9f8564f6dbebeull);
    EXPECT_EQ(ProgramRandom().Int(1000000), 522297);
}

TEST(RandomCities, DrawXThenYOfEveryCityInRange)
{
    ScriptedRandom script({1999, 5, 12, 999, 1000, 3});
    CityTable table(3);
    RandomCities(table, 3);
    EXPECT_TRUE(SameTable(table, {{999, 5}, {12, 999}, {0, 3}}));
}

}  // namespace
}  // namespace tessera
