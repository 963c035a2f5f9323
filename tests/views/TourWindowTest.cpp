#include <QAction>
#include <QMdiArea>
#include <QPainter>
#include <QTest>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Population.h"
#include "engine/UiHost.h"
#include "run/RunState.h"
#include "views/TrasaMiast.h"

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrid = qRgb(225, 225, 225);
const QRgb kGridMajor = qRgb(200, 200, 200);

// A tour window on a plane of 500 x 250 pixels (scales 0.5 and 0.25) over a run of four cities.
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
        for (int32_t i = 0; i < 2; ++i)
            std::copy(bestRow.begin(), bestRow.end(), run.Populacja->Trasy[i]);
        run.Populacja->thebest = 1;
        run.Populacja->Length[1] = bestLength;
        run.Populacja->Improvement = 12.345;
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

TEST_F(TourWindowTest, MapsCoordinatesByScaleAndTruncation)
{
    EXPECT_DOUBLE_EQ(window->HorizontalScale(), 0.5);
    EXPECT_DOUBLE_EQ(window->VerticalScale(), 0.25);
    struct Case {
        int x, y;
        QPoint pixel;
    };
    const Case cases[] = {
        {0, 0, {0, 0}}, {3, 7, {1, 1}}, {333, 555, {166, 138}}, {999, 999, {499, 249}}, {500, 500, {250, 125}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->CityPoint(c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST_F(TourWindowTest, DrawsCityMarksAtTheirPixelsAndTheTourBetweenThem)
{
    MakePopulation({1, 2, 3, 4}, 3200.0);
    window->UpdateTour();
    const QImage frame = Frame();
    ASSERT_EQ(frame.size(), QSize(500, 250));
    // Marks at (50, 25), (450, 25), (450, 225), (50, 225).
    for (QPoint p : {QPoint(50, 25), QPoint(450, 25), QPoint(450, 225), QPoint(50, 225)})
        EXPECT_EQ(frame.pixel(p), kRed) << p.x() << "," << p.y();
    // The closed tour: top, right, bottom and left edges of the square.
    for (QPoint p : {QPoint(250, 25), QPoint(450, 125), QPoint(250, 225), QPoint(50, 125)})
        EXPECT_EQ(frame.pixel(p), kBlue) << p.x() << "," << p.y();
    EXPECT_EQ(frame.pixel(250, 125), kWhite);
}

TEST_F(TourWindowTest, GridLinesEveryHundredUnitsDarkerAtMultiplesOfFiveHundred)
{
    options.TourShowGrid = true;
    options.TourShowCities = false;
    const QImage frame = Frame();
    EXPECT_EQ(frame.pixel(0, 60), kGridMajor);
    EXPECT_EQ(frame.pixel(250, 60), kGridMajor);
    EXPECT_EQ(frame.pixel(50, 60), kGrid);
    EXPECT_EQ(frame.pixel(450, 60), kGrid);
    EXPECT_EQ(frame.pixel(60, 125), kGridMajor);
    EXPECT_EQ(frame.pixel(60, 25), kGrid);
    EXPECT_EQ(frame.pixel(499, 60), kWhite);  // no line at 1000
    EXPECT_EQ(frame.pixel(60, 60), kWhite);
}

TEST_F(TourWindowTest, WithoutPopulationDrawsCitiesButNoTourAndLeavesImprovementEmpty)
{
    const QImage frame = Frame();
    EXPECT_EQ(frame.pixel(50, 25), kRed);
    EXPECT_EQ(frame.pixel(250, 25), kWhite);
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
    std::copy_n(std::vector<int16_t>{2, 1, 3, 4}.begin(), 4, run.Populacja->Trasy[1]);
    run.Populacja->Improvement = 50.0;
    window->UpdateTour();
    EXPECT_EQ(window->FramesPainted(), before + 1);
    EXPECT_EQ(window->TourBuffer(), (std::vector<int16_t>{2, 1, 3, 4}));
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
        run.Populacja->Length[1] = length;
        window->UpdateTour();
    }
    // A crossed tour, 1-3-2-4, is the newest: its diagonal through the centre shows it.
    std::copy_n(std::vector<int16_t>{1, 3, 2, 4}.begin(), 4, run.Populacja->Trasy[1]);
    run.Populacja->Length[1] = 100.0;
    window->UpdateTour();
    EXPECT_EQ(window->FramesPainted(), before + 1);
    EXPECT_TRUE(window->PaintPending());

    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->PaintPending(); }, 5000));
    EXPECT_EQ(window->FramesPainted(), before + 2);
    EXPECT_EQ(window->ShownLength(), 100.0);
    EXPECT_EQ(window->PanelText(2), QStringLiteral("length: 100.000"));
    EXPECT_EQ(window->LastFrame().pixel(250, 125), kBlue);
}

TEST_F(TourWindowTest, NegativeBestLeavesTheBufferAtOnesAndDrawsNoTour)
{
    MakePopulation({1, 2, 3, 4}, 10.0);
    run.Populacja->thebest = -1;
    window->UpdateTour();
    EXPECT_EQ(window->TourBuffer(), (std::vector<int16_t>{1, 1, 1, 1}));
    const QImage frame = Frame();
    EXPECT_EQ(frame.pixel(250, 25), kWhite);
    EXPECT_EQ(frame.pixel(50, 25), kRed);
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
        EXPECT_EQ(window->TourBuffer(), path) << "representation " << c.kodowanie;
        // The population keeps its code.
        EXPECT_TRUE(std::equal(code.begin(), code.end(), run.Populacja->Trasy[1]));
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
    EXPECT_EQ(window->LastFrame().pixel(50, 25), kWhite);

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
    for (int y = 0; y < 12 && !redNearOrigin; ++y)
        for (int x = 0; x < 10 && !redNearOrigin; ++x)
            redNearOrigin = qRed(frame.pixel(x, y)) == 255 && qGreen(frame.pixel(x, y)) < 200;
    EXPECT_TRUE(redNearOrigin);
}

TEST_F(TourWindowTest, ResizeRescalesThePlane)
{
    const QSize frame = window->size() - window->PlaneSize();
    window->resize(QSize(400, 300) + frame);
    EXPECT_DOUBLE_EQ(window->HorizontalScale(), 0.4);
    EXPECT_DOUBLE_EQ(window->VerticalScale(), 0.3);
    EXPECT_EQ(window->CityPoint(1000, 1000), QPoint(400, 300));
}

TEST_F(TourWindowTest, ClientImageHoldsThePlaneAndTheStatusBar)
{
    const QImage image = window->ClientImage();
    EXPECT_EQ(image.width(), 500);
    EXPECT_EQ(image.height(), 250 + 18);
    EXPECT_EQ(image.pixel(50, 25), kRed);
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

}  // namespace
