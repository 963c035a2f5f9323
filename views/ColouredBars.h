#pragma once
#include <QColor>
#include <QVector>

#include <qcustomplot.h>

// Bars whose bar i may have a colour of its own (the chart library colours a whole series).
// A bar without a valid colour of its own uses the series' brush.
class ColouredBars : public QCPBars {
public:
    ColouredBars(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Colours by data index.
    void SetPointColours(QVector<QColor> colours) { colours_ = std::move(colours); }
    QColor PointColour(int index) const;
    // Where the bar of this key and value is drawn in 2D, in pixels.
    QRectF BarRect(double key, double value) const { return getBarRect(key, value); }

protected:
    void draw(QCPPainter* painter) override;

private:
    QVector<QColor> colours_;
};
