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

}  // namespace
