// tessera-run --compare: methods as parameters files, each run with the same seeds scheme as a
// sweep; the runs kept so a stopped comparison goes on; the report made from the runs alone.
#include <gtest/gtest.h>

#include <fstream>

#include "TesseraRunFixture.h"

namespace {

using namespace tessera::cli_test;

class Compare : public TesseraRun {
protected:
    void SetUp() override
    {
        std::ofstream(Path("OX.params")) << "crossover = ox\nindividuals = 16\nstop = generations\ngenerations = 40\n";
        std::ofstream(Path("PMX.params")) << "crossover = pmx\nindividuals = 16\nstop = generations\ngenerations = 40\n";
        std::ofstream(Path("EAX.params")) << "algorithm = eax\nindividuals = 20\n";
    }
    std::string Methods() const
    {
        return "--compare " + Path("OX.params") + " " + Path("PMX.params") + " " + Path("EAX.params") + " --file " +
               Sample("berlin52.tsp") + " --seed 5";
    }
    // The best length of every run, in run order.
    static std::vector<std::string> BestLengths(const std::string& runsPath)
    {
        std::vector<std::string> lengths;
        const auto rows = ReadCsv(runsPath);
        for (size_t r = 1; r < rows.size(); ++r)
            lengths.push_back(rows[r].at(4));
        return lengths;
    }
};

TEST_F(Compare, WritesTheRunsTheTableThePairwiseTestsAndTheFigures)
{
    // Six runs a method: with four, no difference could reach 5 % after Holm's correction.
    const Outcome run = Run(Methods() + " --seeds 6 --out " + Path("out") + " --report " + Path("paper"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto runs = ReadCsv(Path("out/runs.csv"));
    ASSERT_EQ(runs.size(), 1u + 3 * 6);
    EXPECT_EQ(runs[0].back(), "curve");
    for (size_t r = 1; r < runs.size(); ++r) {
        ASSERT_EQ(runs[r].size(), 10u);
        EXPECT_EQ(runs[r][1], Path(r <= 6 ? "OX.params" : r <= 12 ? "PMX.params" : "EAX.params"));
    }
    const auto summary = ReadCsv(Path("paper/summary.csv"));
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary[1][0], "OX");
    EXPECT_EQ(summary[3][0], "EAX");
    EXPECT_EQ(summary[3][7], "6") << "the EAX GA finds berlin52's optimum in every run";
    const std::string pairs = ReadText(Path("paper/pairs.csv"));
    EXPECT_NE(pairs.find("EAX is better than OX"), std::string::npos) << pairs;
    for (const char* figure : {"bands-seconds.svg", "bands-generations.svg", "final.svg", "target.svg"})
        EXPECT_EQ(ReadText(Path(std::string("paper/") + figure)).rfind("<svg", 0), 0u) << figure;
    EXPECT_NE(run.output.find("EAX is better than PMX"), std::string::npos) << run.output;
}

TEST_F(Compare, AStoppedComparisonRunsOnlyTheMissingRuns)
{
    ASSERT_EQ(Run(Methods() + " --seeds 3 --out " + Path("whole")).status, 0);
    ASSERT_EQ(Run(Methods() + " --seeds 3 --out " + Path("cut")).status, 0);
    // Cut after the settings line, the header and four runs, as a stop in the middle leaves it.
    std::string text = ReadText(Path("cut/runs.csv")), kept;
    for (int line = 0; line < 6; ++line) {
        const size_t end = text.find('\n');
        kept += text.substr(0, end + 1);
        text.erase(0, end + 1);
    }
    std::ofstream(Path("cut/runs.csv"), std::ios::trunc) << kept;
    const Outcome resumed = Run(Methods() + " --seeds 3 --out " + Path("cut"));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_NE(resumed.output.find("runs: 9 (5 run now, 4 found in the CSV)"), std::string::npos) << resumed.output;
    EXPECT_EQ(BestLengths(Path("cut/runs.csv")), BestLengths(Path("whole/runs.csv")));
    EXPECT_EQ(ReadText(Path("cut/pairs.csv")), ReadText(Path("whole/pairs.csv")));
}

TEST_F(Compare, AComparisonThatCannotBeMadeIsRefusedBeforeAnyRun)
{
    std::filesystem::create_directory(Path("other"));
    std::ofstream(Path("other/OX.params")) << "crossover = pmx\n";
    const std::pair<std::string, std::string> cases[] = {
        {Methods() + " --seeds 2", "--compare writes its runs and report to --out FOLDER"},
        {"--compare " + Path("OX.params") + " " + Path("other/OX.params") + " --out " + Path("o"),
         "two methods are named OX"},
        {Methods() + " --out " + Path("o") + " --grid crossover=ox,pmx", "--compare does not go with --grid"},
        {Methods() + " --out " + Path("o") + " --csv " + Path("a.csv"), "--compare writes its runs to --out FOLDER/runs.csv"},
        {Methods() + " --out " + Path("o") + " --seeds 2 --trials 3", "--seeds and --trials say the same"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome run = Run(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("o/runs.csv")));
}

}  // namespace
