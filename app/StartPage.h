#pragma once
#include <QFrame>
#include <QList>

#include "forms/RecentFiles.h"

class QCommandLinkButton;
class QLabel;

// What a user finds in the main window's empty area when no run is set up and no view is open:
// the ways to a first run (a new form, an instance, a sample run in one click), the recent
// files and the quick start of the help. The page only says what was chosen; the main window
// acts on it.
class StartPage : public QFrame {
    Q_OBJECT
public:
    explicit StartPage(QWidget* parent = nullptr);

    // Lists the recent files again (they change while the program runs).
    void ShowRecentFiles(const QList<RecentFile>& files);
    // The sample run's button names the instance it runs; disabled when the samples lack it.
    void ShowSample(const QString& instancePath);
    void EnableCommands(bool enabled);

    QCommandLinkButton* NewRunButton = nullptr;
    QCommandLinkButton* OpenInstanceButton = nullptr;
    QCommandLinkButton* SampleRunButton = nullptr;
    QLabel* RecentTitle = nullptr;
    // One link a file, its number in the list as the link's address.
    QLabel* RecentList = nullptr;
    QLabel* QuickStartLink = nullptr;

signals:
    void NewRunChosen();
    void OpenInstanceChosen();
    void SampleRunChosen();
    void RecentFileChosen(const RecentFile& file);
    void QuickStartChosen();

private:
    QList<RecentFile> recent_;
    bool sampleFound_ = false;
};
