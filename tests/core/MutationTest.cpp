#include <gtest/gtest.h>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"
#include "problem/Choices.h"

namespace tessera {
namespace {

using namespace test;

using Operator = OperatorStep;

const std::vector<City> SixCities = {{0, 0}, {100, 0}, {200, 50}, {100, 300}, {0, 200}, {500, 500}};

TEST(Inversion, ReversesTheSegmentBetweenTheCuts)
{
    RunFixture f(SixCities, 1);
    f.dane().Prawmutacji = 0.5;
    f.SetRow(0, Identity(6));
    ScriptedRandom script({DrawBelow(0.5), 4, 1});
    Apply(MutateInversion, f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{1, 4, 3, 2, 5, 6}));
    EXPECT_EQ(f.state().Mutationcnt, 1);
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST(Inversion, ForbiddenCutPairsAreDrawnAgain)
{
    RunFixture f(SixCities, 1);
    f.dane().Prawmutacji = 0.5;
    f.SetRow(0, Identity(6));
    // (0, 6) would reverse the whole tour, (3, 3) nothing, (6, 0) the whole tour again.
    ScriptedRandom script({DrawBelow(0.5), 0, 6, 3, 3, 6, 0, 1, 4});
    Apply(MutateInversion, f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{1, 4, 3, 2, 5, 6}));
    EXPECT_EQ(script.Remaining(), 0u);
}

TEST(Inversion, NeverChangesATwoCityTour)
{
    RunFixture f({{0, 0}, {9, 9}}, 2);
    f.dane().Prawmutacji = 1.0;
    f.SetRows({{1, 2}, {2, 1}});
    ScriptedRandom script({0, 0, 1, 0, 2, 1});  // the segments {0} and {1}
    Apply(MutateInversion, f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{1, 2}));
    EXPECT_EQ(f.GetRow(1), (Row{2, 1}));
    EXPECT_EQ(f.state().Mutationcnt, 2);
}

TEST(Transposition, ExchangesTwoPositions)
{
    RunFixture f(SixCities, 2);
    f.dane().Prawmutacji = 0.5;
    f.SetRows({Identity(6), Identity(6)});
    ScriptedRandom script({DrawBelow(0.5), 0, 5, DrawBelow(0.5), 2, 2});
    Apply(MutateTransposition, f.pop());
    EXPECT_EQ(f.GetRow(0), (Row{6, 2, 3, 4, 5, 1}));
    EXPECT_EQ(f.GetRow(1), Identity(6));  // p = q: unchanged but counted
    EXPECT_EQ(f.state().Mutationcnt, 2);
    EXPECT_EQ(script.Remaining(), 0u);
}

struct InsertionCase {
    const char* name;
    uint32_t from;
    uint32_t to;
    Row expected;
};

class Insertion : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(Insertion, PutsTheCityAtTheDrawnPlaceAndKeepsTheOrderOfTheRest)
{
    const InsertionCase& c = GetParam();
    RunFixture f(SixCities, 1);
    f.dane().Prawmutacji = 0.5;
    f.SetRow(0, Identity(6));
    ScriptedRandom script({DrawBelow(0.5), c.from, c.to});
    Apply(MutateInsertion, f.pop());
    EXPECT_EQ(f.GetRow(0), c.expected);
    EXPECT_EQ(f.state().Mutationcnt, 1);
    EXPECT_EQ(script.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Mutation, Insertion,
                         ::testing::Values(InsertionCase{"Later", 1, 4, {1, 3, 4, 5, 2, 6}},
                                           InsertionCase{"Earlier", 4, 1, {1, 5, 2, 3, 4, 6}},
                                           InsertionCase{"FirstToLast", 0, 5, {2, 3, 4, 5, 6, 1}},
                                           InsertionCase{"LastToFirst", 5, 0, {6, 1, 2, 3, 4, 5}},
                                           InsertionCase{"SamePlace", 3, 3, {1, 2, 3, 4, 5, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProbabilityCase {
    const char* name;
    friend void PrintTo(const ProbabilityCase& c, std::ostream* os) { *os << c.name; }
    Operator op;
    int32_t kodowanie;
    double probability;
    uint32_t draw;
};

class MutationProbability : public ::testing::TestWithParam<ProbabilityCase> {};

TEST_P(MutationProbability, FailedTestsChangeNothing)
{
    const ProbabilityCase& c = GetParam();
    RunFixture f(SixCities, 3);
    f.dane().Kodowanie = tessera::Representation{c.kodowanie};
    f.dane().Prawmutacji = c.probability;
    const std::vector<Row> rows = {{2, 1, 4, 3, 6, 5}, {6, 5, 4, 3, 2, 1}, {3, 4, 1, 2, 1, 1}};
    f.SetRows(rows);
    f.state().Mutationcnt = 7;
    ScriptedRandom script({c.draw, c.draw, c.draw});
    Apply(c.op, f.pop());
    EXPECT_EQ(f.state().Mutationcnt, 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.GetRow(i), rows[size_t(i)]);
}

INSTANTIATE_TEST_SUITE_P(
    Mutation, MutationProbability,
    ::testing::Values(
        ProbabilityCase{"InversionZero", &MutateInversion, 0, 0.0, 0},
        ProbabilityCase{"TranspositionZero", &MutateTransposition, 0, 0.0, 0},
        ProbabilityCase{"InsertionZero", &MutateInsertion, 0, 0.0, 0},
        ProbabilityCase{"ClassicZero", &MutateClassic, 1, 0.0, 0},
        ProbabilityCase{"InversionOneDrawOne", &MutateInversion, 0, 1.0, DrawOne},
        ProbabilityCase{"TranspositionOneDrawOne", &MutateTransposition, 0, 1.0, DrawOne},
        ProbabilityCase{"InsertionOneDrawOne", &MutateInsertion, 0, 1.0, DrawOne},
        ProbabilityCase{"ClassicOneDrawOne", &MutateClassic, 1, 1.0, DrawOne},
        ProbabilityCase{"InversionDrawEqualToProbability", &MutateInversion, 0, 0.3, DrawAt(0.3)}),
    [](const auto& info) { return std::string(info.param.name); });

// Every mutation row of the operators' table, each with a representation that offers it: a new
// row is covered without a change here. A code row is decoded to be checked.
class MutationKeepsTours : public ::testing::TestWithParam<const OperatorName*> {};

TEST_P(MutationKeepsTours, EveryRowStaysAPermutationAndEveryIndividualMutates)
{
    const OperatorName& op = *GetParam();
    const Representation representation = op.path ? Representation::Path : Representation::Ordinal;
    RunFixture f(SixCities, 30);
    f.dane().Kodowanie = representation;
    f.dane().Prawmutacji = 1.0;
    ProgramRandom().Seed(2024);
    f.pop().InitRandomTours();
    ProgramRandom().Seed(7);
    for (int round = 0; round < 20; ++round) {
        Apply(StepOf(op), f.pop());
        ASSERT_LE(f.state().Mutationcnt, 30);
        ASSERT_GE(f.state().Mutationcnt, 29);  // only a draw of exactly 1.0 escapes
        for (int32_t i = 0; i < 30; ++i) {
            Row row = f.GetRow(i);
            if (representation != Representation::Path)
                DecodeOrdinal(row.data(), int32_t(row.size()));
            ASSERT_TRUE(IsPermutation(row)) << "round " << round << " row " << i;
        }
    }
}

std::vector<const OperatorName*> MutationRows()
{
    std::vector<const OperatorName*> rows;
    for (const OperatorName& op : Operators())
        if (op.kind == OperatorKind::Mutation)
            rows.push_back(&op);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Mutation, MutationKeepsTours, ::testing::ValuesIn(MutationRows()),
                         [](const auto& info) { return std::string(info.param->logName); });

}  // namespace
}  // namespace tessera
