#include <QAction>
#include <QApplication>
#include <QWheelEvent>
#include <QMdiArea>
#include <QPainter>
#include <QTest>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/EngineProbe.h"
#include "engine/Population.h"
#include "host/UiHost.h"
#include "run/RunState.h"
#include "views/TrasaMiast.h"

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrid = qRgb(225, 225, 225);
const QRgb kGridMajor = qRgb(200, 200, 200);

// A tour window on a plane of 500 x 250 pixels over a run of four cities.
class TourWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.Dane.Ilemiast = 4;
        run.Miasta = {{100, 100}, {900, 100}, {900, 900}, {100, 900}};
        area.resize(900, 700);
        window = new TTrasaForm(run, options, slot);
        area.addSubWindow(window);
        area.show();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        const QSize frame = window->size() - window->PlaneSize();
        window->resize(QSize(500, 250) + frame);
        ASSERT_EQ(window->PlaneSize(), QSize(500, 250));
    }

    // A population whose best individual (1) holds the given row and length.
    void MakePopulation(const std::vector<int16_t>& bestRow, double bestLength)
    {
        run.Populacja = std::make_unique<tessera::PopulacjaRec>(2, int32_t(bestRow.size()), run.Context());
        const tessera::EngineProbe::Fields population = *run.Populacja;
        for (int32_t i = 0; i < 2; ++i)
            std::copy(bestRow.begin(), bestRow.end(), population.Trasy[i]);
        population.thebest = 1;
        population.shownLength[1] = bestLength;
        population.Improvement = 12.345;
    }

    QImage Frame()
    {
        window->ClientImage();  // paints a fresh frame
        return window->LastFrame();
    }

    tessera::NullHost host;
    tessera::RunState run{host};
    ViewOptions options;
    ViewSlot slot;
    QMdiArea area;
    TTrasaForm* window = nullptr;
};

// The plane keeps its proportions, centred, a city's radius (3 pixels) in from the sides; with
// "Stretch to window" it takes the window's shape, still inside the margin.
TEST_F(TourWindowTest, MapsCoordinatesOntoASquarePlaneOrAStretchedOne)
{
    struct Case {
        bool stretch;
        QSize plane;
        double scaleX, scaleY;
        QPoint origin, farCorner;  // where (0, 0) and (999, 999) land
    };
    const Case cases[] = {
        {false, {500, 250}, 0.244, 0.244, {128, 3}, {371, 246}},
        {false, {250, 500}, 0.244, 0.244, {3, 128}, {246, 371}},
        {false, {406, 406}, 0.4, 0.4, {3, 3}, {402, 402}},
        {true, {500, 250}, 0.494, 0.244, {3, 3}, {496, 246}},
        {true, {250, 500}, 0.244, 0.494, {3, 3}, {246, 496}},
    };
    const QSize frame = window->size() - window->PlaneSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stretch << " " << c.plane.width() << "x" << c.plane.height());
        if (options.TourStretch != c.stretch)
            window->PopMenuClick(window->PopItemStretch);
        EXPECT_EQ(window->PopItemStretch->isChecked(), c.stretch);
        window->resize(c.plane + frame);
        ASSERT_EQ(window->PlaneSize(), c.plane);
        EXPECT_NEAR(window->HorizontalScale(), c.scaleX, 1e-12);
        EXPECT_NEAR(window->VerticalScale(), c.scaleY, 1e-12);
        EXPECT_EQ(window->CityPoint(0, 0), c.origin);
        EXPECT_EQ(window->CityPoint(999, 999), c.farCorner);
    }
}

// A city in a corner of the plane is drawn whole: its mark is inside the picture.
TEST_F(TourWindowTest, CitiesOnTheBorderAreNotCut)
{
    run.Miasta = {{0, 0}, {999, 0}, {999, 999}, {0, 999}};
    for (bool stretch : {false, true}) {
        if (options.TourStretch != stretch)
            window->PopMenuClick(window->PopItemStretch);
        const QSize frame = window->size() - window->PlaneSize();
        window->resize(QSize(300, 200) + frame);
        const QImage picture = Frame();
        for (const tessera::City& c : run.Miasta) {
            const QPoint at = window->CityPoint(c.x, c.y);
            for (QPoint edge : {at + QPoint(-2, 0), at + QPoint(2, 0), at + QPoint(0, -2), at + QPoint(0, 2)}) {
                ASSERT_TRUE(picture.rect().contains(edge)) << stretch << " " << c.x << "," << c.y;
                EXPECT_NE(picture.pixel(edge), kWhite) << stretch << " " << c.x << "," << c.y;
            }
        }
    }
}

// On a screen of 1.75 device pixels a pixel the picture has one pixel for each of the screen's,
// and the marks and margin grow with it.
TEST_F(TourWindowTest, DrawsAtTheDevicePixelRatio)
{
    run.Miasta = {{0, 0}, {999, 999}};
    window->SetPixelRatio(1.75);
    const QImage picture = Frame();
    EXPECT_EQ(picture.size(), QSize(875, 438));
    EXPECT_NEAR(window->VerticalScale(), (438 - 2 * 3 * 1.75) / 1000, 1e-12);
    EXPECT_EQ(window->CityPoint(0, 0).y(), 5);
    EXPECT_EQ(picture.pixel(window->CityPoint(0, 0) + QPoint(0, -2)), kRed) << "the mark drawn at its larger size";
    EXPECT_EQ(picture.pixel(window->CityPoint(0, 0) + QPoint(0, 8)), kWhite);
    window->SetPixelRatio(0);
    EXPECT_EQ(Frame().size(), QSize(500, 250));
}

TEST_F(TourWindowTest, DrawsCityMarksAtTheirPixelsAndTheTourBetweenThem)
{
    MakePopulation({1, 2, 3, 4}, 3200.0);
    window->UpdateTour();
    const QImage frame = Frame();
    ASSERT_EQ(frame.size(), QSize(500, 250));
    const QPoint a = window->CityPoint(100, 100), b = window->CityPoint(900, 100), c = window->CityPoint(900, 900),
                 d = window->CityPoint(100, 900);
    for (QPoint p : {a, b, c, d})
        EXPECT_EQ(frame.pixel(p), kRed) << p.x() << "," << p.y();
    // The closed tour: top, right, bottom and left edges of the square.
    for (QPoint p : {(a + b) / 2, (b + c) / 2, (c + d) / 2, (d + a) / 2})
        EXPECT_EQ(frame.pixel(p), kBlue) << p.x() << "," << p.y();
    EXPECT_EQ(frame.pixel((a + c) / 2), kWhite);
    EXPECT_EQ(frame.pixel(a.x() / 2, 125), kWhite) << "nothing beside the square plane";
}

// With the optimal tour known, the best tour's edges it does not hold are marked and counted.
TEST_F(TourWindowTest, EdgesNotInTheOptimalTourAreMarkedAndCounted)
{
    EXPECT_FALSE(window->PopItemOptimalEdges->isEnabled()) << "no optimal tour is known";
    run.optimum = 3200.0;
    run.optimalTour = {1, 2, 3, 4};
    auto* known = new TTrasaForm(run, options, slot);
    area.addSubWindow(known);
    known->show();
    known->resize(window->size());
    MakePopulation({1, 3, 2, 4}, 4000.0);  // both diagonals: 1-3 and 2-4 are not the square's
    known->UpdateTour();
    ASSERT_TRUE(known->PopItemOptimalEdges->isEnabled());
    known->PopItemOptimalEdges->setChecked(true);
    known->PopMenuClick(known->PopItemOptimalEdges);
    known->ClientImage();
    EXPECT_TRUE(known->PanelText(3).endsWith(QStringLiteral("2 edges differ"))) << known->PanelText(3).toStdString();
    const QImage frame = known->LastFrame();
    const QPoint a = known->CityPoint(100, 100), b = known->CityPoint(900, 100), c = known->CityPoint(900, 900);
    EXPECT_EQ(frame.pixel(a + (c - a) / 4), qRgb(255, 140, 0)) << "a diagonal, not in the optimal tour";
    EXPECT_EQ(frame.pixel((b + c) / 2), kBlue) << "an edge of the optimal tour stays as it is";

    known->PopItemOptimalEdges->setChecked(false);
    known->PopMenuClick(known->PopItemOptimalEdges);
    known->ClientImage();
    EXPECT_FALSE(known->PanelText(3).contains(QStringLiteral("differ")));
    EXPECT_EQ(known->LastFrame().pixel(a + (c - a) / 4), kBlue);
}

TEST_F(TourWindowTest, GridLinesEveryHundredUnitsDarkerAtMultiplesOfFiveHundred)
{
    options.TourShowGrid = true;
    options.TourShowCities = false;
    const QImage frame = Frame();
    const int y = window->CityPoint(0, 240).y();
    const int x = window->CityPoint(240, 0).x();
    EXPECT_EQ(frame.pixel(window->CityPoint(0, 0).x(), y), kGridMajor);
    EXPECT_EQ(frame.pixel(window->CityPoint(500, 0).x(), y), kGridMajor);
    EXPECT_EQ(frame.pixel(window->CityPoint(100, 0).x(), y), kGrid);
    EXPECT_EQ(frame.pixel(window->CityPoint(900, 0).x(), y), kGrid);
    EXPECT_EQ(frame.pixel(x, window->CityPoint(0, 500).y()), kGridMajor);
    EXPECT_EQ(frame.pixel(x, window->CityPoint(0, 100).y()), kGrid);
    EXPECT_EQ(frame.pixel(window->CityPoint(999, 0).x(), y), kWhite);  // no line at 1000
    EXPECT_EQ(frame.pixel(x, y), kWhite);
    EXPECT_EQ(frame.pixel(window->CityPoint(0, 0).x() - 5, y), kWhite) << "no grid beside the plane";
}

TEST_F(TourWindowTest, WithoutPopulationDrawsCitiesButNoTourAndLeavesImprovementEmpty)
{
    const QImage frame = Frame();
    EXPECT_EQ(frame.pixel(window->CityPoint(100, 100)), kRed);
    EXPECT_EQ(frame.pixel(window->CityPoint(500, 100)), kWhite);
    EXPECT_EQ(window->PanelText(0), QStringLiteral("Cities: 4"));
    EXPECT_EQ(window->PanelText(1), QString());
    EXPECT_EQ(window->PanelText(2), QStringLiteral("length: 0.000"));
}

// Panels are at least as wide as their texts: "Cities: 20000" and a long length are not cut.
TEST_F(TourWindowTest, PanelsShowLongNumbersWhole)
{
    run.Dane.Ilemiast = 20000;
    window->hide();
    window->show();  // the city count is written when the window shows
    MakePopulation({0, 1, 2, 3}, 123456789.125);
    window->UpdateTour();
    QApplication::processEvents();
    const QList<QLabel*> panels = window->StatusBar->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->text(), QStringLiteral("Cities: 20000"));
    for (QLabel* panel : panels) {
        SCOPED_TRACE(panel->text().toStdString());
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
    }
}

TEST_F(TourWindowTest, RepaintsAtOnceOnlyWhenTheBestLengthChanges)
{
    MakePopulation({1, 2, 3, 4}, 1234.56789);
    const int before = window->FramesPainted();
    window->UpdateTour();
    EXPECT_EQ(window->FramesPainted(), before + 1);
    EXPECT_EQ(window->PanelText(1), QStringLiteral("12.35%"));
    EXPECT_EQ(window->PanelText(2), QStringLiteral("length: 1234.568"));

    // Same length, another tour: the buffer takes it, the screen waits for the next paint.
    std::copy_n(std::vector<int16_t>{2, 1, 3, 4}.begin(), 4, Probe(*run.Populacja).Trasy[1]);
    Probe(*run.Populacja).Improvement = 50.0;
    window->UpdateTour();
    EXPECT_EQ(window->FramesPainted(), before + 1);
    EXPECT_EQ(window->TourBuffer(), (std::vector<int32_t>{2, 1, 3, 4}));
    EXPECT_EQ(window->PanelText(1), QStringLiteral("12.35%"));
}

// Improvements faster than the screen: the first paints at once, the rest of the frame wait for
// one paint at its end, which shows the newest tour.
TEST_F(TourWindowTest, ImprovementsWithinAFrameArePaintedOnceWithTheNewestTour)
{
    window->SetFrameInterval(200);
    MakePopulation({1, 2, 3, 4}, 300.0);
    const int before = window->FramesPainted();
    window->UpdateTour();
    EXPECT_EQ(window->FramesPainted(), before + 1);
    EXPECT_FALSE(window->PaintPending());

    for (const double length : {250.0, 200.0, 150.0}) {
        Probe(*run.Populacja).shownLength[1] = length;
        window->UpdateTour();
    }
    // A crossed tour, 1-3-2-4, is the newest: its diagonal through the centre shows it.
    std::copy_n(std::vector<int16_t>{1, 3, 2, 4}.begin(), 4, Probe(*run.Populacja).Trasy[1]);
    Probe(*run.Populacja).shownLength[1] = 100.0;
    window->UpdateTour();
    EXPECT_EQ(window->FramesPainted(), before + 1);
    EXPECT_TRUE(window->PaintPending());

    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->PaintPending(); }, 5000));
    EXPECT_EQ(window->FramesPainted(), before + 2);
    EXPECT_EQ(window->ShownLength(), 100.0);
    EXPECT_EQ(window->PanelText(2), QStringLiteral("length: 100.000"));
    EXPECT_EQ(window->LastFrame().pixel(window->CityPoint(500, 500)), kBlue);
}

TEST_F(TourWindowTest, NegativeBestLeavesTheBufferAtOnesAndDrawsNoTour)
{
    MakePopulation({1, 2, 3, 4}, 10.0);
    Probe(*run.Populacja).thebest = -1;
    window->UpdateTour();
    EXPECT_EQ(window->TourBuffer(), (std::vector<int32_t>{1, 1, 1, 1}));
    const QImage frame = Frame();
    EXPECT_EQ(frame.pixel(window->CityPoint(500, 100)), kWhite);
    EXPECT_EQ(frame.pixel(window->CityPoint(100, 100)), kRed);
}

TEST_F(TourWindowTest, CodedToursAreDrawnAsTheirDecodedPaths)
{
    const std::vector<int16_t> path = {3, 1, 4, 2};
    struct Case {
        int kodowanie;
        void (*encode)(int16_t*, int32_t);
    };
    for (const Case& c : {Case{1, tessera::EncodeOrdinal}, Case{2, tessera::EncodeRcd}}) {
        std::vector<int16_t> code = path;
        c.encode(code.data(), 4);
        run.Dane.Kodowanie = tessera::Representation{c.kodowanie};
        MakePopulation(code, 100.0 + c.kodowanie);
        window->UpdateTour();
        EXPECT_EQ(window->TourBuffer(), std::vector<int32_t>(path.begin(), path.end())) << "representation " << c.kodowanie;
        // The population keeps its code.
        EXPECT_TRUE(std::equal(code.begin(), code.end(), Probe(*run.Populacja).Trasy[1]));
    }
}

TEST_F(TourWindowTest, PopupItemsToggleTheSharedOptionsAndRepaintAtOnce)
{
    EXPECT_FALSE(window->PopItemSiatka->isChecked());
    EXPECT_TRUE(window->PopItemMiasta->isChecked());
    EXPECT_FALSE(window->PopItemNumery->isChecked());
    const int before = window->FramesPainted();
    window->PopMenuClick(window->PopItemMiasta);
    EXPECT_FALSE(options.TourShowCities);
    EXPECT_FALSE(window->PopItemMiasta->isChecked());
    EXPECT_EQ(window->FramesPainted(), before + 1);
    EXPECT_EQ(window->LastFrame().pixel(window->CityPoint(100, 100)), kWhite);

    window->PopMenuClick(window->PopItemNumery);
    EXPECT_TRUE(options.TourShowNumbers);
    // The next window starts with the options as they were left.
    TTrasaForm second(run, options, slot);
    EXPECT_FALSE(second.PopItemMiasta->isChecked());
    EXPECT_TRUE(second.PopItemNumery->isChecked());
}

TEST_F(TourWindowTest, NumbersStartAtTheCityPoint)
{
    options.TourShowCities = false;
    options.TourShowNumbers = true;
    run.Miasta = {{0, 0}, {900, 100}, {900, 900}, {100, 900}};
    const QImage frame = Frame();
    bool redNearOrigin = false;
    const QPoint origin = window->CityPoint(0, 0);
    for (int y = origin.y(); y < origin.y() + 12 && !redNearOrigin; ++y)
        for (int x = origin.x(); x < origin.x() + 10 && !redNearOrigin; ++x)
            redNearOrigin = qRed(frame.pixel(x, y)) == 255 && qGreen(frame.pixel(x, y)) < 200;
    EXPECT_TRUE(redNearOrigin);
}

TEST_F(TourWindowTest, ResizeRescalesThePlane)
{
    const QSize frame = window->size() - window->PlaneSize();
    window->resize(QSize(400, 300) + frame);
    EXPECT_DOUBLE_EQ(window->HorizontalScale(), 0.294);
    EXPECT_DOUBLE_EQ(window->VerticalScale(), 0.294);
    EXPECT_EQ(window->CityPoint(1000, 1000), QPoint(347, 297));
}

TEST_F(TourWindowTest, ClientImageHoldsThePlaneAndTheStatusBar)
{
    const QImage image = window->ClientImage();
    EXPECT_EQ(image.width(), 500);
    EXPECT_EQ(image.height(), 250 + 18);
    EXPECT_EQ(image.pixel(window->CityPoint(100, 100)), kRed);
}

TEST_F(TourWindowTest, ClosingClearsTheFlagAndKeepsTheRectangle)
{
    EXPECT_TRUE(slot.open);
    const QRect bounds = window->geometry();
    window->close();  // deletes itself
    window = nullptr;
    EXPECT_FALSE(slot.open);
    EXPECT_EQ(slot.rect, bounds);
}

// Zoom and pan. The wheel zooms about the pointer, so the city under it stays on its pixel while
// the others move away; a drag moves the plane; a double click, Home or "Fit all" gives back the
// whole plane exactly as it was, and no zoom goes out further than that.
TEST_F(TourWindowTest, ZoomKeepsThePointUnderThePointerAndFitAllRestoresThePlane)
{
    const QPoint fitted[] = {window->CityPoint(100, 100), window->CityPoint(900, 100), window->CityPoint(900, 900)};
    const double fittedScale = window->HorizontalScale();
    QWidget* plane = window->widget()->childAt(window->CityPoint(500, 500));
    ASSERT_NE(plane, nullptr);
    const double ratio = window->PixelRatio();

    struct Step {
        double factor;
        QPoint city;  // zoomed about this city's pixel
    };
    const Step steps[] = {{2.0, {900, 100}}, {3.0, {100, 900}}, {1.25, {500, 500}}, {0.5, {900, 900}}};
    double zoom = 1.0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.factor);
        const QPoint before = window->CityPoint(step.city.x(), step.city.y());
        window->ZoomAbout(QPointF(before) / ratio, step.factor);
        zoom *= step.factor;
        EXPECT_DOUBLE_EQ(window->Zoom(), zoom);
        EXPECT_NEAR(window->HorizontalScale(), fittedScale * zoom, 1e-9);
        const QPoint after = window->CityPoint(step.city.x(), step.city.y());
        EXPECT_LE((after - before).manhattanLength(), 1) << "the city under the pointer stays";
    }

    // The wheel: one notch in about the pointer.
    const QPoint pointer = window->CityPoint(100, 100);
    const double zoomBefore = window->Zoom();
    QWheelEvent wheel(QPointF(pointer) / ratio, plane->mapToGlobal(QPointF(pointer) / ratio), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plane, &wheel);
    EXPECT_DOUBLE_EQ(window->Zoom(), zoomBefore * 1.25);
    EXPECT_LE((window->CityPoint(100, 100) - pointer).manhattanLength(), 1);

    // A drag moves every city by the distance dragged.
    const QPoint start = window->CityPoint(500, 500);
    QTest::mousePress(plane, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    QTest::mouseMove(plane, QPoint(230, 80));
    QTest::mouseRelease(plane, Qt::LeftButton, Qt::NoModifier, QPoint(230, 80));
    EXPECT_LE((window->CityPoint(500, 500) - (start + QPoint(30, -20) * ratio)).manhattanLength(), 1);

    // Each way back gives the plane exactly as fitted.
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        window->ZoomAbout(QPointF(100, 100), 4.0);
        ASSERT_GT(window->Zoom(), 1.0);
        if (way == 0)
            window->PopItemFitAll->trigger();
        else if (way == 1)
            QTest::mouseDClick(plane, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        else if (way == 2)
            window->ZoomAbout(QPointF(30, 40), 1.0 / 1000.0);  // past the whole plane
        else
            QTest::keyClick(plane, Qt::Key_Home);
        EXPECT_EQ(window->Zoom(), 1.0);
        EXPECT_EQ(window->CityPoint(100, 100), fitted[0]);
        EXPECT_EQ(window->CityPoint(900, 100), fitted[1]);
        EXPECT_EQ(window->CityPoint(900, 900), fitted[2]);
    }
    window->ZoomAbout(QPointF(100, 100), 1e9);
    EXPECT_EQ(window->Zoom(), TTrasaForm::MaximumZoom);
}

// Zoomed in on one corner, the frame shows that city's mark and the parts of its two tour edges
// that fall inside the window, though both edges end far outside it.
TEST_F(TourWindowTest, ZoomedFrameDrawsTheVisiblePartsOfEdgesThatLeaveIt)
{
    MakePopulation({1, 2, 3, 4}, 3200.0);
    window->UpdateTour();
    window->ZoomAbout(QPointF(window->CityPoint(100, 100)) / window->PixelRatio(), 8.0);
    const QImage frame = Frame();
    const QPoint a = window->CityPoint(100, 100);
    ASSERT_TRUE(frame.rect().contains(a));
    ASSERT_FALSE(frame.rect().contains(window->CityPoint(900, 100))) << "the far ends lie outside";
    EXPECT_EQ(frame.pixel(a), kRed);
    const QPoint alongTop(std::min(frame.width() - 1, a.x() + 40), a.y());
    const QPoint alongLeft(a.x(), std::min(frame.height() - 1, a.y() + 40));
    EXPECT_EQ(frame.pixel(alongTop), kBlue) << "the edge towards (900, 100)";
    EXPECT_EQ(frame.pixel(alongLeft), kBlue) << "the edge towards (100, 900)";
    EXPECT_EQ(frame.pixel(a + QPoint(40, 40)), kWhite);
}

}  // namespace
