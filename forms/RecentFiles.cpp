#include "forms/RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "services/ProgramFolders.h"

namespace {

const QString RecentKey = QStringLiteral("recentFiles");
const QString ParametersPrefix = QStringLiteral("parameters:");
const QString CitiesPrefix = QStringLiteral("cities:");

QString Entry(const RecentFile& file)
{
    return (file.kind == RecentKind::Parameters ? ParametersPrefix : CitiesPrefix) + file.path;
}

void Store(const QList<RecentFile>& files)
{
    QStringList entries;
    for (const RecentFile& file : files)
        entries << Entry(file);
    ProgramSettings().setValue(RecentKey, entries);
}

}  // namespace

QList<RecentFile> RecentFiles()
{
    QList<RecentFile> files;
    for (const QString& entry : ProgramSettings().value(RecentKey).toStringList()) {
        if (files.size() == MaxRecentFiles)
            break;
        if (entry.startsWith(ParametersPrefix))
            files.append({RecentKind::Parameters, entry.mid(ParametersPrefix.size())});
        else if (entry.startsWith(CitiesPrefix))
            files.append({RecentKind::Cities, entry.mid(CitiesPrefix.size())});
    }
    return files;
}

void NoteRecentFile(RecentKind kind, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QList<RecentFile> files = RecentFiles();
    files.removeIf([&absolute](const RecentFile& file) { return file.path == absolute; });
    files.prepend({kind, absolute});
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    Store(files);
}

void ForgetRecentFile(const QString& path)
{
    QList<RecentFile> files = RecentFiles();
    files.removeIf([&path](const RecentFile& file) { return file.path == path; });
    Store(files);
}

QString ParametersFilter()
{
    return QStringLiteral("Tessera parameters (*.tessera)|*.tessera|all files (*)|*");
}

DialogService::SaveRequest ParametersSaveRequest()
{
    DialogService::SaveRequest request;
    request.title = QStringLiteral("Save parameters");
    request.filter = ParametersFilter();
    request.defaultExt = QStringLiteral("tessera");
    request.defaultName = QStringLiteral("run1");
    request.folder = LastSaveFolder(request.defaultExt, QDir::homePath());
    return request;
}
