// The main window itself: its frame and status panels, menus and tool bar, Save As of the
// views, the Window and Help commands, and Exit.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QSettings>
#include <QToolBar>
#include <QWindow>
#include <functional>

#include "MainWindowFixture.h"
#include "app/About.h"
#include "forms/MiastaIn.h"
#include "problem/CityFile.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

// ---- The frame --------------------------------------------------------------------------------

// The next start finds the main window as the user left it; a start with nothing kept has the
// window's own size.
TEST_F(MainWindowTest, TheNextStartRestoresTheSizeAndPlaceLeft)
{
    QSettings(QStringLiteral("Tessera"), QStringLiteral("tessera")).clear();
    TMainForm first;
    first.RestorePlace();
    EXPECT_EQ(first.size(), TMainForm::DefaultSize(QGuiApplication::primaryScreen()->availableGeometry().size()));
    first.show();
    first.setGeometry(40, 50, 900, 640);
    QApplication::processEvents();
    ASSERT_TRUE(first.close());
    TMainForm next;
    next.RestorePlace();
    EXPECT_EQ(next.size(), QSize(900, 640));
}

// The application title is the task bar button's text: the main window's native title carries
// it after the caption, while dialogs keep their own captions alone (Qt would add an
// application display name to every window).
TEST_F(MainWindowTest, OnlyTheMainWindowShowsTheApplicationTitle)
{
    ASSERT_NE(main->windowHandle(), nullptr);
    EXPECT_EQ(main->windowHandle()->title(), QStringLiteral("Tessera - TSP \u2014 no run yet"));
    TMainForm::SetApplicationTitle(QStringLiteral("running"));
    EXPECT_EQ(main->windowHandle()->title(), QStringLiteral("Tessera - TSP \u2014 running"));
    EXPECT_EQ(main->windowTitle(), "Tessera - TSP");
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty() ||
                QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Warning"));
    dialog.show();
    EXPECT_EQ(dialog.windowHandle()->title(), QStringLiteral("Warning"));
}

TEST_F(MainWindowTest, FrameHasItsCaptionSizesAndPanels)
{
    EXPECT_EQ(main->windowTitle(), "Tessera - TSP");
    EXPECT_EQ(main->minimumSize(), QSize(200, 100));
    EXPECT_EQ(main->size(), TMainForm::DefaultSize(QGuiApplication::primaryScreen()->availableGeometry().size()));
    ASSERT_NE(main->MdiArea(), nullptr);
    EXPECT_EQ(main->centralWidget(), main->MdiArea());

    const QList<QLabel*> panels = main->statusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->width(), 200);
    EXPECT_EQ(panels[1]->width(), 40);
    EXPECT_TRUE(panels[1]->alignment() & Qt::AlignRight);
    EXPECT_GT(panels[2]->width(), 50);  // the rest of the bar
}

TEST_F(MainWindowTest, MenusAndToolBarCarryEveryCommandWithItsHint)
{
    struct Item {
        QAction* action;
        const char* text;
        const char* tooltip;
        const char* statusTip;
    };
    const Item items[] = {
        {main->FileFormItem, "&New Form", "New Form", "Fill a new Form"},
        {main->FileSaveAsItem, "Save &As...", "Save As", "Save current file with different name"},
        {main->FileExitItem, "E&xit", "Exit", "Exit application"},
        {main->WindowCascadeItem, "&Cascade", "Cascade", "Cascade"},
        {main->WindowTileItem, "Tile &Horizontally", "Tile Horizontally", "Tile Horizontally"},
        {main->WindowTileItem2, "Tile &Vertically", "Tile Vertically", "Tile Vertically"},
        {main->WindowMinimizeItem, "&Minimize All", "Minimize All", "Minimize All"},
        {main->WindowArrangeItem, "&Arrange All", "Arrange All", "Arrange All"},
        {main->HelpTEHelpItem, "TE Help", "Show help files (F1)", "Show help files"},
        {main->HelpAboutItem, "&About...", "About", "Displays program information"},
        {main->ToolButton9, nullptr, "Show Form (Ctrl+N)", "Show Form"},
        {main->ToolButton4, "Start", "Start (F5)", "Start evolution"},
        {main->RunStopItem, "Stop", "Stop (Shift+F5)", "Stop the run"},
        {main->ToolButton1, nullptr, "Step (F10)", "One generation"},
        {main->ToolButton2, nullptr, "Reload (Ctrl+R)", "Start with base population"},
        {main->ToolButton8, nullptr, "Help (F1)", "Show help files"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.tooltip);
        if (item.text != nullptr) {
            EXPECT_EQ(item.action->text(), item.text);
        }
        EXPECT_EQ(item.action->toolTip(), item.tooltip);
        EXPECT_EQ(item.action->statusTip(), item.statusTip);
    }
    EXPECT_EQ(main->FileFormItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(main->ToolButton4->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(main->ToolButton1->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(main->ToolButton2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // F1 stays with each window's own help topic; the menu only shows it.
    EXPECT_EQ(main->HelpTEHelpItem->shortcutContext(), Qt::WidgetShortcut);

    const QList<QAction*> menus = main->menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[0]->statusTip(), "File related commands");
    EXPECT_EQ(menus[1]->text(), "&Run");
    const QList<QAction*> run = main->RunMenu->actions();
    ASSERT_EQ(run.size(), 8);
    EXPECT_EQ(run.mid(0, 4), (QList<QAction*>{main->ToolButton4, main->RunStopItem, main->ToolButton1, main->ToolButton2}));
    EXPECT_TRUE(run[4]->isSeparator());
    EXPECT_EQ(run[5], main->RunCopyCommandItem);
    EXPECT_EQ(main->RunCopyCommandItem->text(), "Copy as &Command Line");
    EXPECT_EQ(run[6], main->RunCompareItem);
    EXPECT_EQ(main->RunCompareItem->text(), "Co&mpare Methods...");
    EXPECT_EQ(run[7], main->RunStepOperatorItem);
    EXPECT_EQ(menus[2]->text(), "&Window");
    EXPECT_EQ(menus[2]->statusTip(), "Window related commands");
    EXPECT_EQ(menus[3]->text(), "&Help");
    EXPECT_EQ(menus[3]->statusTip(), "Help topics");
    // New Form, Open and Save parameters, Recent files, Save As and Exit between separators.
    const QList<QAction*> file = main->FileMenu->actions();
    ASSERT_EQ(file.size(), 8);
    EXPECT_EQ(file[1], main->FileOpenParamsItem);
    EXPECT_EQ(file[2], main->FileSaveParamsItem);
    EXPECT_EQ(file[3], main->FileRecentMenu->menuAction());
    EXPECT_TRUE(file[4]->isSeparator());
    EXPECT_EQ(file[5], main->FileSaveAsItem);
    EXPECT_TRUE(file[6]->isSeparator());

    // New, a separator, Start, Stop, Step, Reload, three separators, Help; every button has a picture.
    const QList<QAction*> buttons = main->ToolBar->actions();
    ASSERT_EQ(buttons.size(), 10);
    const QList<QAction*> expected = {main->ToolButton9, nullptr, main->ToolButton4, main->RunStopItem, main->ToolButton1,
                                      main->ToolButton2, nullptr, nullptr, nullptr, main->ToolButton8};
    for (int i = 0; i < 9; ++i) {
        if (expected[i] == nullptr) {
            EXPECT_TRUE(buttons[i]->isSeparator()) << i;
        } else {
            EXPECT_EQ(buttons[i], expected[i]) << i;
            EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
        }
    }
    EXPECT_EQ(main->ToolBar->iconSize(), QSize(16, 16));
}

// The given widths are least widths: a long hint or status text is shown whole while the window
// has room, and a seven-digit generation is never cut nor does its panel narrow again.
TEST_F(MainWindowTest, PanelsShowTheirWholeTextAndNumberPanelsNeverNarrow)
{
    const QList<QLabel*> panels = main->statusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 3);
    const QString texts[2] = {QStringLiteral("Finished: no improvement for 1,000 generations at generation 1,234,567"),
                              QStringLiteral("1234567")};
    for (int panel : {0, 1}) {
        main->SetStatusText(panel, texts[panel]);
        QApplication::processEvents();
        const int needed = panels[panel]->fontMetrics().horizontalAdvance(texts[panel]);
        EXPECT_GE(panels[panel]->contentsRect().width(), needed) << panel;
    }
    const int wide = panels[1]->width();
    main->SetStatusText(1, QStringLiteral("1"));
    main->SetStatusText(0, QStringLiteral("  Working..."));
    QApplication::processEvents();
    EXPECT_EQ(panels[1]->width(), wide);
    EXPECT_EQ(panels[0]->width(), 200) << "a short status gives the room back";
    EXPECT_LE(main->minimumSizeHint().width(), main->width());
}

TEST_F(MainWindowTest, LongHintGoesToPanelZeroOnlyAndTheRunStatusComesBackAfterIt)
{
    main->SetStatusText(1, "7");
    main->SetStatusText(2, "time: x");
    QStatusTipEvent tip("Start evolution");
    QApplication::sendEvent(main->ToolBar, &tip);
    EXPECT_EQ(main->StatusText(0), "Start evolution");
    EXPECT_EQ(main->StatusText(1), "7");
    EXPECT_EQ(main->StatusText(2), "time: x");
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty());

    QStatusTipEvent empty("");
    QApplication::sendEvent(main->ToolBar, &empty);
    EXPECT_EQ(main->StatusText(0), "");

    main->SetStatusText(0, "Finished: 3 trials done");
    QApplication::sendEvent(main->ToolBar, &tip);
    EXPECT_EQ(main->StatusText(0), "Start evolution");
    QApplication::sendEvent(main->ToolBar, &empty);
    EXPECT_EQ(main->StatusText(0), "Finished: 3 trials done");
}

// ---- Shut-down --------------------------------------------------------------------------------

// Exit while a run goes asks whether to stop it: No lets the run go on to its end and keeps
// the program; Yes stops the run after its generation and then closes the program.
TEST_F(MainWindowTest, ExitWhileARunGoesOffersToStopItAndExitsWhenItHasStopped)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
        dialogs.messages.clear();
        dialogs.answer = answer;
        Dane().Ilepokolen = 20;
        ReadyWithRun();
        bool asked = false;
        EveryPass exit([&] {
            if (main->Controller().State() == State::Running && !asked) {
                asked = true;
                main->FileExitItem->trigger();
            }
        });
        main->ToolButton4->trigger();
        QCoreApplication::processEvents();

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Question);
        EXPECT_EQ(dialogs.messages[0].text, "A run is going. Stop the run and exit?");
        EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(main->isVisible());
            EXPECT_EQ(Populacja()->View().Pokolenie, 20);  // the run went on
            continue;
        }
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(Populacja(), nullptr);
        EXPECT_TRUE(main->Controller().Run().Miasta.empty());
    }
}

// Stop ends a single run after its generation: Start and Step stay off until Reload sets up
// the next run. Stop is on only while a run goes.
TEST_F(MainWindowTest, StopEndsASingleRunAndIsOnOnlyWhileOneGoes)
{
    Dane().Ilepokolen = 50;
    ReadyWithRun();
    EXPECT_FALSE(main->RunStopItem->isEnabled());
    bool stopOn = false;
    EveryPass stop([&] {
        if (main->Controller().State() == State::Running && !stopOn) {
            stopOn = main->RunStopItem->isEnabled();
            main->RunStopItem->trigger();
        }
    });
    main->ToolButton4->trigger();
    EXPECT_TRUE(stopOn);
    EXPECT_EQ(Populacja()->View().Pokolenie, 1);
    EXPECT_EQ(main->StatusText(0), "  Stopped at generation 1");
    EXPECT_FALSE(main->RunStopItem->isEnabled());
    EXPECT_FALSE(main->ToolButton4->isEnabled());
    EXPECT_FALSE(main->ToolButton1->isEnabled());
    EXPECT_TRUE(main->ToolButton2->isEnabled());
    main->ToolButton2->trigger();  // Reload
    EXPECT_TRUE(main->ToolButton4->isEnabled());
    EXPECT_TRUE(main->ToolButton1->isEnabled());
}

// Exit with a city editor holding unsaved cities asks first; Cancel keeps the program open.
TEST_F(MainWindowTest, ExitAsksAboutAnOpenEditorsUnsavedCities)
{
    TFormMiastaIn editor(main.get());
    editor.show();
    editor.PopItemRandom10->trigger();
    dialogs.answer = QMessageBox::Cancel;
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(dialogs.messages.size(), 1u);

    dialogs.answer = QMessageBox::Discard;
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(editor.isVisible());
}

// ---- Save As ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, SaveAsWithoutAChildWindowDoesNothing)
{
    main->FileSaveAsItem->trigger();
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, SaveAsOffersTitleFilterAndNameOfEachWindowKind)
{
    Dane().czywykbar = true;
    ReadyWithRun();
    struct Case {
        QMdiSubWindow* window;
        const char* title;
        const char* filter;
        const char* extension;
        const char* name;
    };
    const Case cases[] = {
        {main->Controller().LogWindow(), "Save LogWindow  as *.txt", "Text (*.txt)|*.txt", "txt", "log1"},
        {main->Controller().TourWindow(), "Save Tour as ...", "Bitmap (*.bmp)|*.bmp|City file (*.mst)|*.mst|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf|TSPLIB tour (*.tour)|*.tour", "bmp", "tour1"},
        {main->Controller().LineGraph(), "Save Graph as ...", "Bitmap (*.bmp)|*.bmp|Text (*.txt)|*.txt|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf", "bmp", "l_graph1"},
        {main->Controller().BarGraph(), "Save Graph as ...", "Bitmap (*.bmp)|*.bmp|Text (*.txt)|*.txt|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf", "bmp", "b_graph1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->MdiArea()->setActiveSubWindow(c.window);
        dialogs.saveRequests.clear();
        main->FileSaveAsItem->trigger();
        ASSERT_EQ(dialogs.saveRequests.size(), 1u);
        const DialogService::SaveRequest& request = dialogs.saveRequests[0];
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.filter, c.filter);
        EXPECT_EQ(request.defaultExt, c.extension);
        EXPECT_EQ(request.defaultName, c.name);
        EXPECT_EQ(request.folder, QDir::homePath());  // nothing saved yet: the user's home
    }
    EXPECT_TRUE(dialogs.messages.empty());  // cancelled each time: nothing asked, nothing written
}

TEST_F(MainWindowTest, TourTextEntryWritesTheCitiesUnderTheMstName)
{
    ReadyWithRun();
    QTemporaryDir folder;
    main->MdiArea()->setActiveSubWindow(main->Controller().TourWindow());
    dialogs.saveAnswer = {true, folder.filePath("abc"), 2};
    main->FileSaveAsItem->trigger();

    const QString written = folder.filePath("abc.mst");
    EXPECT_FALSE(QFile::exists(folder.filePath("abc")));
    tessera::CityTable cities(size_t(Dane().Ilemiast));
    const tessera::CityFileResult read = tessera::ReadCityFile(written.toStdString(), &cities);
    EXPECT_EQ(read.count, Dane().Ilemiast);
    for (size_t i = 0; i < cities.size(); ++i) {
        EXPECT_EQ(cities[i].x, main->Controller().Run().Miasta[i].x) << i;
        EXPECT_EQ(cities[i].y, main->Controller().Run().Miasta[i].y) << i;
    }
    EXPECT_TRUE(dialogs.messages.empty());

    // The overwrite question names abc.mst; Cancel keeps the file as it was.
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("   1    2\n");
    file.close();
    dialogs.answer = QMessageBox::Cancel;
    main->FileSaveAsItem->trigger();
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[1].filterIndex, 2);  // the entry chosen last time
    EXPECT_EQ(dialogs.saveRequests[1].folder, folder.path());  // and the folder used last
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "File " + written + " has already exist \n Replace it?");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "   1    2\n");

    // The graphs list other types: their Save As opens on their own last type, not the tour's.
    dialogs.answer = QMessageBox::Ok;
    main->MdiArea()->setActiveSubWindow(main->Controller().LineGraph());
    dialogs.saveAnswer = {false, QString(), 1};
    main->FileSaveAsItem->trigger();
    ASSERT_EQ(dialogs.saveRequests.size(), 3u);
    EXPECT_EQ(dialogs.saveRequests[2].filterIndex, 1);
}

TEST_F(MainWindowTest, BitmapAndTextEntriesOfTheViewsWriteTheirFiles)
{
    ReadyWithRun();
    QTemporaryDir folder;
    struct Case {
        QMdiSubWindow* window;
        int entry;
        const char* chosen;
        const char* written;
        bool image;
    };
    // The type is the one of the extension typed, else the one chosen, whose extension the
    // written name then carries.
    const Case cases[] = {
        {main->Controller().TourWindow(), 1, "tour.bmp", "tour.bmp", true},
        {main->Controller().TourWindow(), 2, "picked.bmp", "picked.bmp", true},
        {main->Controller().LineGraph(), 1, "graph.bmp", "graph.bmp", true},
        {main->Controller().LineGraph(), 2, "graph", "graph.txt", false},
        {main->Controller().LineGraph(), 1, "typed.txt", "typed.txt", false},
        {main->Controller().LogWindow(), 1, "log", "log.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        main->MdiArea()->setActiveSubWindow(c.window);
        dialogs.saveAnswer = {true, folder.filePath(c.chosen), c.entry};
        main->FileSaveAsItem->trigger();
        ASSERT_TRUE(QFile::exists(folder.filePath(c.written)));
        if (c.image) {
            EXPECT_FALSE(QImage(folder.filePath(c.written), "BMP").isNull());
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, TourCitiesWithoutARunAreNotSavedAsAnEmptyFile)
{
    ReadyWithRun();
    QTemporaryDir folder;
    main->Controller().Run().Miasta.clear();
    main->MdiArea()->setActiveSubWindow(main->Controller().TourWindow());
    dialogs.saveAnswer = {true, folder.filePath("abc.mst"), 2};
    main->FileSaveAsItem->trigger();

    EXPECT_FALSE(QFile::exists(folder.filePath("abc.mst")));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "There are no cities to save: no run is set up.");
}

// ---- Window commands --------------------------------------------------------------------------

TEST_F(MainWindowTest, WindowMenuReopensAClosedViewOnTheCurrentRun)
{
    using Kind = RunController::ViewKind;
    Dane().czywykbar = true;
    ReadyWithRun();
    main->ToolButton1->trigger();
    main->ToolButton1->trigger();
    RunController& controller = main->Controller();
    const std::pair<Kind, std::function<TRunView*()>> views[] = {
        {Kind::Log, [&] { return controller.LogWindow(); }},
        {Kind::LineGraph, [&] { return controller.LineGraph(); }},
        {Kind::BarGraph, [&] { return controller.BarGraph(); }},
        {Kind::Tour, [&] { return controller.TourWindow(); }},
    };
    for (const auto& [kind, view] : views) {
        SCOPED_TRACE(int(kind));
        QAction* item = main->WindowShowItems[int(kind)];
        emit main->WindowMenu->aboutToShow();
        EXPECT_FALSE(item->isEnabled());  // open already
        EXPECT_TRUE(main->WindowMenu->actions().contains(item));
        view()->close();
        ASSERT_EQ(view(), nullptr);
        emit main->WindowMenu->aboutToShow();
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_NE(view(), nullptr);
        EXPECT_EQ(main->MdiArea()->subWindowList().size(), 4);
    }
    EXPECT_EQ(Populacja()->View().Pokolenie, 2);  // the run went on untouched
    EXPECT_EQ(controller.TourWindow()->ShownLength(), Populacja()->View().Bestlength);
    EXPECT_EQ(controller.Views().size(), 4u);

    // Without a run there is nothing to show.
    QTemporaryDir folder;
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = BadCityFile(folder).toStdString();
    main->ToolButton2->trigger();
    ASSERT_EQ(Populacja(), nullptr);
    emit main->WindowMenu->aboutToShow();
    for (QAction* item : main->WindowShowItems)
        EXPECT_FALSE(item->isEnabled());
}

TEST_F(MainWindowTest, WindowCommandsArrangeTheViews)
{
    ReadyWithRun();
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    ASSERT_EQ(views.size(), 3);
    main->resize(775, 720);  // room for three readable strips
    QApplication::processEvents();
    main->WindowTileItem->trigger();  // one above the other
    const int width = main->MdiArea()->viewport()->width();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(views[i]->x(), 0);
        EXPECT_EQ(views[i]->width(), width);
        if (i > 0) {
            EXPECT_EQ(views[i]->y(), views[i - 1]->geometry().bottom() + 1);
        }
    }

    // The Window menu lists the children; choosing one activates it.
    emit main->WindowMenu->aboutToShow();
    const QList<QAction*> items = main->WindowMenu->actions();
    // arrange (5), separator, show (4), test results, separator, the children (3)
    ASSERT_EQ(items.size(), 5 + 1 + 4 + 1 + 1 + 3);
    EXPECT_TRUE(items[12]->text().endsWith(main->Controller().LogWindow()->windowTitle()));
    items[12]->trigger();
    EXPECT_EQ(main->MdiArea()->currentSubWindow(), main->Controller().LogWindow());

    main->WindowMinimizeItem->trigger();
    for (QMdiSubWindow* view : views)
        EXPECT_TRUE(view->isMinimized());

    // Choosing a minimized window from the menu brings it back.
    emit main->WindowMenu->aboutToShow();
    main->WindowMenu->actions()[12]->trigger();
    EXPECT_FALSE(main->Controller().LogWindow()->isMinimized());
    EXPECT_EQ(main->MdiArea()->currentSubWindow(), main->Controller().LogWindow());
}

// The first start takes most of the screen, so that the set-up's views each get a readable
// share; a screen smaller than the program's own size gets the whole screen.
TEST(MainWindowSize, AFirstStartTakesMostOfTheScreen)
{
    const struct {
        QSize screen;
        QSize window;
    } cases[] = {
        {{1400, 900}, {1260, 810}},
        {{1024, 768}, {921, 691}},
        {{1920, 1080}, {1600, 972}},
        {{800, 600}, {775, 540}},
        {{640, 480}, {640, 480}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMainForm::DefaultSize(c.screen), c.window) << c.screen.width();
}

// The views of a set-up where each reads best: four two by two, three in two columns (the
// tour window the whole height of the second), two side by side; at a first start's size on
// the small screen each view is still over 400 pixels wide.
TEST(MainWindowSize, ASetUpTilesItsViewsForReading)
{
    const QSize area(917, 600);  // what a 1024 x 768 screen's first start leaves the views
    const QList<QRect> four = TMainForm::TileGeometry(TileDirection::Reading, 4, area);
    EXPECT_EQ(four, (QList<QRect>{{0, 0, 458, 300}, {0, 300, 458, 300}, {458, 0, 459, 300}, {458, 300, 459, 300}}));
    const QList<QRect> three = TMainForm::TileGeometry(TileDirection::Reading, 3, area);
    EXPECT_EQ(three, (QList<QRect>{{0, 0, 458, 300}, {0, 300, 458, 300}, {458, 0, 459, 600}}));
    const QList<QRect> two = TMainForm::TileGeometry(TileDirection::Reading, 2, area);
    EXPECT_EQ(two, (QList<QRect>{{0, 0, 458, 600}, {458, 0, 459, 600}}));
}

// Maximising or resizing the main window tiles the views again while they keep the places
// the tiling gave them; once the user has moved one, they stay where the user left them.
TEST_F(MainWindowTest, ResizingTheMainWindowTilesTheViewsAgainUntilOneIsMovedByHand)
{
    Dane().czywykbar = true;
    ReadyWithRun();
    main->resize(900, 650);
    QApplication::processEvents();
    const auto covered = [this] {
        QRect all;
        for (QMdiSubWindow* view : main->MdiArea()->subWindowList())
            all |= view->geometry();
        return all;
    };
    for (const QSize size : {QSize(1200, 800), QSize(820, 560)}) {
        main->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(covered(), main->MdiArea()->viewport()->rect()) << size.width();
    }
    main->WindowTileItem->trigger();  // a Window command's tiling is followed too
    main->resize(1000, 900);
    QApplication::processEvents();
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    ASSERT_EQ(views.size(), 4);
    EXPECT_EQ(views[3]->geometry().bottom(), main->MdiArea()->viewport()->rect().bottom());
    EXPECT_EQ(views[0]->width(), main->MdiArea()->viewport()->width()) << "stacked, as Tile Horizontally does";

    views[0]->move(views[0]->pos() + QPoint(10, 10));
    const QList<QRect> before = [&] {
        QList<QRect> places;
        for (QMdiSubWindow* view : views)
            places << view->geometry();
        return places;
    }();
    main->resize(1100, 700);
    QApplication::processEvents();
    for (qsizetype i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->geometry(), before[i]) << i;
}

// Every arrangement leaves each view large enough to read, and the tour window shows its
// picture at the new size at once.
TEST_F(MainWindowTest, CascadeAndTileLeaveReadableRedrawnViews)
{
    Dane().czywykbar = true;
    ReadyWithRun();
    TTrasaForm* tour = main->Controller().TourWindow();
    ASSERT_NE(tour, nullptr);
    QAction* const arrangements[] = {main->WindowCascadeItem, main->WindowTileItem, main->WindowTileItem2,
                                     main->WindowCascadeItem};
    for (QAction* arrangement : arrangements) {
        SCOPED_TRACE(arrangement->text().toStdString());
        arrangement->trigger();
        QApplication::processEvents();
        const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
        ASSERT_EQ(views.size(), 4);
        QRect covered;
        for (QMdiSubWindow* view : views) {
            EXPECT_GE(view->width(), 200) << view->windowTitle().toStdString();
            EXPECT_GE(view->height(), 150) << view->windowTitle().toStdString();
            covered |= view->geometry();
        }
        // A tiling shares the whole area: no strip of it is left empty.
        if (arrangement != main->WindowCascadeItem) {
            EXPECT_EQ(covered, main->MdiArea()->viewport()->rect());
        }
        EXPECT_EQ(tour->LastFrame().size(), tour->PlaneSize());
    }
}

// Views that reach past a main window made small can be scrolled to.
TEST_F(MainWindowTest, ViewsPastASmallMainWindowCanBeScrolledTo)
{
    ReadyWithRun();
    main->WindowTileItem2->trigger();
    main->resize(420, 300);
    QApplication::processEvents();
    EXPECT_TRUE(main->MdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_GT(main->MdiArea()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(MainWindowTest, MinimizedViewsLineUpAlongTheBottom)
{
    ReadyWithRun();
    main->WindowMinimizeItem->trigger();
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    views[0]->move(100, 10);
    main->WindowArrangeItem->trigger();
    auto alongTheBottom = [&] {
        const int bottom = main->MdiArea()->viewport()->height();
        for (QMdiSubWindow* view : views)
            if (view->geometry().bottom() + 1 != bottom)
                return false;
        return views[0]->x() == 0;
    };
    EXPECT_TRUE(alongTheBottom());

    main->resize(main->width() + 40, main->height() + 60);
    QApplication::processEvents();
    EXPECT_TRUE(alongTheBottom());
}

TEST_F(MainWindowTest, MinimizeAllWithoutChildrenDoesNothing)
{
    main->WindowMinimizeItem->trigger();
    main->WindowArrangeItem->trigger();
    main->WindowCascadeItem->trigger();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

// ---- Help -------------------------------------------------------------------------------------

TEST_F(MainWindowTest, AboutShowsTheVersionModally)
{
    QString version;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget())) {
            version = box->Version->text();
            box->close();
        }
    });
    main->HelpAboutItem->trigger();
    EXPECT_EQ(version, "Version     2.10");
    EXPECT_EQ(main->findChild<TAboutBox*>(), nullptr);  // a new box each time
}

TEST_F(MainWindowTest, HelpWithoutAHelpFileSaysSo)
{
    qApp->setProperty("helpFile", QDir::temp().filePath("no-such-folder/Tehelp.hlp"));
    main->ToolButton8->trigger();
    qApp->setProperty("helpFile", QVariant());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("Tehelp.hlp"));
}

}  // namespace
