#include "views/ColouredBars.h"

ColouredBars::ColouredBars(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPBars(keyAxis, valueAxis) {}

QColor ColouredBars::PointColour(int index) const
{
    return index >= 0 && index < colours_.size() ? colours_[index] : QColor();
}

void ColouredBars::draw(QCPPainter* painter) { QCPBars::draw(painter); }
