#include "forms/LastRun.h"

#include <QFileInfo>
#include <QStringList>

#include "problem/ParameterFile.h"
#include "services/ProgramFolders.h"
#include "services/SafeSave.h"

namespace {

const QString WindowsKey = QStringLiteral("lastRun/windows");

// The windows' choices by name, in the record's order: log, tour, line graph, bar graph, on-line.
struct WindowFlag {
    const char* name;
    bool tessera::DaneRec::*flag;
};
constexpr WindowFlag WindowFlags[] = {
    {"log", &tessera::DaneRec::czylog},
    {"tour", &tessera::DaneRec::czytrasa},
    {"line-graph", &tessera::DaneRec::czywykline},
    {"bar-graph", &tessera::DaneRec::czywykbar},
    {"online", &tessera::DaneRec::czyonline},
};

}  // namespace

QString LastRunFile()
{
    return QFileInfo(ProgramSettings().fileName()).absolutePath() + QStringLiteral("/last-run.tessera");
}

bool RememberLastRun(QWidget* parent, const tessera::DaneRec& dane)
{
    QStringList windows;
    for (const WindowFlag& w : WindowFlags)
        if (dane.*w.flag)
            windows << QString::fromLatin1(w.name);
    ProgramSettings().setValue(WindowsKey, windows);
    return SaveBytes(parent, LastRunFile(), QByteArray::fromStdString(tessera::ParameterFileText(dane)));
}

std::optional<tessera::DaneRec> LastRun()
{
    if (!QFileInfo::exists(LastRunFile()))
        return std::nullopt;
    const tessera::ParameterRead read = tessera::ReadParameterFile(LastRunFile().toStdString());
    if (!read.ok())
        return std::nullopt;
    tessera::DaneRec dane = read.dane;
    const QSettings settings = ProgramSettings();
    if (settings.contains(WindowsKey)) {
        const QStringList windows = settings.value(WindowsKey).toStringList();
        for (const WindowFlag& w : WindowFlags)
            dane.*w.flag = windows.contains(QString::fromLatin1(w.name));
    }
    return dane;
}
