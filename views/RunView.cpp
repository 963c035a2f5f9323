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
    request.folder = QCoreApplication::applicationDirPath();
    request.filterIndex = filterIndex_;
    answer = Dialogs().saveFile(parent_, request);
    if (!answer.accepted)
        return false;
    filterIndex_ = answer.filterIndex;
    return true;
}

QString WithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + extension);
}

QString OverwriteQuestion(const QString& target)
{
    return QStringLiteral("File ") + target + QStringLiteral(" has already exist \n Replace it?");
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
