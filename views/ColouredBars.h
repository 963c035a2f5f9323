#pragma once
#include <QColor>
#include <QVector>

#include <qcustomplot.h>

// Bars whose bar i may have a colour of its own (the chart library colours a whole series).
// A bar without a colour of its own uses the series' brush.
class ColouredBars : public QCPBars {
public:
    ColouredBars(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Colour of the bar with data index i; invalid colours fall back to the brush.
    void SetPointColours(QVector<QColor> colours) { colours_ = std::move(colours); }
    QColor PointColour(int index) const;

protected:
    void draw(QCPPainter* painter) override;

private:
    QVector<QColor> colours_;
};
