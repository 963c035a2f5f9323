#include "views/RunView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool SaveNamePrompt::Ask(const QString& title, const QString& filter, const QString& defaultExt,
                         const QString& defaultName, DialogService::SaveAnswer& answer)
{
    DialogService::SaveRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.defaultName = defaultName;
    request.filterIndex = filterIndex_;
    // The folder last used for the type the dialog opens on, while the program runs.
    request.folder = LastSaveFolder(FilterExtension(filter, filterIndex_), QCoreApplication::applicationDirPath());
    // The type settled from the name typed: the written name carries the type's extension.
    answer = SettleSaveType(Dialogs().saveFile(parent_, request), filter);
    if (!answer.accepted)
        return false;
    filterIndex_ = answer.filterIndex;
    RememberSaveFolder(answer.path);
    return true;
}

QString OverwriteQuestion(const QString& target)
{
    return QStringLiteral("File ") + target + QStringLiteral(" has already exist \n Replace it?");
}

QSize TRunView::sizeHint() const
{
    return QMdiSubWindow::sizeHint().expandedTo(QSize(400, 300));
}

TRunView::TRunView(tessera::RunState& run, ViewSlot& slot, QWidget* parent)
    : QMdiSubWindow(parent), run_(run), slot_(slot)
{
}

void TRunView::ShowSetUp(const tessera::DaneRec&)
{
    Refresh();
}

// A view that never closed in the normal state has no rectangle yet; it keeps the place the
// MDI area gave it rather than shrinking to nothing.
void TRunView::RestoreBounds()
{
    if (slot_.rect.isValid())
        setGeometry(slot_.rect);
}

void TRunView::closeEvent(QCloseEvent* event)
{
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        slot_.rect = geometry();
    slot_.open = false;
    QMdiSubWindow::closeEvent(event);
}
