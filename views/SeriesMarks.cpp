#include "views/SeriesMarks.h"

#include <algorithm>

#include "views/Chart3D.h"
#include "services/NumberText.h"
#include "views/ColouredBars.h"

namespace {

constexpr int ArrowLength = 8;
constexpr int MarkDecimals = 3;

QString EnsureMarksLayer(QCustomPlot* plot)
{
    const QString name = QStringLiteral("marks");
    if (!plot->layer(name))
        plot->addLayer(name, plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    return name;
}

QColor TextColourOn(const QColor& background)
{
    return qGray(background.rgb()) < 110 ? Qt::white : Qt::black;
}

}  // namespace

SeriesMarks::SeriesMarks(QCustomPlot* plot) : QCPLayerable(plot, EnsureMarksLayer(plot)) {}

void SeriesMarks::SetMarkColour(const QCPAbstractPlottable* series, const QColor& colour)
{
    colours_.insert(series, colour);
}

void SeriesMarks::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    applyAntialiasingHint(painter, false, QCP::aeOther);
}

QRect SeriesMarks::clipRect() const { return parentPlot()->viewport(); }

void SeriesMarks::draw(QCPPainter* painter)
{
    drawn_.clear();
    if (!shown_)
        return;
    for (int i = 0; i < parentPlot()->plottableCount(); ++i) {
        const QCPAbstractPlottable* series = parentPlot()->plottable(i);
        const auto colour = colours_.constFind(series);
        if (colour == colours_.constEnd() || !series->visible())
            continue;
        if (auto* graph = qobject_cast<const QCPGraph*>(series))
            DrawGraphMarks(painter, *graph, *colour);
        else if (auto* bars = qobject_cast<const QCPBars*>(series))
            DrawBarMarks(painter, *bars, *colour);
    }
}

void SeriesMarks::DrawGraphMarks(QCPPainter* painter, const QCPGraph& graph, const QColor& colour)
{
    const QCPRange keys = graph.keyAxis()->range();
    const QPointF shift = Chart3DOffset(parentPlot(), &graph);
    auto it = graph.data()->findBegin(keys.lower, false);
    const auto end = graph.data()->findEnd(keys.upper, false);
    double freeFrom = -1e9;  // marks that would overlap the previous one are left out
    for (; it != end; ++it) {
        const QPointF anchor(graph.keyAxis()->coordToPixel(it->key), graph.valueAxis()->coordToPixel(it->value));
        if (anchor.x() + shift.x() < freeFrom)
            continue;  // cheap test first: long runs have many points per mark
        const QRectF label = LabelRect(painter, anchor + shift, ChartValueText(it->value, MarkDecimals));
        if (label.left() < freeFrom || Overlaps(label))
            continue;
        freeFrom = DrawMark(painter, anchor + shift, it->value, colour).right() + 1;
    }
}

void SeriesMarks::DrawBarMarks(QCPPainter* painter, const QCPBars& bars, const QColor& colour)
{
    const bool flat = !IsChart3D(parentPlot());
    const QPointF shift = Chart3DOffset(parentPlot(), &bars);
    auto* coloured = dynamic_cast<const ColouredBars*>(&bars);
    double freeFrom = -1e9;  // a mark that would overlap the previous one is left out
    for (auto it = bars.data()->constBegin(); it != bars.data()->constEnd(); ++it) {
        QPointF anchor(bars.keyAxis()->coordToPixel(it->key), bars.valueAxis()->coordToPixel(it->value));
        if (flat && coloured)
            anchor.setX(coloured->BarRect(it->key, it->value).center().x());
        const QRectF label = LabelRect(painter, anchor + shift, ChartValueText(it->value, MarkDecimals));
        if (label.left() < freeFrom || Overlaps(label))
            continue;
        freeFrom = DrawMark(painter, anchor + shift, it->value, colour).right() + 1;
    }
}

// Whether a label would cover one already drawn, of this series or another.
bool SeriesMarks::Overlaps(const QRectF& label) const
{
    return std::any_of(drawn_.cbegin(), drawn_.cend(), [&](const QRectF& other) { return other.intersects(label); });
}

QRectF SeriesMarks::LabelRect(QCPPainter* painter, QPointF anchor, const QString& text) const
{
    const QRectF bounds = painter->fontMetrics().boundingRect(text);
    const double width = bounds.width() + 6;
    const double height = bounds.height() + 2;
    // Centred over its point, but moved inwards where it would run off the chart's side.
    const QRect chart = clipRect();
    const double left = std::clamp(anchor.x() - width / 2, double(chart.left()), std::max(double(chart.left()), chart.right() - width));
    return QRectF(left, anchor.y() - ArrowLength - height, width, height);
}

QRectF SeriesMarks::DrawMark(QCPPainter* painter, QPointF anchor, double value, const QColor& colour) const
{
    const QString text = ChartValueText(value, MarkDecimals);
    const QRectF label = LabelRect(painter, anchor, text);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(anchor, QPointF(anchor.x(), label.bottom()));
    painter->setBrush(colour);
    painter->drawRect(label);
    painter->setPen(TextColourOn(colour));
    painter->drawText(label, Qt::AlignCenter, text);
    drawn_ << label;
    return label;
}
