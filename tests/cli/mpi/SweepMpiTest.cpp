// tessera-run --grid under mpirun: the processes share the runs and process 0 writes the same
// bytes as one process alone; a process that dies ends the job and --resume completes the CSV.
#include <gtest/gtest.h>

#include <sstream>

#include "../TesseraRunFixture.h"

namespace {

using namespace tessera::cli_test;

class SweepOnMpi : public TesseraRun {
protected:
    // Runs long enough (about 25 ms each, 0.6 s for the 24 on one process) that every process gets
    // some even when the others start late on a loaded machine: with a millisecond a run, process
    // 0 could finish 20 of them before process 1 took its third.
    std::string Grid() const
    {
        return "--grid \"crossover=ox,pmx,cx;mutation-prob=0.05,0.1;file=" + Sample("ulysses16.tsp") + "," +
               Sample("berlin52.tsp") + "\" --trials 2 --seed 3 --stop generations -g 10000 -N 20";
    }
    static std::string Mpirun(int processes, const std::string& environment = {})
    {
        return environment + " " + std::string(TESSERA_MPIRUN) + " --allow-run-as-root --oversubscribe -np " +
               std::to_string(processes) + " " + std::string(TESSERA_RUN) + " ";
    }
};

TEST_F(SweepOnMpi, ProcessesAndTheirThreadsWriteTheBytesOfOneThread)
{
    ASSERT_EQ(Run(Grid() + " --jobs 1 --csv " + Path("one.csv")).status, 0);
    const struct {
        int processes;
        int jobs;
    } cases[] = {{3, 1}, {2, 2}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.processes) + "x" + std::to_string(c.jobs);
        const Outcome shared = Shell(Mpirun(c.processes) + Grid() + " --jobs " + std::to_string(c.jobs) + " --csv " + Path(name + ".csv"));
        ASSERT_EQ(shared.status, 0) << name << "\n" << shared.output;
        EXPECT_NE(shared.output.find("processes: " + std::to_string(c.processes) + "\n"), std::string::npos) << shared.output;
        const size_t at = shared.output.find("runs by process:");
        ASSERT_NE(at, std::string::npos) << shared.output;
        std::istringstream counts(shared.output.substr(at + std::string("runs by process:").size()));
        long long total = 0;
        for (int p = 0; p < c.processes; ++p) {
            long long count = -1;
            counts >> count;
            EXPECT_GE(count, 0) << name << "\n" << shared.output;
            total += count;
        }
        EXPECT_EQ(total, 24) << name;
        EXPECT_EQ(ReadText(Path(name + ".csv")), ReadText(Path("one.csv"))) << name;
    }
}

TEST_F(SweepOnMpi, AProcessThatDiesEndsTheJobAndResumeCompletesTheCsv)
{
    ASSERT_EQ(Run(Grid() + " --csv " + Path("whole.csv")).status, 0);
    const std::string whole = ReadText(Path("whole.csv"));

    // Process 1 is killed after its third run, so that run is never written and the rows stop
    // before it; process 0 has finished its first run long before. Three is well under a third
    // of the runs, so process 1 gets there even when the machine favours the others.
    const Outcome cut = Shell(Mpirun(3, "TESSERA_TEST_ABORT_AFTER=1:3") + Grid() + " --jobs 1 --csv " + Path("cut.csv"));
    EXPECT_NE(cut.status, 0) << cut.output;
    EXPECT_NE(cut.output.find("process 1 is killed after 3 runs"), std::string::npos) << cut.output;
    // Process 0 says where the rows are when mpirun ends it; mpirun may be gone before it passes
    // those last words on, so only what they say is checked, when they came.
    const size_t said = cut.output.find("the rows finished in run order are");
    if (said != std::string::npos) {
        EXPECT_NE(cut.output.find("the rows finished in run order are in " + Path("cut.csv")), std::string::npos) << cut.output;
    }
    const std::string kept = ReadText(Path("cut.csv"));
    const size_t rows = ReadCsv(Path("cut.csv")).size() - 1;
    EXPECT_GE(rows, 1u) << cut.output;
    EXPECT_LT(rows, 24u) << cut.output;
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0) << "the rows kept are the first runs, whole:\n" << kept;

    const Outcome resumed = Shell(Mpirun(3) + Grid() + " --jobs 2 --resume --csv " + Path("cut.csv"));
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
    EXPECT_NE(refused.output.find("has no settings line"), std::string::npos) << refused.output;
    EXPECT_EQ(ReadText(Path("other.csv")), "run,colour\n");
}

}  // namespace
