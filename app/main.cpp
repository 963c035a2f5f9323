#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Main.h"
#include "services/FormHelp.h"
#include "services/HelpTopics.h"
#include "services/HelpWindow.h"
#include "services/ProgramFolders.h"

namespace {

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// For installers and packagers: proves the help collection is found where the program looks for
// it and that its start page opens.
int CheckHelp()
{
    const QString path = HelpFilePath();
    HelpWindow window(HelpCollectionToOpen(path));
    if (!window.IsReady()) {
        Print(stderr, QStringLiteral("The help file %1 cannot be read.\n").arg(path));
        return 1;
    }
    window.ShowTopic(HelpContext::Contents);
    const QString title = window.Browser()->documentTitle();
    if (title.isEmpty()) {
        Print(stderr, QStringLiteral("The start page of the help file %1 cannot be opened.\n").arg(path));
        return 1;
    }
    Print(stdout, QStringLiteral("%1: %2\n").arg(path, title));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Answered before any window system is needed, so they work on a text console too.
    const CommandLineAction action = ReadCommandLine(arguments);
    if (action == CommandLineAction::PrintVersion) {
        Print(stdout, VersionMessage());
        return 0;
    }
    if (action == CommandLineAction::PrintUsage) {
        Print(stdout, UsageMessage());
        return 0;
    }
    QApplication app(argc, argv);
    // Qt takes the user's locale for the C library too; reports and exports write numbers
    // with a decimal point whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    QIcon icon;
    for (const int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tessera-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    if (action == CommandLineAction::CheckHelp)
        return CheckHelp();
    TMainForm::SetApplicationTitle(QStringLiteral("no run yet"));
    TMainForm mainForm;
    mainForm.RestorePlace();
    mainForm.StartFromLastRun();
    mainForm.show();
    return app.exec();
}
