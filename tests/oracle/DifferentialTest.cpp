// The engine against the literal oracle: same seeds, same draws, identical results after
// every generation, for every operator and setting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ScopedFolder.h"
#include "core/EngineProbe.h"
#include "random/Random.h"
#include "oracle/Oracle.h"
#include "run/RunSetup.h"

namespace {

using tessera::DaneRec;

struct Setting {
    int kodowanie, typkrzyz, typmutacji, typoptymal, typfitness;
    bool scale, selection, elitism, variable, closest;
};

std::string Name(const Setting& s)
{
    return "kod" + std::to_string(s.kodowanie) + " krzyz" + std::to_string(s.typkrzyz) + " mut" +
           std::to_string(s.typmutacji) + " opt" + std::to_string(s.typoptymal) + " fit" +
           std::to_string(s.typfitness) + (s.scale ? " scale" : "") + (s.selection ? " sel" : "") +
           (s.elitism ? " elite" : "") + (s.variable ? " var" : "") + (s.closest ? " closest" : "");
}

std::vector<Setting> AllSettings()
{
    std::vector<Setting> settings;
    for (int kod = 0; kod < 3; ++kod) {
        const int crossovers = kod == 0 ? 4 : 1;
        const int mutations = kod == 0 ? 2 : 1;
        for (int krzyz = 0; krzyz < crossovers; ++krzyz)
            for (int mut = 0; mut < mutations; ++mut)
                for (int opt = 0; opt < 2; ++opt) {
                    const int i = int(settings.size());
                    // The remaining switches vary with the index so every value of each occurs.
                    settings.push_back({kod, krzyz, mut, opt, i % 2, i % 3 != 0, i % 5 != 1, i % 4 != 2,
                                        i % 3 == 1, i % 2 == 1});
                }
    }
    // Selection off, crossover to the heuristic with everything else switched around.
    settings.push_back({0, 3, 1, 0, 1, false, false, false, true, false});
    settings.push_back({0, 0, 0, 0, 0, true, true, true, true, true});
    return settings;
}

void ExpectSame(const tessera::EngineProbe::ConstFields& e, const oracle::Population& o, double prawmutacji,
                const std::string& where)
{
    SCOPED_TRACE(where);
    for (int32_t i = 0; i < e.Ileosobnikow; ++i)
        ASSERT_EQ(std::vector<int16_t>(e.Trasy[i], e.Trasy[i] + e.Ilemiast), o.Trasy[i]) << "row " << i;
    EXPECT_EQ(e.Length, o.Length);
    EXPECT_EQ(e.Fitness, o.Fitness);
    EXPECT_EQ(e.Rfitness, o.Rfitness);
    EXPECT_EQ(e.Sumrfitness, o.Sumrfitness);
    EXPECT_EQ(e.Lot, o.Lot);
    EXPECT_EQ(e.Bestsofar, o.Bestsofar);
    EXPECT_EQ(e.Bestlength, o.Bestlength);
    EXPECT_EQ(e.thebest, o.thebest);
    EXPECT_EQ(e.theworst, o.theworst);
    EXPECT_EQ(e.sumfitness, o.sumfitness);
    EXPECT_EQ(e.Meanfitness, o.Meanfitness);
    EXPECT_EQ(e.Meanlength, o.Meanlength);
    EXPECT_EQ(e.Warfitness, o.Warfitness);
    EXPECT_EQ(e.Diversity, o.Diversity);
    EXPECT_EQ(e.Crossingcnt, o.Crossingcnt);
    EXPECT_EQ(e.Mutationcnt, o.Mutationcnt);
    EXPECT_EQ(e.Pokolenie, o.Pokolenie);
    EXPECT_EQ(e.Pokoleniepopr, o.Pokoleniepopr);
    EXPECT_EQ(e.Startlength, o.Startlength);
    EXPECT_EQ(e.Improvement, o.Improvement);
    EXPECT_EQ(prawmutacji, o.Dane.Prawmutacji);
}

DaneRec Parameters(const Setting& s, int n, int N, std::mt19937& sizes)
{
    DaneRec dane;
    dane.Kodowanie = tessera::Representation{s.kodowanie};
    dane.Typkrzyz = tessera::CrossoverType{s.typkrzyz};
    dane.Typmutacji = tessera::MutationType{s.typmutacji};
    dane.Typoptymal = tessera::Optimisation{s.typoptymal};
    dane.Typfitness = tessera::FitnessType{s.typfitness};
    dane.czyscalefitness = s.scale;
    dane.czyselekcja = s.selection;
    dane.czypodmiana = s.elitism;
    dane.czyzmiennamutacja = s.variable;
    dane.Inittrasy = tessera::InitialTours{s.closest ? 1 : 0};
    dane.Ilemiast = n;
    dane.Ileosobnikow = N;
    dane.Prawkrzyz = std::uniform_real_distribution<double>(0.3, 1.0)(sizes);
    dane.Prawmutacji = std::uniform_real_distribution<double>(0.0, 0.6)(sizes);
    dane.Warwstrzymania = tessera::StopCondition::NoImprovement;
    dane.Ilepokolenbezpopr = 3;
    return dane;
}

// Cities on a small grid, with repeats: many equal distances, so every tie rule is exercised.
std::string GridCityFile(int n, std::mt19937& sizes, const ::test::ScopedFolder& folder)
{
    const std::string path = (folder / ("grid" + std::to_string(n) + ".mst")).string();
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(3 * (sizes() % 5)) + " " + std::to_string(3 * (sizes() % 5)) + "\n";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

void CompareRun(const Setting& s, int n, int N, uint32_t seed, std::mt19937& sizes, bool grid)
{
    tessera::NullHost host;
    tessera::RunState run(host);
    run.Dane = Parameters(s, n, N, sizes);
    const ::test::ScopedFolder folder;
    if (grid) {
        run.Dane.Zrdanych = tessera::DataSource::File;
        run.Dane.Plikmiast = GridCityFile(n, sizes, folder);
    }
    {
        tessera::FixedSeed fixed(seed);
        tessera::SeedRandom(seed);
        ASSERT_TRUE(tessera::BuildRun(run));
    }
    oracle::Population o(run.Dane, run.Miasta);
    {
        // Replays the draws of the set-up: the cities first, then the tours.
        tessera::FixedSeed fixed(seed);
        tessera::SeedRandom(seed);
        tessera::CityTable scratch(static_cast<size_t>(n));
        if (!grid) {
            tessera::RandomCities(scratch, n);
            tessera::CheckDuplicates(scratch, n, true);
        }
        if (s.closest)
            o.InitClosestNeighbour();
        else
            o.InitRandomTours();
        o.Evaluate();
    }
    tessera::PopulacjaRec& e = *run.Populacja;
    ExpectSame(e, o, run.Dane.Prawmutacji, Name(s) + " set-up");
    for (int generation = 0; generation < 6; ++generation) {
        const uint32_t g = sizes();
        const uint8_t step = generation % 3 == 2 ? 0 : 1;
        tessera::SeedRandom(g);
        e.Run(step);
        tessera::SeedRandom(g);
        o.Run(step);
        ExpectSame(e, o, run.Dane.Prawmutacji, Name(s) + " after call " + std::to_string(generation));
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(EngineAgainstOracle, EveryOperatorAndSettingGivesIdenticalResults)
{
    std::mt19937 sizes(20261215u);
    for (const Setting& s : AllSettings()) {
        for (int n : {2, 3, 0, 0, -1}) {
            const int cities = n > 0 ? n : std::uniform_int_distribution<int>(4, 60)(sizes);
            const int individuals = std::uniform_int_distribution<int>(2, 24)(sizes);
            CompareRun(s, cities, individuals, sizes(), sizes, n < 0);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(EngineAgainstOracle, LargeRunsMeasuringFromCoordinatesGiveIdenticalResults)
{
    std::mt19937 sizes(7u);
    for (const Setting& s : {Setting{0, 0, 0, 0, 0, true, true, true, false, false},
                             Setting{0, 3, 1, 1, 1, true, true, true, true, true},
                             Setting{2, 0, 0, 1, 0, true, true, false, false, false}}) {
        CompareRun(s, tessera::DistanceTableCacheLimit + 200, 6, sizes(), sizes, false);
        if (HasFatalFailure())
            return;
    }
}

TEST(EngineAgainstOracle, DistancesEqualTheDoublePrecisionRootRoundedForEveryOffset)
{
    for (int dx = 0; dx < tessera::CoordRange; ++dx)
        for (int dy = 0; dy < tessera::CoordRange; ++dy) {
            const float literal = float(std::sqrt(double(dx * dx + dy * dy)));
            const tessera::City far{int16_t(dx), int16_t(dy)};
            ASSERT_EQ(tessera::CityDistance(tessera::City{0, 0}, far), literal) << dx << " " << dy;
        }
}

TEST(EngineAgainstOracle, CodeConversionsMatchForEveryPermutationOfSix)
{
    std::vector<int16_t> path{1, 2, 3, 4, 5, 6};
    do {
        using RowCode = void (*)(int16_t*, int32_t);
        using LiteralCode = void (*)(oracle::Row&);
        for (auto [encode, decode, literalEncode] :
             {std::tuple<RowCode, RowCode, LiteralCode>{tessera::EncodeOrdinal, tessera::DecodeOrdinal, oracle::EncodeOrdinal},
              std::tuple<RowCode, RowCode, LiteralCode>{tessera::EncodeRcd, tessera::DecodeRcd, oracle::EncodeRcd}}) {
            std::vector<int16_t> fast = path;
            oracle::Row literal = path;
            encode(fast.data(), 6);
            literalEncode(literal);
            ASSERT_EQ(fast, literal);
            decode(fast.data(), 6);
            ASSERT_EQ(fast, path);
        }
    } while (std::next_permutation(path.begin(), path.end()));
}

}  // namespace
