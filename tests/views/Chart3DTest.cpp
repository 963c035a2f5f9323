#include <gtest/gtest.h>

#include <qcustomplot.h>

#include "views/Chart3D.h"

namespace {

// A chart as another window might build it: bars, a line, and an item on the series' layer.
struct PlainChart {
    PlainChart()
    {
        plot.resize(400, 300);
        bars = new QCPBars(plot.xAxis, plot.yAxis);
        bars->setBrush(QColor(0, 128, 0));
        bars->setData({1, 2, 3}, {3, 5, 2});
        line = plot.addGraph();
        line->setPen(QPen(Qt::red));
        line->setData({0, 1, 2, 3, 4}, {1, 4, 2, 5, 3});
        label = new QCPItemText(&plot);
        label->position->setCoords(2, 4);
        label->setText(QStringLiteral("mark"));
        plot.xAxis->setRange(0, 4);
        plot.yAxis->setRange(0, 6);
    }
    QImage Picture() { return plot.toPixmap(400, 300).toImage(); }

    QCustomPlot plot;
    QCPBars* bars;
    QCPGraph* line;
    QCPItemText* label;
};

bool HasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

}  // namespace

TEST(Chart3D, DrawsSeriesWithDepthInsideTheWalls)
{
    PlainChart chart;
    const QImage flat = chart.Picture();
    SetChart3D(&chart.plot, true);
    EXPECT_TRUE(IsChart3D(&chart.plot));
    const QImage deep = chart.Picture();
    EXPECT_NE(deep, flat);
    EXPECT_TRUE(HasColour(deep, QColor(164, 164, 164))) << "the bottom wall";
    EXPECT_TRUE(HasColour(deep, QColor(0, 128, 0))) << "front faces of the bars";
    EXPECT_TRUE(HasColour(deep, QColor(0, 128, 0).darker(125))) << "side faces of the bars";
    EXPECT_TRUE(HasColour(deep, QColor(0, 128, 0).lighter(125))) << "top faces of the bars";
    // The bars stand in front of the line: the first series is nearest.
    EXPECT_EQ(Chart3DOffset(&chart.plot, chart.bars), QPointF(0, 0));
    EXPECT_GT(Chart3DOffset(&chart.plot, chart.line).x(), 0);
    EXPECT_LT(Chart3DOffset(&chart.plot, chart.line).y(), 0);
    chart.line->setVisible(false);
    EXPECT_EQ(Chart3DOffset(&chart.plot, chart.line), QPointF()) << "hidden series take no place";
    chart.line->setVisible(true);
}

TEST(Chart3D, SwitchingBackRestoresTheChartExactly)
{
    PlainChart chart;
    const QImage flat = chart.Picture();
    QCPLayer* main = chart.plot.layer(QStringLiteral("main"));
    const QList<QCPLayerable*> order = main->children();
    const QMargins margins = chart.plot.axisRect()->minimumMargins();
    for (int round = 0; round < 2; ++round) {
        SetChart3D(&chart.plot, true);
        SetChart3D(&chart.plot, true);  // asking twice changes nothing
        chart.Picture();
        SetChart3D(&chart.plot, false);
        EXPECT_FALSE(IsChart3D(&chart.plot));
        EXPECT_EQ(main->children(), order);
        EXPECT_EQ(chart.plot.axisRect()->minimumMargins(), margins);
        EXPECT_TRUE(chart.plot.layer(QStringLiteral("grid"))->visible());
        EXPECT_EQ(chart.Picture(), flat);
    }
    EXPECT_EQ(Chart3DOffset(&chart.plot, chart.line), QPointF());
}
