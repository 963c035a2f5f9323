#include "views/RunView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMoveEvent>
#include <QResizeEvent>

bool SaveNamePrompt::Ask(const QString& title, const QString& filter, const QString& defaultExt,
                         const QString& defaultName, DialogService::SaveAnswer& answer)
{
    DialogService::SaveRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.defaultName = defaultName;
    // The views offer different lists of types: each list opens on the type chosen from it last.
    request.filterIndex = filterIndexes_.value(filter, 1);
    // The folder last used for the kind of file the dialog opens on, while the program runs.
    request.folder = SaveStartFolder(FilterExtension(filter, request.filterIndex));
    // The type settled from the name typed: the written name carries the type's extension.
    answer = SettleSaveType(Dialogs().saveFile(parent_, request), filter);
    if (!answer.accepted)
        return false;
    filterIndexes_[filter] = answer.filterIndex;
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

// A view that never stood in the normal state has no rectangle yet; it keeps the place the
// MDI area gave it rather than shrinking to nothing.
bool TRunView::RestoreBounds()
{
    if (!slot_.rect.isValid())
        return false;
    setGeometry(slot_.rect);
    return true;
}

// A view closed while minimized or maximized (Minimize All, then Reload) still leaves the place
// it had in the normal state, so the next set-up brings it back there and not as an icon or
// on top of the others.
void TRunView::closeEvent(QCloseEvent* event)
{
    KeepNormalBounds();
    if (normalBounds_.isValid())
        slot_.rect = normalBounds_;
    slot_.open = false;
    QMdiSubWindow::closeEvent(event);
}

void TRunView::moveEvent(QMoveEvent* event)
{
    KeepNormalBounds();
    QMdiSubWindow::moveEvent(event);
}

void TRunView::resizeEvent(QResizeEvent* event)
{
    KeepNormalBounds();
    QMdiSubWindow::resizeEvent(event);
}

// The window state changes before the geometry does, so an icon's or a maximized window's
// bounds never count as normal ones.
void TRunView::KeepNormalBounds()
{
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) && isVisible())
        normalBounds_ = geometry();
}
