#include "views/Chart3D.h"

#include <qcustomplot.h>

void SetChart3D(QCustomPlot*, bool) {}
bool IsChart3D(const QCustomPlot*) { return false; }
QPointF Chart3DOffset(const QCustomPlot*, const QCPAbstractPlottable*) { return {}; }
