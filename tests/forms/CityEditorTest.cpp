#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ScriptedRandom.h"
#include "AnsweringDialogs.h"
#include "random/Random.h"
#include "forms/MiastaIn.h"
#include "problem/CityFile.h"

namespace {

constexpr int TableWidthWithoutScrollBar = 99;
constexpr int StatusBarHeight = 20;

// An editor on screen whose drawing area is the given size.
class CityEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.resize(500 + TableWidthWithoutScrollBar, 400 + StatusBarHeight);
        editor.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(editor.DrawingArea(), QSize(500, 400));
    }

    void Click(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pixel), editor.mapToGlobal(QPointF(pixel)), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(&editor, &press);
    }

    void MoveTo(QWidget* widget, QPoint pixel)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pixel), widget->mapToGlobal(QPointF(pixel)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Cities from the scripted random source: each pair of values is x then y.
    void AddScriptedCities(std::vector<uint32_t> coordinates, QAction* item)
    {
        tessera::ScriptedRandom script(std::move(coordinates));
        item->trigger();
    }

    QLineEdit* OpenCellEditor(int gridRow, int column)
    {
        QTableWidget* grid = editor.StringGrid;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // editors already closed
        grid->setCurrentCell(gridRow - 1, column);  // the table opens its cells in editing mode
        QCoreApplication::processEvents();
        return VisibleCellEditor();
    }

    QLineEdit* VisibleCellEditor() const
    {
        for (QLineEdit* cellEditor : editor.StringGrid->viewport()->findChildren<QLineEdit*>())
            if (cellEditor->isVisible())
                return cellEditor;
        return nullptr;
    }

    // Types into a cell the way the user does, then presses Enter.
    void TypeIntoCell(int gridRow, int column, const QString& keys)
    {
        QLineEdit* cellEditor = OpenCellEditor(gridRow, column);
        ASSERT_NE(cellEditor, nullptr);
        cellEditor->selectAll();
        QTest::keyClick(cellEditor, Qt::Key_Backspace);
        QTest::keyClicks(cellEditor, keys);
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString Cell(int gridRow, int column) const
    {
        QTableWidgetItem* item = editor.StringGrid->item(gridRow - 1, column);
        return item ? item->text() : QString();
    }

    int GridRows() const { return editor.StringGrid->rowCount() + 1; }  // with the header row

    AnsweringDialogs dialogs;
    TFormMiastaIn editor;
};

TEST_F(CityEditorTest, StartsEmptyWithItsRangeAndCaption)
{
    EXPECT_EQ(editor.windowTitle(), "Input co-ordinates ...");
    EXPECT_EQ(editor.StatusText(0), "Cities: 0");
    EXPECT_EQ(editor.StatusText(2), "Range: 0-999");
    EXPECT_EQ(GridRows(), 2);
    EXPECT_EQ(editor.StringGrid->horizontalHeaderItem(1)->text(), "X");
    EXPECT_EQ(editor.StringGrid->horizontalHeaderItem(2)->text(), "Y");
    EXPECT_FALSE(editor.PopItemNumbers->isChecked());
}

TEST_F(CityEditorTest, ClickAddsTheCityUnderThePointer)
{
    Click(QPoint(250, 200));
    ASSERT_EQ(editor.Cities().size(), 1u);
    EXPECT_EQ(editor.Cities()[0].x, 500);
    EXPECT_EQ(editor.Cities()[0].y, 500);
    EXPECT_EQ(editor.StatusText(0), "Cities: 1");
    EXPECT_EQ(Cell(1, 0), "1");
    EXPECT_EQ(Cell(1, 1), "500");
    EXPECT_EQ(Cell(1, 2), "500");

    Click(QPoint(100, 200));
    ASSERT_EQ(editor.Cities().size(), 2u);
    EXPECT_EQ(editor.Cities()[1].x, 200);
    EXPECT_EQ(GridRows(), 3);

    Click(QPoint(10, 10), Qt::RightButton);
    Click(QPoint(300, 405));  // on the status bar, off the drawing area
    EXPECT_EQ(editor.Cities().size(), 2u);
}

// A press on a city (or within a few pixels of it) takes that city; it never adds a second one
// on the same spot.
TEST_F(CityEditorTest, PressOnACitySelectsItInsteadOfAddingAnother)
{
    Click(QPoint(250, 200));
    Click(QPoint(100, 100));
    EXPECT_EQ(editor.SelectedCity(), 1);
    for (const QPoint press : {QPoint(250, 200), QPoint(253, 197)}) {
        Click(press);
        EXPECT_EQ(editor.Cities().size(), 2u);
        EXPECT_EQ(editor.SelectedCity(), 0);
    }
    Click(QPoint(260, 200));  // far enough: a city of its own
    EXPECT_EQ(editor.Cities().size(), 3u);
    EXPECT_EQ(editor.SelectedCity(), 2);
}

class CityEditorEditTest : public CityEditorTest {
protected:
    void Press(QPoint pixel) { Click(pixel); }
    void Drag(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), editor.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&editor, &move);
    }
    void Release(QPoint at)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), editor.mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &release);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(&editor);
        editor.setFocus();
        QTest::keyClick(&editor, Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    std::vector<std::pair<int, int>> Places() const
    {
        std::vector<std::pair<int, int>> places;
        for (const tessera::City& c : editor.Cities())
            places.emplace_back(c.x, c.y);
        return places;
    }
};

TEST_F(CityEditorEditTest, DragMovesTheCityAndUndoAndRedoTakeItBackAndAgain)
{
    Press(QPoint(250, 200));
    Release(QPoint(250, 200));
    Press(QPoint(250, 200));
    Drag(QPoint(300, 240));
    Drag(QPoint(50, 40));
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{100, 100}})) << "the city follows the pointer";
    Drag(QPoint(-30, 900));  // off the drawing: it stops at the plane's edge
    Release(QPoint(-30, 900));
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{0, 997}}));
    EXPECT_EQ(editor.Cities().size(), 1u);

    Key(Qt::Key_Z, Qt::ControlModifier);  // the whole drag, in one step
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{500, 500}}));
    Key(Qt::Key_Z, Qt::ControlModifier);  // the city added
    EXPECT_TRUE(editor.Cities().empty());
    EXPECT_EQ(editor.StatusText(0), "Cities: 0");
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{0, 997}}));
    EXPECT_EQ(Cell(1, 1), "0");
    EXPECT_EQ(Cell(1, 2), "997");
}

TEST_F(CityEditorEditTest, DeleteAndThePopupItemRemoveTheSelectedCity)
{
    Press(QPoint(100, 100));
    Press(QPoint(200, 100));
    Press(QPoint(300, 100));
    Press(QPoint(200, 100));  // selects the second
    Release(QPoint(200, 100));
    Key(Qt::Key_Delete);
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{200, 250}, {600, 250}}));
    EXPECT_EQ(editor.SelectedCity(), -1);
    EXPECT_FALSE(editor.PopItemDelete->isEnabled()) << "no city to delete";
    Key(Qt::Key_Delete);  // nothing selected: nothing goes
    EXPECT_EQ(editor.Cities().size(), 2u);

    Press(QPoint(100, 100));
    Release(QPoint(100, 100));
    EXPECT_TRUE(editor.PopItemDelete->isEnabled());
    editor.PopItemDelete->trigger();
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{600, 250}}));
    editor.PopItemUndo->trigger();
    editor.PopItemUndo->trigger();
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{200, 250}, {400, 250}, {600, 250}}));
}

TEST_F(CityEditorEditTest, EveryChangeOfTheCitiesIsOneStepToUndo)
{
    Press(QPoint(100, 100));
    AddScriptedCities({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, editor.PopItemRandom10);
    TypeIntoCell(1, 1, QStringLiteral("7"));
    ASSERT_EQ(editor.Cities().size(), 11u);
    ASSERT_EQ(editor.Cities()[0].x, 7);
    editor.PopItemClear->trigger();
    ASSERT_TRUE(editor.Cities().empty());
    const size_t sizes[] = {11, 11, 1, 0};
    for (size_t expected : sizes) {
        editor.PopItemUndo->trigger();
        EXPECT_EQ(editor.Cities().size(), expected);
    }
    EXPECT_EQ(editor.Cities().size(), 0u);
    EXPECT_FALSE(editor.PopItemUndo->isEnabled());
}

TEST_F(CityEditorEditTest, OpenLoadsACityFileAndUndoBringsBackTheCitiesBefore)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("three.mst");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1 2\n30  40\r\n500 600\n");
    file.close();
    Press(QPoint(100, 100));
    dialogs.openAnswer = path;
    editor.PopItemOpen->trigger();
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{1, 2}, {30, 40}, {500, 600}}));
    EXPECT_EQ(editor.StatusText(0), "Cities: 3");
    editor.PopItemUndo->trigger();
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{200, 250}}));

    const QString bad = folder.filePath("bad.mst");
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write("1 x\n");
    badFile.close();
    dialogs.openAnswer = bad;
    editor.PopItemOpen->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Wrong file format *.mst");
    EXPECT_EQ(Places(), (std::vector<std::pair<int, int>>{{200, 250}}));
}

TEST_F(CityEditorTest, PointerPositionShowsPlaneCoordinatesOnlyOverTheDrawing)
{
    MoveTo(&editor, QPoint(499, 399));
    EXPECT_EQ(editor.StatusText(1), "998 997");
    MoveTo(&editor, QPoint(0, 0));
    EXPECT_EQ(editor.StatusText(1), "0 0");
    MoveTo(editor.StatusBar, QPoint(5, 5));
    EXPECT_EQ(editor.StatusText(1), "");
    MoveTo(&editor, QPoint(1, 1));
    MoveTo(editor.StringGrid->viewport(), QPoint(5, 5));
    EXPECT_EQ(editor.StatusText(1), "");
}

TEST_F(CityEditorTest, DrawingFollowsTheAreaWhenResized)
{
    Click(QPoint(250, 200));
    QImage picture = editor.RenderDrawing();
    EXPECT_EQ(picture.pixelColor(250, 200), QColor(Qt::red));

    editor.resize(300 + TableWidthWithoutScrollBar, 200 + StatusBarHeight);
    QCoreApplication::processEvents();
    ASSERT_EQ(editor.DrawingArea(), QSize(300, 200));
    picture = editor.RenderDrawing();
    EXPECT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(picture.pixelColor(150, 100), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(30, 3), QColor(200, 200, 200));  // every hundredth line darker
    EXPECT_EQ(picture.pixelColor(3, 3), QColor(225, 225, 225));
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white));
}

TEST_F(CityEditorTest, TableCorrectsCitiesByItsRules)
{
    Click(QPoint(250, 200));
    Click(QPoint(100, 100));

    TypeIntoCell(1, 1, QStringLiteral("1500"));
    EXPECT_EQ(Cell(1, 1), "999");
    EXPECT_EQ(editor.Cities()[0].x, 999);
    QLineEdit* reopened = VisibleCellEditor();  // the table stays in editing mode
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->text(), "999");

    TypeIntoCell(1, 2, QString());
    EXPECT_EQ(Cell(1, 2), "0");
    EXPECT_EQ(editor.Cities()[0].y, 0);

    TypeIntoCell(2, 1, QStringLiteral("1a-b 2"));
    EXPECT_EQ(Cell(2, 1), "12");
    EXPECT_EQ(editor.Cities()[1].x, 12);
    EXPECT_EQ(editor.Cities()[0].x, 999);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CityEditorTest, NumberTooLargeForAnIntegerStopsEnterWithTheConversionMessage)
{
    Click(QPoint(250, 200));
    Click(QPoint(100, 100));
    editor.StringGrid->item(0, 1)->setText(QStringLiteral("7"));
    editor.StringGrid->item(1, 1)->setText(QStringLiteral("99999999999"));
    editor.StringGrid->item(1, 2)->setText(QStringLiteral("3"));
    TypeIntoCell(1, 2, QStringLiteral("8"));

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "'99999999999' is not a valid integer value");
    EXPECT_EQ(editor.Cities()[0].x, 7);
    EXPECT_EQ(editor.Cities()[0].y, 8);
    EXPECT_EQ(editor.Cities()[1].x, 200);  // the rest stay as they were
    EXPECT_EQ(editor.Cities()[1].y, 250);
}

TEST_F(CityEditorTest, TableCannotAddCities)
{
    TypeIntoCell(1, 1, QStringLiteral("5"));
    EXPECT_TRUE(editor.Cities().empty());
    EXPECT_EQ(editor.StatusText(0), "Cities: 0");
}

TEST_F(CityEditorTest, RandomCitiesComeFromTheSharedSource)
{
    AddScriptedCities({5, 1712, 999, 1000, 0, 2001, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                      editor.PopItemRandom10);
    ASSERT_EQ(editor.Cities().size(), 10u);
    EXPECT_EQ(editor.Cities()[0].x, 5);
    EXPECT_EQ(editor.Cities()[0].y, 712);
    EXPECT_EQ(editor.Cities()[1].x, 999);
    EXPECT_EQ(editor.Cities()[1].y, 0);
    EXPECT_EQ(editor.Cities()[2].y, 1);
    EXPECT_EQ(editor.StatusText(0), "Cities: 10");
}

TEST_F(CityEditorTest, HundredRandomCitiesFillATableOf101Rows)
{
    editor.PopItemRandom100->trigger();
    EXPECT_EQ(editor.Cities().size(), 100u);
    EXPECT_EQ(GridRows(), 101);
    EXPECT_EQ(Cell(100, 0), "100");
    // The rows no longer fit: the table widens for its scroll bar and the drawing narrows.
    EXPECT_EQ(editor.DrawingArea(), QSize(500 + TableWidthWithoutScrollBar - 114, 400));
    for (const tessera::City& city : editor.Cities()) {
        EXPECT_GE(city.x, 0);
        EXPECT_LE(city.x, 999);
        EXPECT_GE(city.y, 0);
        EXPECT_LE(city.y, 999);
    }
    EXPECT_EQ(Cell(100, 1), QString::number(editor.Cities()[99].x));
}

TEST_F(CityEditorTest, ClearAllLeavesAnEmptyFirstRow)
{
    editor.PopItemRandom20->trigger();
    editor.PopItemClear->trigger();
    EXPECT_TRUE(editor.Cities().empty());
    EXPECT_EQ(GridRows(), 2);
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Cell(1, 2), "");
    EXPECT_EQ(editor.StatusText(0), "Cities: 0");
}

TEST_F(CityEditorTest, ShowNumbersTogglesWithItsCheckMark)
{
    editor.PopItemNumbers->trigger();
    EXPECT_TRUE(editor.PopItemNumbers->isChecked());
    Click(QPoint(100, 100));
    const QImage withNumbers = editor.RenderDrawing();
    editor.PopItemNumbers->trigger();
    EXPECT_FALSE(editor.PopItemNumbers->isChecked());
    EXPECT_NE(withNumbers, editor.RenderDrawing());
}

class CityEditorSaveTest : public CityEditorTest {
protected:
    // (1, 2), (30, 40), (500, 600), then seven cities at (1, 1).
    void AddKnownCities()
    {
        AddScriptedCities({1, 2, 30, 40, 500, 600, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                          editor.PopItemRandom10);
    }

    QString Path(const QString& name) const { return folder.filePath(name); }
    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
};

TEST_F(CityEditorSaveTest, SavedFileReadsBackAndClosesTheEditor)
{
    AddKnownCities();
    dialogs.SaveTo(Path(QStringLiteral("drawn.mst")));
    editor.PopItemSave->trigger();

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].defaultExt, "mst");
    EXPECT_TRUE(dialogs.saveRequests[0].filter.startsWith("cities (*.mst)|*.mst"));
    EXPECT_TRUE(dialogs.saveRequests[0].defaultName.endsWith("/default.mst"));
    EXPECT_TRUE(Contents(dialogs.saveAnswer.path).startsWith("1  2\n30  40\n500  600\n1  1\n"));

    tessera::CityTable table(10);
    const tessera::CityFileResult read = tessera::ReadCityFile(dialogs.saveAnswer.path.toStdString(), &table);
    ASSERT_EQ(read.count, 10);
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(table[k].x, editor.Cities()[k].x);
        EXPECT_EQ(table[k].y, editor.Cities()[k].y);
    }
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(CityEditorSaveTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    AddKnownCities();
    dialogs.SaveTo(Path(QStringLiteral("old.mst")));
    QFile old(dialogs.saveAnswer.path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("3  4\n");
    old.close();

    dialogs.answer = QMessageBox::Cancel;
    editor.PopItemSave->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "File old.mst has already exist.  Replace it?");
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(Contents(dialogs.saveAnswer.path), "3  4\n");
    EXPECT_TRUE(editor.isVisible());

    dialogs.answer = QMessageBox::Ok;
    editor.PopItemSave->trigger();
    EXPECT_TRUE(Contents(dialogs.saveAnswer.path).startsWith("1  2\n"));
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(CityEditorSaveTest, CancelledDialogWritesNothing)
{
    AddKnownCities();
    editor.PopItemSave->trigger();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.Cities().size(), 10u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CityEditorSaveTest, FailedSaveNamesTheFileAndKeepsTheEditorWithItsCities)
{
    AddKnownCities();
    dialogs.SaveTo(Path(QStringLiteral("missing-folder/drawn.mst")));
    editor.PopItemSave->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(dialogs.saveAnswer.path));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(editor.Cities().size(), 10u);
    EXPECT_EQ(editor.Cities()[2].x, 500);
    EXPECT_EQ(Cell(3, 2), "600");
}

// Closing the editor (close box or Escape) with cities not yet written asks first.
TEST_F(CityEditorSaveTest, ClosingWithUnsavedCitiesAsksToSaveDiscardOrStay)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool staysOpen;
        bool fileWritten;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, true, false},
        {QMessageBox::Discard, false, false},
        {QMessageBox::Save, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        AnsweringDialogs asked;
        TFormMiastaIn drawn;
        drawn.show();
        AddScriptedCities({1, 2, 30, 40, 500, 600, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, drawn.PopItemRandom10);
        const QString path = Path(QStringLiteral("asked-%1.mst").arg(int(c.answer)));
        asked.SaveTo(path);
        asked.answer = c.answer;

        drawn.close();

        ASSERT_EQ(asked.messages.size(), 1u);
        EXPECT_EQ(asked.messages[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(asked.messages[0].text.contains(QStringLiteral("(10)")));
        EXPECT_EQ(drawn.isVisible(), c.staysOpen);
        EXPECT_EQ(drawn.Cities().size(), 10u);
        EXPECT_EQ(QFile::exists(path), c.fileWritten);
    }
}

TEST_F(CityEditorSaveTest, NothingToLoseClosesWithoutAQuestion)
{
    // Nothing placed; then cities that were saved already.
    editor.close();
    EXPECT_FALSE(editor.isVisible());

    TFormMiastaIn saved;
    saved.show();
    AddScriptedCities({1, 2, 30, 40, 500, 600, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, saved.PopItemRandom10);
    dialogs.SaveTo(Path(QStringLiteral("kept.mst")));
    saved.PopItemSave->trigger();
    EXPECT_FALSE(saved.HasUnsavedCities());
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
