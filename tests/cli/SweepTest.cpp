// tessera-run --grid in one process: rows that name their settings, grids refused before any
// run, a sweep cut short and resumed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "TesseraRunFixture.h"

namespace {

using namespace tessera::cli_test;

class Sweep : public TesseraRun {
protected:
    // count options of ten values each.
    static std::string Axes(int count)
    {
        const char* const keys[] = {"crossover-prob", "mutation-prob", "cities", "individuals", "generations",
                                    "without-improvement", "city-seed", "trace-every", "evaluations", "time-limit"};
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += std::string(k > 0 ? ";" : "") + keys[k] + "=";
            for (int v = 1; v <= 10; ++v)
                text += (v > 1 ? "," : "") + std::to_string(k < 2 ? 0 : 10 + v) + (k < 2 ? "." + std::to_string(v - 1) : "");
        }
        return text;
    }
    std::string Grid() const
    {
        return "--grid \"crossover=ox,pmx;file=" + Sample("ulysses16.tsp") + "," + Sample("berlin52.tsp") +
               "\" --trials 3 --seed 40 --stop generations -g 30 -N 12";
    }
};

TEST_F(Sweep, EveryCombinationRunsItsTrialsWithSeedsByRunNumber)
{
    const Outcome run = Run(Grid() + " --csv " + Path("grid.csv"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto rows = ReadCsv(Path("grid.csv"));
    const std::vector<std::string> header = {"run", "crossover", "file", "trial", "seed", "best length",
                                             "gap (%)", "generations", "generation of the best"};
    ASSERT_EQ(rows.size(), 1u + 2 * 2 * 3);
    EXPECT_EQ(rows[0], header);
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        ASSERT_EQ(row.size(), header.size()) << "row " << r;
        const size_t run = r - 1;
        EXPECT_EQ(row[0], std::to_string(run + 1));
        EXPECT_EQ(row[1], run < 6 ? "ox" : "pmx");
        EXPECT_EQ(row[2], Sample(run % 6 < 3 ? "ulysses16.tsp" : "berlin52.tsp"));
        EXPECT_EQ(row[3], std::to_string(run % 3 + 1));
        EXPECT_EQ(row[4], std::to_string(40 + run));
        EXPECT_FALSE(row[6].empty()) << "the optimal tours next to the samples give the gap";
        EXPECT_EQ(row[7], "30");
    }
}

TEST_F(Sweep, ARunOfTheGridIsTheTrialRunOnItsOwn)
{
    ASSERT_EQ(Run(Grid() + " --csv " + Path("grid.csv")).status, 0);
    // Run 11: pmx on berlin52, trial 2, seed 50.
    ASSERT_EQ(Run("--crossover pmx --file " + Sample("berlin52.tsp") + " --seed 50 --stop generations -g 30 -N 12 --csv " +
                  Path("one.csv")).status, 0);
    const auto grid = ReadCsv(Path("grid.csv"));
    const auto one = ReadCsv(Path("one.csv"));
    EXPECT_EQ(grid[11][5], one[1][2]);  // best length
    EXPECT_EQ(grid[11][8], one[1][5]);  // generation of the best
}

// Each combination reads its own parameters file; the command line's options still apply and
// win over the file's, and the row is the run of that file on its own.
TEST_F(Sweep, AGridOverParameterFilesRunsEachFile)
{
    std::ofstream(Path("a.tessera")) << "cities = 30\nstop = generations\ngenerations = 5\ncrossover = pmx\n";
    std::ofstream(Path("b.tessera")) << "file = " << Sample("ulysses16.tsp") << "\nstop = generations\ngenerations = 50\n";
    ASSERT_EQ(Run("--grid \"config=" + Path("a.tessera") + "," + Path("b.tessera") + "\" -g 9 -N 8 --seed 3 --csv " +
                  Path("grid.csv")).status, 0);
    const auto grid = ReadCsv(Path("grid.csv"));
    ASSERT_EQ(grid.size(), 3u);
    for (int run = 1; run <= 2; ++run) {
        const std::string file = Path(run == 1 ? "a.tessera" : "b.tessera");
        EXPECT_EQ(grid[size_t(run)][1], file);
        const std::string one = Path("one.csv");
        ASSERT_EQ(Run("--config " + file + " -g 9 -N 8 --seed " + std::to_string(2 + run) + " --csv " + one).status, 0);
        const auto alone = ReadCsv(one);
        EXPECT_EQ(grid[size_t(run)][4], alone[1][2]) << file << ": best length";
        EXPECT_EQ(grid[size_t(run)][6], "9") << file << ": generations, from the command line";
    }
    EXPECT_NE(grid[1][4], grid[2][4]) << "30 random cities and ulysses16 are not one run";
}

TEST_F(Sweep, BadGridsAreRefusedBeforeAnyRun)
{
    std::ofstream(Path("pmx.tessera")) << "cities = 20\ncrossover = pmx\n";
    std::ofstream(Path("trials.tessera")) << "cities = 20\n\ntrials = 4\n";
    std::ofstream(Path("typo.tessera")) << "cities = 20\nmutaton = classic\n";
    const std::string rest = " --stop generations -g 5 --csv " + Path("never.csv");
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--grid \"colour=red\"", "tessera-run has no option --colour"},
        {"--grid \"c=ox\"", "tessera-run has no option --c"},
        {"--grid \"crossover=ox,zigzag\"", "crossover=zigzag"},
        {"--grid \"mutation-prob=0.1,2\"", "mutation-prob=2"},
        {"--grid \"representation=rcd;crossover=ox,pmx\"", "does not go with --representation rcd"},
        {"--grid \"trials=1,2\"", "--trials is an option of the sweep"},
        {"--grid \"jobs=1,2\"", "--jobs is an option of the sweep"},
        {"--grid \"crossover=ox\" --crossover pmx", "--crossover is given both in the grid and on its own"},
        {"--grid \"crossover\"", "is not KEY=VALUE"},
        {"--grid \"crossover=ox,\"", "crossover has an empty value"},
        {"--grid \"crossover=ox;crossover=cx\"", "crossover is given twice"},
        {"--grid \"crossover=ox\" --trace " + Path("t.csv"), "a sweep writes only --csv"},
        {"--grid \"file=" + Path("missing.tsp") + "\"", "missing.tsp"},
        // Counted before anything is made for them: 10^9 combinations.
        {"--grid \"" + Axes(9) + "\"", "more than 1000000 combinations"},
        // The file gives the cities: a count beside it would label rows with what did not apply.
        {"--grid \"file=" + Sample("ulysses16.tsp") + ";cities=10,20\"", "--cities sets the number of random cities"},
        // Parameters files, given once or swept: the file and its line are named.
        {"--config " + Path("pmx.tessera") + " --grid \"crossover=ox,cx\"",
         Path("pmx.tessera") + ", line 2: crossover is varied by --grid too"},
        {"--grid \"config=" + Path("pmx.tessera") + ";crossover=ox,cx\"", Path("pmx.tessera") + ", line 2: crossover is varied by --grid too"},
        {"--grid \"config=" + Path("trials.tessera") + "\"", Path("trials.tessera") + ", line 3: trials is set once for the whole sweep"},
        {"--grid \"config=" + Path("pmx.tessera") + "," + Path("typo.tessera") + "\"", Path("typo.tessera") + ", line 2: unknown key 'mutaton'"},
        {"--config " + Path("pmx.tessera") + " --grid \"config=" + Path("typo.tessera") + "\"", "--config is given both in the grid and on its own"},
    };
    for (const auto& c : cases) {
        const Outcome run = Run(c.arguments + rest);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_FALSE(std::filesystem::exists(Path("never.csv"))) << c.arguments;
    }
    EXPECT_NE(Run("--grid \"crossover=ox,pmx\"").output.find("--grid writes its rows to --csv FILE"), std::string::npos);
    const Outcome overwrite = Run("--grid \"config=" + Path("pmx.tessera") + "\" --csv " + Path("pmx.tessera"));
    EXPECT_NE(overwrite.output.find("--csv " + Path("pmx.tessera") + " is the input file"), std::string::npos) << overwrite.output;
    EXPECT_EQ(ReadText(Path("pmx.tessera")), "cities = 20\ncrossover = pmx\n");
    EXPECT_NE(Run("--resume --csv " + Path("never.csv")).output.find("--resume goes on with a sweep"), std::string::npos);
}

TEST_F(Sweep, ASweepCutShortKeepsItsRowsAndResumesToTheSameBytes)
{
    ASSERT_EQ(Run(Grid() + " --csv " + Path("whole.csv")).status, 0);
    const std::string whole = ReadText(Path("whole.csv"));

    // On one thread the run that dies is the fifth in run order.
    const Outcome cut = Shell("TESSERA_TEST_ABORT_AFTER=0:5 " + std::string(TESSERA_RUN) + " " + Grid() + " --jobs 1 --csv " + Path("cut.csv"));
    EXPECT_NE(cut.status, 0);
    const std::string kept = ReadText(Path("cut.csv"));
    EXPECT_EQ(ReadCsv(Path("cut.csv")).size(), 1u + 4u) << "the fifth run died before its row was written";
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0) << kept;

    const Outcome resumed = Run(Grid() + " --resume --csv " + Path("cut.csv"));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_NE(resumed.output.find("runs: 12 (8 run now, 4 found in the CSV)"), std::string::npos) << resumed.output;
    EXPECT_EQ(ReadText(Path("cut.csv")), whole);
}

TEST_F(Sweep, TwoThreadsWriteTheBytesOfOneAndResumeWhatTheyLeft)
{
    ASSERT_EQ(Run(Grid() + " --jobs 1 --csv " + Path("one.csv")).status, 0);
    const std::string one = ReadText(Path("one.csv"));
    const Outcome two = Run(Grid() + " --jobs 2 --csv " + Path("two.csv"));
    ASSERT_EQ(two.status, 0) << two.output;
    EXPECT_NE(two.output.find("threads of process 0: 2"), std::string::npos) << two.output;
    EXPECT_EQ(ReadText(Path("two.csv")), one);

    // Which runs are in when the process dies depends on the threads; the rows kept are the
    // first ones whole, and a resume on two threads makes the rest.
    const Outcome cut = Shell("TESSERA_TEST_ABORT_AFTER=0:5 " + std::string(TESSERA_RUN) + " " + Grid() + " --jobs 2 --csv " + Path("cut.csv"));
    EXPECT_NE(cut.status, 0);
    const std::string kept = ReadText(Path("cut.csv"));
    EXPECT_LT(ReadCsv(Path("cut.csv")).size(), 1u + 5u);
    EXPECT_EQ(one.compare(0, kept.size(), kept), 0) << kept;
    const Outcome resumed = Run(Grid() + " --jobs 2 --resume --csv " + Path("cut.csv"));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(ReadText(Path("cut.csv")), one);
}

TEST_F(Sweep, ResumeTakesTheSeedFromTheRowsAndRefusesAnotherSweep)
{
    const std::string grid = "--grid \"crossover=ox,pmx\" --trials 2 --stop generations -g 10 -N 10 --cities 12 --jobs 1";
    const Outcome cut = Shell("TESSERA_TEST_ABORT_AFTER=0:3 " + std::string(TESSERA_RUN) + " " + grid + " --seed 7 --csv " + Path("s.csv"));
    ASSERT_NE(cut.status, 0);
    ASSERT_EQ(Run(grid + " --seed 7 --csv " + Path("whole.csv")).status, 0);
    const std::string kept = ReadText(Path("s.csv"));

    EXPECT_NE(Run(grid + " --seed 8 --resume --csv " + Path("s.csv")).output.find("has seed 7 where this sweep has 8"), std::string::npos);
    EXPECT_NE(Run("--grid \"crossover=pmx,ox\" --trials 2 --stop generations -g 10 -N 10 --cities 12 --resume --csv " + Path("s.csv")).output.find("begun with other settings"), std::string::npos);
    EXPECT_NE(Run("--grid \"mutation=inversion\" --resume --csv " + Path("s.csv")).output.find("begun with other settings"), std::string::npos);
    EXPECT_EQ(ReadText(Path("s.csv")), kept) << "a refused resume leaves the file alone";

    // Without --seed the rows give it back.
    ASSERT_EQ(Run(grid + " --resume --csv " + Path("s.csv")).status, 0);
    EXPECT_EQ(ReadText(Path("s.csv")), ReadText(Path("whole.csv")));
}

// A resume takes only rows this sweep wrote: a file begun with other settings, a row changed
// by hand or cut into, or one with fields added is refused, naming the line, and left alone.
TEST_F(Sweep, ResumeRefusesOtherSettingsAndRowsThatDoNotRead)
{
    const Outcome made = Run(Grid() + " --csv " + Path("whole.csv"));
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string whole = ReadText(Path("whole.csv"));
    ASSERT_EQ(whole.rfind("# tessera-run sweep:", 0), 0u) << whole;
    const size_t row1 = whole.find('\n', whole.find('\n') + 1) + 1;  // after the settings and the header
    const size_t row2 = whole.find('\n', row1) + 1;
    const std::string first = whole.substr(row1, row2 - row1);
    const size_t bestField = [&] {
        size_t at = 0;
        for (int comma = 0; comma < 5; ++comma)
            at = first.find(',', at) + 1;
        return at;
    }();
    const struct {
        const char* name;
        std::string text;        // the file resumed
        std::string arguments;   // given instead of the sweep's own
        std::string message;
    } cases[] = {
        {"another -g", whole, "--grid \"crossover=ox,pmx;file=" + Sample("ulysses16.tsp") + "," + Sample("berlin52.tsp") +
                                 "\" --trials 3 --seed 40 --stop generations -g 31 -N 12",
         "begun with other settings"},
        {"no settings line", whole.substr(whole.find('\n') + 1), "", "has no settings line"},
        {"a changed best length", whole.substr(0, row1) + first.substr(0, bestField) + "1" + first.substr(bestField) + whole.substr(row2),
         "", "line 3 is not run 1 of this sweep: the gap"},
        {"a field added", whole.substr(0, row2 - 1) + ",GARBAGE\n" + whole.substr(row2), "",
         "line 3 is not run 1 of this sweep: it has 6 fields"},
        {"a seed that is no number", whole.substr(0, row1) + first.substr(0, bestField - 3) + "4x," + first.substr(bestField) + whole.substr(row2),
         "", "line 3 is not run 1 of this sweep: the seed"},
        {"settings columns of another run", whole.substr(0, row1) + whole.substr(row2), "", "line 3 is not run 1 of this sweep"},
    };
    for (const auto& c : cases) {
        std::ofstream(Path("resumed.csv"), std::ios::binary) << c.text;
        const Outcome resumed = Run((c.arguments.empty() ? Grid() : c.arguments) + " --resume --csv " + Path("resumed.csv"));
        EXPECT_NE(resumed.status, 0) << c.name;
        EXPECT_NE(resumed.output.find(c.message), std::string::npos) << c.name << "\n" << resumed.output;
        EXPECT_EQ(ReadText(Path("resumed.csv")), c.text) << c.name;
    }
}

// Two sweeps never write one CSV: the second is refused while the first holds the file.
TEST_F(Sweep, ASecondSweepOnTheSameCsvIsRefusedNamingTheFirst)
{
    const std::string grid = "--grid \"crossover=ox,pmx\" --cities 10 --stop generations -g 2000000000 --time-limit 20 -q --csv " +
                             Path("s.csv");
    const Outcome first = Shell("(" + std::string(TESSERA_RUN) + " " + grid + " >/dev/null 2>&1 & echo $!)");
    const std::string pid = first.output.substr(0, first.output.find('\n'));
    for (int wait = 0; wait < 200 && !std::filesystem::exists(Path("s.csv")); ++wait)
        ::usleep(50000);
    const Outcome second = Run(grid);
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.output.find("is being written by tessera-run process " + pid), std::string::npos) << second.output;
    Shell("kill -TERM " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done");
    EXPECT_FALSE(std::filesystem::exists(Path("s.csv.lock"))) << "the lock goes with the run that held it";
}

}  // namespace
