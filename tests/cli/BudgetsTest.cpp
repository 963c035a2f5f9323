// What a run may spend: its time limit counts during the set-up too, tables that cannot fit are
// refused before they are made, the evaluations budget counts every tour evaluated, and a
// trace of millions of generations is written as it goes rather than held.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TesseraRunFixture.h"

namespace {

using namespace tessera::cli_test;

size_t Lines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    size_t lines = 0;
    std::vector<char> buffer(1 << 20);
    while (file.read(buffer.data(), std::streamsize(buffer.size())) || file.gcount() > 0)
        lines += size_t(std::count(buffer.begin(), buffer.begin() + file.gcount(), '\n'));
    return lines;
}

// An address-space limit (ulimit -v) cannot hold a program built with the address sanitizer,
// whose shadow memory alone is larger.
constexpr bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

// 2,000 tours of 32,767 cities take many seconds to make; a limit of a fraction of one ends
// the set-up between two of them.
TEST_F(TesseraRun, TheTimeLimitEndsALongSetUp)
{
    const Outcome run = Run("-n 32767 -N 2000 --seed 1 --time-limit 0.2 --csv " + Path("t.csv"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("trial 1 failed: the time limit of 0.2 s ran out during the set-up, after "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" of its 2000 first tours"), std::string::npos) << run.output;
}

TEST_F(TesseraRun, TablesThatCannotFitAreRefusedNamingTheirSizes)
{
    if (UnderAddressSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
    // Two generations of 32,767 tours of 32,767 cities: 4.3 GB, under a limit of 1 GB (10^6 KiB).
    const Outcome run = Shell("ulimit -v 1000000; " + std::string(TESSERA_RUN) + " -n 32767 -N 32767 --seed 1");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("A run of 32767 individuals on 32767 cities needs about 4.30 GB (tours 4.29 GB"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("this machine gives the program 1.02 GB"), std::string::npos) << run.output;
}

// N = 10: generation 0 evaluates 10 tours and each generation after it 10 more.
TEST_F(TesseraRun, TheEvaluationsBudgetCountsGenerationZero)
{
    const std::string run = "--cities 20 -N 10 --seed 1 --stop generations -g 1000 --csv " + Path("e.csv") + " --evaluations ";
    const struct {
        const char* budget;
        const char* generations;
    } cases[] = {{"10", "0"}, {"19", "0"}, {"20", "1"}, {"29", "1"}, {"100", "9"}};
    for (const auto& c : cases) {
        const Outcome outcome = Run(run + c.budget);
        ASSERT_EQ(outcome.status, 0) << c.budget << "\n" << outcome.output;
        EXPECT_EQ(ReadCsv(Path("e.csv"))[1][4], c.generations) << "--evaluations " << c.budget;
    }
    const Outcome refused = Run(run + "7");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("--evaluations 7 is fewer than the 10 tours that generation 0 evaluates"), std::string::npos)
        << refused.output;
}

// Two million traced generations make a trace of about 180 MB: under a limit of 300 MB of
// memory, it is written all the same.
TEST_F(TesseraRun, ATraceOfMillionsOfGenerationsIsNotHeldInMemory)
{
    if (UnderAddressSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
    const Outcome run = Shell("ulimit -v 300000; " + std::string(TESSERA_RUN) + " -n 5 -N 2 --seed 1 --stop generations -g 2000000 -q --trace " +
                              Path("t.csv"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Lines(Path("t.csv")), 1u + 2000001u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
}

// Trials side by side: the later ones hold their rows beside the trace until their turn; the
// trace is the one a single thread writes.
TEST_F(TesseraRun, TrialsOnThreadsWriteTheTraceInTrialOrder)
{
    const std::string run = "-n 8 -N 4 --seed 3 --stop generations -g 30000 --trials 4 -q --trace ";
    ASSERT_EQ(Run(run + Path("one.csv") + " --jobs 1").status, 0);
    ASSERT_EQ(Run(run + Path("two.csv") + " --jobs 2").status, 0);
    EXPECT_EQ(ReadText(Path("two.csv")), ReadText(Path("one.csv")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

}  // namespace
