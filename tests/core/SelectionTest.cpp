// Tournament and linear ranking selection: the individuals a scripted tournament picks, the
// probabilities ranking gives, the copies a generation's draws make, and whole runs with each
// scheme.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"
#include "engine/Selection.h"
#include "engine/TracedOperators.h"
#include "run/RunSetup.h"

namespace tessera {
namespace {

using namespace test;

struct TournamentCase {
    const char* name;
    int32_t size;
    std::vector<uint32_t> draws;  // raw values: the individual drawn is the value modulo 5
    int32_t winner;
};

// Lengths of five tours; 1 and 3 are equally long.
const std::vector<double> kFive = {30, 20, 50, 20, 40};

class Tournament : public ::testing::TestWithParam<TournamentCase> {};

TEST_P(Tournament, PicksTheShortestOfTheToursDrawn)
{
    const TournamentCase& c = GetParam();
    RandomSource source;
    source.SetScript(c.draws);
    EXPECT_EQ(TournamentWinner(kFive.data(), 5, c.size, source), c.winner);
    EXPECT_EQ(source.ScriptRemaining(), 0u);
}

const TournamentCase kTournaments[] = {
    {"TwoFirstIsShorter", 2, {0, 4}, 0},
    {"TwoSecondIsShorter", 2, {2, 1}, 1},
    {"TwoSameTourTwice", 2, {7, 2}, 2},             // 7 modulo 5 is 2: drawn with replacement
    {"TwoEqualLengthsFirstDrawnWins", 2, {3, 1}, 3},
    {"ThreeShortestLast", 3, {2, 4, 1}, 1},
    {"ThreeShortestInTheMiddle", 3, {4, 3, 0}, 3},
    {"ThreeEqualLengthsFirstDrawnWins", 3, {2, 1, 3}, 1},
    {"ThreeAllTheLongest", 3, {2, 2, 12}, 2},
};

INSTANTIATE_TEST_SUITE_P(Draws, Tournament, ::testing::ValuesIn(kTournaments),
                         [](const auto& info) { return std::string(info.param.name); });

struct RankingCase {
    const char* name;
    double pressure;
    std::vector<double> lengths;
    std::vector<double> probabilities;
};

class Ranking : public ::testing::TestWithParam<RankingCase> {};

TEST_P(Ranking, GivesEachTourItsRanksProbability)
{
    const RankingCase& c = GetParam();
    const int32_t n = int32_t(c.lengths.size());
    std::vector<uint64_t> work(2 * c.lengths.size());
    std::vector<double> p(c.lengths.size());
    RankingProbabilities(c.lengths.data(), n, c.pressure, work.data(), p.data());
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(p[size_t(i)], c.probabilities[size_t(i)], 1e-15) << "tour " << i;
    EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 1.0, 1e-15);
}

// Ranks from the longest (0) to the shortest (4): 50, 40, 30 and the two of 20 sharing 3 and 4.
// Each rank r gets (2 - s) / 5 + 2 (s - 1) r / 20.
const RankingCase kRankings[] = {
    {"PressureOneAndAHalfWithTies", 1.5, {30, 20, 50, 20, 40}, {0.2, 0.275, 0.1, 0.275, 0.15}},
    {"PressureTwoTheLongestNever", 2.0, {30, 20, 50, 20, 40}, {0.2, 0.35, 0.0, 0.35, 0.1}},
    {"PressureOneAllAlike", 1.0, {30, 20, 50, 20, 40}, {0.2, 0.2, 0.2, 0.2, 0.2}},
    {"AllDifferent", 1.5, {14, 18, 16, 11, 25}, {0.25, 0.15, 0.2, 0.3, 0.1}},
    {"AllEqual", 2.0, {7, 7, 7, 7, 7}, {0.2, 0.2, 0.2, 0.2, 0.2}},
};

INSTANTIATE_TEST_SUITE_P(Probabilities, Ranking, ::testing::ValuesIn(kRankings),
                         [](const auto& info) { return std::string(info.param.name); });

// Lengths spread over several orders of magnitude, many of them repeated: each tour's rank
// is the number of longer tours plus half the number of others as long.
TEST(RankingOfMany, MatchesTheRanksCountedPairByPair)
{
    std::vector<double> lengths;
    RandomSource source(5);
    for (int i = 0; i < 300; ++i)
        lengths.push_back(i % 7 == 3 ? lengths[size_t(i / 2)] : double(float(source.Int(1 << 30) / double(1 + source.Int(5000)))));
    const int32_t n = int32_t(lengths.size());
    std::vector<uint64_t> work(2 * lengths.size());
    std::vector<double> p(lengths.size());
    RankingProbabilities(lengths.data(), n, 1.7, work.data(), p.data());
    for (int32_t i = 0; i < n; ++i) {
        double longer = 0, same = 0;
        for (const double other : lengths) {
            longer += other > lengths[size_t(i)];
            same += other == lengths[size_t(i)];
        }
        const double rank = longer + (same - 1) / 2;
        EXPECT_NEAR(p[size_t(i)], 0.3 / n + 2 * 0.7 * rank / (double(n) * (n - 1)), 1e-15) << i;
    }
}

const Row Short = {1, 2, 3, 4};   // 14
const Row Middle = {1, 2, 4, 3};  // 16
const Row Long = {1, 3, 2, 4};    // 18

// One evaluation of three rows over the rectangle with the scheme and scripted draws given.
std::vector<int16_t> LotAfter(SelectionScheme scheme, std::vector<uint32_t> draws)
{
    RunFixture f(Rectangle(), 3);
    f.SetRows({Short, Long, Middle});
    f.dane().selection = scheme;
    f.dane().tournamentSize = 2;
    f.dane().selectionPressure = 1.5;
    f.dane().czyscalefitness = false;
    ScriptedRandom script(std::move(draws));
    f.pop().Evaluate();
    EXPECT_EQ(script.Remaining(), 0u);
    return f.state().Lot;
}

TEST(SelectionDraws, TournamentsOfTwoGiveTheirWinnersACopyEach)
{
    // Tournaments 0-1, 1-2 and 1-1: winners 0, 2 and 1.
    EXPECT_EQ(LotAfter(SelectionScheme::Tournament, {0, 1, 1, 2, 1, 4}), (std::vector<int16_t>{1, 1, 1}));
    // 2-0, 0-2, 1-2: winners 0, 0 and 2.
    EXPECT_EQ(LotAfter(SelectionScheme::Tournament, {2, 0, 0, 2, 1, 2}), (std::vector<int16_t>{2, 0, 1}));
}

TEST(SelectionDraws, RankingSpinsAWheelOfRanks)
{
    // Pressure 1.5 over 14, 18, 16: sectors 1/2, 1/6 and 1/3 in row order, ending at 0.5,
    // 0.667 and 1. The draws 0.1, 0.4 and 0.9 land in the first, the first and the last.
    EXPECT_EQ(LotAfter(SelectionScheme::Ranking, {10000000, 40000000, 90000000}), (std::vector<int16_t>{2, 0, 1}));
    // The roulette by fitness 1/length gives the first row about 0.376 of the wheel: 0.4 falls
    // in the second row's sector.
    EXPECT_EQ(LotAfter(SelectionScheme::Roulette, {10000000, 40000000, 90000000}), (std::vector<int16_t>{1, 1, 1}));
}

// The traced draws of a scheme end in the Lot the evaluation's own draws fill from the same
// values, with one step per spin or tournament, each giving its winner one copy more.
TEST(SelectionTrace, EndsInTheEvaluationsLot)
{
    std::mt19937 generator(38);
    for (const SelectionScheme scheme :
         {SelectionScheme::Roulette, SelectionScheme::Tournament, SelectionScheme::Ranking}) {
        std::vector<City> cities;
        for (int k = 0; k < 30; ++k)
            cities.push_back({int16_t(generator() % 1000), int16_t(generator() % 1000)});
        RunFixture f(cities, 12);
        for (int32_t i = 0; i < 12; ++i) {
            Row row = Identity(30);
            std::shuffle(row.begin(), row.end(), generator);
            f.SetRow(i, row);
        }
        f.dane().selection = scheme;
        f.dane().tournamentSize = 3;
        f.dane().selectionPressure = 1.7;
        std::vector<uint32_t> draws;
        for (int k = 0; k < 60; ++k)
            draws.push_back(generator() >> 1);
        size_t left = 0;
        {
            ScriptedRandom script(draws);
            f.pop().Evaluate();
            left = script.Remaining();
        }
        const GenerationView view = f.pop().View();
        RandomSource source;
        ScriptedRandom script(draws, source);
        OperatorTrace trace;
        if (scheme == SelectionScheme::Roulette)
            TraceRouletteDraws(view.Sumrfitness, source, trace);
        else if (scheme == SelectionScheme::Ranking)
            TraceRankingDraws(view.Length, 1.7, source, trace);
        else
            TraceTournamentDraws(view.Length, 3, source, trace);
        const std::vector<int16_t> lot = f.state().Lot;
        EXPECT_EQ(trace.LastGenes(0), std::vector<int32_t>(lot.begin(), lot.end()));
        EXPECT_EQ(script.Remaining(), left);
        ASSERT_EQ(trace.Steps().size(), 12u);
        std::vector<int32_t> copies(12, 0);
        for (const TraceStep& step : trace.Steps()) {
            ASSERT_EQ(step.positions.size(), 1u);
            ++copies[size_t(step.positions[0])];
            EXPECT_EQ(step.genes, copies) << step.text;
            if (scheme == SelectionScheme::Tournament) {
                // The winner is the shortest entrant.
                ASSERT_EQ(step.cities.size(), 3u);
                for (const int32_t entrant : step.cities)
                    EXPECT_LE(view.Length[size_t(step.positions[0])], view.Length[size_t(entrant)]);
            }
        }
    }
}

struct RunCase {
    const char* name;
    SelectionScheme scheme;
    Representation representation;
};

struct RunOutcome {
    double bestLength;
    std::vector<int16_t> bestTour;
    std::vector<double> lengths;
};

// 40 random cities, 30 tours, 300 generations from seed 99, with elitism and variable mutation.
RunOutcome RunWith(SelectionScheme scheme, Representation representation)
{
    RecordingHost host;
    RunState run(host);
    run.Dane.Ilemiast = 40;
    run.Dane.Ileosobnikow = 30;
    run.Dane.Kodowanie = representation;
    run.Dane.Warwstrzymania = StopCondition::Generations;
    run.Dane.Ilepokolen = 300;
    run.Dane.czyzmiennamutacja = true;
    run.Dane.selection = scheme;
    run.Dane.tournamentSize = 3;
    run.Dane.selectionPressure = 1.8;
    FixedSeed seed(99);
    EXPECT_TRUE(BuildRun(run));
    PopulacjaRec& p = *run.Populacja;
    EngineProbe::Fields fields = p;
    for (int generation = 0; generation < 300; ++generation) {
        p.Run(1);
        // The elite keeps the best tour found in the population.
        EXPECT_EQ(*std::min_element(fields.Length.begin(), fields.Length.end()), fields.Bestlength) << "generation " << fields.Pokolenie;
        EXPECT_EQ(std::accumulate(fields.Lot.begin(), fields.Lot.end(), 0), fields.Ileosobnikow);
    }
    return {fields.Bestlength, fields.Bestsofar, fields.Length};
}

class SelectionRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(SelectionRun, AFixedSeedRepeatsTheRunAndTheEliteSurvives)
{
    const RunCase& c = GetParam();
    const RunOutcome first = RunWith(c.scheme, c.representation);
    const RunOutcome again = RunWith(c.scheme, c.representation);
    EXPECT_EQ(again.bestLength, first.bestLength);
    EXPECT_EQ(again.bestTour, first.bestTour);
    EXPECT_EQ(again.lengths, first.lengths);
    if (c.scheme != SelectionScheme::Roulette) {
        EXPECT_NE(RunWith(SelectionScheme::Roulette, c.representation).lengths, first.lengths)
            << "the scheme made no difference";
    }
}

const RunCase kRuns[] = {
    {"RoulettePath", SelectionScheme::Roulette, Representation::Path},
    {"TournamentPath", SelectionScheme::Tournament, Representation::Path},
    {"TournamentOrdinal", SelectionScheme::Tournament, Representation::Ordinal},
    {"TournamentRcd", SelectionScheme::Tournament, Representation::Rcd},
    {"RankingPath", SelectionScheme::Ranking, Representation::Path},
    {"RankingOrdinal", SelectionScheme::Ranking, Representation::Ordinal},
    {"RankingRcd", SelectionScheme::Ranking, Representation::Rcd},
};

INSTANTIATE_TEST_SUITE_P(Schemes, SelectionRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessera
