#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"
#include "problem/Choices.h"
#include "run/RunSetup.h"

namespace tessera {
namespace {

using namespace test;

std::vector<City> SomeCities(int32_t n)
{
    std::vector<City> cities;
    for (int32_t k = 0; k < n; ++k)
        cities.push_back({int16_t((k * 397) % 1000), int16_t((k * k * 113 + 7) % 1000)});
    return cities;
}

// A run over the given cities whose first tours are made and evaluated, as after a set-up.
std::unique_ptr<RunFixture> EvaluatedRun(std::vector<City> cities, int32_t individuals)
{
    auto f = std::make_unique<RunFixture>(std::move(cities), individuals);
    ProgramRandom().Seed(11);
    f->pop().InitRandomTours();
    f->pop().Evaluate();
    f->host.calls.clear();
    f->host.generations.clear();
    return f;
}

std::vector<int64_t> Numbers(int64_t from, int64_t to)
{
    std::vector<int64_t> numbers;
    for (int64_t k = from; k <= to; ++k)
        numbers.push_back(k);
    return numbers;
}

TEST(Run, StepMakesOneGenerationAndClearsAnOldStopRequest)
{
    auto f = EvaluatedRun(SomeCities(8), 6);
    f->pop().czystop = 1;
    f->pop().Run(1);
    EXPECT_EQ(f->state().Pokolenie, 1);
    EXPECT_EQ(f->pop().czystop, 0);
    EXPECT_EQ(f->pop().czydziala, 0);
    EXPECT_EQ(f->host.eventPasses, 1);
    EXPECT_EQ(f->host.generations, std::vector<int64_t>{1});
    EXPECT_EQ(f->state().Pokoleniepopr, 1);  // a step counts as a finished call
}

// A run long past two thousand million generations goes on counting, and still stops on its
// condition of generations without improvement.
TEST(Run, GenerationCountGoesPastThirtyTwoBits)
{
    auto f = EvaluatedRun(SomeCities(8), 6);
    f->state().Pokolenie = INT32_MAX;
    f->state().Pokoleniepopr = INT32_MAX;
    f->pop().Run(1);
    EXPECT_EQ(f->state().Pokolenie, int64_t(INT32_MAX) + 1);
    EXPECT_EQ(f->host.generations, std::vector<int64_t>{int64_t(INT32_MAX) + 1});

    f->pop().Run(0);  // the default stop: 100 generations without a shorter tour
    EXPECT_GT(f->state().Pokolenie, int64_t(INT32_MAX) + 100);
    EXPECT_EQ(f->state().Pokolenie - f->state().Pokoleniepopr, 0);
}

TEST(Run, WithoutOperatorsAGenerationResamplesAndRestoresTheElite)
{
    // Over the rectangle: 1 3 2 4 is 18 long, 1 2 4 3 is 16, 1 2 3 4 is 14.
    RunFixture f(Rectangle(), 4);
    f.dane().czykrzyz = false;
    f.dane().czymutacja = false;
    f.dane().czyscalefitness = false;
    f.SetRows({{1, 3, 2, 4}, {1, 2, 4, 3}, {1, 2, 3, 4}, {4, 2, 3, 1}});
    // Bounds about 0.227, 0.482, 0.773, 1: two copies each of the first two individuals.
    ScriptedRandom script({10000000, 20000000, 30000000, 40000000});
    f.pop().Evaluate();
    ASSERT_EQ(f.state().Lot, (Row{2, 2, 0, 0}));
    script.Append({0, 0, 0, 0});
    f.pop().Run(1);
    EXPECT_EQ(f.GetRow(0), (Row{1, 3, 2, 4}));
    EXPECT_EQ(f.GetRow(1), (Row{1, 3, 2, 4}));
    EXPECT_EQ(f.GetRow(2), (Row{1, 2, 4, 3}));
    EXPECT_EQ(f.GetRow(3), (Row{1, 2, 3, 4}));  // the elite, saved before the resampling
    EXPECT_EQ(f.state().thebest, 3);
    EXPECT_EQ(script.Remaining(), 0u);
}

// The generation limit counts from the set-up: a run paused (after steps, or by Pause) and
// started again ends at the limit, and a Start after the limit makes no generation; a Step still
// makes its one.
TEST(Run, GenerationLimitCountsTheRunsGenerationsFromItsSetUp)
{
    auto f = EvaluatedRun(SomeCities(8), 6);
    f->dane().Warwstrzymania = tessera::StopCondition::Generations;
    f->dane().Ilepokolen = 100;
    f->pop().Run(1);
    f->pop().Run(1);
    EXPECT_EQ(f->state().Pokolenie, 2);
    f->pop().Run(0);
    EXPECT_EQ(f->state().Pokolenie, 100);
    f->pop().Run(0);
    EXPECT_EQ(f->state().Pokolenie, 100);
    f->pop().Run(1);
    EXPECT_EQ(f->state().Pokolenie, 101);
    EXPECT_EQ(f->host.eventPasses, 101);
    EXPECT_EQ(f->host.generations, Numbers(1, 101));
}

// What a run has reached, as far as its generations decide it.
struct Reached {
    int64_t generation;
    double best;
    std::vector<int16_t> bestTour;
    std::vector<std::vector<int16_t>> rows;
    std::vector<int16_t> lot;
    bool operator==(const Reached&) const = default;
};

Reached ReachedBy(const RunState& run)
{
    const GenerationView view = run.Populacja->View();
    Reached reached{view.Pokolenie, view.Bestlength, {view.Bestsofar.begin(), view.Bestsofar.end()}, {}, {}};
    for (int32_t i = 0; i < view.Ileosobnikow; ++i)
        reached.rows.emplace_back(view.Row(i).begin(), view.Row(i).end());
    reached.lot.assign(view.Lot.begin(), view.Lot.end());
    return reached;
}

// A run takes its record's choices once, at set-up: every choice edited while it pauses (each of
// which the loop once read) leaves its next generations as they would have been, until the run
// is set up again from the record.
TEST(Run, ARecordEditedWhilePausedChangesNothingUntilTheRunIsSetUpAgain)
{
    DaneRec record;
    record.Ilemiast = 30;
    record.Ileosobnikow = 16;
    record.Typkrzyz = CrossoverType::Heuristic;
    record.czyzmiennamutacja = true;
    record.Warwstrzymania = StopCondition::Generations;
    record.Ilepokolen = 40;
    record.fixedSeed = true;
    record.seed = 515;
    RecordingHost leftHost;
    RecordingHost editedHost;
    RunState left(leftHost, 1u);
    RunState edited(editedHost, 1u);
    for (RunState* run : {&left, &edited}) {
        run->Dane = record;
        const SetUpSeed seed(*run, 0);
        ASSERT_TRUE(BuildRun(*run));
        for (int k = 0; k < 5; ++k)
            run->Populacja->Run(1);
    }
    const std::vector<std::function<void(DaneRec&)>> edits{
        [](DaneRec& d) { d.Typkrzyz = CrossoverType::OX; },
        [](DaneRec& d) { d.Typmutacji = MutationType::Insertion; },
        [](DaneRec& d) { d.Prawkrzyz = 0.0; },
        [](DaneRec& d) { d.czyzmiennamutacja = false; d.Prawmutacji = 1.0; },
        [](DaneRec& d) { d.Typfitness = FitnessType::MaxLengthMinusLength; d.czyscalefitness = false; },
        [](DaneRec& d) { d.Typoptymal = Optimisation::TwoOptOrOpt; },
        [](DaneRec& d) { d.selection = SelectionScheme::Tournament; d.tournamentSize = 10; },
        [](DaneRec& d) { d.czyselekcja = false; d.czypodmiana = false; d.czykrzyz = false; },
        [](DaneRec& d) { d.Ilepokolen = 8; },
        [](DaneRec& d) { d.czytesty = true; },
    };
    for (const auto& edit : edits)
        edit(edited.Dane);
    left.Populacja->Run(0);
    edited.Populacja->Run(0);
    EXPECT_EQ(ReachedBy(edited), ReachedBy(left));
    EXPECT_EQ(ReachedBy(edited).generation, 40);
    EXPECT_EQ(editedHost.mutationProbabilities, leftHost.mutationProbabilities);
    EXPECT_EQ(editedHost.runTimes.size(), leftHost.runTimes.size());

    // Set up again (as Reload does), the run follows the record as it now stands.
    FreeRun(edited);
    const SetUpSeed seed(edited, 0);
    ASSERT_TRUE(BuildRun(edited));
    edited.Populacja->Run(0);
    EXPECT_EQ(ReachedBy(edited).generation, 8);
    EXPECT_NE(ReachedBy(edited), ReachedBy(left));
}

TEST(Run, EachGenerationIsAnnouncedThenLetsEventsRun)
{
    auto f = EvaluatedRun(SomeCities(8), 6);
    f->dane().Warwstrzymania = tessera::StopCondition::Generations;
    f->dane().Ilepokolen = 3;
    f->pop().Run(0);
    EXPECT_EQ(f->host.calls, (std::vector<std::string>{"generation", "events", "generation", "events",
                                                        "generation", "events", "time"}));
    EXPECT_EQ(f->host.generations, Numbers(1, 3));
    EXPECT_GT(f->state().Czas, 0.0);
    EXPECT_EQ(f->host.runTimes, std::vector<double>{f->state().Czas});
}

TEST(Run, TestSeriesModeWritesNoTime)
{
    auto f = EvaluatedRun(SomeCities(8), 6);
    f->dane().czytesty = true;
    f->dane().Warwstrzymania = tessera::StopCondition::Generations;
    f->dane().Ilepokolen = 4;
    f->pop().Run(0);
    EXPECT_EQ(f->host.generations, Numbers(1, 4));
    EXPECT_TRUE(f->host.runTimes.empty());
}

TEST(Run, NoImprovementStopLeavesTheImprovementMarkAtTheLastGeneration)
{
    auto f = EvaluatedRun(SomeCities(12), 10);
    f->dane().Warwstrzymania = tessera::StopCondition::NoImprovement;
    f->dane().Ilepokolenbezpopr = 15;
    f->pop().Run(0);
    const int32_t first = f->state().Pokolenie;
    EXPECT_GE(first, 15);
    EXPECT_EQ(f->state().Pokoleniepopr, first);
    f->pop().Run(0);
    EXPECT_GE(f->state().Pokolenie - first, 15);
    EXPECT_EQ(f->state().Pokoleniepopr, f->state().Pokolenie);
}

TEST(Run, StopRequestedWhileEventsRunEndsTheCallAfterThatGeneration)
{
    // Every tour of three cities has the same length, so nothing improves after generation 0.
    auto f = EvaluatedRun({{0, 0}, {50, 0}, {0, 70}}, 4);
    f->dane().Warwstrzymania = tessera::StopCondition::NoImprovement;
    f->dane().Ilepokolenbezpopr = 100;
    std::vector<int> runningFlags;
    f->host.onProcessPendingEvents = [&] {
        runningFlags.push_back(f->pop().czydziala);
        if (f->state().Pokolenie == 3)
            f->pop().czystop = 1;
    };
    f->pop().Run(0);
    EXPECT_EQ(f->state().Pokolenie, 3);
    EXPECT_EQ(f->pop().czystop, 1);
    EXPECT_EQ(f->pop().czydziala, 0);
    EXPECT_EQ(runningFlags, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(f->state().Pokoleniepopr, 0);  // a paused run keeps counting from its last improvement
}

TEST(Run, CodesRunNoCrossoverButTheClassic)
{
    auto f = EvaluatedRun(SomeCities(8), 6);
    f->dane().Kodowanie = tessera::Representation::Ordinal;
    f->pop().EncodeAll();
    f->dane().Typkrzyz = tessera::CrossoverType::PMX;
    f->state().Crossingcnt = 55;
    f->pop().Run(1);
    EXPECT_EQ(f->state().Crossingcnt, 55);
}

// The length of a genotype in the run's representation, measured as the engine measures it.
double GenotypeLength(const PopulacjaRec& pop, int32_t kodowanie, std::vector<int16_t> row)
{
    const int32_t n = int32_t(row.size());
    if (kodowanie == 1)
        DecodeOrdinal(row.data(), n);
    if (kodowanie == 2)
        DecodeRcd(row.data(), n);
    double length = 0;
    for (int32_t k = 0; k < n; ++k)
        length += pop.Dist(row[k], row[(k + 1) % n]);
    return float(length);
}

bool IsValidGenotype(int32_t kodowanie, const int16_t* row, int32_t n)
{
    if (kodowanie == 0)
        return IsPermutation(row, n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t top = kodowanie == 1 ? n - i : i + 1;
        if (row[i] < 1 || row[i] > top)
            return false;
    }
    return true;
}

struct WholeRunCase {
    int32_t kodowanie;
    int32_t typkrzyz;
    int32_t typmutacji;
    int32_t typoptymal;
};

std::string CaseName(const WholeRunCase& c);
void PrintTo(const WholeRunCase& c, std::ostream* os) { *os << CaseName(c); }

std::string CaseName(const WholeRunCase& c)
{
    const Representation representation{c.kodowanie};
    const OperatorName* crossover = FindOperator(OperatorKind::Crossover, representation, c.typkrzyz);
    const OperatorName* mutation = FindOperator(OperatorKind::Mutation, representation, c.typmutacji);
    return std::string(NameOf(representation).formName) + crossover->logName + mutation->logName
           + (c.typoptymal ? "Local" : "None");
}

// Every pair of a crossover and a mutation the table offers with each representation, so a new
// row of the table runs here without a change to the test.
std::vector<WholeRunCase> AllOperatorChoices()
{
    std::vector<WholeRunCase> cases;
    for (int32_t optimal = 0; optimal <= 1; ++optimal)
        for (const RepresentationName& representation : Representations())
            for (const OperatorName& crossover : Operators())
                for (const OperatorName& mutation : Operators())
                    if (crossover.kind == OperatorKind::Crossover && mutation.kind == OperatorKind::Mutation
                        && Offers(crossover, representation.value) && Offers(mutation, representation.value))
                        cases.push_back({Index(representation.value), crossover.value, mutation.value, optimal});
    return cases;
}

class WholeRun : public ::testing::TestWithParam<WholeRunCase> {};

TEST_P(WholeRun, KeepsValidGenotypesAndNeverLosesTheBest)
{
    const WholeRunCase& c = GetParam();
    RecordingHost host;
    RunState run(host);
    run.Dane.Ilemiast = 30;
    run.Dane.Ileosobnikow = 21;
    run.Dane.Kodowanie = tessera::Representation{c.kodowanie};
    run.Dane.Typkrzyz = tessera::CrossoverType{c.typkrzyz};
    run.Dane.Typmutacji = tessera::MutationType{c.typmutacji};
    run.Dane.Typoptymal = tessera::Optimisation{c.typoptymal};
    run.Dane.Prawmutacji = 0.3;
    run.Dane.Warwstrzymania = tessera::StopCondition::Generations;
    run.Dane.Ilepokolen = 40;
    ASSERT_TRUE(BuildRun(run));
    PopulacjaRec& pop = *run.Populacja;
    EngineProbe::Fields fields = pop;
    const int32_t n = 30;

    double lastBest = fields.Bestlength;
    double lastGenerationBest = fields.Length[fields.thebest];
    int generations = 0;
    host.onProcessPendingEvents = [&] {
        ++generations;
        for (int32_t i = 0; i < fields.Ileosobnikow; ++i) {
            ASSERT_TRUE(IsValidGenotype(c.kodowanie, fields.Trasy[i], n)) << "row " << i;
            // The lengths are those of the rows as they stand after the generation.
            const Row row(fields.Trasy[i], fields.Trasy[i] + n);
            ASSERT_EQ(fields.Length[i], GenotypeLength(pop, c.kodowanie, row)) << "row " << i;
        }
        ASSERT_LE(fields.Bestlength, lastBest);
        // Elitism carries the best tour over, so no generation is worse than the one before.
        ASSERT_LE(fields.Length[fields.thebest], lastGenerationBest);
        ASSERT_EQ(fields.Length[fields.thebest], *std::min_element(fields.Length.begin(), fields.Length.end()));
        ASSERT_EQ(std::accumulate(fields.Lot.begin(), fields.Lot.end(), 0), fields.Ileosobnikow);
        ASSERT_EQ(GenotypeLength(pop, c.kodowanie, fields.Bestsofar), fields.Bestlength);
        lastBest = fields.Bestlength;
        lastGenerationBest = fields.Length[fields.thebest];
    };
    pop.Run(0);
    EXPECT_EQ(generations, 40);
    EXPECT_EQ(fields.Pokolenie, 40);
    EXPECT_LE(fields.Bestlength, fields.Startlength);
    EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Run, WholeRun, ::testing::ValuesIn(AllOperatorChoices()),
                         [](const auto& info) { return CaseName(info.param); });

// The names' table and the engine's steps are made from the same lines: each row a representation
// offers must give its own function, and a number no row has must fall back as documented.
TEST(OperatorSteps, EveryOfferedRowRunsAFunctionOfItsOwn)
{
    const auto stepOf = [](OperatorKind kind, int32_t value, Representation representation) {
        DaneRec dane;
        dane.Kodowanie = representation;
        switch (kind) {
        case OperatorKind::Crossover: dane.Typkrzyz = CrossoverType{value}; return CrossoverStep(dane);
        case OperatorKind::Mutation: dane.Typmutacji = MutationType{value}; return MutationStep(dane);
        case OperatorKind::Selection: dane.selection = SelectionScheme{value}; return SelectionStep(dane);
        }
        return OperatorStep{};
    };
    std::vector<OperatorStep> seen;
    for (const OperatorName& op : Operators()) {
        const Representation representation = op.path ? Representation::Path : Representation::Ordinal;
        const OperatorStep step = stepOf(op.kind, op.value, representation);
        EXPECT_NE(step, &NoOperator) << op.cliName;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), step), 0) << op.cliName;
        seen.push_back(step);
    }
    EXPECT_EQ(stepOf(OperatorKind::Crossover, 9, Representation::Path), &NoOperator);
    EXPECT_EQ(stepOf(OperatorKind::Mutation, 9, Representation::Rcd), &NoOperator);
    EXPECT_EQ(stepOf(OperatorKind::Selection, 9, Representation::Path), &RouletteDraws);
}

TEST(RunTimeText, ShowsOnlyThePartWithinTheDay)
{
    EXPECT_EQ(RunTimeText(1.0 + 0.25), RunTimeText(0.25));
    EXPECT_NE(RunTimeText(0.25), RunTimeText(0.5));
}

}  // namespace
}  // namespace tessera
