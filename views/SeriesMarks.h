#pragma once
#include <QColor>
#include <QHash>

#include <qcustomplot.h>

// Value marks: a small label with the value above each point of the visible series, on the
// series' mark colour. Drawn on a layer of its own above the series.
class SeriesMarks : public QCPLayerable {
public:
    explicit SeriesMarks(QCustomPlot* plot);

    void SetMarkColour(const QCPAbstractPlottable* series, const QColor& colour);
    void SetShown(bool shown) { shown_ = shown; }
    bool Shown() const { return shown_; }
    // The labels the last drawing put on the chart.
    const QList<QRectF>& DrawnLabels() const { return drawn_; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;
    QRect clipRect() const override;

private:
    void DrawGraphMarks(QCPPainter* painter, const QCPGraph& graph, const QColor& colour);
    void DrawBarMarks(QCPPainter* painter, const QCPBars& bars, const QColor& colour);
    // Draws one mark whose arrow starts at anchor; returns the label's rectangle.
    QRectF DrawMark(QCPPainter* painter, QPointF anchor, double value, const QColor& colour) const;
    bool Overlaps(const QRectF& label) const;
    QRectF LabelRect(QCPPainter* painter, QPointF anchor, const QString& text) const;

    QHash<const QCPAbstractPlottable*, QColor> colours_;
    bool shown_ = false;
    mutable QList<QRectF> drawn_;
};
