// Runs that own their random sources go side by side: two runs on two threads reach exactly
// what the same runs reach one after the other. Built also under ThreadSanitizer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/EngineProbe.h"
#include "host/UiHost.h"
#include "run/RunSetup.h"

namespace tessera {
namespace {

struct Outcome {
    double bestLength = 0;
    std::vector<int16_t> bestTour;
    int64_t generations = 0;
    double mutationProbability = 0;
    bool operator==(const Outcome&) const = default;
};

DaneRec Setting(Representation representation, CrossoverType crossover)
{
    DaneRec d;
    d.Ilemiast = 30;
    d.Ileosobnikow = 20;
    d.Kodowanie = representation;
    d.Typkrzyz = crossover;
    d.Warwstrzymania = StopCondition::Generations;
    d.Ilepokolen = 150;
    d.czyzmiennamutacja = true;  // the run writes into its own record as it goes
    return d;
}

Outcome RunWithOwnSource(const DaneRec& dane, uint32_t seed)
{
    NullHost host;
    RunState run(host, seed);
    run.Dane = dane;
    if (!BuildRun(run))
        return {};
    run.Populacja->Run(0);
    const EngineProbe::ConstFields p = *run.Populacja;
    return {p.Bestlength, p.Bestsofar, p.Pokolenie, run.Dane.Prawmutacji};
}

TEST(ParallelRuns, TwoThreadsEqualTheSameRunsOneAfterTheOther)
{
    const DaneRec first = Setting(Representation::Path, CrossoverType::PMX);
    const DaneRec second = Setting(Representation::Rcd, CrossoverType::Classic);
    const Outcome firstAlone = RunWithOwnSource(first, 17);
    const Outcome secondAlone = RunWithOwnSource(second, 29);
    ASSERT_EQ(firstAlone.generations, 150);

    Outcome firstBeside, secondBeside;
    std::thread a([&] { firstBeside = RunWithOwnSource(first, 17); });
    std::thread b([&] { secondBeside = RunWithOwnSource(second, 29); });
    a.join();
    b.join();

    EXPECT_EQ(firstBeside, firstAlone);
    EXPECT_EQ(secondBeside, secondAlone);
    EXPECT_NE(firstAlone.bestTour, secondAlone.bestTour);
}

TEST(ParallelRuns, ARunWithItsOwnSourceLeavesTheProgramSourceAlone)
{
    ProgramRandom().Seed(5);
    const int32_t expected = RandomInt(1000000);
    ProgramRandom().Seed(5);
    RunWithOwnSource(Setting(Representation::Path, CrossoverType::OX), 3);
    EXPECT_EQ(RandomInt(1000000), expected);
}

}  // namespace
}  // namespace tessera
