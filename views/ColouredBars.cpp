/*
 * Paints the visible bars of a series one by one, choosing each brush by the bar's position in the
 * data.
 */
#include "views/ColouredBars.h"

ColouredBars::ColouredBars(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPBars(keyAxis, valueAxis) {}

QColor ColouredBars::PointColour(int index) const
{
    return index >= 0 && index < colours_.size() ? colours_[index] : QColor();
}

void ColouredBars::draw(QCPPainter* painter)
{
    if (!mKeyAxis || !mValueAxis || mDataContainer->isEmpty())
        return;
    QCPBarsDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end);
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    for (auto it = begin; it != end; ++it) {
        // Counted from the start of the data, not from the first visible bar, so colours stay with
        // their bars when the range moves.
        const QColor own = PointColour(int(it - mDataContainer->constBegin()));
        painter->setBrush(own.isValid() ? QBrush(own) : mBrush);
        painter->drawPolygon(getBarRect(it->key, it->value));
    }
}
