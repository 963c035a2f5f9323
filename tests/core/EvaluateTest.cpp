#include <gtest/gtest.h>

#include <numeric>

#include "ScriptedRandom.h"
#include "CoreTestSupport.h"

namespace tessera {
namespace {

using namespace test;

const Row Short = {1, 2, 3, 4};   // 14
const Row Middle = {1, 2, 4, 3};  // 16
const Row Long = {1, 3, 2, 4};    // 18
constexpr double Floor = 2.2250738585072014e-308;

// A population over the rectangle with the given rows, evaluated with the given roulette draws
// (one raw value per individual; zeros when none are given).
class Evaluation : public ::testing::Test {
protected:
    RunFixture& Make(const std::vector<Row>& rows)
    {
        f = std::make_unique<RunFixture>(Rectangle(), int32_t(rows.size()));
        f->SetRows(rows);
        f->dane().czyscalefitness = false;
        return *f;
    }
    void Evaluate(std::vector<uint32_t> draws = {})
    {
        if (draws.empty())
            draws.assign(size_t(f->state().Ileosobnikow), 0);
        ScriptedRandom script(draws);
        f->pop().Evaluate();
        EXPECT_EQ(script.Remaining(), 0u);
    }
    int LotSum() const { return std::accumulate(f->state().Lot.begin(), f->state().Lot.end(), 0); }

    std::unique_ptr<RunFixture> f;
};

TEST_F(Evaluation, LengthsStatisticsAndInverseFitness)
{
    Make({Short, Long, Middle});
    Evaluate();
    const EngineProbe::ConstFields pop = f->pop();
    EXPECT_EQ(pop.Length, (std::vector<double>{14, 18, 16}));
    EXPECT_EQ(pop.Meanlength, 16.0);
    EXPECT_EQ(pop.thebest, 0);
    EXPECT_EQ(pop.theworst, 1);
    const std::vector<double> fitness = {1e7 / 14, 1e7 / 18, 1e7 / 16};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(pop.Fitness[i], fitness[i]);
    const double sum = fitness[0] + fitness[1] + fitness[2];
    const double mean = sum / 3;
    EXPECT_DOUBLE_EQ(pop.sumfitness, sum);
    EXPECT_DOUBLE_EQ(pop.Meanfitness, mean);
    double variance = 0;
    for (double v : fitness)
        variance += (mean - v) * (mean - v);
    EXPECT_NEAR(pop.Warfitness, variance / 3, 1e-6 * variance);
    EXPECT_DOUBLE_EQ(pop.Rfitness[1], fitness[1] / sum);
    EXPECT_DOUBLE_EQ(pop.Sumrfitness[1], (fitness[0] + fitness[1]) / sum);
    EXPECT_NEAR(pop.Sumrfitness[2], 1.0, 1e-12);
    EXPECT_EQ(LotSum(), 3);
}

TEST_F(Evaluation, QuotientFitnessGivesTheLongestTourOne)
{
    Make({Short, Long, Middle});
    f->dane().Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    Evaluate();
    EXPECT_DOUBLE_EQ(f->state().Fitness[0], 18.0 / 14.0);
    EXPECT_EQ(f->state().Fitness[1], 1.0);
    EXPECT_DOUBLE_EQ(f->state().Fitness[2], 18.0 / 16.0);
}

TEST_F(Evaluation, TiesGoToTheLowestIndex)
{
    Make({Long, Short, Short, Long});
    Evaluate();
    EXPECT_EQ(f->state().thebest, 1);
    EXPECT_EQ(f->state().theworst, 0);
}

TEST_F(Evaluation, AllLengthsEqualLeaveScalingAndVarianceAtRest)
{
    Make({Short, {2, 3, 4, 1}, {4, 3, 2, 1}});
    f->dane().Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    f->dane().czyscalefitness = true;
    Evaluate();
    EXPECT_EQ(f->state().thebest, 0);
    EXPECT_EQ(f->state().theworst, 0);
    EXPECT_EQ(f->state().Fitness, std::vector<double>(3, 1.0));
    EXPECT_EQ(f->state().Warfitness, 0.0);
}

TEST_F(Evaluation, ScalingStretchesTheBestToTwiceTheMean)
{
    // Fitness 18/14, 1, 1: the minimum stays positive after the full stretch.
    Make({Short, Long, Long});
    f->dane().Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    f->dane().czyscalefitness = true;
    Evaluate();
    const double mean = (18.0 / 14.0 + 2.0) / 3.0;
    EXPECT_NEAR(f->state().Meanfitness, mean, 1e-12);
    EXPECT_NEAR(f->state().Fitness[0], 2.0 * mean, 1e-12);
    EXPECT_NEAR(f->state().Fitness[1], f->state().Fitness[2], 1e-15);
    EXPECT_GT(f->state().Fitness[1], 0.0);
}

TEST_F(Evaluation, ScalingThatWouldGoNegativeMapsTheMinimumToTheFloor)
{
    // Fitness 18/14, 18/14, 1: stretching the best to twice the mean would push the worst
    // below 0, so the worst is mapped to 0 instead, which becomes the smallest normal double.
    Make({Short, Short, Long});
    f->dane().Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    f->dane().czyscalefitness = true;
    Evaluate();
    const double mean = (2.0 * 18.0 / 14.0 + 1.0) / 3.0;
    EXPECT_EQ(f->state().Fitness[2], Floor);
    EXPECT_NEAR(f->state().Meanfitness, mean, 1e-12);
    EXPECT_NEAR(f->state().Fitness[0], 1.5 * mean, 1e-12);
    EXPECT_EQ(LotSum(), 3);
}

TEST_F(Evaluation, RouletteTakesTheFirstBoundStrictlyAboveTheDraw)
{
    // Four equal tours: the bounds are exactly 0.25, 0.5, 0.75 and 1.
    Make({Short, Short, Short, Short});
    f->dane().Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    Evaluate({25000000,    // 0.25 lies on the first bound: the second individual
              49999999,    // 0.49999999 narrows to 0.5 in single precision: the third
              24999999,    // just below the first bound: the first
              74999990});  // 0.7499999 stays below 0.75: the third
    EXPECT_EQ(f->state().Lot, (Row{1, 1, 2, 0}));
}

TEST_F(Evaluation, RouletteDrawOfOneStillSelectsSomeone)
{
    Make({Short, Short, Short, Short});
    f->dane().Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    Evaluate({100000000, 100000000, 100000000, 0});
    EXPECT_EQ(LotSum(), 4);
    EXPECT_GE(f->state().Lot[0], 1);
}

TEST_F(Evaluation, RouletteFollowsTheRelativeFitness)
{
    // Bounds about 0.377, 0.670, 1.0 for lengths 14, 18, 16.
    Make({Short, Long, Middle});
    Evaluate({50000000, 99000000, 10000000});
    EXPECT_EQ(f->state().Lot, (Row{1, 1, 1}));
    Evaluate({0, 37000000, 60000000});
    EXPECT_EQ(f->state().Lot, (Row{2, 1, 0}));
}

TEST_F(Evaluation, FirstEvaluationSetsTheStartAndLaterOnesTheImprovement)
{
    Make({Long, Long, Middle});
    Evaluate();
    EngineProbe::Fields pop = f->pop();
    EXPECT_EQ(pop.Startlength, 16.0);
    EXPECT_EQ(pop.Bestlength, 16.0);
    EXPECT_EQ(pop.Bestsofar, Middle);
    EXPECT_EQ(pop.Pokoleniepopr, 0);
    EXPECT_EQ(pop.Improvement, 0.0);

    pop.Pokolenie = 1;
    f->SetRow(0, Short);
    Evaluate();
    EXPECT_EQ(pop.Startlength, 16.0);
    EXPECT_EQ(pop.Bestlength, 14.0);
    EXPECT_EQ(pop.Bestsofar, Short);
    EXPECT_EQ(pop.Pokoleniepopr, 1);
    EXPECT_DOUBLE_EQ(pop.Improvement, 12.5);

    // An equal best is no improvement.
    pop.Pokolenie = 2;
    f->SetRow(0, Long);
    f->SetRow(1, {2, 3, 4, 1});
    Evaluate();
    EXPECT_EQ(pop.thebest, 1);
    EXPECT_EQ(pop.Pokoleniepopr, 1);
    EXPECT_EQ(pop.Bestsofar, Short);

    // A worse generation lowers the improvement but never the best so far.
    pop.Pokolenie = 3;
    f->SetRows({Long, Long, Long});
    Evaluate();
    EXPECT_EQ(pop.Bestlength, 14.0);
    EXPECT_DOUBLE_EQ(pop.Improvement, -12.5);
}

TEST_F(Evaluation, VariableMutationWritesOneMinusDiversityAndShowsIt)
{
    // Ten individuals with three distinct lengths: diversity 0.3.
    Make({Short, Short, Long, Short, Middle, Long, Short, Short, Long, Middle});
    f->dane().czyzmiennamutacja = true;
    Evaluate();
    EXPECT_DOUBLE_EQ(f->state().Diversity, 0.3);
    EXPECT_DOUBLE_EQ(f->dane().Prawmutacji, 0.7);
    EXPECT_EQ(f->host.mutationProbabilities, std::vector<double>{f->dane().Prawmutacji});
}

TEST_F(Evaluation, VariableMutationInTestsWritesTheProbabilityQuietly)
{
    Make({Short, Short, Short, Short});
    f->dane().czyzmiennamutacja = true;
    f->dane().czytesty = true;
    Evaluate();
    EXPECT_DOUBLE_EQ(f->dane().Prawmutacji, 0.75);
    EXPECT_TRUE(f->host.mutationProbabilities.empty());
}

TEST_F(Evaluation, FixedMutationLeavesTheProbabilityAndDiversityAlone)
{
    Make({Short, Short, Short});
    Evaluate();
    EXPECT_EQ(f->dane().Prawmutacji, 0.1);
    EXPECT_EQ(f->state().Diversity, -1.0);
    EXPECT_TRUE(f->host.calls.empty());
}

TEST_F(Evaluation, CodedRowsAreMeasuredDecodedAndKeptEncoded)
{
    // Ordinal codes of 1 3 2 4 (18) and 1 2 3 4 (14).
    const Row longCode = {1, 2, 1, 1};
    const Row shortCode = {1, 1, 1, 1};
    Make({longCode, shortCode});
    f->dane().Kodowanie = tessera::Representation::Ordinal;
    Evaluate();
    EXPECT_EQ(f->state().Length, (std::vector<double>{18, 14}));
    EXPECT_EQ(f->GetRow(0), longCode);
    EXPECT_EQ(f->GetRow(1), shortCode);
    EXPECT_EQ(f->state().Bestsofar, shortCode);
    f->pop().SaveElite();
    EXPECT_EQ(f->state().Elita, shortCode);
}

TEST_F(Evaluation, UnknownFitnessFunctionLeavesFitnessAndReportsTheZeroSum)
{
    // The fitness stays at its initial 0, so the relative fitness cannot be formed; the
    // roulette still hands out every draw.
    Make({Short, Long, Middle});
    f->dane().Typfitness = tessera::FitnessType{2};
    Evaluate({0, 50000000, 100000000});
    EXPECT_EQ(f->state().Fitness, std::vector<double>(3, 0.0));
    ASSERT_FALSE(f->host.messages.empty());
    EXPECT_EQ(f->host.messages[0].kind, MessageKind::Fault);
    EXPECT_EQ(f->host.messages[0].text, "sumfitness=0");
    EXPECT_EQ(LotSum(), 3);
    EXPECT_EQ(f->state().thebest, 0);
}

TEST(Elitism, SaveCopiesTheBestAndRestoreOverwritesTheLastRow)
{
    RunFixture f(Rectangle(), 3);
    f.SetRows({Long, Short, Middle});
    ScriptedRandom script({0, 0, 0});
    f.pop().Evaluate();
    f.pop().SaveElite();
    EXPECT_EQ(f.state().Elita, Short);
    f.SetRow(1, Long);
    f.pop().RestoreElite();
    EXPECT_EQ(f.GetRow(2), Short);
    EXPECT_EQ(f.GetRow(1), Long);
}

TEST(Reproduction, CopiesEachParentLotTimesInParentOrder)
{
    RunFixture f(Rectangle(), 4);
    f.SetRows({Short, Middle, Long, {2, 3, 4, 1}});
    f.state().Lot = {0, 2, 1, 1};
    f.pop().Reproduce();
    EXPECT_EQ(f.GetRow(0), Middle);
    EXPECT_EQ(f.GetRow(1), Middle);
    EXPECT_EQ(f.GetRow(2), Long);
    EXPECT_EQ(f.GetRow(3), (Row{2, 3, 4, 1}));
}

}  // namespace
}  // namespace tessera
