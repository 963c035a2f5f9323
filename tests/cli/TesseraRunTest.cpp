// tessera-run as a user runs it: files it writes read back, budgets stop runs, errors fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TesseraRunFixture.h"
#include "problem/Choices.h"
#include "problem/Tsplib.h"

namespace {

using namespace tessera::cli_test;

// Three seeded trials go through a CSV and are read back cell by cell, so the column order, the
// order of the statistics and the seed numbering are all fixed here; a change to the CSV layout
// has to be made in this test too.
TEST_F(TesseraRun, TrialCsvHasItsDeclaredColumnsAndTheSummary)
{
    const Outcome run = Run("--file " + Sample("berlin52.tsp") + " --trials 3 --seed 11 --stop generations -g 30 -N 12 --csv " + Path("trials.csv"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto rows = ReadCsv(Path("trials.csv"));
    // One header, three trials and five statistics make nine rows. It is an ASSERT because the
    // fixed indices below, up to rows[8], would otherwise read past the end.
    ASSERT_EQ(rows.size(), 1u + 3u + 5u);
    const std::vector<std::string> header = {"trial", "seed", "best length", "gap (%)", "generations", "generation of the best", "time (s)"};
    EXPECT_EQ(rows[0], header);
    // The statistics rows must be as wide as the trials. ReadCsv adds an empty field after a
    // trailing comma, so a blank last cell still counts as a column.
    for (size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].size(), header.size()) << "row " << r;
    for (int trial = 1; trial <= 3; ++trial) {
        const auto& row = rows[size_t(trial)];
        EXPECT_EQ(row[0], std::to_string(trial));
        // Trial t runs on the seed of the command line plus t - 1, so --seed 11 gives 11, 12 and
        // 13.
        EXPECT_EQ(row[1], std::to_string(10 + trial));
        EXPECT_EQ(row[4], "30");
        const double length = std::stod(row[2]);
        // 7542 is the known optimal length of berlin52, and the gap is the excess over it in
        // percent: a length of 7919.1 would give 5. The gap is recomputed from the length as
        // printed, so both cells need enough digits to agree within 1e-9.
        EXPECT_NEAR(std::stod(row[3]), (length - 7542.0) / 7542.0 * 100.0, 1e-9);
        EXPECT_LE(std::stoi(row[5]), 30);
    }
    const std::vector<std::string> statistics = {"mean", "standard deviation", "min", "median", "max"};
    // Row 0 is the header and rows 1 to 3 are the trials, so the statistics begin at row 4 and end
    // with the maximum in row 8.
    for (size_t k = 0; k < statistics.size(); ++k)
        EXPECT_EQ(rows[4 + k][0], statistics[k]);
    EXPECT_EQ(rows[4][4], "30");  // mean of the generations
}

TEST_F(TesseraRun, SameSeedGivesTheSameTrials)
{
    // The cities and the trials have separate seeds, and both are fixed. The string ends in "--csv
    // " so that each run can append its own path.
    const std::string arguments = "--cities 25 --trials 2 --seed 4 --city-seed 9 --stop generations -g 40 --csv ";
    ASSERT_EQ(Run(arguments + Path("a.csv")).status, 0);
    ASSERT_EQ(Run(arguments + Path("b.csv")).status, 0);
    const auto a = ReadCsv(Path("a.csv"));
    const auto b = ReadCsv(Path("b.csv"));
    ASSERT_EQ(a.size(), b.size());
    // Only the two trial rows are compared, and only their first six columns: the seventh is the
    // measured time, which differs from run to run.
    for (size_t r = 1; r <= 2; ++r)
        EXPECT_EQ(std::vector<std::string>(a[r].begin(), a[r].begin() + 6), std::vector<std::string>(b[r].begin(), b[r].begin() + 6));
}

// Trials on two threads against the same trials on one: every file the same, but for the time
// each trial took.
TEST_F(TesseraRun, TrialsOnTwoThreadsWriteWhatOneThreadWrites)
{
    const std::vector<std::string> header = {"trial", "seed", "best length", "gap (%)", "generations", "generation of the best", "time (s)"};
    const size_t timeColumn = 6;
    const struct {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"an instance, path and OX", "--file " + Sample("berlin52.tsp") + " -N 16 --stop generations -g 60"},
        {"random cities, RCD and variable mutation", "--cities 30 --city-seed 4 -N 14 --representation rcd --variable-mutation --stop generations -g 50"},
        {"no-improvement stop within a work budget", "--cities 25 --city-seed 2 -N 12 -c pmx -w 15 --evaluations 2400"},
    };
    for (const auto& c : cases) {
        // The first index is the run, 0 for one thread and 1 for two; then come the row and the
        // column. trace and tour use the same first index.
        std::vector<std::vector<std::vector<std::string>>> csv;
        std::vector<std::string> trace, tour;
        for (const char* jobs : {"1", "2"}) {
            // The tag keeps the files of the two runs apart, as in jobs1.csv and jobs2.csv. The
            // names come back in the next case, so the contents are read into memory straight
            // after each run.
            const std::string tag = std::string("jobs") + jobs;
            const Outcome run = Run(c.arguments + " --trials 8 --seed 21 --jobs " + jobs + " --csv " + Path(tag + ".csv") + " --trace " +
                                    Path(tag + ".trace") + " --trace-every 3 --tour-out " + Path(tag + ".tour"));
            ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
            csv.push_back(ReadCsv(Path(tag + ".csv")));
            trace.push_back(ReadText(Path(tag + ".trace")));
            tour.push_back(ReadText(Path(tag + ".tour")));
        }
        // A header, eight trials and five statistics give 14 rows; row 8 is therefore the last
        // trial and rows 9 to 13 are the statistics.
        ASSERT_EQ(csv[0].size(), 1u + 8u + 5u) << c.name;
        ASSERT_EQ(csv[1].size(), csv[0].size()) << c.name;
        EXPECT_EQ(csv[1][0], header) << c.name;
        for (size_t r = 1; r < csv[0].size(); ++r) {
            ASSERT_EQ(csv[1][r].size(), header.size()) << c.name << ", row " << r;
            for (size_t column = 0; column < header.size(); ++column) {
                // The time is skipped in the trial rows 1 to 8 only. In the statistics rows that
                // cell is compared as well, so it must not depend on measured times.
                if (column != timeColumn || r > 8) {
                    EXPECT_EQ(csv[1][r][column], csv[0][r][column]) << c.name << ", row " << r << ", " << header[column];
                }
            }
        }
        // With two threads a later trial can finish before an earlier one, yet the rows must stand
        // in trial order, not in order of completion.
        EXPECT_EQ(csv[1][8][0], "8") << c.name << ": trial order";
        // The trace is compared byte for byte with no column left out, so nothing measured, such
        // as a time, may be written to it.
        EXPECT_EQ(trace[1], trace[0]) << c.name;
        EXPECT_EQ(tour[1], tour[0]) << c.name;
    }
}

TEST_F(TesseraRun, BestTourReadsBackWithTheReportedLength)
{
    const Outcome run = Run("--file " + Sample("att48.tsp") + " --trials 2 --seed 3 -g 20 --stop generations --csv " + Path("t.csv") +
                            " --tour-out " + Path("best.tour"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto tour = tessera::ReadTsplibTourFile(Path("best.tour"));
    // The value of a failed read must not be used, so the test stops here with the reader's own
    // message.
    ASSERT_TRUE(tour.ok()) << tour.error;
    const auto instance = tessera::ReadTsplibFile(Sample("att48.tsp"));
    const auto rows = ReadCsv(Path("t.csv"));
    // The length is computed afresh from the cities in the tour file and must equal the reported
    // minimum. Row 1 + 2 + 2 skips the header, the two trials, the mean and the standard
    // deviation. Distances in this instance are whole numbers, so exact equality is sound.
    EXPECT_EQ(double(tessera::TsplibTourLength(instance.value.metric, instance.value.points, tour.value.cities)), std::stod(rows[1 + 2 + 2][2]))
        << "the row of the minimum";
}

TEST_F(TesseraRun, TraceHasARowForEveryNthGeneration)
{
    ASSERT_EQ(Run("--cities 15 --seed 2 --stop generations -g 20 --trace " + Path("trace.csv") + " --trace-every 5").status, 0);
    const auto rows = ReadCsv(Path("trace.csv"));
    ASSERT_EQ(rows.size(), 1u + 5u);  // generations 0, 5, 10, 15, 20
    EXPECT_EQ(rows[0].size(), 7u);
    // Column 1 of the trace holds the generation, and the last row must be the final one, 20.
    EXPECT_EQ(rows[5][1], "20");
}

TEST_F(TesseraRun, TracingLeavesTheTrialsAsTheyWere)
{
    // The two runs differ only in --trace. If tracing drew from the trials' random numbers or
    // changed their populations, the lengths or the generation of the best would drift apart.
    const std::string arguments = "--cities 30 --trials 2 --seed 8 --stop generations -g 60 --csv ";
    ASSERT_EQ(Run(arguments + Path("plain.csv")).status, 0);
    ASSERT_EQ(Run(arguments + Path("traced.csv") + " --trace " + Path("trace.csv")).status, 0);
    const auto plain = ReadCsv(Path("plain.csv"));
    const auto traced = ReadCsv(Path("traced.csv"));
    ASSERT_EQ(plain.size(), traced.size());
    for (size_t r = 1; r <= 2; ++r)
        EXPECT_EQ(std::vector<std::string>(plain[r].begin(), plain[r].begin() + 6),
                  std::vector<std::string>(traced[r].begin(), traced[r].begin() + 6));
}

TEST_F(TesseraRun, EvaluationBudgetStopsTheRun)
{
    // 10 individuals: generation 0 and 9 more make 100 evaluations.
    ASSERT_EQ(Run("--cities 20 -N 10 --seed 1 --stop generations -g 1000000 --evaluations 100 --csv " + Path("e.csv")).status, 0);
    // The limit of 1000000 generations is far out of reach, so the 9 in the generations column can
    // come only from the evaluation budget.
    EXPECT_EQ(ReadCsv(Path("e.csv"))[1][4], "9");
}

TEST_F(TesseraRun, TimeLimitStopsARunThatWouldNotEnd)
{
    const Outcome run = Run("--cities 20 --seed 1 --stop generations -g 2000000000 --time-limit 0.2 --csv " + Path("t.csv"));
    // Reaching the time limit is a normal end: the status is 0 and the CSV is still written.
    ASSERT_EQ(run.status, 0) << run.output;
    // How many generations fit into 0.2 seconds depends on the machine, so only an upper bound is
    // checked.
    EXPECT_LT(std::stoll(ReadCsv(Path("t.csv"))[1][4]), 2000000000LL);
}

TEST_F(TesseraRun, RandomCitiesWrittenOutReadBackAsACityFile)
{
    ASSERT_EQ(Run("--cities 12 --city-seed 5 --seed 1 -g 5 --stop generations --cities-out " + Path("c.mst")).status, 0);
    const Outcome again = Run("--file " + Path("c.mst") + " --seed 1 -g 5 --stop generations");
    EXPECT_EQ(again.status, 0) << again.output;
    // The second command gives no number of cities, so the 12 must have come from the file. The
    // spaces belong to the printed label and have to match exactly.
    EXPECT_NE(again.output.find("Cities num.      = 12"), std::string::npos);
}

// The operator names of --help and of --crossover and --mutation come from the one table.
TEST_F(TesseraRun, HelpNamesEveryOperatorOfTheTable)
{
    const Outcome help = Run("--help");
    ASSERT_EQ(help.status, 0) << help.output;
    // An operator added to the table but missing from the help text fails here without any change
    // to the test.
    for (const tessera::OperatorName& op : tessera::Operators())
        EXPECT_NE(help.output.find(op.cliName), std::string::npos) << op.cliName;
    // This grouping by representation is spelled out, so a new operator in the help needs this
    // string changed as well.
    EXPECT_NE(help.output.find("ox, cx, pmx, heuristic, erx (path) or classic (ordinal, rcd)"), std::string::npos)
        << help.output;
    // The name must also work as an option value: erx is accepted in lower case and printed back
    // as ERX.
    const Outcome erx = Run("--cities 20 --seed 3 -N 10 --crossover erx --stop generations -g 20");
    EXPECT_EQ(erx.status, 0) << erx.output;
    EXPECT_NE(erx.output.find("Crossing type    = ERX"), std::string::npos) << erx.output;
}

// Each scheme is named in the printed parameters (the roulette, the classic one, is not), a
// fixed seed repeats its run, and a sweep over the schemes gives each row the run of its scheme.
TEST_F(TesseraRun, SelectionSchemesAreNamedRepeatedAndSwept)
{
    const std::string common = "-n 30 -N 20 --stop generations -g 60 --seed 11 --quiet";
    const struct {
        const char* options;
        const char* line;
    } schemes[] = {
        {"--selection roulette --tournament-size 3", nullptr},
        {"--selection tournament --tournament-size 3", "   Selection type   = Tournament, size 3\n"},
        {"--selection ranking --selection-pressure 1.8", "   Selection type   = Linear ranking, pressure 1.8\n"},
    };
    std::vector<std::string> best;
    for (const auto& scheme : schemes) {
        const Outcome first = Run(common + " " + scheme.options + " --csv " + Path("first.csv"));
        const Outcome again = Run(common + " " + scheme.options + " --csv " + Path("again.csv"));
        ASSERT_EQ(first.status, 0) << first.output;
        // Both sides are booleans: the label must be absent exactly when the scheme has no
        // expected line, which is the roulette's case.
        EXPECT_EQ(first.output.find("Selection type") == std::string::npos, scheme.line == nullptr) << first.output;
        if (scheme.line) {
            // The search text joins two lines, so the scheme must be printed directly below the
            // selection setting and not just somewhere in the output.
            EXPECT_NE(first.output.find(std::string("   Selection        = 1\n") + scheme.line), std::string::npos)
                << first.output;
        }
        best.push_back(ReadCsv(Path("first.csv"))[1][2]);
        EXPECT_EQ(ReadCsv(Path("again.csv"))[1][2], best.back()) << scheme.options;
    }
    // Run r of the sweep has seed 11 + r - 1: the first is the roulette's run above.
    const Outcome sweep = Run(common + " --grid \"selection=roulette,tournament\" --tournament-size 3 --csv " + Path("s.csv"));
    ASSERT_EQ(sweep.status, 0) << sweep.output;
    const auto rows = ReadCsv(Path("s.csv"));
    // A header and one row per scheme; the settings line that a sweep writes is dropped by
    // ReadCsv.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "selection");
    EXPECT_EQ(rows[1][1], "roulette");
    EXPECT_EQ(rows[2][1], "tournament");
    // Only the roulette can be compared with its single run. The tournament row has seed 12, while
    // best[1] came from seed 11.
    EXPECT_EQ(rows[1][4], best[0]);
}

// Memory that runs out during a generation ends the experiment with a message and a failure
// status, on the calling thread and on a thread of --jobs alike, for either generation model.
TEST_F(TesseraRun, MemoryRunningOutMidRunFailsTheTrialWithAMessage)
{
    for (const char* run : {"-n 30 -N 10 --stop generations -g 50 --trials 3 --seed 2 --jobs 1",
                            "-n 30 -N 10 --stop generations -g 50 --trials 3 --seed 2 --jobs 2",
                            "-n 60 -N 20 --algorithm eax --trials 2 --seed 2 --jobs 2"}) {
        // Shell is used because the variable has to stand before the program name, where Run
        // leaves no room. In 2:3 the first number is the trial and the second the generation, as
        // the expected message shows.
        const Outcome outcome = Shell("TESSERA_TEST_NO_MEMORY_AT=2:3 " + std::string(TESSERA_RUN) + " " + run);
        // Exactly 1 tells an orderly failure from a crash, since a process ended by a signal comes
        // back as -1 or as the shell's 128 plus the signal number.
        EXPECT_EQ(outcome.status, 1) << run << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find("trial 2 failed: there was not enough memory to go on after generation 3"), std::string::npos)
            << run << "\n" << outcome.output;
    }
}

struct FailureCase {
    // This becomes the last part of the test's name, so GoogleTest needs it unique and free of
    // spaces and punctuation.
    const char* name;
    // DIR in the arguments or the message stands for the test's scoped folder, whose path is not
    // known until the test runs.
    std::string arguments;
    // A part of the output that must appear, not the whole of it.
    std::string message;
};

class TesseraRunFails : public TesseraRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TesseraRunFails, ExitsWithAFailureAndSaysWhy)
{
    // The y stands on the seventh line of the file, which is the 7 in the expected "bad.tsp:7:".
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(Path("bad.tsp")) << "NAME: b\nTYPE: TSP\nDIMENSION: 2\nEDGE_WEIGHT_TYPE: EUC_2D\nNODE_COORD_SECTION\n1 0 0\n2 0 y\n";
    std::ofstream(Path("explicit.tsp")) << "NAME: e\nTYPE: TSP\nDIMENSION: 2\nEDGE_WEIGHT_TYPE: EXPLICIT\n";
    std::string arguments = GetParam().arguments;
    std::string message = GetParam().message;
    // Each pass replaces the first DIR left and searches again from the start, until none remains.
    // This relies on the folder's own path not containing DIR.
    for (std::string* text : {&arguments, &message})
        for (size_t at; (at = text->find("DIR")) != std::string::npos;)
            text->replace(at, 3, folder.string());
    const Outcome run = Run(arguments);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
}

// Cases that combine --file with --cities-out or --city-seed name the malformed bad.tsp on purpose
// of the check: the clash of options must be reported even though the file is unreadable as an
// instance. Numeric cases sit just outside the range, such as 11 where 10 is the largest
// tournament. The lambda at the end turns each case's name into its test's suffix, so a failure
// reads as .../ZeroJobs instead of a bare index.
INSTANTIATE_TEST_SUITE_P(
    Cli, TesseraRunFails,
    ::testing::Values(FailureCase{"MalformedInstance", "--file DIR/bad.tsp", "DIR/bad.tsp:7: a co-ordinate is not a number"},
                      FailureCase{"UnsupportedMetric", "--file DIR/explicit.tsp", "DIR/explicit.tsp:4: not supported: EDGE_WEIGHT_TYPE EXPLICIT"},
                      FailureCase{"CitiesOutWithAFile", "--file DIR/bad.tsp --cities-out DIR/c.mst", "does not go with --file"},
                      FailureCase{"CitySeedWithAFile", "--file DIR/bad.tsp --city-seed 3", "does not go with --file"},
                      FailureCase{"OutputIntoAMissingFolder", "--cities 5 -g 2 --stop generations --csv DIR/no/such/t.csv", "DIR/no/such/t.csv:"},
                      FailureCase{"TraceIntoAMissingFolder", "--cities 5 -g 2 --stop generations --trace DIR/no/such/t.csv", "DIR/no/such/t.csv:"},
                      FailureCase{"OutputOverADevice", "--cities 5 -g 2 --stop generations --tour-out /dev/null", "/dev/null: not a regular file"},
                      FailureCase{"ZeroTrials", "--trials 0", "--trials"},
                      FailureCase{"ErxWithACode", "--crossover erx --representation rcd", "--crossover erx does not go with --representation rcd"},
                      FailureCase{"OxNamedWithACode", "--crossover ox --representation ordinal", "--crossover ox does not go with --representation ordinal"},
                      FailureCase{"ZeroJobs", "--jobs 0", "'0' is not a whole number from 1 to 1024"},
                      FailureCase{"JobsInWords", "--jobs two", "'two' is not a whole number from 1 to 1024"},
                      FailureCase{"UnknownSelection", "--selection lottery", "lottery"},
                      FailureCase{"TournamentTooLarge", "--tournament-size 11", "'11' is not a whole number from 2 to 10"},
                      FailureCase{"PressureAboveTwo", "--selection-pressure 2.5", "'2.5' is not a number from 1 to 2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
