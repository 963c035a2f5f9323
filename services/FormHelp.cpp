#include "services/FormHelp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QKeyEvent>
#include <QWindow>

#include "services/Dialogs.h"
#include "services/HelpWindow.h"
#include "services/ProgramFolders.h"

namespace {

// One help window for the whole program, made at the first help command; it lives until the
// program ends, so a second request only brings it forward at the new topic.
QPointer<HelpWindow>& SharedHelpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

}  // namespace

QString HelpFilePath()
{
    const QVariant configured = QCoreApplication::instance() != nullptr
                                    ? QCoreApplication::instance()->property("helpFile")
                                    : QVariant();
    if (configured.isValid() && !configured.toString().isEmpty())
        return configured.toString();
    return HelpCollectionPath();
}

void ShowHelpTopic(QWidget* parent, int context)
{
    const QString path = HelpFilePath();
    if (!QFileInfo::exists(path)) {
        Dialogs().message(parent, QMessageBox::Information, QStringLiteral("Help"),
                          QStringLiteral("No help file %1 for help topic %2.").arg(path).arg(context),
                          QMessageBox::Ok);
        return;
    }
    const QString opened = HelpCollectionToOpen(path);
    QPointer<HelpWindow>& window = SharedHelpWindow();
    if (window != nullptr && window->CollectionFile() != opened)
        delete window;
    if (window == nullptr) {
        window = new HelpWindow(opened);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    if (!window->IsReady()) {
        Dialogs().message(parent, QMessageBox::Warning, QStringLiteral("Help"),
                          QStringLiteral("The help file %1 cannot be read.").arg(path), QMessageBox::Ok);
        return;
    }
    // A help window asked for from a modal dialog (the data form, the city editor) must not be
    // blocked by it: it is made that dialog's transient window.
    window->winId();
    QWidget* modal = QApplication::activeModalWidget();
    window->windowHandle()->setTransientParent(modal != nullptr && modal != window ? modal->window()->windowHandle()
                                                                                   : nullptr);
    window->ShowTopic(context);
    window->show();
    window->raise();
    window->activateWindow();
}

HelpWindow* OpenedHelpWindow()
{
    return SharedHelpWindow();
}

namespace {

// F1 that no control inside the window took: a key press travels from the focused control up
// through its parents, so the innermost window with a topic answers (a view before the main
// window around it).
class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(QWidget* window, std::function<int()> context)
        : QObject(window), window_(window), context_(std::move(context))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            ShowHelpTopic(window_, context_());
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<int()> context_;
};

}  // namespace

void InstallHelpKey(QWidget* window, std::function<int()> context)
{
    window->installEventFilter(new HelpKeyFilter(window, std::move(context)));
}

void InstallHelpKey(QWidget* window, int context)
{
    InstallHelpKey(window, [context] { return context; });
}
