// tessera-run --grid under mpirun: the processes share the runs and process 0 writes the same
// bytes as one process alone; a process that dies ends the job and --resume completes the CSV.
#include <gtest/gtest.h>

#include "../TesseraRunFixture.h"

namespace {

using namespace tessera::cli_test;

class SweepOnMpi : public TesseraRun {
protected:
    // Runs long enough (a few hundredths of a second) that every process gets some.
    std::string Grid() const
    {
        return "--grid \"crossover=ox,pmx,cx;mutation-prob=0.05,0.1;file=" + Sample("ulysses16.tsp") + "," +
               Sample("berlin52.tsp") + "\" --trials 2 --seed 3 --stop generations -g 300 -N 20";
    }
    static std::string Mpirun(int processes, const std::string& environment = {})
    {
        return environment + " " + std::string(TESSERA_MPIRUN) + " --allow-run-as-root --oversubscribe -np " +
               std::to_string(processes) + " " + std::string(TESSERA_RUN) + " ";
    }
};

TEST_F(SweepOnMpi, ThreeProcessesWriteTheBytesOfOne)
{
    ASSERT_EQ(Run(Grid() + " --csv " + Path("one.csv")).status, 0);
    const Outcome shared = Shell(Mpirun(3) + Grid() + " --csv " + Path("three.csv"));
    ASSERT_EQ(shared.status, 0) << shared.output;
    EXPECT_NE(shared.output.find("processes: 3"), std::string::npos) << shared.output;
    long long byProcess[3] = {-1, -1, -1};
    const size_t at = shared.output.find("runs by process:");
    ASSERT_NE(at, std::string::npos) << shared.output;
    ASSERT_EQ(std::sscanf(shared.output.c_str() + at, "runs by process: %lld %lld %lld", &byProcess[0], &byProcess[1], &byProcess[2]), 3);
    EXPECT_EQ(byProcess[0] + byProcess[1] + byProcess[2], 24);
    EXPECT_EQ(ReadCsv(Path("three.csv")).size(), 1u + 24u);
    EXPECT_EQ(ReadText(Path("three.csv")), ReadText(Path("one.csv")));
}

TEST_F(SweepOnMpi, AProcessThatDiesEndsTheJobAndResumeCompletesTheCsv)
{
    ASSERT_EQ(Run(Grid() + " --csv " + Path("whole.csv")).status, 0);
    const std::string whole = ReadText(Path("whole.csv"));

    // Process 1 is killed after its sixth run, so that run is never written and the rows stop
    // before it; process 0 has finished its first run long before.
    const Outcome cut = Shell(Mpirun(3, "TESSERA_TEST_ABORT_AFTER=1:6") + Grid() + " --csv " + Path("cut.csv"));
    EXPECT_NE(cut.status, 0) << cut.output;
    EXPECT_NE(cut.output.find("process 1 is killed after 6 runs"), std::string::npos) << cut.output;
    EXPECT_NE(cut.output.find("the rows finished in run order are in " + Path("cut.csv")), std::string::npos) << cut.output;
    const std::string kept = ReadText(Path("cut.csv"));
    const size_t rows = ReadCsv(Path("cut.csv")).size() - 1;
    EXPECT_GE(rows, 1u) << cut.output;
    EXPECT_LT(rows, 24u) << cut.output;
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0) << "the rows kept are the first runs, whole:\n" << kept;

    const Outcome resumed = Shell(Mpirun(3) + Grid() + " --resume --csv " + Path("cut.csv"));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(ReadText(Path("cut.csv")), whole);
}

TEST_F(SweepOnMpi, ARefusalOfProcessZeroEndsTheWorkersToo)
{
    // The workers are already waiting for runs when process 0 finds the CSV is another's.
    {
        std::ofstream other(Path("other.csv"));
        other << "run,colour\n";
    }
    const Outcome refused = Shell("timeout 60 " + Mpirun(3) + Grid() + " --resume --csv " + Path("other.csv"));
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.status, 124) << "the job hung\n" << refused.output;
    EXPECT_NE(refused.output.find("the header is not this sweep's"), std::string::npos) << refused.output;
    EXPECT_EQ(ReadText(Path("other.csv")), "run,colour\n");
}

}  // namespace
