#pragma once
#include <QPointF>

class QCustomPlot;
class QCPAbstractPlottable;

// A 3D view for any QCustomPlot chart with graphs and bars. While it is on, every visible
// series is drawn with depth, one behind the other (bars as boxes, lines as ribbons), inside
// three walls; the chart's own series and grid are kept but not drawn. Turning it off gives
// back the chart exactly as it was.
void SetChart3D(QCustomPlot* plot, bool on);
bool IsChart3D(const QCustomPlot* plot);

// How far a series is shifted on screen in the 3D view (zero in 2D), for anything drawn at
// the series' points, such as value marks.
QPointF Chart3DOffset(const QCustomPlot* plot, const QCPAbstractPlottable* series);
