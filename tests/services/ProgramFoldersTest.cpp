// The program finds its help and its samples both where an installation puts them (PREFIX/bin
// beside PREFIX/share/tessera) and in its build tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/HelpTopics.h"
#include "services/HelpWindow.h"
#include "services/ProgramFolders.h"

namespace {

class ProgramFoldersTest : public ::testing::Test {
protected:
    void Make(const QString& relative, bool file = false)
    {
        const QString path = root.filePath(relative);
        if (!file) {
            ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
            return;
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile created(path);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    QString At(const QString& relative) const { return QDir::cleanPath(root.filePath(relative)); }

    QTemporaryDir root;
};

TEST_F(ProgramFoldersTest, InstalledProgramReadsItsFilesFromShare)
{
    Make(QStringLiteral("usr/bin"));
    Make(QStringLiteral("usr/share/tessera/tessera.qhc"), true);
    Make(QStringLiteral("usr/share/tessera/data/tsplib"));
    Make(QStringLiteral("source/data"));
    const QString bin = At(QStringLiteral("usr/bin"));
    EXPECT_EQ(InstalledFilesFolder(bin), At(QStringLiteral("usr/share/tessera")));
    EXPECT_EQ(HelpCollectionFor(bin), At(QStringLiteral("usr/share/tessera/tessera.qhc")));
    // The installed samples win over a source tree the program was once built from.
    EXPECT_EQ(SamplesFolderFor(bin, At(QStringLiteral("source/data"))), At(QStringLiteral("usr/share/tessera/data")));
}

TEST_F(ProgramFoldersTest, BuildTreeProgramReadsTheHelpBesideItAndTheSourceSamples)
{
    Make(QStringLiteral("build/app/tessera.qhc"), true);
    Make(QStringLiteral("source/data"));
    const QString app = At(QStringLiteral("build/app"));
    EXPECT_TRUE(InstalledFilesFolder(app).isEmpty());
    EXPECT_EQ(HelpCollectionFor(app), At(QStringLiteral("build/app/tessera.qhc")));
    EXPECT_EQ(SamplesFolderFor(app, At(QStringLiteral("source/data"))), At(QStringLiteral("source/data")));
}

// With nothing found the help path still names the file looked for, and the dialogs start at home.
TEST_F(ProgramFoldersTest, WithoutFilesHelpIsLookedForBesideTheProgramAndSamplesAtHome)
{
    Make(QStringLiteral("opt/bin"));
    Make(QStringLiteral("opt/share/tessera"));  // installed, but without help or samples
    const QString bin = At(QStringLiteral("opt/bin"));
    EXPECT_EQ(HelpCollectionFor(bin), At(QStringLiteral("opt/bin/tessera.qhc")));
    EXPECT_EQ(SamplesFolderFor(bin, At(QStringLiteral("missing/data"))), QDir::homePath());
}

// The help's search writes its index beside the collection it opens, so an installed collection
// is opened from the user's own copy, made again when the installation changes.
TEST_F(ProgramFoldersTest, InstalledHelpOpensFromTheUsersCopyWhichFollowsUpdates)
{
    const QString installed = At(QStringLiteral("usr/share/tessera"));
    const QString user = At(QStringLiteral("home/.cache/tessera/help"));
    ASSERT_TRUE(QDir().mkpath(installed));
    for (const char* name : {"tessera.qhc", "tessera.qch"})
        ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(TESSERA_HELP_COLLECTION)).dir().filePath(QString::fromLatin1(name)),
                                QDir(installed).filePath(QString::fromLatin1(name))));
    const QString collection = QDir(installed).filePath(QStringLiteral("tessera.qhc"));

    // Not installed (the build tree's collection, or a configured one): opened where it is.
    EXPECT_EQ(HelpCollectionToOpen(collection, QString(), user), collection);
    EXPECT_EQ(HelpCollectionToOpen(collection, At(QStringLiteral("elsewhere")), user), collection);
    EXPECT_FALSE(QFileInfo::exists(user));

    const QString copy = QDir(user).filePath(QStringLiteral("tessera.qhc"));
    EXPECT_EQ(HelpCollectionToOpen(collection, installed, user), copy);
    EXPECT_TRUE(QFileInfo::exists(QDir(user).filePath(QStringLiteral("tessera.qch"))));
    {
        HelpWindow window(copy);
        ASSERT_TRUE(window.IsReady());
        window.ShowTopic(HelpContext::Contents);
        EXPECT_EQ(window.Browser()->documentTitle(), "Tessera Help");
    }

    // The search index made beside the copy stays while the installation is the same ...
    const QString index = QDir(user).filePath(QStringLiteral(".tessera"));
    ASSERT_TRUE(QDir().mkpath(index));
    EXPECT_EQ(HelpCollectionToOpen(collection, installed, user), copy);
    EXPECT_TRUE(QFileInfo::exists(index));
    // ... and goes with the old copy when an update brings other pages.
    QFile documentation(QDir(installed).filePath(QStringLiteral("tessera.qch")));
    ASSERT_TRUE(documentation.open(QIODevice::Append));
    documentation.write("changed");
    documentation.close();
    EXPECT_EQ(HelpCollectionToOpen(collection, installed, user), copy);
    EXPECT_EQ(QFileInfo(QDir(user).filePath(QStringLiteral("tessera.qch"))).size(), QFileInfo(documentation).size());
    EXPECT_FALSE(QFileInfo::exists(index));
}

}  // namespace
