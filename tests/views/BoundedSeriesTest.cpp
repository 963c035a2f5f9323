#include <QCoreApplication>
#include <QMdiArea>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <gtest/gtest.h>

#include "core/EngineProbe.h"
#include "random/Random.h"
#include "views/BoundedSeries.h"
#include "views/UnitWykres.h"
#include "tests/views/GraphLogTestSupport.h"

namespace {

struct Shape {
    const char* name;
    std::function<double(int)> value;
};

// Values of generation g: a wave with noise, a falling best length with plateaus, a constant.
const Shape Shapes[] = {
    {"wave", [](int g) { return std::sin(g * 0.05) * 100 + ((g * 7919) % 13); }},
    {"falling", [](int g) { return 50000.0 - 10.0 * (g / 17); }},
    {"constant", [](int) { return 42.0; }},
    {"spikes", [](int g) { return g % 101 == 0 ? 1e6 : (g % 37 == 0 ? -1e6 : 1.0); }},
};

class BoundedSeriesTest : public ::testing::TestWithParam<Shape> {};

TEST_P(BoundedSeriesTest, KeepsEveryPointUpToTheBound)
{
    BoundedSeries store(16);
    QCPGraphDataContainer data;
    for (int g = 0; g < 16; ++g)
        store.Add(data, g, GetParam().value(g));
    ASSERT_EQ(data.size(), 16);
    EXPECT_FALSE(store.Merged());
    for (int g = 0; g < 16; ++g) {
        EXPECT_EQ(data.at(g)->key, g);
        EXPECT_EQ(data.at(g)->value, GetParam().value(g));
    }
}

// Every merged span of generations keeps the lowest and the highest value it had, at the
// generation that had it, so the curve's envelope is exact whatever the run's length; the
// newest generations keep every point; the store holds at least the newest half of its bound.
TEST_P(BoundedSeriesTest, MergedSpansKeepTheirExactExtremes)
{
    const int bound = 64;
    const int last = 20000;
    BoundedSeries store(bound);
    QCPGraphDataContainer data;
    for (int g = 0; g <= last; ++g) {
        store.Add(data, g, GetParam().value(g));
        store.Add(data, g, GetParam().value(g));  // a paint repeats the generation
        ASSERT_LE(data.size(), bound);
        if (store.Merged()) {
            ASSERT_GE(data.size(), bound / 2) << "generation " << g;
        }
    }
    ASSERT_TRUE(store.Merged());
    const int64_t width = store.SpanWidth();
    const int64_t until = int64_t(store.MergedUntil());
    ASSERT_GT(until, 0);
    std::map<int64_t, std::pair<double, double>> kept;
    std::map<int64_t, double> whole;
    double previous = -1;
    for (const QCPGraphData& point : data) {
        ASSERT_GT(point.key, previous);
        previous = point.key;
        ASSERT_EQ(point.value, GetParam().value(int(point.key))) << "a kept point is one the run had";
        if (point.key >= until) {
            whole[int64_t(point.key)] = point.value;
            continue;
        }
        auto [it, fresh] = kept.try_emplace(int64_t(point.key) / width, point.value, point.value);
        it->second.first = std::min(it->second.first, point.value);
        it->second.second = std::max(it->second.second, point.value);
        ASSERT_LE(std::count_if(data.constBegin(), data.constEnd(),
                                [&](const QCPGraphData& p) { return p.key < until && int64_t(p.key) / width == int64_t(point.key) / width; }),
                  2);
    }
    for (int64_t span = 0; span * width < until; ++span) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int64_t g = span * width; g < (span + 1) * width && g < until; ++g) {
            lo = std::min(lo, GetParam().value(int(g)));
            hi = std::max(hi, GetParam().value(int(g)));
        }
        ASSERT_TRUE(kept.count(span)) << "span " << span;
        EXPECT_EQ(kept[span].first, lo) << "span " << span;
        EXPECT_EQ(kept[span].second, hi) << "span " << span;
    }
    EXPECT_EQ(int64_t(whole.size()), last - until + 1) << "every newer generation is whole";
}

INSTANTIATE_TEST_SUITE_P(Shapes, BoundedSeriesTest, ::testing::ValuesIn(Shapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedSeries, MergesWhenTheBoundIsPassedAndRemembersWhen)
{
    BoundedSeries store(16);
    QCPGraphDataContainer data;
    for (int g = 0; g < 16; ++g)
        store.Add(data, g, g);
    EXPECT_FALSE(store.Merged());
    store.Add(data, 16, 16);
    EXPECT_TRUE(store.Merged());
    EXPECT_EQ(store.FirstMergeAt(), 16);
    // The newest eight whole (9 to 16); 0 to 7 and 8 in spans of 8 that keep two points and one.
    EXPECT_EQ(store.SpanWidth(), 8);
    EXPECT_EQ(store.MergedUntil(), 9);
    EXPECT_EQ(data.size(), 11);
    for (int g = 17; g < 400; ++g)
        store.Add(data, g, g);
    EXPECT_EQ(store.FirstMergeAt(), 16);
    EXPECT_GT(store.LastMergeAt(), 16);
    EXPECT_GT(store.SpanWidth(), 8);
}

// The line graph over a long run with a small bound: the export lists the kept generations,
// keeps the run's best length, and closes with a note on what was merged.
TEST(LineGraphStore, ExportOfAMergedRunSaysWhatWasMerged)
{
    graphlog::FixedRun fixed{graphlog::TenCities(), graphlog::TenTours(10)};
    ViewSlot slot;
    AnsweringDialogs dialogs;
    struct Host : tessera::NullHost {
        void GenerationDone(int64_t) override { graph->UpdateGraph(); }
        TLineGraphForm* graph = nullptr;
    } host;
    QMdiArea area;
    auto* w = new TLineGraphForm(fixed.run, slot, &area);
    w->SetPointBound(64);
    host.graph = w;
    w->UpdateGraph();
    fixed.RunWatched(host, 3000, 77);

    const BoundedSeries& store = w->Store(4);
    ASSERT_TRUE(store.Merged());
    auto* best = qobject_cast<QCPGraph*>(w->Series(4));
    EXPECT_LE(best->dataCount(), 64);

    QStringList lines = w->GraphText().split(QLatin1Char('\n'));
    lines.removeLast();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.front(), QStringLiteral("Generation, Best length, Average length"));
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(
        QStringLiteral("# Points merged: a series keeps at most 64 points; they were first merged at generation ")));
    EXPECT_TRUE(lines.back().contains(QStringLiteral("only the point of the lowest and the point of the highest value")));
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("From generation %1 on every generation is kept.").arg(store.MergedUntil())));
    EXPECT_TRUE(lines.back().contains(QStringLiteral("of every %1 generations").arg(store.SpanWidth())));
    const int rows = int(lines.size()) - 3;
    EXPECT_LE(rows, 2 * 64);
    EXPECT_GE(rows, best->dataCount());
    double lowest = HUGE_VAL;
    for (int i = 1; i <= rows; ++i) {
        // "g best average " with a blank in place of a value the series has no point for
        const QStringList fields = lines[i].split(QLatin1Char(' '));
        ASSERT_EQ(fields.size(), 4) << lines[i].toStdString();
        if (!fields[1].isEmpty())
            lowest = std::min(lowest, fields[1].toDouble());
    }
    EXPECT_NEAR(lowest, fixed.state().shownBestLength, 1e-6);
    w->close();
}

}  // namespace
