#include "app/QtHost.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "app/Dialogs.h"
#include "app/Main.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

QMessageBox::Icon IconOf(tessera::MessageKind kind)
{
    switch (kind) {
    case tessera::MessageKind::Error:
        return QMessageBox::Critical;
    case tessera::MessageKind::Warning:
        return QMessageBox::Warning;
    case tessera::MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

}  // namespace

QtHost::QtHost(TMainForm& main)
    : Quit([](int exitCode) { QCoreApplication::exit(exitCode); }), main_(main)
{
}

void QtHost::ShowMessage(tessera::MessageKind kind, const std::string& caption, const std::string& text)
{
    Dialogs().message(&main_, IconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                      QMessageBox::Ok);
}

void QtHost::FatalError(const std::string& text)
{
    ending_ = true;
    Dialogs().message(&main_, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(text),
                      QMessageBox::Ok);
    // Every event loop leaves as soon as control returns to it, so the program ends there.
    Quit(1);
}

void QtHost::SetStatusText(int panel, const std::string& text)
{
    main_.SetStatusText(panel, QString::fromStdString(text));
}

void QtHost::AddLogLine(const std::string& line)
{
    if (TLogForm* log = main_.LogWindow())
        log->AddLine(QString::fromStdString(line));
}

void QtHost::ProcessPendingEvents()
{
    QCoreApplication::processEvents();
}

void QtHost::RefreshViews()
{
    if (TLogForm* log = main_.LogWindow())
        log->ShowPopulation(false, false, false, false);
    if (TWykresForm* line = main_.LineGraph())
        line->UpdateGraph();
    if (TWykresForm* bar = main_.BarGraph())
        bar->UpdateGraph();
    if (TTrasaForm* tour = main_.TourWindow())
        tour->UpdateTour();
}
