#include "services/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kHelpCollection = QStringLiteral("tessera.qhc");

}  // namespace

QString InstalledFilesFolder(const QString& executableFolder)
{
    const QString folder = QDir::cleanPath(executableFolder + QStringLiteral("/../share/tessera"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString HelpCollectionFor(const QString& executableFolder)
{
    const QString beside = QDir(executableFolder).filePath(kHelpCollection);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = InstalledFilesFolder(executableFolder);
    if (!installed.isEmpty() && QFileInfo::exists(QDir(installed).filePath(kHelpCollection)))
        return QDir(installed).filePath(kHelpCollection);
    return beside;
}

QString SamplesFolderFor(const QString& executableFolder, const QString& buildTreeSamples)
{
    const QString installed = InstalledFilesFolder(executableFolder);
    if (!installed.isEmpty() && QFileInfo(QDir(installed).filePath(QStringLiteral("data"))).isDir())
        return QDir(installed).filePath(QStringLiteral("data"));
    if (!buildTreeSamples.isEmpty() && QFileInfo(buildTreeSamples).isDir())
        return QDir::cleanPath(buildTreeSamples);
    return QDir::homePath();
}

namespace {

// Copies `source` over `copy` unless the copy has its size and time already.
bool CopyWhenChanged(const QString& source, const QString& copy, bool& copied)
{
    const QFileInfo from(source);
    const QFileInfo to(copy);
    if (to.exists() && to.size() == from.size() && to.lastModified() == from.lastModified())
        return true;
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        return false;
    QFile written(copy);
    written.setPermissions(written.permissions() | QFileDevice::WriteOwner);
    // The copy keeps the installed file's time, which is what tells an update apart.
    if (!written.open(QIODevice::ReadWrite) || !written.setFileTime(from.lastModified(), QFileDevice::FileModificationTime))
        return false;
    copied = true;
    return true;
}

}  // namespace

QString HelpCollectionToOpen(const QString& collection, const QString& installedFolder, const QString& userFolder)
{
    const QFileInfo info(collection);
    if (installedFolder.isEmpty() || info.absolutePath() != QDir::cleanPath(installedFolder) || userFolder.isEmpty())
        return collection;
    const QString documentation = info.completeBaseName() + QStringLiteral(".qch");
    if (!QDir().mkpath(userFolder))
        return collection;
    const QDir user(userFolder);
    bool copied = false;
    if (!CopyWhenChanged(collection, user.filePath(info.fileName()), copied) ||
        !CopyWhenChanged(QDir(installedFolder).filePath(documentation), user.filePath(documentation), copied))
        return collection;
    // A search index made for older pages would find words that are gone.
    if (copied)
        QDir(user.filePath(QLatin1Char('.') + info.completeBaseName())).removeRecursively();
    return user.filePath(info.fileName());
}

QString HelpCollectionToOpen(const QString& collection)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return HelpCollectionToOpen(collection, InstalledFilesFolder(QCoreApplication::applicationDirPath()),
                                cache.isEmpty() ? QString() : cache + QStringLiteral("/help"));
}

QString HelpCollectionPath()
{
    return HelpCollectionFor(QCoreApplication::applicationDirPath());
}

QString SamplesFolder()
{
    return SamplesFolderFor(QCoreApplication::applicationDirPath(), QStringLiteral(TESSERA_SOURCE_SAMPLES));
}

QSettings ProgramSettings()
{
    return QSettings(QStringLiteral("Tessera"), QStringLiteral("tessera"));
}
