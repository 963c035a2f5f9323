// Every numeric option reads its value the same way: decimal only, the whole text, no NaN or
// infinity, no leading zero; and an option that would not apply is refused rather than ignored.
#include <gtest/gtest.h>

#include "TesseraRunFixture.h"

namespace {

using namespace tessera::cli_test;

TEST_F(TesseraRun, NumericOptionsRefuseTheSameTexts)
{
    const char* const options[] = {"--cities", "--individuals", "--generations", "--without-improvement", "--seed",
                                   "--city-seed", "--optimum", "--trials", "--trace-every", "--time-limit",
                                   "--evaluations", "--jobs", "--crossover-prob", "--mutation-prob"};
    // A leading zero would read as octal in the conversion of whole numbers ("010" as 8).
    const char* const texts[] = {"nan", "inf", "0x10", " 7", "7 ", "+7", "7x", "", "010"};
    for (const char* option : options)
        for (const char* text : texts) {
            const Outcome run = Run(std::string(option) + " '" + text + "' --stop generations -g 1 -n 5");
            EXPECT_EQ(run.status, 105) << option << " '" << text << "'\n" << run.output;
            EXPECT_NE(run.output.find(std::string(option) + ": "), std::string::npos) << option << " '" << text << "'\n" << run.output;
        }
}

TEST_F(TesseraRun, ACityCountBesideAFileIsRefused)
{
    const Outcome run = Run("--file " + Sample("ulysses16.tsp") + " --cities 10 -g 1 --stop generations");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("--cities sets the number of random cities; it does not go with --file"), std::string::npos)
        << run.output;
}

}  // namespace
