// tessera-run with the solving methods: the EAX GA and 2-opt + Or-opt, as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TesseraRunFixture.h"
#include "problem/Metric.h"
#include "problem/Tsplib.h"

namespace {

using namespace tessera::cli_test;

// The rows of a trials CSV without the time column, which no two runs share.
std::vector<std::vector<std::string>> WithoutTimes(std::vector<std::vector<std::string>> rows)
{
    for (auto& row : rows)
        if (!row.empty())
            row.pop_back();
    return rows;
}

TEST_F(TesseraRun, EaxReachesTheOptimumOfSmallInstancesAndStopsThere)
{
    struct Case {
        const char* file;
        const char* optimum;
    };
    for (const Case c : {Case{"berlin52.tsp", "7542"}, Case{"kroA100.tsp", "21282"}}) {
        const Outcome run = Run(std::string("--file ") + Sample(c.file) + " --algorithm eax -N 30 --seed 3 -j 1 "
                                "--stop-at-optimum --evaluations 2000000 --quiet --csv " + Path("eax.csv"));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("stop: once the population has converged"), std::string::npos) << run.output;
        const auto rows = ReadCsv(Path("eax.csv"));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[1][2], c.optimum) << c.file;
        EXPECT_EQ(rows[1][3], "0") << c.file;
        EXPECT_NE(run.output.find("edges not in the optimal tour: 0\n"), std::string::npos) << run.output;
    }
    // A short run of the classic GA ends far from it, and says by how many edges.
    const Outcome classic = Run("--file " + Sample("kroA100.tsp") + " --stop generations -g 20 --seed 3 --quiet");
    const size_t at = classic.output.find("edges not in the optimal tour: ");
    ASSERT_NE(at, std::string::npos) << classic.output;
    EXPECT_GT(std::stoi(classic.output.substr(at + 31)), 50) << classic.output;
}

TEST_F(TesseraRun, EaxOnTwoThreadsMakesTheRunOfOneThread)
{
    const std::string arguments = "--file " + Sample("a280.tsp") + " --algorithm eax -N 20 --children 10 --seed 8 "
                                  "--stop generations -g 15 --quiet --trials 2 --csv ";
    ASSERT_EQ(Run(arguments + Path("one.csv") + " -j 1").status, 0);
    ASSERT_EQ(Run(arguments + Path("two.csv") + " -j 2").status, 0);
    EXPECT_EQ(WithoutTimes(ReadCsv(Path("one.csv"))), WithoutTimes(ReadCsv(Path("two.csv"))));
}

TEST_F(TesseraRun, ConvergenceFileListsEachImprovementOnce)
{
    // a280, not a smaller instance: the run must improve several times, and a population of 2-opt
    // and Or-opt tours of kroA100 may hold its optimum after the first generation.
    const Outcome run = Run("--file " + Sample("a280.tsp") + " --algorithm eax -N 20 --seed 5 --stop generations "
                            "-g 40 --quiet --convergence " + Path("conv.csv"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto rows = ReadCsv(Path("conv.csv"));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"trial", "seconds", "best length", "gap (%)"}));
    for (size_t r = 2; r < rows.size(); ++r) {
        EXPECT_LT(std::stod(rows[r][2]), std::stod(rows[r - 1][2])) << "row " << r;
        EXPECT_GE(std::stod(rows[r][1]), std::stod(rows[r - 1][1])) << "row " << r;
    }
}

TEST_F(TesseraRun, SolvingChoicesThatDoNotFitAreRefused)
{
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--algorithm eax -r ordinal", "The EAX GA works on the path representation"},
        {"--stop converged", "The stop on convergence goes with the EAX GA"},
        {"--algorithm eax --children 0", "--children"},
        {"--algorithm genetic", "--algorithm"},
    };
    for (const Case& c : cases) {
        const Outcome run = Run("-n 20 --quiet " + c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
}

// The memetic GA and improved first tours, for each representation: the runs work and never
// lose their best tour.
TEST_F(TesseraRun, LocalSearchChoicesRunWithEveryRepresentation)
{
    for (const char* representation : {"path", "ordinal", "rcd"}) {
        for (const char* init : {"random-2opt", "closest-2opt"}) {
            const Outcome run = Run(std::string("--file ") + Sample("berlin52.tsp") + " -r " + representation +
                                    " --init " + init + " --optimization 2opt -N 10 --seed 2 --stop generations -g 5"
                                    " --quiet --csv " + Path("memetic.csv"));
            ASSERT_EQ(run.status, 0) << representation << " " << init << ": " << run.output;
            const auto rows = ReadCsv(Path("memetic.csv"));
            // 2-opt and Or-opt tours of berlin52 lie within a few per cent of the optimum.
            EXPECT_LT(std::stod(rows[1][3]), 10.0) << representation << " " << init;
        }
    }
}

}  // namespace

namespace {

// Beyond the classic GA's 32,767 cities: the EAX GA reads a 40,000-city instance, runs a few
// generations and writes its tour, which reads back as a whole tour of the length reported;
// the classic GA refuses the instance and names its limit and the EAX GA.
TEST_F(TesseraRun, EaxTakesInstancesBeyondTheClassicLimit)
{
    const int cities = 40000;
    std::string instance = "NAME : big\nTYPE : TSP\nDIMENSION : " + std::to_string(cities)
                           + "\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n";
    uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int(state >> 40) % 1000000;
    };
    for (int i = 1; i <= cities; ++i)
        instance += std::to_string(i) + " " + std::to_string(next()) + " " + std::to_string(next()) + "\n";
    instance += "EOF\n";
    {
        std::ofstream file(Path("big.tsp"));
        file << instance;
    }

    const Outcome classic = Run("--file " + Path("big.tsp") + " -N 4 --quiet");
    EXPECT_NE(classic.status, 0);
    EXPECT_NE(classic.output.find("32767 for the classic GA; the EAX GA takes up to"), std::string::npos) << classic.output;

    const Outcome run = Run("--file " + Path("big.tsp") + " --algorithm eax -N 4 --children 2 --seed 2 -j 2 "
                            "--stop generations -g 2 --quiet --csv " + Path("big.csv") + " --tour-out " + Path("big.tour"));
    ASSERT_EQ(run.status, 0) << run.output;
    const tessera::TsplibRead<tessera::TsplibTour> tour = tessera::ReadTsplibTourFile(Path("big.tour"));
    ASSERT_TRUE(tour.ok()) << tour.error;
    ASSERT_EQ(tour.value.cities.size(), size_t(cities));
    const tessera::TsplibRead<tessera::TsplibInstance> read = tessera::ReadTsplibFile(Path("big.tsp"));
    ASSERT_TRUE(read.ok()) << read.error;
    const auto rows = ReadCsv(Path("big.csv"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1][2], std::to_string(tessera::TsplibTourLength(read.value.metric, read.value.points, tour.value.cities)));
}

}  // namespace
