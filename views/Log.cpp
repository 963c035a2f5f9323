#include "views/Log.h"

#include <QTextEdit>

#include "problem/RunState.h"

TLogForm::TLogForm(tessera::RunState& run, ViewOptions& options, ViewSlot& slot, QWidget* parent)
    : QMdiSubWindow(parent), run_(run), options_(options), slot_(slot)
{
    slot_.open = true;
}
void TLogForm::ShowInputData(const tessera::DaneRec&) {}
void TLogForm::ShowCitiesCoordinates() {}
void TLogForm::ShowDistances() {}
void TLogForm::ShowPopulation(bool, bool, bool, bool) {}
void TLogForm::ShowBestSoFar() {}
void TLogForm::AddLine(const QString&) {}
void TLogForm::AddColorLine(const QString&, const QColor&) {}
void TLogForm::AppendToLastLine(const QString&) {}
void TLogForm::AddVector(const QString&, const int16_t*, int) {}
void TLogForm::ClearAll() {}
bool TLogForm::SaveLogText(const QString&) { return false; }
QString TLogForm::Text() const { return {}; }
void TLogForm::closeEvent(QCloseEvent* event) { slot_.open = false; QMdiSubWindow::closeEvent(event); }
void TLogForm::PopUpMenuClick(QAction*) {}
