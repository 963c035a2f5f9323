// Every allocation the engine reports is made to fail in turn: the coded message is shown and
// nothing goes on with the missing buffer.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/AllocationFaults.h"
#include "run/RunSetup.h"

namespace tessera::test {
namespace {

struct DisarmAfterTest {
    ~DisarmAfterTest() { ClearAllocationFailure(); }
};

// The constructor's allocations in their order. The rows of Trasy and of Nowetrasy are each
// one block, so a failure there is reported with the rows' message.
const std::vector<std::string> ConstructorMessages = {
    "Brak pamięci 8647", "Brak pamięci 8647", "Brak pamięci 94t4", "Brak pamięci y4t4", "Brak pamięci 9454",
    "Brak pamięci 064Z", "Brak pamięci 0A43", "Brak pamięci 0Aa3", "Brak pamięci 0Aa3"};

TEST(AllocationFaults, EachFailedConstructorAllocationShowsItsMessageAndTheSetUpIsAbandoned)
{
    DisarmAfterTest disarm;
    for (size_t k = 0; k < ConstructorMessages.size(); ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        RecordingHost host;
        RunState run(host);
        run.Dane.Ilemiast = 12;
        run.Dane.Ileosobnikow = 6;
        FailAllocationAfter(int(k));
        EXPECT_FALSE(BuildRun(run));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].kind, MessageKind::Fault);
        EXPECT_EQ(host.messages[0].text, ConstructorMessages[k]);
        EXPECT_TRUE(host.fatalErrors.empty());
        // Nothing of the failed run is left to be used.
        EXPECT_EQ(run.Populacja, nullptr);
        EXPECT_TRUE(run.Miasta.empty());
        EXPECT_TRUE(run.Odleglosci.empty());
    }
    // One allocation more than there are fails nothing.
    RecordingHost host;
    RunState run(host);
    FailAllocationAfter(int(ConstructorMessages.size()));
    PopulacjaRec population(4, 5, run.Context());
    EXPECT_TRUE(population.Valid());
    EXPECT_TRUE(host.messages.empty());
}

TEST(AllocationFaults, FailedHeuristicTablesShowTheirMessageAndLeaveThePopulationAlone)
{
    DisarmAfterTest disarm;
    const std::vector<std::string> messages = {"Memory Error 9574", "Memory Error 9r74"};
    for (size_t k = 0; k < messages.size(); ++k) {
        SCOPED_TRACE("table " + std::to_string(k));
        RunFixture f(Rectangle(), 4);
        f.dane().Prawkrzyz = 1.0;
        f.SetRows({{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 1, 4, 3}, {3, 1, 2, 4}});
        f.state().Crossingcnt = 7;
        FailAllocationAfter(int(k));
        Apply(CrossoverHeuristic, f.pop());  // draws nothing: no script needed
        ASSERT_EQ(f.host.messages.size(), 1u);
        EXPECT_EQ(f.host.messages[0].kind, MessageKind::Fault);
        EXPECT_EQ(f.host.messages[0].text, messages[k]);
        EXPECT_EQ(f.state().Crossingcnt, 0);
        EXPECT_EQ(f.GetRow(0), (Row{1, 2, 3, 4}));
        EXPECT_EQ(f.GetRow(1), (Row{4, 3, 2, 1}));
    }
}

}  // namespace
}  // namespace tessera::test
