// The file type a save writes follows the name the user typed, and save dialogs open where the
// last file of that type went.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "services/Dialogs.h"
#include "services/ProgramFolders.h"

namespace {

const QString TourTypes = QStringLiteral("Bitmap (*.bmp)|*.bmp|City file (*.mst)|*.mst");

TEST(SaveTypeTest, NameFilterListsShowTheRealPatterns)
{
    EXPECT_EQ(NameFilters(TourTypes), (QStringList{"Bitmap (*.bmp)", "City file (*.mst)"}));
    EXPECT_EQ(FilterExtension(TourTypes, 2), "mst");
    EXPECT_EQ(FilterExtension(QStringLiteral("Any (*.*)|*.*"), 1), "");
    EXPECT_EQ(FilterExtension(TourTypes, 3), "");
}

TEST(SaveTypeTest, TypedExtensionChoosesTheTypeAndAnyOtherNameGetsTheChosenOne)
{
    struct Case {
        const char* typed;
        int chosen;
        const char* written;
        int type;
    };
    const Case cases[] = {
        {"/d/name.bmp", 2, "/d/name.bmp", 1},      // a bitmap name wins over the text type
        {"/d/name.MST", 1, "/d/name.MST", 2},      // in any case of letters
        {"/d/name", 1, "/d/name.bmp", 1},          // no extension: the chosen type's
        {"/d/name", 2, "/d/name.mst", 2},
        {"/d/run.2024", 2, "/d/run.2024.mst", 2},  // an unknown extension is kept in the name
        {"/d/name.txt", 1, "/d/name.txt.bmp", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const DialogService::SaveAnswer settled = SettleSaveType({true, c.typed, c.chosen}, TourTypes);
        EXPECT_EQ(settled.path, c.written);
        EXPECT_EQ(settled.filterIndex, c.type);
    }
    const DialogService::SaveAnswer cancelled = SettleSaveType({false, QString(), 1}, TourTypes);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_TRUE(cancelled.path.isEmpty());
}

TEST(SaveTypeTest, EachKindOfFileRemembersItsOwnLastFolder)
{
    ForgetSaveFolders();
    const QString fallback = QStringLiteral("/program");
    EXPECT_EQ(LastSaveFolder(QStringLiteral("png"), fallback), fallback);
    RememberSaveFolder(QStringLiteral("/pictures/tour.png"));
    RememberSaveFolder(QStringLiteral("/cities/a.mst"));
    RememberSaveFolder(QStringLiteral("/logs/log1.txt"));
    struct Case {
        const char* extension;
        const char* folder;
    };
    const Case cases[] = {
        {"PNG", "/pictures"}, {"bmp", "/pictures"}, {"svg", "/pictures"}, {"pdf", "/pictures"},
        {"mst", "/cities"},   {"tsp", "/cities"},   {"tour", "/cities"},  {"txt", "/logs"},
        {"csv", "/program"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastSaveFolder(QString::fromLatin1(c.extension), fallback), c.folder) << c.extension;
    ForgetSaveFolders();
}

// The first dialog for cities and instances opens on the samples, which the build tree keeps in
// the source's data folder; every other kind starts in the user's home, never beside the program.
TEST(SaveTypeTest, FirstDialogStartsInTheSamplesForCitiesAndAtHomeForTheRest)
{
    ForgetSaveFolders();
    const QDir samples = QFileInfo(QStringLiteral(TESSERA_TSPLIB_DIR)).dir();
    EXPECT_EQ(QDir(SamplesFolder()), samples);
    for (const char* extension : {"mst", "tsp", "tour"})
        EXPECT_EQ(QDir(StartFolder(QString::fromLatin1(extension))), samples) << extension;
    for (const char* extension : {"txt", "csv", "bmp", "png", "conf"})
        EXPECT_EQ(StartFolder(QString::fromLatin1(extension)), QDir::homePath()) << extension;
    RememberSaveFolder(QStringLiteral("/elsewhere/run.csv"));
    EXPECT_EQ(StartFolder(QStringLiteral("csv")), "/elsewhere");
    EXPECT_EQ(StartFolder(QStringLiteral("txt")), QDir::homePath());
    ForgetSaveFolders();
}

// A save never starts in the samples (read-only once installed), even after one was opened, nor
// in a folder that cannot be written (here: one that is gone); it starts in the folder of the
// last file of its kind.
TEST(SaveTypeTest, SavesStartAtHomeRatherThanInTheSamplesOrAReadOnlyFolder)
{
    ForgetSaveFolders();
    QTemporaryDir writable;
    const struct {
        QString opened;
        QString expected;
    } cases[] = {
        {QString(), QDir::homePath()},
        {QDir(SamplesFolder()).filePath(QStringLiteral("pr1002.tsp")), QDir::homePath()},
        {QStringLiteral("/no/such/folder/cities.mst"), QDir::homePath()},
        {QDir(writable.path()).filePath(QStringLiteral("mine.mst")), writable.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened.toStdString());
        if (!c.opened.isEmpty())
            RememberSaveFolder(c.opened);
        EXPECT_EQ(QDir(SaveStartFolder(QStringLiteral("mst"))), QDir(c.expected));
        EXPECT_EQ(QDir(SaveStartFolder(QStringLiteral("tour"))), QDir(c.expected));
    }
    ForgetSaveFolders();
}

// The samples' folder is a place in the side bar of every file dialog the program opens, open
// and save alike, wherever the dialog starts.
TEST(SamplesShortcutTest, EveryFileDialogListsTheSamplesFolder)
{
    const QUrl samples = QUrl::fromLocalFile(SamplesFolder());
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QList<QUrl> places;
        QString title;
        // The dialog is modal: look at it once it is open, then cancel it.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                places = dialog->sidebarUrls();
                title = dialog->windowTitle();
                dialog->reject();
            }
        });
        look.start(10);
        if (save) {
            const DialogService::SaveAnswer answer =
                Dialogs().saveFile(nullptr, {QStringLiteral("Save Tour as ..."), TourTypes, QStringLiteral("bmp"),
                                             QStringLiteral("tour1"), QDir::homePath(), 1});
            EXPECT_FALSE(answer.accepted);
        } else {
            EXPECT_TRUE(Dialogs().openFile(nullptr, {QStringLiteral("Open"), TourTypes, QDir::homePath()}).isEmpty());
        }
        EXPECT_FALSE(title.isEmpty()) << "the dialog was shown";
        EXPECT_EQ(places.count(samples), 1);
    }
    // A dialog that lists it already does not get it twice.
    QFileDialog dialog;
    dialog.setSidebarUrls({samples});
    AddSamplesShortcut(dialog);
    EXPECT_EQ(dialog.sidebarUrls(), QList<QUrl>{samples});
}

}  // namespace
