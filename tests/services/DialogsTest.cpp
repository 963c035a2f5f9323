// The file type a save writes follows the name the user typed, and save dialogs open where the
// last file of that type went.
#include <gtest/gtest.h>

#include <QDir>

#include "services/Dialogs.h"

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

TEST(SaveTypeTest, EachTypeRemembersItsOwnLastFolder)
{
    ForgetSaveFolders();
    const QString fallback = QStringLiteral("/program");
    EXPECT_EQ(LastSaveFolder(QStringLiteral("png"), fallback), fallback);
    RememberSaveFolder(QStringLiteral("/pictures/tour.png"));
    RememberSaveFolder(QStringLiteral("/cities/a.gif"));
    EXPECT_EQ(LastSaveFolder(QStringLiteral("PNG"), fallback), "/pictures");
    EXPECT_EQ(LastSaveFolder(QStringLiteral("gif"), fallback), "/cities");
    ForgetSaveFolders();
}

}  // namespace
