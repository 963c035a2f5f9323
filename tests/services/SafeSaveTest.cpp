// Saves go through a temporary file that replaces the target only when complete: a save that
// fails, or a writer that dies half way, leaves the existing file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AnsweringDialogs.h"
#include "services/SafeSave.h"

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath(QStringLiteral("tour1.mst"));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("   5  712\n");
    }
    QStringList FilesInFolder() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString target;
    AnsweringDialogs dialogs;
};

TEST_F(SafeSaveTest, ACompleteSaveReplacesTheFile)
{
    EXPECT_TRUE(SaveBytes(nullptr, target, "   1    2\n"));
    EXPECT_EQ(Contents(target), QByteArray("   1    2\n"));
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("tour1.mst")});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SafeSaveTest, AFailedPictureLeavesTheOldFileAndNamesIt)
{
    EXPECT_FALSE(SaveImage(nullptr, target, QImage()));  // nothing to encode: the write fails
    EXPECT_EQ(Contents(target), QByteArray("   5  712\n"));
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("tour1.mst")});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(target));
}

TEST_F(SafeSaveTest, AFolderThatIsNotThereGivesAnErrorNamingTheFile)
{
    const QString missing = dir.filePath(QStringLiteral("no such folder/log1.txt"));
    EXPECT_FALSE(SaveBytes(nullptr, missing, "text"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(missing));
}

// A pipe stays a pipe: the save is refused, naming the file; a link is saved through and stays.
TEST_F(SafeSaveTest, APipeIsNotReplacedAndALinkIsSavedThrough)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.mst"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(SaveBytes(nullptr, fifo, "   1    2\n"));
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "still the pipe";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(fifo));

    const QString link = dir.filePath(QStringLiteral("link.mst"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(SaveBytes(nullptr, link, "   3    4\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Contents(target), QByteArray("   3    4\n"));
}

TEST_F(SafeSaveTest, AWriterThatDiesHalfWayLeavesTheOldFile)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The same kind of write the program makes, ended before it is complete.
        QSaveFile file(target);
        if (file.open(QIODevice::WriteOnly))
            file.write("   1    2\n   3");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(Contents(target), QByteArray("   5  712\n"));
}

}  // namespace
