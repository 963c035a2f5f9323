#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "run/TrialStatistics.h"

namespace {

struct StatisticsCase {
    std::vector<double> values;
    double mean;
    double stdDev;
};

TEST(TrialStatisticsTest, MeanAndPopulationDeviation)
{
    const StatisticsCase cases[] = {
        {{10.0, 20.0}, 15.0, 5.0},
        {{100.0, 101.0}, 100.5, 0.5},
        {{7.25}, 7.25, 0.0},
        {{2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0}, 5.0, 2.0},
        {{}, 0.0, 0.0},
    };
    for (const StatisticsCase& c : cases) {
        const TrialStatistics s = ComputeTrialStatistics(c.values);
        EXPECT_DOUBLE_EQ(s.mean, c.mean);
        EXPECT_DOUBLE_EQ(s.stdDev, c.stdDev);
    }
    const TrialStatistics costs = ComputeTrialStatistics(std::vector<int64_t>{100, 101});
    EXPECT_DOUBLE_EQ(costs.mean, 100.5);
    EXPECT_DOUBLE_EQ(costs.stdDev, 0.5);
}

TEST(TrialStatisticsTest, SpreadIsMinMedianAndMax)
{
    const std::pair<std::vector<double>, TrialSpread> cases[] = {
        {{3.0, 1.0, 2.0}, {1.0, 2.0, 3.0}},
        {{4.0, 1.0, 3.0, 2.0}, {1.0, 2.5, 4.0}},
        {{7.0}, {7.0, 7.0, 7.0}},
        {{}, {0.0, 0.0, 0.0}},
    };
    for (const auto& [values, spread] : cases) {
        const TrialSpread s = ComputeTrialSpread(values);
        EXPECT_DOUBLE_EQ(s.min, spread.min);
        EXPECT_DOUBLE_EQ(s.median, spread.median);
        EXPECT_DOUBLE_EQ(s.max, spread.max);
    }
}

TEST(TrialStatisticsTest, CsvHasARowPerTrialThenTheSummaryRows)
{
    const std::vector<TrialRow> trials = {{1, 7, 110.0, 40, 31, 0.25}, {2, 8, 100.0, 60, 12, 0.5}};
    EXPECT_EQ(TrialsCsvText(trials, 100.0),
              "trial,seed,best length,gap (%),generations,generation of the best,time (s)\n"
              "1,7,110,10,40,31,0.250\n"
              "2,8,100,0,60,12,0.500\n"
              "mean,,105,,50,,\n"
              "standard deviation,,5,,10,,\n"
              "min,,100,,40,,\n"
              "median,,105,,50,,\n"
              "max,,110,,60,,\n");
    // Without an optimum the gap column stays empty.
    EXPECT_EQ(TrialsCsvText({trials[0]}, 0.0).substr(75, 21), "1,7,110,,40,31,0.250\n");
}

}  // namespace
