#include "views/UnitWykres.h"

#include <qcustomplot.h>

#include "problem/RunState.h"

TWykresForm::TWykresForm(int kind, const QString& mask, tessera::RunState& run, ViewSlot& slot, QWidget* parent)
    : QMdiSubWindow(parent), run_(run), slot_(slot), kind_(kind), mask_(mask + QStringLiteral("0000000000"))
{
    slot_.open = true;
}
TWykresForm::~TWykresForm() = default;
void TWykresForm::UpdateGraph() {}
void TWykresForm::HideAllSeries() {}
void TWykresForm::ShowCheckedSeries() {}
bool TWykresForm::SaveGraphText(const QString&) { return false; }
QImage TWykresForm::ChartImage() const { return {}; }
QString TWykresForm::GraphText() const { return {}; }
void TWykresForm::UndoZoom() {}
void TWykresForm::paintEvent(QPaintEvent* event) { QMdiSubWindow::paintEvent(event); }
void TWykresForm::closeEvent(QCloseEvent* event) { slot_.open = false; QMdiSubWindow::closeEvent(event); }
void TWykresForm::PopMenuClick(QAction*) {}
