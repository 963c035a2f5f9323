#pragma once
#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box and file dialog goes through this service, so tests can answer them.
class DialogService {
public:
    struct SaveRequest {
        QString title;
        QString filter;       // "label|mask|label|mask"
        QString defaultExt;   // without the dot
        QString defaultName;
        QString folder;
        int filterIndex = 1;  // 1-based entry chosen last time
    };
    struct SaveAnswer {
        bool accepted = false;
        QString path;
        int filterIndex = 1;  // 1-based
    };
    struct OpenRequest {
        QString title;
        QString filter;
        QString folder;
    };

    virtual ~DialogService() = default;
    virtual QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons) = 0;
    virtual SaveAnswer saveFile(QWidget* parent, const SaveRequest& request) = 0;
    // An empty string when cancelled.
    virtual QString openFile(QWidget* parent, const OpenRequest& request) = 0;
    virtual void beep() = 0;
};

// The service in use: the real dialogs unless a test installed its own.
DialogService& Dialogs();
// Installs a service (nullptr restores the real dialogs). The caller keeps ownership.
void SetDialogs(DialogService* service);

// Converts "label|mask|label|mask" into a Qt name filter list.
QStringList NameFilters(const QString& filter);

// The extension of entry `index` (1-based) of a "label|*.ext|..." filter; empty for "*.*".
QString FilterExtension(const QString& filter, int index);
// Settles the file type of a confirmed save: a name whose extension is one of the filter's
// types chooses that type; any other name gets the chosen type's extension appended, so the
// written name always carries the extension of the type written.
DialogService::SaveAnswer SettleSaveType(DialogService::SaveAnswer answer, const QString& filter);
// The kind of file an extension names ("cities" for city files, TSPLIB instances and tours,
// "picture" for every picture type, else the lower-case extension itself): files of one kind
// share the folder their dialogs start in.
QString FileKind(const QString& extension);
// The folder a file of this extension's kind was last opened or saved in while the program
// runs, else `fallback`; RememberSaveFolder records the folder of a file just chosen.
QString LastSaveFolder(const QString& extension, const QString& fallback);
void RememberSaveFolder(const QString& path);
// Where a file dialog for this extension starts: the folder last used for its kind, the first
// time the samples' folder for cities and instances and the user's home folder for anything
// else (never the program's own folder, which an installation keeps read-only).
QString StartFolder(const QString& extension);
// Where a save dialog for this extension starts: the folder last used for its kind, but never
// the samples' folder or one the user cannot write to; then the user's home folder.
QString SaveStartFolder(const QString& extension);
// Forgets every remembered folder, as at start-up.
void ForgetSaveFolders();

class QFileDialog;
// Every file dialog lists the samples' folder among its places, beside the user's home and the
// computer, however far it starts from it.
void AddSamplesShortcut(QFileDialog& dialog);

class QProgressDialog;
// A progress dialog that blocks the whole application, shown at once, with a Cancel button;
// it neither closes nor resets itself at its maximum.
QProgressDialog* NewModalProgress(QWidget* parent, const QString& title, int maximum);
