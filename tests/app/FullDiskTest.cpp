// Every file the program writes, written onto a file system with no room left: the file that
// was there keeps its bytes, nothing else appears, and the user is told which file failed.
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "AnsweringDialogs.h"
#include "FullFileSystem.h"
#include "app/Main.h"
#include "services/SafeSave.h"
#include "forms/Formularz.h"
#include "forms/MiastaIn.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

const QByteArray OldBytes = "   5  712\n 999  999\n";

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
    }

    // Puts the old file in place, then takes the last free block.
    static void OldFileOnAFullDisk(const FullFileSystem& disk, const QString& name)
    {
        disk.Write(name, OldBytes);
        ASSERT_EQ(FullFileSystem::Contents(disk.filePath(name)), OldBytes);
        ASSERT_TRUE(disk.FillUp());
    }

    void ExpectOldFileAndAnErrorNaming(const FullFileSystem& disk, const QString& path)
    {
        EXPECT_EQ(FullFileSystem::Contents(path), OldBytes);
        ASSERT_EQ(dialogs.messages.size(), 2u);  // the overwrite question, then the error
        EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Critical);
        EXPECT_TRUE(dialogs.messages[1].text.contains(path)) << dialogs.messages[1].text.toStdString();
        const QStringList left = QDir(disk.filePath(QString())).entryList(QDir::Files);
        EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();  // the old file and the filler
    }

    AnsweringDialogs dialogs;
    FullFileSystem disk;
};

TEST_F(FullDiskTest, SaveAsOfEveryViewKeepsTheOldFileAndNamesIt)
{
    TMainForm::SetApplicationTitle(QStringLiteral("no run yet"));
    auto main = std::make_unique<TMainForm>();
    main->show();
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
            form->reject();
    });
    main->ToolButton9->trigger();
    main->Controller().Reload();  // a run with its views
    ASSERT_NE(main->Controller().Run().Populacja, nullptr);

    struct Case {
        const char* name;
        QMdiSubWindow* window;
        int entry;
    };
    const Case cases[] = {
        {"tour.mst", main->Controller().TourWindow(), 2},
        {"tour.bmp", main->Controller().TourWindow(), 1},
        {"graph.txt", main->Controller().LineGraph(), 2},
        {"graph.bmp", main->Controller().LineGraph(), 1},
        {"log.txt", main->Controller().LogWindow(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FullFileSystem own;  // each writer meets a full disk of its own
        ASSERT_TRUE(own.mounted());
        dialogs.messages.clear();
        const QString path = own.filePath(QString::fromLatin1(c.name));
        OldFileOnAFullDisk(own, QString::fromLatin1(c.name));
        main->MdiArea()->setActiveSubWindow(c.window);
        dialogs.saveAnswer = {true, path, c.entry};
        main->FileSaveAsItem->trigger();
        ExpectOldFileAndAnErrorNaming(own, path);
    }
}

TEST_F(FullDiskTest, CityEditorKeepsTheOldFileStaysOpenAndKeepsItsCities)
{
    TFormMiastaIn editor;
    editor.show();
    editor.PopItemRandom10->trigger();
    const std::vector<tessera::City> drawn = editor.Cities();
    ASSERT_EQ(drawn.size(), 10u);

    OldFileOnAFullDisk(disk, QStringLiteral("drawn.mst"));
    dialogs.SaveTo(disk.filePath(QStringLiteral("drawn.mst")));
    editor.PopItemSave->trigger();

    ExpectOldFileAndAnErrorNaming(disk, dialogs.saveAnswer.path);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(editor.Cities().size(), drawn.size());
    for (size_t k = 0; k < drawn.size(); ++k)
        EXPECT_TRUE(editor.Cities()[k].x == drawn[k].x && editor.Cities()[k].y == drawn[k].y) << k;
}

TEST_F(FullDiskTest, ANewNameOnAFullDiskLeavesNoEmptyFile)
{
    ASSERT_TRUE(disk.FillUp());
    const QString path = disk.filePath(QStringLiteral("new.mst"));
    EXPECT_FALSE(SaveBytes(nullptr, path, OldBytes));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(path));
}

}  // namespace
