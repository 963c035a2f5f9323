#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include "core/EngineProbe.h"
#include "random/Random.h"
#include "problem/Format.h"
#include "views/Chart3D.h"
#include "views/ColouredBars.h"
#include "views/SeriesMarks.h"
#include "services/NumberText.h"
#include "views/UnitWykres.h"
#include "tests/views/GraphLogTestSupport.h"

using graphlog::FixedRun;

namespace {

// Drives generations and refreshes the line graph after each, as the main window does.
class GraphHost : public tessera::NullHost {
public:
    void GenerationDone(int64_t) override
    {
        if (graph)
            graph->UpdateGraph();
    }
    TWykresForm* graph = nullptr;
};

QStringList Lines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.back(), QString()) << "the text ends with a line feed";
    lines.removeLast();
    return lines;
}

// The names the legend lists, in its order.
QStringList LegendNames(const TWykresForm& w)
{
    QStringList names;
    for (int i = 0; i < w.Chart->legend->itemCount(); ++i)
        names << static_cast<QCPPlottableLegendItem*>(w.Chart->legend->item(i))->plottable()->name();
    return names;
}

QString F(double value) { return QString::fromStdString(tessera::Format("%f ", value)); }

int PointCount(TWykresForm& w, int slot)
{
    if (auto* graph = qobject_cast<QCPGraph*>(w.Series(slot)))
        return graph->dataCount();
    return qobject_cast<QCPBars*>(w.Series(slot))->dataCount();
}

struct GraphFixture : ::testing::Test {
    FixedRun fixed{graphlog::TenCities(), graphlog::TenTours(10)};
    ViewSlot slot;
    AnsweringDialogs dialogs;
};

using LineGraphTest = GraphFixture;
using BarGraphTest = GraphFixture;

}  // namespace

TEST_F(LineGraphTest, CreatesTheFiveSeriesWithTitlesColoursAndStartingVisibility)
{
    TLineGraphForm w(fixed.run, slot);
    EXPECT_TRUE(slot.open);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("LineGraph"));
    EXPECT_EQ(w.Chart->xAxis->label(), QStringLiteral("Population no."));
    struct Expected {
        int slot;
        QString title;
        QColor colour;
        bool shown;
    };
    const QList<Expected> table{{1, "Variation", QColor(255, 255, 0), false},
                                {2, "Average fitness", QColor(255, 0, 0), false},
                                {3, "Best fitness", QColor(128, 0, 128), false},
                                {4, "Best length", QColor(0, 0, 255), true},
                                {5, "Average length", QColor(0, 255, 255), true}};
    for (const Expected& e : table) {
        SCOPED_TRACE(e.title.toStdString());
        auto* graph = qobject_cast<QCPGraph*>(w.Series(e.slot));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->name(), e.title);
        EXPECT_EQ(graph->pen().color(), e.colour);
        EXPECT_EQ(graph->visible(), e.shown);
        EXPECT_EQ(graph->scatterStyle().shape(), QCPScatterStyle::ssNone);
        EXPECT_EQ(w.GraphItem(e.slot)->text(), e.title);
        EXPECT_EQ(w.GraphItem(e.slot)->isChecked(), e.shown);
    }
    EXPECT_EQ(w.Series(0), nullptr);
    EXPECT_EQ(w.Series(6), nullptr);
    // The fifth series is made before the fourth: legend and menu list it first.
    QStringList menu;
    for (QAction* item : w.MenuWykresy->actions())
        menu << item->text();
    EXPECT_EQ(menu, QStringList({"Variation", "Average fitness", "Best fitness", "Average length", "Best length"}));
    EXPECT_EQ(LegendNames(w), QStringList({"Average length", "Best length"}));
    QStringList popup;
    for (QAction* item : w.PopupMenu->actions())
        popup << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(popup, QStringList({"Legend", "2D/3D", "Marks", "-", "Graph"}));
    EXPECT_TRUE(w.MenuLegend->isChecked());
    EXPECT_FALSE(w.MenuMarks->isChecked());
    EXPECT_FALSE(w.Menu2D3D->isChecked());
}

TEST_F(LineGraphTest, ExportAfterTwoGenerationsWithTheTwoLengthSeries)
{
    GraphHost host;
    fixed.run.host = &host;
    fixed.run.Dane.Warwstrzymania = tessera::StopCondition::Generations;
    TLineGraphForm w(fixed.run, slot);
    host.graph = &w;
    w.UpdateGraph();  // the set-up's point
    w.UpdateGraph();  // the first paint's point
    QStringList expected{QStringLiteral("Generation, Best length, Average length")};
    auto expectRow = [&](int generation) {
        const tessera::EngineProbe::ConstFields p = fixed.pop();
        expected << QString::number(generation) + QLatin1Char(' ') + F(p.shownLength[size_t(p.thebest)]) + F(p.shownMeanLength);
    };
    expectRow(0);
    tessera::SeedRandom(4242);
    for (int g = 1; g <= 2; ++g) {
        fixed.pop().Run(1);
        expectRow(g);
    }
    EXPECT_EQ(Lines(w.GraphText()), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l_graph1.txt"));
    ASSERT_TRUE(w.SaveGraphText(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    fixed.run.host = &fixed.host;
}

TEST_F(LineGraphTest, ExportWithNoSeriesCheckedHoldsOnlyTheNumbers)
{
    TLineGraphForm w(fixed.run, slot);
    w.GraphItem(4)->trigger();
    w.GraphItem(5)->trigger();
    fixed.state().Pokolenie = 2;
    w.UpdateGraph();
    EXPECT_EQ(Lines(w.GraphText()), QStringList({"Generation", "0 ", "1 ", "2 "}));
}

TEST_F(LineGraphTest, ExportNeverReadsPastASeriesEnd)
{
    TLineGraphForm w(fixed.run, slot);
    w.UpdateGraph();
    w.UpdateGraph();
    fixed.state().Pokolenie = 1;
    fixed.state().thebest = -1;  // the best series get no point for generation 1
    w.UpdateGraph();
    fixed.state().Pokolenie = 3;  // and nobody painted since: rows 2 and 3 have no points
    const double average = fixed.state().shownMeanLength;
    const QStringList lines = Lines(w.GraphText());
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], QStringLiteral("1  ") + F(average));
    EXPECT_EQ(lines[3], QStringLiteral("2   "));
    EXPECT_EQ(lines[4], QStringLiteral("3   "));
}

TEST_F(LineGraphTest, BestSeriesGetNoPointWithoutABestIndividual)
{
    TLineGraphForm w(fixed.run, slot);
    fixed.state().thebest = -1;
    w.UpdateGraph();
    EXPECT_EQ(PointCount(w, 1), 1);
    EXPECT_EQ(PointCount(w, 2), 1);
    EXPECT_EQ(PointCount(w, 3), 0);
    EXPECT_EQ(PointCount(w, 4), 0);
    EXPECT_EQ(PointCount(w, 5), 1);
}

TEST_F(LineGraphTest, HiddenSeriesKeepCollectingPointsAndShowTheirHistory)
{
    TLineGraphForm w(fixed.run, slot);
    w.HideAllSeries();
    for (int g = 0; g < 5; ++g) {
        fixed.state().Pokolenie = g;
        w.UpdateGraph();
    }
    for (int s = 1; s <= 5; ++s) {
        EXPECT_FALSE(w.Series(s)->visible());
        EXPECT_EQ(PointCount(w, s), 5);
    }
    w.ShowCheckedSeries();
    for (int s = 1; s <= 5; ++s)
        EXPECT_EQ(w.Series(s)->visible(), s >= 4) << s;
    w.GraphItem(1)->trigger();  // "Variation" shown later draws all it gathered
    EXPECT_TRUE(w.Series(1)->visible());
    EXPECT_EQ(PointCount(w, 1), 5);
    EXPECT_EQ(w.Chart->xAxis->range().upper, 4);
}

TEST_F(LineGraphTest, GraphItemUndoesTheZoom)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto& w = *new TLineGraphForm(fixed.run, slot, &area);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    for (int g = 0; g < 10; ++g) {
        fixed.state().Pokolenie = g;
        w.UpdateGraph();
    }
    w.Chart->replot();
    const QRect plot = w.Chart->axisRect()->rect();
    // A rubber band dragged right and down zooms into it.
    QTest::mousePress(w.Chart, Qt::LeftButton, {}, plot.center() - QPoint(40, 30));
    QTest::mouseMove(w.Chart, plot.center() + QPoint(40, 30));
    QTest::mouseRelease(w.Chart, Qt::LeftButton, {}, plot.center() + QPoint(40, 30));
    EXPECT_TRUE(w.IsZoomed());
    EXPECT_LT(w.Chart->xAxis->range().size(), 9);
    fixed.state().Pokolenie = 10;
    w.UpdateGraph();
    EXPECT_LT(w.Chart->xAxis->range().upper, 10) << "a zoomed chart stays where it is";
    w.GraphItem(1)->trigger();
    EXPECT_FALSE(w.IsZoomed());
    EXPECT_EQ(w.Chart->xAxis->range().lower, 0);
    EXPECT_EQ(w.Chart->xAxis->range().upper, 10);
    w.close();
}

TEST_F(LineGraphTest, RubberBandDraggedBackUndoesTheZoom)
{
    TLineGraphForm w(fixed.run, slot);
    for (int g = 0; g < 10; ++g) {
        fixed.state().Pokolenie = g;
        w.UpdateGraph();
    }
    w.resize(400, 300);
    w.Chart->replot();
    const QPoint c = w.Chart->axisRect()->rect().center();
    QTest::mousePress(w.Chart, Qt::LeftButton, {}, c - QPoint(40, 30));
    QTest::mouseMove(w.Chart, c + QPoint(40, 30));
    QTest::mouseRelease(w.Chart, Qt::LeftButton, {}, c + QPoint(40, 30));
    ASSERT_TRUE(w.IsZoomed());
    QTest::mousePress(w.Chart, Qt::LeftButton, {}, c + QPoint(40, 30));
    QTest::mouseMove(w.Chart, c - QPoint(40, 30));
    QTest::mouseRelease(w.Chart, Qt::LeftButton, {}, c - QPoint(40, 30));
    EXPECT_FALSE(w.IsZoomed());
    EXPECT_EQ(w.Chart->xAxis->range().upper, 9);
    // Other buttons draw no band.
    QTest::mousePress(w.Chart, Qt::RightButton, {}, c - QPoint(40, 30));
    EXPECT_FALSE(w.Chart->selectionRect()->isActive());
    QTest::mouseRelease(w.Chart, Qt::RightButton, {}, c + QPoint(40, 30));
    EXPECT_FALSE(w.IsZoomed());
}

TEST_F(LineGraphTest, PaintsAndRefreshesAddNoPoints)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* w = new TLineGraphForm(fixed.run, slot, &area);
    w->UpdateGraph();  // the set-up's point
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::qWait(50);
    EXPECT_EQ(PointCount(*w, 4), 1) << "generation 0 has one point however often it is painted";
    w->repaint();
    w->Refresh();
    EXPECT_EQ(PointCount(*w, 4), 1);
    fixed.state().Pokolenie = 1;
    w->repaint();
    EXPECT_EQ(PointCount(*w, 4), 2);
    w->close();
    EXPECT_FALSE(slot.open);
    EXPECT_FALSE(slot.rect.isNull());
}

// A long run, painted, refreshed, minimized and restored along the way as a user would:
// the export holds every generation once, in order, with the values that generation had.
TEST_F(LineGraphTest, ExportOfALongRunHasOneRowPerGeneration)
{
    struct Recorder : GraphHost {
        void GenerationDone(int64_t generation) override
        {
            GraphHost::GenerationDone(generation);
            const tessera::EngineProbe::ConstFields p = *run->Populacja;
            rows << QString::number(generation) + QLatin1Char(' ') + F(p.shownLength[size_t(p.thebest)]) + F(p.shownMeanLength);
            if (generation % 97 == 0)
                graph->repaint();
            if (generation % 31 == 0)
                graph->Refresh();
            if (generation == 1195) {
                graph->showMinimized();
                graph->UpdateGraph();
            }
            if (generation == 1300)
                graph->showNormal();
        }
        void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
        tessera::RunState* run = nullptr;
        QStringList rows;
    } host;
    host.run = &fixed.run;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* w = new TLineGraphForm(fixed.run, slot, &area);
    host.graph = w;
    w->UpdateGraph();  // the set-up's point
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::qWait(20);
    const tessera::EngineProbe::ConstFields p = fixed.pop();
    host.rows << QStringLiteral("0 ") + F(p.shownLength[size_t(p.thebest)]) + F(p.shownMeanLength);
    fixed.RunWatched(host, 2000, 2000);
    ASSERT_EQ(fixed.state().Pokolenie, 2000);
    const QStringList lines = Lines(w->GraphText());
    ASSERT_EQ(lines.size(), 2002);
    EXPECT_EQ(lines.front(), QStringLiteral("Generation, Best length, Average length"));
    EXPECT_EQ(lines.mid(1), host.rows);
    EXPECT_EQ(PointCount(*w, 4), 2001);
    w->close();
}

TEST_F(BarGraphTest, CreatesTheThreeSeries)
{
    TBarGraphForm w(fixed.run, slot);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("BarGraph"));
    EXPECT_EQ(w.Chart->xAxis->label(), QStringLiteral("individual"));
    auto* length = qobject_cast<QCPBars*>(w.Series(1));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->brush().color(), QColor(50, 140, 255));
    EXPECT_EQ(length->pen().style(), Qt::NoPen);
    EXPECT_TRUE(length->visible());
    EXPECT_EQ(qobject_cast<QCPBars*>(w.Series(2))->brush().color(), QColor(255, 0, 0));
    EXPECT_FALSE(w.Series(2)->visible());
    EXPECT_EQ(w.Series(3)->name(), QStringLiteral("Amount of ind. taken to the next popul. x 1000"));
    EXPECT_EQ(qobject_cast<QCPBars*>(w.Series(3))->brush().color(), QColor(255, 255, 0));
    EXPECT_EQ(w.Series(4), nullptr);
    EXPECT_EQ(w.Series(5), nullptr);
}

TEST_F(BarGraphTest, ExportWithAllThreeSeries)
{
    TBarGraphForm w(fixed.run, slot);
    w.GraphItem(2)->trigger();
    w.GraphItem(3)->trigger();
    w.UpdateGraph();
    const QStringList lines = Lines(w.GraphText());
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0],
              QStringLiteral("Individual, Length, Fitness, Amount of ind. taken to the next popul. x 1000"));
    const tessera::EngineProbe::ConstFields p = fixed.pop();
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(lines[j + 1], QString::number(j) + QLatin1Char(' ') + F(p.shownLength[size_t(j)]) +
                                    F(p.Fitness[size_t(j)]) + F(p.Lot[size_t(j)] * 1000.0));
}

TEST_F(BarGraphTest, ShortestToursAreDrawnInBlue)
{
    tessera::EngineProbe::Fields p = fixed.pop();
    const double shortest = p.shownLength[size_t(p.thebest)];
    p.shownLength[3] = shortest;  // a second individual just as short
    p.shownLength[7] = shortest;
    TBarGraphForm w(fixed.run, slot);
    w.UpdateGraph();
    auto* bars = dynamic_cast<ColouredBars*>(w.Series(1));
    ASSERT_NE(bars, nullptr);
    for (int i = 0; i < 10; ++i) {
        const bool isShortest = p.shownLength[size_t(i)] == shortest;
        EXPECT_EQ(bars->PointColour(i), isShortest ? QColor(0, 0, 255) : QColor()) << i;
    }
    p.thebest = -1;
    w.UpdateGraph();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(bars->PointColour(i).isValid()) << "no highlight without a best individual";
}

// The length axis fits the bars shown: they fill most of the plot's height wherever they lie.
TEST_F(BarGraphTest, LengthAxisFitsTheBarsShown)
{
    struct Case {
        double shortest, longest;
    };
    const QList<Case> table{{38000, 42000}, {100, 1000}, {21282, 21282}, {0.5, 3}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.longest);
        tessera::EngineProbe::Fields p = fixed.pop();
        for (int i = 0; i < 10; ++i)
            p.shownLength[size_t(i)] = c.shortest + (c.longest - c.shortest) * i / 9;
        TBarGraphForm w(fixed.run, slot);
        w.UpdateGraph();
        const QCPRange axis = w.Chart->yAxis->range();
        EXPECT_LE(axis.lower, c.shortest);
        EXPECT_GE(axis.upper, c.longest);
        EXPECT_GE(axis.lower, 0);
        if (c.longest > c.shortest)
            EXPECT_GE((c.longest - c.shortest) / axis.size(), 0.9) << axis.lower << " " << axis.upper;
        else
            EXPECT_LE(axis.size(), 0.25 * c.longest);
    }
}

// From one generation to the next the axis stays while the bars fit in it and fill half of it;
// bars that leave it or shrink into a corner of it get a fitted one.
TEST_F(BarGraphTest, LengthAxisStaysUntilTheBarsLeaveOrShrinkInIt)
{
    tessera::EngineProbe::Fields p = fixed.pop();
    auto setLengths = [&](double lo, double hi) {
        for (int i = 0; i < 10; ++i)
            p.shownLength[size_t(i)] = lo + (hi - lo) * i / 9;
    };
    setLengths(40000, 44000);
    TBarGraphForm w(fixed.run, slot);
    w.UpdateGraph();
    const QCPRange first = w.Chart->yAxis->range();
    setLengths(40100, 43500);
    w.UpdateGraph();
    EXPECT_EQ(w.Chart->yAxis->range(), first);
    setLengths(39000, 43000);
    w.UpdateGraph();
    EXPECT_LE(w.Chart->yAxis->range().lower, 39000);
    setLengths(39000, 39500);
    w.UpdateGraph();
    EXPECT_GE(500 / w.Chart->yAxis->range().size(), 0.9);
}

// Fitness is drawn against the right-hand axis, fitted to it, while the lengths keep theirs.
TEST_F(BarGraphTest, FitnessHasItsOwnAxis)
{
    tessera::EngineProbe::Fields p = fixed.pop();
    for (int i = 0; i < 10; ++i)
        p.shownLength[size_t(i)] = 3000.0 + 100 * i;
    TBarGraphForm w(fixed.run, slot);
    EXPECT_FALSE(w.Chart->yAxis2->tickLabels());
    w.GraphItem(2)->trigger();
    w.UpdateGraph();
    EXPECT_EQ(w.Series(2)->valueAxis(), w.Chart->yAxis2);
    EXPECT_TRUE(w.Chart->yAxis2->tickLabels());
    const auto [lowFit, highFit] = std::minmax_element(p.Fitness.begin(), p.Fitness.end());
    EXPECT_LE(w.Chart->yAxis2->range().lower, *lowFit);
    EXPECT_GE(w.Chart->yAxis2->range().upper, *highFit);
    EXPECT_LE(w.Chart->yAxis2->range().upper, 2 * *highFit);
    EXPECT_LE(w.Chart->yAxis->range().lower, 3000);
    EXPECT_GE(w.Chart->yAxis->range().lower, 2000) << "the lengths' axis ignores the fitness";
    w.GraphItem(2)->trigger();
    EXPECT_FALSE(w.Chart->yAxis2->tickLabels());
}

TEST_F(BarGraphTest, MinimizedWindowEmptiesTheBarsAndKeepsTheAxisTopPositive)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* w = new TBarGraphForm(fixed.run, slot, &area);
    w->UpdateGraph();
    const QCPRange before = w->Chart->yAxis->range();
    w->showMinimized();
    for (int k = 0; k < 2000; ++k)
        w->UpdateGraph();
    EXPECT_EQ(PointCount(*w, 1), 0);
    EXPECT_EQ(w->Chart->yAxis->range(), before);
    EXPECT_GT(before.upper, 0);
    // Export of the empty bars: the rows stay, their places empty.
    const QStringList lines = Lines(w->GraphText());
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[1], QStringLiteral("0  "));
    w->showNormal();
    w->UpdateGraph();
    EXPECT_EQ(PointCount(*w, 1), 10);
    w->close();
}

TEST_F(BarGraphTest, MarksUseTheSeriesColourAndTheLegendToggles)
{
    TBarGraphForm w(fixed.run, slot);
    w.UpdateGraph();
    w.Chart->resize(400, 300);
    const QImage plain = w.ChartImage();
    w.MenuMarks->trigger();
    EXPECT_TRUE(w.MenuMarks->isChecked());
    const QImage marked = w.ChartImage();
    EXPECT_NE(plain, marked);
    w.MenuLegend->trigger();
    EXPECT_FALSE(w.MenuLegend->isChecked());
    EXPECT_FALSE(w.Chart->legend->visible());
    w.MenuLegend->trigger();
    EXPECT_TRUE(w.Chart->legend->visible());
}

TEST_F(GraphFixture, ChartImageIsOnWhite)
{
    TLineGraphForm w(fixed.run, slot);
    w.resize(397, 271);
    w.UpdateGraph();
    const QImage image = w.ChartImage();
    EXPECT_EQ(image.size(), w.Chart->size());
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(Qt::white));
}

TEST_F(GraphFixture, SaveThatCannotBeWrittenNamesTheFile)
{
    TLineGraphForm w(fixed.run, slot);
    const QString path = QDir::tempPath() + QStringLiteral("/no-such-folder-graphs/l_graph1.txt");
    EXPECT_FALSE(w.SaveGraphText(path));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(path));
}

TEST_F(GraphFixture, ThreeDViewDrawsWithDepthAndSwitchesBackExactly)
{
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TWykresForm> graph;
        if (kind == 1)
            graph = std::make_unique<TLineGraphForm>(fixed.run, slot);
        else
            graph = std::make_unique<TBarGraphForm>(fixed.run, slot);
        TWykresForm& w = *graph;
        w.resize(397, 271);
        for (int g = 0; g < 20; ++g) {
            fixed.state().Pokolenie = g;
            fixed.state().shownMeanLength += g % 3;
            w.UpdateGraph();
        }
        const QImage flat = w.ChartImage();
        QList<QCPLayer*> layers;
        for (int s = 1; s <= (kind == 1 ? 5 : 3); ++s)
            layers << w.Series(s)->layer();
        const QList<QCPLayerable*> mainOrder = w.Chart->layer(QStringLiteral("main"))->children();

        w.Menu2D3D->trigger();
        EXPECT_TRUE(w.Menu2D3D->isChecked());
        EXPECT_TRUE(IsChart3D(w.Chart));
        EXPECT_FALSE(w.Series(kind == 1 ? 4 : 1)->layer()->visible()) << "the flat series are not drawn";
        const QImage deep = w.ChartImage();
        EXPECT_NE(deep, flat);
        // The bottom wall is filled.
        bool wallSeen = false;
        for (int y = 0; y < deep.height() && !wallSeen; ++y)
            for (int x = 0; x < deep.width() && !wallSeen; ++x)
                wallSeen = QColor(deep.pixel(x, y)) == QColor(164, 164, 164);
        EXPECT_TRUE(wallSeen);

        w.Menu2D3D->trigger();
        EXPECT_FALSE(w.Menu2D3D->isChecked());
        EXPECT_FALSE(IsChart3D(w.Chart));
        for (int s = 1; s <= (kind == 1 ? 5 : 3); ++s)
            EXPECT_EQ(w.Series(s)->layer(), layers[s - 1]);
        EXPECT_EQ(w.Chart->layer(QStringLiteral("main"))->children(), mainOrder);
        EXPECT_EQ(w.ChartImage(), flat);
    }
}

// Marks that would overlap their neighbour are left out; those drawn never overlap.
TEST(BarMarksTest, OverlappingMarksAreSkipped)
{
    struct Case {
        int individuals;
        int width;
        bool all;
    };
    const QList<Case> table{{10, 1600, true}, {100, 397, false}, {100, 1200, false}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.individuals * 10000 + c.width);
        FixedRun fixed(graphlog::TenCities(), graphlog::TenTours(c.individuals));
        ViewSlot slot;
        AnsweringDialogs dialogs;
        TBarGraphForm w(fixed.run, slot);
        w.GraphItem(3)->trigger();  // the copies beside the lengths: their marks meet too
        w.UpdateGraph();
        w.Chart->resize(c.width, 300);
        w.MenuMarks->trigger();
        w.ChartImage();
        const QList<QRectF>& labels = w.Marks().DrawnLabels();
        if (c.all)
            EXPECT_EQ(labels.size(), 2 * c.individuals);
        else
            EXPECT_LT(labels.size(), c.individuals);
        EXPECT_GE(labels.size(), 5);
        for (qsizetype i = 0; i < labels.size(); ++i)
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " " << j;
    }
}

// A TSPLIB instance's lengths are whole numbers: the length axis steps and labels by whole
// numbers however close the lengths lie (its average may be fractional), while the plane's
// lengths keep their fractions. The highest and lowest lines stay clear of the frame.
TEST_F(LineGraphTest, WholeLengthsGetWholeLabelsAndTheLinesStayOffTheFrame)
{
    const struct {
        tessera::Metric metric;
        double best, mean;
    } table[] = {{tessera::Metric::Geo, 6859, 6860.8}, {tessera::Metric::Geo, 6859, 6859.1},
                 {tessera::Metric::Euc2d, 21282, 23400.5}, {tessera::Metric::Plane, 2000.25, 2000.75}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.mean);
        fixed.run.metric = c.metric;
        TLineGraphForm w(fixed.run, slot);
        tessera::EngineProbe::Fields p = fixed.state();
        std::fill(p.shownLength.begin(), p.shownLength.end(), c.best);
        p.thebest = 0;
        p.shownMeanLength = c.mean;
        for (int g = 0; g < 20; ++g) {
            p.Pokolenie = g;
            w.UpdateGraph();
        }
        w.Chart->resize(397, 271);
        w.ChartImage();
        const QCPRange axis = w.Chart->yAxis->range();
        EXPECT_GE((c.best - axis.lower) / axis.size(), 0.04) << axis.lower << " " << axis.upper;
        EXPECT_GE((axis.upper - c.mean) / axis.size(), 0.04) << axis.lower << " " << axis.upper;
        const QVector<double> ticks = w.Chart->yAxis->tickVector();
        const QVector<QString> labels = w.Chart->yAxis->tickVectorLabels();
        ASSERT_GE(ticks.size(), 2);
        const bool whole = c.metric != tessera::Metric::Plane;
        bool anyFraction = false;
        for (qsizetype i = 0; i < ticks.size(); ++i)
            anyFraction = anyFraction || ticks[i] != std::round(ticks[i]) || labels[i].contains(QLatin1Char('.'));
        EXPECT_EQ(anyFraction, !whole);
    }
}

// Bottom tick labels of a long run never run into each other, however narrow the window.
TEST_F(LineGraphTest, BottomTickLabelsLeaveRoomForEachOther)
{
    for (int generations : {40, 4000, 120000}) {
        for (int width : {160, 397, 1200}) {
            SCOPED_TRACE(generations * 10000 + width);
            TLineGraphForm w(fixed.run, slot);
            fixed.state().Pokolenie = 0;
            w.UpdateGraph();
            fixed.state().Pokolenie = generations;
            w.UpdateGraph();
            w.Chart->resize(width, 271);
            w.ChartImage();
            const QCPAxis* axis = w.Chart->xAxis;
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            ASSERT_GE(ticks.size(), 2);
            const QFontMetrics metrics(axis->tickLabelFont());
            for (qsizetype i = 1; i < ticks.size(); ++i) {
                const double spacing = axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1]);
                const double halfWidths =
                    (metrics.horizontalAdvance(labels[i - 1]) + metrics.horizontalAdvance(labels[i])) / 2.0;
                EXPECT_GT(spacing, halfWidths) << labels[i - 1].toStdString() << " " << labels[i].toStdString();
                EXPECT_EQ(ticks[i], std::round(ticks[i])) << "generations are whole numbers";
                EXPECT_EQ(labels[i], ChartValueText(ticks[i], 0)) << "grouped as the value axis writes them";
            }
        }
    }
}

// The legend lists only the series shown, in the order they were made; hidden, or with
// nothing to list, it leaves no band above the plot.
TEST_F(LineGraphTest, LegendListsShownSeriesAndLeavesNoBandWhenHidden)
{
    struct Case {
        const char* name;
        std::function<void(TLineGraphForm&)> act;
        QStringList listed;
        bool band;
    };
    const QList<Case> table{
        {"at start", [](TLineGraphForm&) {}, {"Average length", "Best length"}, true},
        {"best fitness shown",
         [](TLineGraphForm& w) { w.GraphItem(3)->trigger(); },
         {"Best fitness", "Average length", "Best length"},
         true},
        {"best length hidden", [](TLineGraphForm& w) { w.GraphItem(4)->trigger(); }, {"Average length"}, true},
        {"legend hidden", [](TLineGraphForm& w) { w.MenuLegend->trigger(); }, {"Average length", "Best length"}, false},
        {"legend hidden and shown again",
         [](TLineGraphForm& w) {
             w.MenuLegend->trigger();
             w.MenuLegend->trigger();
         },
         {"Average length", "Best length"},
         true},
        {"all series hidden for an offline run", [](TLineGraphForm& w) { w.HideAllSeries(); }, {}, false},
        {"shown again after it",
         [](TLineGraphForm& w) {
             w.HideAllSeries();
             w.ShowCheckedSeries();
         },
         {"Average length", "Best length"},
         true},
    };
    int plotTopWithBand = -1;
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        TLineGraphForm w(fixed.run, slot);
        w.UpdateGraph();
        w.Chart->resize(397, 271);
        c.act(w);
        w.ChartImage();
        if (c.band) {
            EXPECT_EQ(LegendNames(w), c.listed);
            EXPECT_TRUE(w.Chart->legend->visible());
        } else {
            EXPECT_FALSE(w.Chart->legend->visible());
        }
        const int plotTop = w.Chart->axisRect()->outerRect().top();
        if (c.band) {
            EXPECT_GT(plotTop, 10) << "the legend's band is above the plot";
            plotTopWithBand = plotTop;
        } else {
            EXPECT_LE(plotTop, 3) << "no empty band above the plot";
        }
    }
    EXPECT_GT(plotTopWithBand, 0);
}

// Fitness values are drawn against a right-hand axis of their own, lengths against the left.
TEST_F(LineGraphTest, FitnessSeriesHaveTheRightAxis)
{
    TLineGraphForm w(fixed.run, slot);
    w.UpdateGraph();
    for (int s = 1; s <= 5; ++s)
        EXPECT_EQ(w.Series(s)->valueAxis(), s <= 3 ? w.Chart->yAxis2 : w.Chart->yAxis) << s;
    EXPECT_FALSE(w.Chart->yAxis2->tickLabels()) << "no scale while no fitness series is shown";
    const QCPRange lengths = w.Chart->yAxis->range();
    w.GraphItem(3)->trigger();
    w.GraphItem(2)->trigger();
    const tessera::EngineProbe::ConstFields p = fixed.pop();
    const double best = p.Fitness[size_t(p.thebest)];
    EXPECT_TRUE(w.Chart->yAxis2->tickLabels());
    EXPECT_TRUE(w.Chart->yAxis2->range().contains(best));
    EXPECT_TRUE(w.Chart->yAxis2->range().contains(p.Meanfitness));
    EXPECT_LT(w.Chart->yAxis2->range().size(), 2 * std::max(best, p.Meanfitness) + 1e-9)
        << "the fitness axis fits the fitness values, not the lengths";
    EXPECT_TRUE(w.Chart->yAxis->range().contains(p.shownMeanLength));
    EXPECT_EQ(w.Chart->yAxis->range(), lengths) << "the length axis still fits the lengths alone";
}

// The long title of the copies series is never cut: the legend wraps onto more lines instead.
TEST_F(BarGraphTest, LegendFitsTheLongestTitle)
{
    for (int width : {1200, 397, 220}) {
        SCOPED_TRACE(width);
        TBarGraphForm w(fixed.run, slot);
        w.UpdateGraph();
        w.Chart->resize(width, 300);
        w.GraphItem(3)->trigger();
        w.ChartImage();
        QCPLegend* legend = w.Chart->legend;
        ASSERT_EQ(LegendNames(w), QStringList({"Length", "Amount of ind. taken to the next popul. x 1000"}));
        EXPECT_TRUE(w.Chart->rect().contains(legend->outerRect()));
        for (int i = 0; i < legend->itemCount(); ++i) {
            const QCPAbstractLegendItem* item = legend->item(i);
            EXPECT_GE(item->outerRect().width(), item->minimumOuterSizeHint().width()) << i;
            EXPECT_GE(item->outerRect().height(), item->minimumOuterSizeHint().height()) << i;
        }
    }
}
