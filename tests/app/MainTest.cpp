/*
 * Drives the main window through its own menu and tool bar actions and checks what a user would
 * see: enabled commands, status panels, child views, files written and questions asked. The
 * fixture gives each test a fresh window, and the run settings are written straight into that
 * window's run through Dane(). Commands such as Start, New Form and About return when their work
 * or dialog is over, so whatever must happen inside them is arranged beforehand, by a single-shot
 * timer or an EveryPass object. Dialogs raised meanwhile are answered and recorded by the
 * fixture's AnsweringDialogs member, whose lists the tests read afterwards. Pointers to views and
 * populations have to be fetched again after a set-up, since a Reload replaces them.
 */
#include <QPointer>
#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>
#include <qcustomplot.h>
#include <memory>
#include <vector>

#include "app/About.h"
#include "AnsweringDialogs.h"
#include "app/Main.h"
#include "app/QtHost.h"
#include "app/UnitTest.h"
#include "forms/Formularz.h"
#include "forms/MiastaIn.h"
#include "problem/CityFile.h"
#include "services/NumberText.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

using State = RunController::CommandState;

// Answers every dialog at once and remembers what was asked.
// Calls an action on every pass of the event loop: the driver makes one pass after each
// generation, so this is how a test acts from inside a run, as a user would.
class EveryPass {
public:
    // The timer is started last, when action_ already holds its function. Nothing is called from
    // here: the first call comes when an event loop next runs, for example the one served inside
    // Start.
    explicit EveryPass(std::function<void()> action) : action_(std::move(action))
    {
        // The lambda holds this, so the object must stay where it was built. The QTimer member
        // already rules out copying. The connection ends with timer_, which is its sender.
        QObject::connect(&timer_, &QTimer::timeout, [this] { action_(); });
        timer_.start(0);
    }

private:
    // A zero interval makes Qt fire the timer whenever the event loop has dealt with its other
    // events. That includes the loop of a modal dialog, which lets the same action close a results
    // window.
    QTimer timer_;
    std::function<void()> action_;
};

// A city file whose line holds three numbers: the reader stops on a conversion error.
QString BadCityFile(const QTemporaryDir& folder)
{
    // The folder belongs to the caller and is deleted with its QTemporaryDir, so it has to outlive
    // each set-up that reads this file.
    const QString path = folder.filePath("bad.mst");
    QFile file(path);
    // ADD_FAILURE records the failure and goes on. The fatal ASSERT macros return without a value
    // and could not be used in a function that returns a path.
    if (!file.open(QIODevice::WriteOnly) || file.write("1 2 3\n") != 6)
        ADD_FAILURE() << "cannot write " << path.toStdString();
    // The six bytes may still be in the buffer here. The QFile is closed as it goes out of scope,
    // so the caller finds the complete line on disk.
    return path;
}

// What the commands look like at one moment.
struct Controls {
    // Values are copied at the moment of the call, so a snapshot taken in the middle of a run can
    // be examined once the run is over.
    State state;
    // True when the tool button and the menu item are both enabled. A false value therefore means
    // that at least one of the two is off.
    bool newOn;
    bool startOn;
    // Index of the picture on the Start button. The tests expect 1 when ready and while stepping,
    // 4 during a single run and 6 during a test series.
    int startImage;
    bool stepOn;
    bool reloadOn;
    // The application title kept by TMainForm's static functions, not the caption of the frame,
    // which windowTitle() gives.
    QString title;
    QString panel0;
};

// Members are built in the order declared and destroyed in reverse, so dialogs is in place before
// the first window and outlives the last one. Tests with a table of cases may replace main; the
// helpers below reach through main at each call and so follow the new window.
class MainWindowTest : public ::testing::Test {
protected:
    // The settings come after the window because they live in its controller. A test that builds
    // another window for itself loses the two values set here and must set them again if it runs
    // generations.
    void SetUp() override
    {
        // The title is static and survives the window. A finished run leaves it as "Te", which
        // would otherwise carry over into the next test.
        TMainForm::SetApplicationTitle(QStringLiteral("TE"));
        ForgetSaveFolders();  // each test starts as the program does
        main = std::make_unique<TMainForm>();
        main->show();
        Dane().Warwstrzymania = tessera::StopCondition::Generations;
        // A small count keeps Start short. Tests that need to act in the middle of a run raise it
        // to 20 or 50.
        Dane().Ilepokolen = 5;
    }
    void TearDown() override
    {
        main.reset();
    }

    // The reference points into the present window's controller, so it must not be kept across a
    // replacement of main.
    tessera::DaneRec& Dane() { return main->Controller().Run().Dane; }
    // Null until a run is set up, and null again after a set-up that failed or was cancelled, and
    // after the window was closed. The run owns the object: a Reload frees it.
    tessera::PopulacjaRec* Populacja() { return main->Controller().Run().Populacja.get(); }

    // New Form, closed at once with Cancel: the commands become available without a run.
    void CancelDataForm()
    {
        // Queued before the trigger, because trigger() does not return while the modal form is
        // open. The timer fires inside the form's own event loop. If another window is the active
        // modal one, the cast gives null and nothing is closed.
        QTimer::singleShot(0, [] {
            if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
                form->reject();
        });
        main->ToolButton9->trigger();
    }
    // The state after the user confirmed the data form as it is.
    void ReadyWithRun()
    {
        // The order matters: the form takes the window out of its start-up state, then the
        // controller is asked directly for the set-up, since the Reload button is still off while
        // no run exists.
        CancelDataForm();
        main->Controller().Reload();
        // A failing ASSERT leaves this helper alone; the calling test goes on with its next line.
        ASSERT_NE(Populacja(), nullptr);
    }

    // Reads without changing anything, so it may be called from inside a running driver, as the
    // EveryPass actions do.
    Controls Look() const
    {
        return {main->Controller().State(),
                main->ToolButton9->isEnabled() && main->FileFormItem->isEnabled(),
                main->ToolButton4->isEnabled(),
                main->StartImage(),
                main->ToolButton1->isEnabled(),
                main->ToolButton2->isEnabled(),
                TMainForm::ApplicationTitle(),
                main->StatusText(0)};
    }

    // Holds the answers to give (answer, saveAnswer) and records what was asked (messages,
    // saveRequests, beeps). The records add up over a test, so a test that repeats a command
    // clears them or counts on.
    AnsweringDialogs dialogs;
    std::unique_ptr<TMainForm> main;
};

// ---- The frame --------------------------------------------------------------------------------

TEST_F(MainWindowTest, FrameHasItsCaptionSizesAndPanels)
{
    EXPECT_EQ(main->windowTitle(), "Tessera - TSP");
    EXPECT_EQ(main->minimumSize(), QSize(200, 100));
    EXPECT_EQ(main->size(), QSize(775, 506));
    ASSERT_NE(main->MdiArea(), nullptr);
    EXPECT_EQ(main->centralWidget(), main->MdiArea());

    // The checks by index rely on the labels being found in the order of the panels: 0 for hints
    // and run state, 1 for the generation, 2 for time, trial or probability.
    const QList<QLabel*> panels = main->statusBar()->findChildren<QLabel*>();
    // ASSERT instead of EXPECT, since the lines below index the list and would read past its end
    // if a panel were gone.
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->width(), 200);
    EXPECT_EQ(panels[1]->width(), 40);
    // The alignment is a set of flags that also holds a vertical part, so the horizontal flag is
    // tested by mask and not by equality.
    EXPECT_TRUE(panels[1]->alignment() & Qt::AlignRight);
    EXPECT_GT(panels[2]->width(), 50);  // the rest of the bar
}

TEST_F(MainWindowTest, MenusAndToolBarCarryEveryCommandWithItsHint)
{
    // A null text marks a tool button whose text is not compared; its tooltip and status tip still
    // are.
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
        {main->ToolButton9, nullptr, "Show Form", "Show Form"},
        {main->ToolButton4, "Start", "Start (F5)", "Start evolution"},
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
    // The Run menu holds the very same QAction objects as the tool bar, so enabling or disabling a
    // command shows in both places and needs no second step.
    EXPECT_EQ(main->RunMenu->actions(), (QList<QAction*>{main->ToolButton4, main->ToolButton1, main->ToolButton2}));
    EXPECT_EQ(menus[2]->text(), "&Window");
    EXPECT_EQ(menus[2]->statusTip(), "Window related commands");
    EXPECT_EQ(menus[3]->text(), "&Help");
    EXPECT_EQ(menus[3]->statusTip(), "Help topics");
    // New Form, Open and Save parameters, Recent files, Save As and Exit between separators.
    const QList<QAction*> file = main->FileMenu->actions();
    // The size is settled first because the entries are then read by fixed position. Inserting an
    // entry shifts the positions after it, and these indexes have to move along.
    ASSERT_EQ(file.size(), 8);
    EXPECT_EQ(file[1], main->FileOpenParamsItem);
    EXPECT_EQ(file[2], main->FileSaveParamsItem);
    EXPECT_EQ(file[3], main->FileRecentMenu->menuAction());
    EXPECT_TRUE(file[4]->isSeparator());
    EXPECT_EQ(file[5], main->FileSaveAsItem);
    EXPECT_TRUE(file[6]->isSeparator());

    // New, a separator, Start, Step, Reload, three separators, Help; every button has a picture.
    const QList<QAction*> buttons = main->ToolBar->actions();
    ASSERT_EQ(buttons.size(), 9);
    // A null pointer stands for a separator. The nine places are one command, a separator, three
    // commands, three separators and the Help button.
    const QList<QAction*> expected = {main->ToolButton9, nullptr, main->ToolButton4, main->ToolButton1,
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
    // Both texts are chosen to be wider than the least widths of 200 and 40 pixels that the frame
    // starts with, so the panels have to grow to pass.
    const QString texts[2] = {QStringLiteral("Finished: no improvement for 1,000 generations at generation 1,234,567"),
                              QStringLiteral("1234567")};
    for (int panel : {0, 1}) {
        main->SetStatusText(panel, texts[panel]);
        // The new width comes from the layout, which acts on posted events. Measured before these
        // are handled, the panel would still have its old size.
        QApplication::processEvents();
        // The need is measured in the panel's own font, so the check holds on systems with
        // different fonts. A pixel count written here would not.
        const int needed = panels[panel]->fontMetrics().horizontalAdvance(texts[panel]);
        EXPECT_GE(panels[panel]->contentsRect().width(), needed) << panel;
    }
    // Taken after the seven-digit text. Going back to "1" must leave this width as it is,
    // otherwise the neighbouring panels would jump while the generation counter changes.
    const int wide = panels[1]->width();
    main->SetStatusText(1, QStringLiteral("1"));
    main->SetStatusText(0, QStringLiteral("  Working..."));
    QApplication::processEvents();
    EXPECT_EQ(panels[1]->width(), wide);
    EXPECT_EQ(panels[0]->width(), 200) << "a short status gives the room back";
    // The wide number panel adds to the least width the window asks for. That must stay within the
    // present width, so that long texts do not force the frame to grow.
    EXPECT_LE(main->minimumSizeHint().width(), main->width());
}

// Follows one hint through its life. A non-empty tip covers the text of panel 0, an empty tip ends
// the hint, and the text set before it returns: first "", then "Finished: 3 trials done".
TEST_F(MainWindowTest, LongHintGoesToPanelZeroOnlyAndTheRunStatusComesBackAfterIt)
{
    main->SetStatusText(1, "7");
    main->SetStatusText(2, "time: x");
    // The event that Qt sends when the mouse rests on an action. Sent to the tool bar, it is
    // passed up through the parents until the main window handles it.
    QStatusTipEvent tip("Start evolution");
    QApplication::sendEvent(main->ToolBar, &tip);
    EXPECT_EQ(main->StatusText(0), "Start evolution");
    EXPECT_EQ(main->StatusText(1), "7");
    EXPECT_EQ(main->StatusText(2), "time: x");
    // Qt's default handling would show the hint as a temporary message of the status bar, which
    // hides the ordinary panels. An empty currentMessage() shows that this way was not taken.
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty());

    QStatusTipEvent empty("");
    QApplication::sendEvent(main->ToolBar, &empty);
    EXPECT_EQ(main->StatusText(0), "");

    // Now with a run status in place, to see that the hint covers it for a time and does not
    // replace it.
    main->SetStatusText(0, "Finished: 3 trials done");
    QApplication::sendEvent(main->ToolBar, &tip);
    EXPECT_EQ(main->StatusText(0), "Start evolution");
    QApplication::sendEvent(main->ToolBar, &empty);
    EXPECT_EQ(main->StatusText(0), "Finished: 3 trials done");
}

// ---- Command states ---------------------------------------------------------------------------

TEST_F(MainWindowTest, AfterStartUpOnlyNewAndTheAlwaysAvailableCommandsWork)
{
    const Controls look = Look();
    EXPECT_EQ(look.state, State::AfterStartUp);
    EXPECT_TRUE(look.newOn);
    EXPECT_FALSE(look.startOn);
    EXPECT_FALSE(look.stepOn);
    EXPECT_FALSE(look.reloadOn);
    for (QAction* always : {main->FileSaveAsItem, main->FileExitItem, main->WindowCascadeItem, main->WindowTileItem,
                            main->WindowTileItem2, main->WindowMinimizeItem, main->WindowArrangeItem,
                            main->HelpTEHelpItem, main->HelpAboutItem, main->ToolButton8})
        EXPECT_TRUE(always->isEnabled()) << always->text().toStdString();

    // The button is triggered and not just looked at: Qt ignores trigger() on a disabled action,
    // so this also shows that the command cannot be reached by a shortcut in this state.
    main->ToolButton2->trigger();  // disabled: nothing is built
    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

// Both cases use one window, so the second also checks the change from ReadySingle to ReadyTest.
// The mode follows czytesty although the form is closed with Cancel.
TEST_F(MainWindowTest, ClosingTheDataFormReadiesSingleRunOrTestMode)
{
    struct Case {
        bool czytesty;
        State state;
        bool startOn;  // a single run needs a set-up first; a series sets up its own trials
        bool stepAndReloadOn;
        QString panel2;
    };
    // Step and Reload are off in both cases, but for different reasons: in single mode because no
    // run exists yet, in test mode because a series drives its own trials.
    for (const Case& c : {Case{false, State::ReadySingle, false, false, ""},
                          Case{true, State::ReadyTest, true, false, "Trial : 0"}}) {
        SCOPED_TRACE(c.czytesty);
        Dane().czytesty = c.czytesty;
        CancelDataForm();
        const Controls look = Look();
        EXPECT_EQ(look.state, c.state);
        EXPECT_TRUE(look.newOn);
        EXPECT_EQ(look.startOn, c.startOn);
        EXPECT_EQ(look.startImage, 1);
        EXPECT_EQ(look.stepOn, c.stepAndReloadOn);
        EXPECT_EQ(look.reloadOn, c.stepAndReloadOn);
        EXPECT_EQ(main->StatusText(2), c.panel2);
    }
}

TEST_F(MainWindowTest, ConfirmedDataFormSetsUpTheRun)
{
    // The counterpart of CancelDataForm: the same single shot, but it presses OK, which sets a run
    // up with the values the form already shows.
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
            form->OKBtn->click();
    });
    main->ToolButton9->trigger();
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);
    // Panel 1 shows generation 0, the state of a population that has been built and not yet
    // driven.
    EXPECT_EQ(main->StatusText(1), "0");
    const Controls look = Look();
    EXPECT_TRUE(look.startOn && look.stepOn && look.reloadOn);
}

TEST_F(MainWindowTest, CancelledFirstFormLeavesStartStepAndReloadOffUntilARunExists)
{
    CancelDataForm();
    for (QAction* command : {main->ToolButton4, main->ToolButton1, main->ToolButton2})
        command->trigger();  // disabled: nothing happens
    EXPECT_EQ(Populacja(), nullptr);
    const Controls look = Look();
    EXPECT_EQ(look.state, State::ReadySingle);
    EXPECT_FALSE(look.startOn || look.stepOn || look.reloadOn);
    // The title is still the one from SetUp. It changes to "Te" once a run has ended, so "TE"
    // shows that none was started.
    EXPECT_EQ(look.title, "TE");
    EXPECT_EQ(look.panel0, "");

    // The same window recovers without a restart: confirming the form builds the run whose absence
    // held the three commands back.
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
            form->OKBtn->click();
    });
    main->ToolButton9->trigger();
    const Controls ready = Look();
    EXPECT_TRUE(ready.startOn && ready.stepOn && ready.reloadOn);
}

// ---- Reload and the views ---------------------------------------------------------------------

TEST_F(MainWindowTest, ReloadBuildsTheRunAndTilesTheFirstLayoutSideBySide)
{
    // A new window starts with the bar graph off. Tests that leave czywykbar alone find three
    // views after a set-up, this one four.
    Dane().czywykbar = true;
    ReadyWithRun();
    EXPECT_EQ(Populacja()->Pokolenie, 0);
    EXPECT_EQ(main->StatusText(0), "");
    EXPECT_EQ(main->StatusText(1), "0");
    EXPECT_EQ(main->StatusText(2), "");
    // The flag asks for one side-by-side layout and is used up by it. The next Reload then puts
    // views back where they were left.
    EXPECT_FALSE(main->Controller().TileNextLayout);
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);  // Reload changes no control

    // Created in the order log, line graph, bar graph, tour window, and placed left to right.
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    ASSERT_EQ(views.size(), 4);
    EXPECT_EQ(views[0], main->Controller().LogWindow());
    EXPECT_EQ(views[1], main->Controller().LineGraph());
    EXPECT_EQ(views[2], main->Controller().BarGraph());
    EXPECT_EQ(views[3], main->Controller().TourWindow());
    EXPECT_EQ(main->Controller().LineGraph()->windowTitle(), QStringLiteral("LineGraph"));
    EXPECT_EQ(main->Controller().BarGraph()->windowTitle(), QStringLiteral("BarGraph"));
    // The viewport is the part of the area in which the children are placed, so its height is what
    // a full-height view must have.
    const int height = main->MdiArea()->viewport()->height();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(views[i]->y(), 0);
        EXPECT_EQ(views[i]->height(), height);
        if (i > 0) {
            // QRect::right() is x + width - 1. A view at x 0 with width 190 ends at 189, so a
            // neighbour without gap or overlap starts at 190, which is right() + 1.
            EXPECT_EQ(views[i]->x(), views[i - 1]->geometry().right() + 1);
        }
    }
}

TEST_F(MainWindowTest, SecondReloadPutsEachViewBackWhereItWas)
{
    ReadyWithRun();
    // One generation first, so that Pokolenie stands at 1 and the 0 found after the Reload can
    // only come from a new population.
    main->ToolButton1->trigger();
    // A place that tiling cannot give, since tiled views start at y 0. Finding it again means that
    // it was remembered.
    const QRect logPlace(10, 20, 300, 150);
    main->Controller().LogWindow()->setGeometry(logPlace);
    main->ToolButton2->trigger();
    EXPECT_EQ(Populacja()->Pokolenie, 0);  // a new population
    // The log window is asked from the controller again. The set-up closes the old views and
    // creates others, so a pointer kept from before would dangle.
    ASSERT_NE(main->Controller().LogWindow(), nullptr);
    EXPECT_EQ(main->Controller().LogWindow()->geometry(), logPlace);
    // LogSlot belongs to the controller and outlasts the view, which is how the place gets from
    // the closed window to its successor.
    EXPECT_EQ(main->Controller().LogSlot.rect, logPlace);
}

TEST_F(MainWindowTest, SetUpWithNoViewChosenClosesThemAll)
{
    ReadyWithRun();
    // The run does not depend on its views. With the four flags off the set-up still succeeds, as
    // the "0" in panel 1 shows.
    Dane().czylog = Dane().czywykline = Dane().czywykbar = Dane().czytrasa = false;
    main->ToolButton2->trigger();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->Controller().LogWindow(), nullptr);
    EXPECT_EQ(main->Controller().TourWindow(), nullptr);
    EXPECT_EQ(main->StatusText(1), "0");
}

// ---- Start, Pause, Step -----------------------------------------------------------------------

TEST_F(MainWindowTest, StartRunsToTheStopConditionShowingTheRunState)
{
    ReadyWithRun();
    std::vector<Controls> during;
    // The look is taken while Start is still on the call stack. The driver serves the event loop
    // after a generation, and the timer fires there.
    EveryPass watch([&] { during.push_back(Look()); });
    // Blocks until the stop condition is met, so the lines below see the finished run.
    main->ToolButton4->trigger();

    ASSERT_FALSE(during.empty());
    // The first snapshot is enough for the running state; the vector is checked for being
    // non-empty first, as front() on an empty one is undefined.
    const Controls& running = during.front();
    EXPECT_EQ(running.state, State::Running);
    EXPECT_FALSE(running.newOn);
    EXPECT_TRUE(running.startOn);
    EXPECT_EQ(running.startImage, 4);
    EXPECT_FALSE(running.stepOn);
    EXPECT_FALSE(running.reloadOn);
    EXPECT_EQ(running.title, "TE working...");
    EXPECT_EQ(running.panel0, "  Working...");

    // The count set in SetUp. The run began at generation 0 and made exactly Ilepokolen = 5.
    EXPECT_EQ(Populacja()->Pokolenie, 5);
    EXPECT_EQ(main->StatusText(1), "5");
    EXPECT_TRUE(main->StatusText(2).startsWith("time: "));
    const Controls after = Look();
    EXPECT_EQ(after.state, State::ReadySingle);
    EXPECT_TRUE(after.newOn && after.startOn && after.stepOn && after.reloadOn);
    EXPECT_EQ(after.startImage, 1);
    EXPECT_EQ(main->ToolButton4->toolTip(), "Start (F5)");
    // The ending writes "Te", with a small e, in place of the "TE" set at the start. The
    // comparison is exact, so a change of either spelling breaks several tests.
    EXPECT_EQ(after.title, "Te");
}

TEST_F(MainWindowTest, PauseFreesTheCommandsAtOnceAndStopsAfterTheGeneration)
{
    // More generations than needed, so that the run cannot reach its own end before the pause is
    // given at the first pass.
    Dane().Ilepokolen = 50;
    ReadyWithRun();
    // Kept for comparing addresses after the second Start; the object is not read through it.
    const tessera::PopulacjaRec* populacja = Populacja();
    std::vector<Controls> afterPause;
    // The empty() check makes this happen once. The timer stays active for the second Start
    // further down, which would otherwise be paused as well.
    EveryPass pause([&] {
        if (main->Controller().State() == State::Running && afterPause.empty()) {
            // The same action is Start when ready and Pause while a run goes, so a second trigger
            // from inside the run asks it to stop.
            main->ToolButton4->trigger();
            // Looked at straight after the trigger, while the driver has not returned yet: the
            // commands are already free at this moment, before the run has really ended.
            afterPause.push_back(Look());
        }
    });
    main->ToolButton4->trigger();

    ASSERT_EQ(afterPause.size(), 1u);
    EXPECT_EQ(afterPause[0].state, State::ReadySingle);
    EXPECT_TRUE(afterPause[0].newOn && afterPause[0].stepOn && afterPause[0].reloadOn);
    EXPECT_EQ(afterPause[0].startImage, 1);
    // The pass comes after generation 1. Pause lets the generation under way finish and no further
    // one begin.
    EXPECT_EQ(Populacja()->Pokolenie, 1);
    EXPECT_EQ(Populacja()->czystop, 1);
    EXPECT_EQ(Populacja()->czydziala, 0);

    // The next Start goes on with the same population.
    main->ToolButton4->trigger();
    EXPECT_EQ(Populacja(), populacja);
    // Start allows Ilepokolen further generations from where the population stands and does not
    // count up to a fixed total: 1 from before the pause + 50 = 51.
    EXPECT_EQ(Populacja()->Pokolenie, 51);
}

// The three cases share one window, and ReadyWithRun gives each its own new population. The texts
// depend on why the driver stopped, so each case reaches its ending by a different way.
TEST_F(MainWindowTest, PanelZeroAndTitleSayRunningThenWhyTheRunStopped)
{
    struct Case {
        const char* name;
        tessera::StopCondition condition;
        int32_t generations;  // Ilepokolen or Ilepokolenbezpopr
        bool pause;           // Pause at the first pass
        QString ending;       // %1: the last generation
    };
    const Case cases[] = {
        {"generations", tessera::StopCondition::Generations, 1200, false, "Finished: 1,200 generations done"},
        {"no improvement", tessera::StopCondition::NoImprovement, 1000, false,
         "Finished: no improvement for 1,000 generations at generation %1"},
        {"paused", tessera::StopCondition::Generations, 50, true, "  Paused at generation %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with the title "Te". Setting it back lets each case start from the
        // same state.
        TMainForm::SetApplicationTitle(QStringLiteral("TE"));
        Dane().Warwstrzymania = c.condition;
        // Both limits get the same number, and Warwstrzymania decides which of them is used, so
        // the table needs a single column.
        Dane().Ilepokolen = Dane().Ilepokolenbezpopr = c.generations;
        // Five cities allow only (5 - 1)! / 2 = 12 different round trips. The best is soon found,
        // and the case without improvement ends not long after its 1,000 generations.
        Dane().Ilemiast = 5;
        ReadyWithRun();
        std::vector<Controls> during;
        EveryPass watch([&] {
            // Takes the first pass of the run and ignores the later ones, so the vector holds one
            // snapshot and Pause is pressed at most once.
            if (main->Controller().State() != State::Running || !during.empty())
                return;
            during.push_back(Look());
            if (c.pause)
                main->ToolButton4->trigger();
        });
        main->ToolButton4->trigger();

        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].title, "TE working...");
        EXPECT_EQ(during[0].panel0, "  Working...");
        const Controls after = Look();
        EXPECT_EQ(after.title, "Te");
        // Formatted with the helper for chart values, without decimals and with commas between
        // thousands, as in the "1,200" of the first case.
        const QString at = ChartValueText(double(Populacja()->Pokolenie), 0);
        // Where the run stops is not known beforehand for the two endings with %1, so the number
        // is filled in from the population. arg() is left out for the first, as Qt warns when a
        // text has no place marker.
        EXPECT_EQ(after.panel0, c.ending.contains(QStringLiteral("%1")) ? c.ending.arg(at) : c.ending);
        // A lower bound for each way of stopping: a paused run made at least one generation, the
        // other two at least 1,000.
        EXPECT_GT(Populacja()->Pokolenie, c.pause ? 0 : 999);
    }
}

// After Pause the commands look enabled although the driver is still on the call stack. Acting on
// them there would free or drive the population that the driver is using, so the controller must
// turn them away until it has returned.
TEST_F(MainWindowTest, CommandsQueuedBehindPauseWaitForTheDriverToReturn)
{
    Dane().Ilepokolen = 50;
    ReadyWithRun();
    const tessera::PopulacjaRec* populacja = Populacja();
    bool clicked = false;
    EveryPass clicks([&] {
        // The flag keeps the later passes from clicking again. It is set before the first trigger,
        // so it holds whatever the commands do.
        if (main->Controller().State() == State::Running && !clicked) {
            clicked = true;
            main->ToolButton4->trigger();  // Pause
            main->ToolButton2->trigger();  // Reload, still inside the driver
            main->ToolButton1->trigger();  // Step
            main->ToolButton4->trigger();  // Start again
        }
    });
    main->ToolButton4->trigger();
    // The same address means that the Reload did not replace the population under the running
    // driver.
    EXPECT_EQ(Populacja(), populacja);
    // Had Step or the second Start been carried out, the count would be above 1. None of the three
    // clicks has had an effect when Start returns.
    EXPECT_EQ(Populacja()->Pokolenie, 1);
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);
}

// Step serves the event loop too, so the action can look at the window while the controller is in
// the Stepping state.
TEST_F(MainWindowTest, StepMakesOneGenerationAndStartWaitsMeanwhile)
{
    ReadyWithRun();
    std::vector<Controls> during;
    EveryPass watch([&] {
        if (main->Controller().State() == State::Stepping && during.empty()) {
            during.push_back(Look());
            // Start stays enabled during a step but must do nothing. The generation count of 1
            // below shows that no run was started by it.
            main->ToolButton4->trigger();
        }
    });
    main->ToolButton1->trigger();

    ASSERT_EQ(during.size(), 1u);
    EXPECT_FALSE(during[0].newOn);
    EXPECT_FALSE(during[0].stepOn);
    EXPECT_FALSE(during[0].reloadOn);
    EXPECT_TRUE(during[0].startOn);
    EXPECT_EQ(during[0].startImage, 1);
    EXPECT_EQ(Populacja()->Pokolenie, 1);
    EXPECT_EQ(main->StatusText(1), "1");
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);
    EXPECT_TRUE(main->ToolButton1->isEnabled());
}

TEST_F(MainWindowTest, OfflineLineGraphIsHiddenWhileTheRunGoes)
{
    // Set before the set-up, so the line graph is built for a run that is not drawn while it goes.
    Dane().czyonline = false;
    ReadyWithRun();
    // A slot without a curve gives null and is passed over. One visible curve is enough for the
    // graph to count as shown.
    auto anyVisible = [this] {
        for (int slot = 0; slot < TWykresForm::SlotCount; ++slot)
            if (QCPAbstractPlottable* series = main->Controller().LineGraph()->Series(slot); series != nullptr && series->visible())
                return true;
        return false;
    };
    // Confirms that something is visible before Start. Without this, an empty graph would pass for
    // a hidden one.
    ASSERT_TRUE(anyVisible());
    std::vector<bool> shownDuring;
    EveryPass watch([&] { shownDuring.push_back(anyVisible()); });
    main->ToolButton4->trigger();
    ASSERT_FALSE(shownDuring.empty());
    EXPECT_FALSE(shownDuring.front());
    EXPECT_TRUE(anyVisible());
}

// ---- Shut-down --------------------------------------------------------------------------------

TEST_F(MainWindowTest, ExitIsRefusedWhileARunGoesAndAllowedAfterIt)
{
    // Long enough for the run to be still going when Exit is chosen, and a number that shows
    // afterwards whether it was cut short.
    Dane().Ilepokolen = 20;
    ReadyWithRun();
    bool asked = false;
    EveryPass exit([&] {
        if (main->Controller().State() == State::Running && !asked) {
            // Exit is asked for once, which is why exactly one beep and one message are expected
            // below.
            asked = true;
            main->FileExitItem->trigger();
        }
    });
    main->ToolButton4->trigger();

    EXPECT_EQ(dialogs.beeps, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[0].text, "Stop algorithm first");
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Populacja()->Pokolenie, 20);  // the run went on

    // The same command after the run is accepted. Closing hides the window and frees population
    // and cities, while the TMainForm object itself lives on until TearDown.
    main->FileExitItem->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(main->Controller().Run().Miasta.empty());
}

// ---- Save As ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, SaveAsWithoutAChildWindowDoesNothing)
{
    // Save As acts on the active child window. Before a set-up there is none, so not even the file
    // dialog is opened.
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
    // Filters are pairs of description and pattern parted by bars. For the four windows the
    // default extension is that of the first pair: txt for the log, bmp for the tour and the
    // graphs.
    const Case cases[] = {
        {main->Controller().LogWindow(), "Save LogWindow  as *.txt", "Text (*.txt)|*.txt", "txt", "log1"},
        {main->Controller().TourWindow(), "Save Tour as ...", "Bitmap (*.bmp)|*.bmp|City file (*.mst)|*.mst|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf|TSPLIB tour (*.tour)|*.tour", "bmp", "tour1"},
        {main->Controller().LineGraph(), "Save Graph as ...", "Bitmap (*.bmp)|*.bmp|Text (*.txt)|*.txt|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf", "bmp", "l_graph1"},
        {main->Controller().BarGraph(), "Save Graph as ...", "Bitmap (*.bmp)|*.bmp|Text (*.txt)|*.txt|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf", "bmp", "b_graph1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Save As asks the active child what it can write, so the window under test has to be made
        // active before each request.
        main->MdiArea()->setActiveSubWindow(c.window);
        // The list grows with each dialog. Cleared here, it holds just this window's request,
        // which is then found at index 0.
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
    // The answer is accepted, path, chosen filter entry. Entries count from 1, so 2 means the city
    // file, and the name is given without extension to see ".mst" added.
    dialogs.saveAnswer = {true, folder.filePath("abc"), 2};
    main->FileSaveAsItem->trigger();

    const QString written = folder.filePath("abc.mst");
    EXPECT_FALSE(QFile::exists(folder.filePath("abc")));
    // The table is given its size before reading, and read.count then tells how many cities the
    // file really held.
    tessera::CityTable cities(size_t(Dane().Ilemiast));
    const tessera::CityFileResult read = tessera::ReadCityFile(written.toStdString(), &cities);
    EXPECT_EQ(read.count, Dane().Ilemiast);
    for (size_t i = 0; i < cities.size(); ++i) {
        // Compared exactly, without tolerance: the coordinates must come back from the text file
        // as they were.
        EXPECT_EQ(cities[i].x, main->Controller().Run().Miasta[i].x) << i;
        EXPECT_EQ(cities[i].y, main->Controller().Run().Miasta[i].y) << i;
    }
    EXPECT_TRUE(dialogs.messages.empty());

    // The overwrite question names abc.mst; Cancel keeps the file as it was.
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One made-up city in place of the saved ones. If the file were overwritten in spite of
    // Cancel, the comparison at the end would find other contents.
    file.write("   1    2\n");
    file.close();
    dialogs.answer = QMessageBox::Cancel;
    // The dialog's answer is still "abc" without extension. The question must nevertheless speak
    // of abc.mst, so the extension has to be added before the check for an existing file.
    main->FileSaveAsItem->trigger();
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[1].filterIndex, 2);  // the entry chosen last time
    EXPECT_EQ(dialogs.saveRequests[1].folder, folder.path());  // and the folder used last
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "File " + written + " has already exist \n Replace it?");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "   1    2\n");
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
    // The third and fifth rows show the two sides of the rule: "graph.bmp" with entry 1 agrees
    // with its extension, while "typed.txt" with entry 1 is written as text although the bitmap
    // entry was chosen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        main->MdiArea()->setActiveSubWindow(c.window);
        dialogs.saveAnswer = {true, folder.filePath(c.chosen), c.entry};
        main->FileSaveAsItem->trigger();
        ASSERT_TRUE(QFile::exists(folder.filePath(c.written)));
        if (c.image) {
            // The format is named to QImage, so the file has to hold a real bitmap; a matching
            // file name alone would not pass.
            EXPECT_FALSE(QImage(folder.filePath(c.written), "BMP").isNull());
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// ---- Window commands --------------------------------------------------------------------------

TEST_F(MainWindowTest, WindowMenuReopensAClosedViewOnTheCurrentRun)
{
    using Kind = RunController::ViewKind;
    // With the bar graph switched on, there is an open view for each of the four kinds tried
    // below.
    Dane().czywykbar = true;
    ReadyWithRun();
    main->ToolButton1->trigger();
    main->ToolButton1->trigger();
    RunController& controller = main->Controller();
    // Functions are stored, not pointers, because each view is closed and created again in the
    // loop. Asking the controller each time gives null or the present window.
    const std::pair<Kind, std::function<TRunView*()>> views[] = {
        {Kind::Log, [&] { return controller.LogWindow(); }},
        {Kind::LineGraph, [&] { return controller.LineGraph(); }},
        {Kind::BarGraph, [&] { return controller.BarGraph(); }},
        {Kind::Tour, [&] { return controller.TourWindow(); }},
    };
    for (const auto& [kind, view] : views) {
        SCOPED_TRACE(int(kind));
        QAction* item = main->WindowShowItems[int(kind)];
        // Emitting the signal brings the menu up to date without opening it, which would block the
        // test.
        emit main->WindowMenu->aboutToShow();
        EXPECT_FALSE(item->isEnabled());  // open already
        EXPECT_TRUE(main->WindowMenu->actions().contains(item));
        view()->close();
        // The controller must forget the view as soon as close() returns, since the menu item is
        // enabled by the view's absence.
        ASSERT_EQ(view(), nullptr);
        emit main->WindowMenu->aboutToShow();
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_NE(view(), nullptr);
        EXPECT_EQ(main->MdiArea()->subWindowList().size(), 4);
    }
    EXPECT_EQ(Populacja()->Pokolenie, 2);  // the run went on untouched
    // The reopened window shows the best tour of the generation reached and does not wait for the
    // next one to be drawn.
    EXPECT_EQ(controller.TourWindow()->ShownLength(), Populacja()->Bestlength);
    // Closed views must leave the controller's list. If they stayed in it, four closings and
    // reopenings would bring the count above 4.
    EXPECT_EQ(controller.Views().size(), 4u);

    // Without a run there is nothing to show.
    QTemporaryDir folder;
    Dane().Zrdanych = tessera::DataSource::File;
    // Points the run at a file that the reader refuses, so the next Reload frees the old run and
    // cannot build another.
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
    // The list is taken once and used to the end of the test, which holds because arranging,
    // activating and minimizing create or close no view.
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    ASSERT_EQ(views.size(), 3);
    main->resize(775, 720);  // room for three readable strips
    // Lets the area take its new size first; the tiling divides the height that the viewport has
    // at that moment.
    QApplication::processEvents();
    main->WindowTileItem->trigger();  // one above the other
    const int width = main->MdiArea()->viewport()->width();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(views[i]->x(), 0);
        EXPECT_EQ(views[i]->width(), width);
        if (i > 0) {
            // QRect::bottom() is y + height - 1, so a view placed directly below begins at
            // bottom() + 1.
            EXPECT_EQ(views[i]->y(), views[i - 1]->geometry().bottom() + 1);
        }
    }

    // The Window menu lists the children; choosing one activates it.
    emit main->WindowMenu->aboutToShow();
    const QList<QAction*> items = main->WindowMenu->actions();
    // arrange (5), separator, show (4), test results, separator, the children (3)
    ASSERT_EQ(items.size(), 5 + 1 + 4 + 1 + 1 + 3);
    // Before the children stand 5 + 1 + 4 + 1 + 1 = 12 entries, so index 12 is the first child,
    // the log. Only the end of the text is compared, as something may stand before the title.
    EXPECT_TRUE(items[12]->text().endsWith(main->Controller().LogWindow()->windowTitle()));
    items[12]->trigger();
    EXPECT_EQ(main->MdiArea()->currentSubWindow(), main->Controller().LogWindow());

    main->WindowMinimizeItem->trigger();
    for (QMdiSubWindow* view : views)
        EXPECT_TRUE(view->isMinimized());

    // Choosing a minimized window from the menu brings it back.
    emit main->WindowMenu->aboutToShow();
    // The actions are fetched again, because the list of children is renewed when the menu is
    // about to show and earlier pointers need not be valid.
    main->WindowMenu->actions()[12]->trigger();
    EXPECT_FALSE(main->Controller().LogWindow()->isMinimized());
    EXPECT_EQ(main->MdiArea()->currentSubWindow(), main->Controller().LogWindow());
}

// Exit with a city editor holding unsaved cities asks first; Cancel keeps the program open.
TEST_F(MainWindowTest, ExitAsksAboutAnOpenEditorsUnsavedCities)
{
    // The editor is a child of the main window but lives on the stack. It is destroyed when the
    // test body ends, before TearDown deletes the window, so the parent does not try to delete it.
    TFormMiastaIn editor(main.get());
    editor.show();
    // Puts random cities into the editor that have not been saved, which gives the question its
    // reason.
    editor.PopItemRandom10->trigger();
    dialogs.answer = QMessageBox::Cancel;
    // close() returns false when the window refuses. Both windows must then still be open and one
    // question have been asked.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(dialogs.messages.size(), 1u);

    // With Discard the same close goes through and takes the editor with it.
    dialogs.answer = QMessageBox::Discard;
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(editor.isVisible());
}

// Every arrangement leaves each view large enough to read, and the tour window shows its
// picture at the new size at once.
TEST_F(MainWindowTest, CascadeAndTileLeaveReadableRedrawnViews)
{
    Dane().czywykbar = true;
    ReadyWithRun();
    TTrasaForm* tour = main->Controller().TourWindow();
    ASSERT_NE(tour, nullptr);
    // Cascade stands at both ends, so it is tried on the first layout and also on views that were
    // tiled just before.
    QAction* const arrangements[] = {main->WindowCascadeItem, main->WindowTileItem, main->WindowTileItem2,
                                     main->WindowCascadeItem};
    for (QAction* arrangement : arrangements) {
        SCOPED_TRACE(arrangement->text().toStdString());
        arrangement->trigger();
        // Resizing and repainting go through the event loop. Without this pass the tour window's
        // last frame could still have the old size.
        QApplication::processEvents();
        const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
        ASSERT_EQ(views.size(), 4);
        for (QMdiSubWindow* view : views) {
            EXPECT_GE(view->width(), 200) << view->windowTitle().toStdString();
            EXPECT_GE(view->height(), 150) << view->windowTitle().toStdString();
        }
        // The last picture drawn is as large as the drawing plane, so it was made anew for this
        // size and not stretched or cut.
        EXPECT_EQ(tour->LastFrame().size(), tour->PlaneSize());
    }
}

TEST_F(MainWindowTest, MinimizedViewsLineUpAlongTheBottom)
{
    ReadyWithRun();
    main->WindowMinimizeItem->trigger();
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    // Pulls one minimized view out of the row, so that Arrange has something to put right.
    views[0]->move(100, 10);
    main->WindowArrangeItem->trigger();
    // True when each view ends at the lower edge of the viewport and the first one starts at the
    // left. The height is read at each call, so the same check serves after the window was
    // resized.
    auto alongTheBottom = [&] {
        const int bottom = main->MdiArea()->viewport()->height();
        for (QMdiSubWindow* view : views)
            if (view->geometry().bottom() + 1 != bottom)
                return false;
        return views[0]->x() == 0;
    };
    EXPECT_TRUE(alongTheBottom());

    // A larger window moves the lower edge down. The minimized views have to follow without
    // Arrange being chosen again.
    main->resize(main->width() + 40, main->height() + 60);
    QApplication::processEvents();
    EXPECT_TRUE(alongTheBottom());
}

// Whatever state the views were left in, the next set-up (Reload, or the data form's OK) shows
// each one normal, side by side where the first set-up put them, none over another.
TEST_F(MainWindowTest, SetUpAfterMinimizingOrMaximizingShowsEveryViewNormalSideBySide)
{
    // The actions take the window as a parameter because each case builds a new one.
    struct Case {
        const char* name;
        std::function<void(TMainForm&)> leaveViews;
        std::function<void(TMainForm&)> setUp;
    };
    // Goes through the button, as a user would. That works here because ReadyWithRun has already
    // built a run, which enables it.
    auto reload = [](TMainForm& frame) { frame.ToolButton2->trigger(); };
    auto confirmForm = [](TMainForm& frame) {
        // Queued first for the same reason as in CancelDataForm: the trigger that follows returns
        // after the form was closed.
        QTimer::singleShot(0, [] {
            if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
                form->OKBtn->click();
        });
        frame.ToolButton9->trigger();
    };
    auto minimizeAll = [](TMainForm& frame) { frame.WindowMinimizeItem->trigger(); };
    auto maximizeLog = [](TMainForm& frame) { frame.Controller().LogWindow()->showMaximized(); };
    auto minimizeTwo = [](TMainForm& frame) {
        frame.Controller().LogWindow()->showMinimized();
        frame.Controller().BarGraph()->showMinimized();
    };
    const Case cases[] = {
        {"Minimize All, Reload", minimizeAll, reload},
        {"Minimize All, Reload twice", minimizeAll, [&](TMainForm& f) { reload(f); reload(f); }},
        {"Minimize All, data form OK", minimizeAll, confirmForm},
        {"log and bar graph minimized, Reload", minimizeTwo, reload},
        {"log maximized, Reload", maximizeLog, reload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window makes each case start without remembered places. The new one is built
        // before the assignment deletes the old one, so two exist for a moment, and the settings
        // have to be made again.
        main = std::make_unique<TMainForm>();
        main->show();
        Dane().czywykbar = true;
        ReadyWithRun();
        QApplication::processEvents();
        // The places from the first set-up are the measure for the second: the views must return
        // exactly there.
        std::vector<QRect> tiled;
        for (QMdiSubWindow* view : main->MdiArea()->subWindowList())
            tiled.push_back(view->geometry());
        ASSERT_EQ(tiled.size(), 4u);

        c.leaveViews(*main);
        QApplication::processEvents();
        c.setUp(*main);
        QApplication::processEvents();

        const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
        ASSERT_EQ(views.size(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(views[i]->windowTitle().toStdString());
            EXPECT_TRUE(views[i]->isVisible());
            // Other state flags, such as the one for the active window, may be set; the mask
            // leaves just minimized and maximized to be compared.
            EXPECT_EQ(views[i]->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
            EXPECT_EQ(views[i]->geometry(), tiled[size_t(i)]);
            // Comparing with the earlier views covers each pair once, which is 1 + 2 + 3 = 6 pairs
            // for four views.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(views[i]->geometry().intersects(views[j]->geometry())) << j;
        }
    }
}

TEST_F(MainWindowTest, ViewClosedMinimizedComesBackAtItsLastNormalPlace)
{
    ReadyWithRun();
    // A place set by hand, so that the default layout cannot produce it by chance.
    const QRect logPlace(10, 20, 300, 150);
    main->Controller().LogWindow()->setGeometry(logPlace);
    main->WindowMinimizeItem->trigger();
    // The view is closed while minimized, when its own geometry is that of the small title bar.
    // The place to remember is the one it had before.
    main->ToolButton2->trigger();
    ASSERT_NE(main->Controller().LogWindow(), nullptr);
    EXPECT_FALSE(main->Controller().LogWindow()->isMinimized());
    EXPECT_EQ(main->Controller().LogWindow()->geometry(), logPlace);
}

// A view newly chosen has no place of its own yet; rather than landing on top of the others,
// the views go side by side again.
TEST_F(MainWindowTest, SetUpWithANewlyChosenViewPutsTheViewsSideBySide)
{
    ReadyWithRun();
    // This second set-up already restores places, so the side-by-side layout checked below is a
    // new decision, caused by the added bar graph.
    main->ToolButton2->trigger();
    Dane().czywykbar = true;
    main->ToolButton2->trigger();
    QApplication::processEvents();
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    ASSERT_EQ(views.size(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(views[i]->x(), views[i - 1]->geometry().right() + 1);
}

TEST_F(MainWindowTest, MinimizeAllWithoutChildrenDoesNothing)
{
    // The three commands get an empty area, in which there is no first or active view to work
    // from. They must return without creating one.
    main->WindowMinimizeItem->trigger();
    main->WindowArrangeItem->trigger();
    main->WindowCascadeItem->trigger();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, AboutShowsTheVersionModally)
{
    QString version;
    // Capturing the local by reference is sound, as the timer fires in the box's event loop, while
    // the trigger below has not returned.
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

TEST_F(MainWindowTest, ModalDialogDuringARunSaysTheRunWaits)
{
    Dane().Ilepokolen = 50;
    ReadyWithRun();
    QString whileOpen;
    // The panel is read before the box is closed, because the text belongs to the time in which
    // the dialog is open.
    const auto readAndClose = [&] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget())) {
            whileOpen = main->StatusText(0);
            box->close();
        }
    };
    bool asked = false;
    EveryPass pass([&] {
        if (main->Controller().State() == State::Running && !asked) {
            // About is opened once in the run; the later passes go by without another box.
            asked = true;
            // Must be queued before About is triggered. The trigger holds up the pass, and with it
            // the run, until this timer closes the box.
            QTimer::singleShot(0, readAndClose);
            main->HelpAboutItem->trigger();
            EXPECT_EQ(main->StatusText(0), "  Working...");  // back once the box closed
        }
    });
    main->ToolButton4->trigger();
    EXPECT_EQ(whileOpen, "  Run waits while the dialog is open");

    // Without a run going the panel is left alone.
    main->SetStatusText(0, QStringLiteral("idle"));
    QTimer::singleShot(0, readAndClose);
    main->HelpAboutItem->trigger();
    EXPECT_EQ(whileOpen, "idle");
}

TEST_F(MainWindowTest, HelpWithoutAHelpFileSaysSo)
{
    // The property belongs to the application object and not to the window, so it would last
    // beyond this test.
    qApp->setProperty("helpFile", QDir::temp().filePath("no-such-folder/Tehelp.hlp"));
    main->ToolButton8->trigger();
    // An invalid QVariant removes the property. It is done before the checks, since a failing
    // ASSERT returns at once and would leave the path set for later tests.
    qApp->setProperty("helpFile", QVariant());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("Tehelp.hlp"));
}

// ---- Test series ------------------------------------------------------------------------------

// Every trial of a series reads the same city file again: its warning is shown once a series,
// and again in the next one.
TEST_F(MainWindowTest, DuplicateCitiesAreWarnedOnceASeries)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("doubled.mst");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first two lines are the same city, which brings the warning. The third differs, and the
    // three lines agree with Ilemiast = 3.
    file.write("  10   20\n  10   20\n 500  600\n");
    // Closing writes the buffer out; the set-up opens the file by its path and must find the three
    // lines.
    file.close();
    Dane().czytesty = true;
    Dane().Ileprob = 3;
    Dane().Ilepokolen = 2;
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = path.toStdString();
    Dane().Ilemiast = 3;
    CancelDataForm();
    // A completed series opens its results in a modal window. Without this action the Start below
    // would wait for someone to close it.
    EveryPass closeResults([] {
        if (auto* results = qobject_cast<TFormTest*>(QApplication::activeModalWidget()))
            results->close();
    });
    // Counts by text over the list of the entire test, which is not cleared between the series.
    auto warnings = [&] {
        return std::count_if(dialogs.messages.begin(), dialogs.messages.end(), [](const AnsweringDialogs::Message& m) {
            return m.text == "Cities co-ordinates are doubled!";
        });
    };
    for (int series = 1; series <= 2; ++series) {
        main->ToolButton4->trigger();
        EXPECT_EQ(main->Controller().TrialIndex, 3);
        // Three trials read the file in each series, yet the total grows by one: 1 after the first
        // series, 2 after the second. The mark that the warning was given must be reset when a
        // series starts.
        EXPECT_EQ(warnings(), series);
    }
}

TEST_F(MainWindowTest, CompletedSeriesShowsTheResultsAndReturnsToTestMode)
{
    Dane().czytesty = true;
    Dane().Ileprob = 3;
    Dane().Ilepokolen = 2;
    CancelDataForm();
    std::vector<Controls> during;
    std::vector<QString> trials;
    std::vector<int64_t> costs;
    bool resultsShown = false;
    // Separates the passes by what is going on: with the results window open it copies the costs
    // and closes it, and before that it records how the window looks during the trials.
    EveryPass watch([&] {
        if (auto* results = qobject_cast<TFormTest*>(QApplication::activeModalWidget())) {
            costs = results->TrialCosts;
            resultsShown = true;
            results->close();
            return;
        }
        // A pass may still come while the closed results window's loop ends: the trials are over.
        if (resultsShown)
            return;
        during.push_back(Look());
        trials.push_back(main->StatusText(2));
    });
    main->ToolButton4->trigger();

    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during.front().state, State::TestSeries);
    EXPECT_EQ(during.front().startImage, 6);
    EXPECT_FALSE(during.front().newOn || during.front().stepOn || during.front().reloadOn);
    // Holds for each snapshot and not just the first: title and panel 0 must not fall back to the
    // ready texts between two trials.
    for (const Controls& look : during) {
        EXPECT_EQ(look.title, "TE working...");
        EXPECT_EQ(look.panel0, "  Working...");
    }
    // The panel counts from 1 while the controller's TrialIndex counts from 0, so the last of
    // three trials reads "Trial 3 of 3" and has index 2.
    EXPECT_EQ(trials.front(), "Trial 1 of 3");
    EXPECT_EQ(trials.back(), "Trial 3 of 3");
    // Each trial stops after Ilepokolen = 2 generations and is entered with the cost 2. The test
    // of the stopped series uses 50 and finds 50 in the same way.
    EXPECT_EQ(costs, (std::vector<int64_t>{2, 2, 2}));
    // One past the last trial's index, which is how a completed series differs from a stopped one,
    // where the index stays at the trial that was stopped.
    EXPECT_EQ(main->Controller().TrialIndex, 3);

    const Controls after = Look();
    EXPECT_EQ(after.state, State::ReadyTest);
    EXPECT_TRUE(after.newOn && after.startOn);
    // The last trial may have left a population behind, but in test mode Step and Reload stay off
    // regardless.
    EXPECT_FALSE(after.stepOn || after.reloadOn);
    EXPECT_EQ(after.startImage, 1);
    EXPECT_EQ(after.title, "Te");
    EXPECT_EQ(after.panel0, "Finished: 3 trials done");
    EXPECT_EQ(main->StatusText(1), "0");
    EXPECT_EQ(main->StatusText(2), "Trial : 0");
    EXPECT_TRUE(dialogs.messages.empty());

    // The results stay in the Window menu until the next series.
    TFormTest* kept = main->Controller().LastResults.get();
    ASSERT_NE(kept, nullptr);
    // Closing the window in the watch has hidden it and not deleted it; the controller keeps it in
    // LastResults.
    EXPECT_FALSE(kept->isVisible());
    emit main->WindowMenu->aboutToShow();
    ASSERT_TRUE(main->WindowMenu->actions().contains(main->WindowResultsItem));
    ASSERT_TRUE(main->WindowResultsItem->isEnabled());
    main->WindowResultsItem->trigger();
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->TrialCosts, (std::vector<int64_t>{2, 2, 2}));
    kept->close();
    // A QPointer turns null when its object is deleted. The plain pointer would keep its old value
    // and could not show this.
    QPointer<TFormTest> first = kept;
    // The watch is still active and closes the results of this second series too, so the trigger
    // returns.
    main->ToolButton4->trigger();
    EXPECT_TRUE(first.isNull()) << "the next series replaces them";
    EXPECT_NE(main->Controller().LastResults.get(), nullptr);
}

// A stopped series shows no results of its own accord; when trials had finished before the
// stop, the box offers them, and Yes shows those trials alone with their own statistics.
TEST_F(MainWindowTest, StoppedSeriesOffersTheTrialsFinishedBeforeTheStop)
{
    const QString canceled = QStringLiteral("Testing has been canceled.\n None results shown");
    // Each row says in which trial Stop is pressed and what the box is answered. Text and buttons
    // depend on how many trials were finished by then: with none there is just OK, otherwise Yes
    // and No.
    struct Case {
        int stopInTrial;  // 0-based
        QMessageBox::StandardButton answer;
        QString text;
        QMessageBox::StandardButtons buttons;
        int trialsShown;  // -1: no results window
    };
    const Case cases[] = {
        {0, QMessageBox::Ok, canceled, QMessageBox::Ok, -1},
        // With finished trials the box says how many of how many, and offers them.
        {1, QMessageBox::No, "Testing has been canceled: 1 of 4 trials finished.\n\nShow the result of the finished trial?",
         QMessageBox::Yes | QMessageBox::No, -1},
        {2, QMessageBox::No, "Testing has been canceled: 2 of 4 trials finished.\n\nShow the results of the 2 finished trials?",
         QMessageBox::Yes | QMessageBox::No, -1},
        {2, QMessageBox::Yes, "Testing has been canceled: 2 of 4 trials finished.\n\nShow the results of the 2 finished trials?",
         QMessageBox::Yes | QMessageBox::No, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopInTrial);
        SCOPED_TRACE(int(c.answer));
        main = std::make_unique<TMainForm>();
        main->show();
        // The dialogs object outlives the windows of the earlier cases, so their messages have to
        // be removed before one is counted.
        dialogs.messages.clear();
        dialogs.answer = c.answer;
        Dane().czytesty = true;
        Dane().Ileprob = 4;
        // The value from SetUp went with the first window, so the stop condition is set again for
        // this one.
        Dane().Warwstrzymania = tessera::StopCondition::Generations;
        Dane().Ilepokolen = 50;
        CancelDataForm();
        int trialsShown = -1;
        std::vector<int64_t> costsShown;
        QString trialsLabel, averageCost;
        QString titleWhileShown;
        std::vector<int64_t> recordedWhenStopped;
        // A results window can appear only after the stop, when Yes was answered, so it is looked
        // for first and read before it is closed.
        EveryPass stop([&] {
            if (auto* results = qobject_cast<TFormTest*>(QApplication::activeModalWidget())) {
                trialsShown = int(results->TrialResults.size());
                costsShown = results->TrialCosts;
                trialsLabel = results->Label2->text();
                averageCost = results->Label6->text();
                titleWhileShown = TMainForm::ApplicationTitle();
                results->close();
                return;
            }
            if (main->Controller().State() == State::TestSeries && main->Controller().TrialIndex == c.stopInTrial &&
                recordedWhenStopped.empty()) {
                recordedWhenStopped = main->findChild<TFormTest*>()->TrialCosts;
                // In a running series the Start button stops it, as Pause does in a single run.
                main->ToolButton4->trigger();
            }
        });
        main->ToolButton4->trigger();

        EXPECT_EQ(main->Controller().TrialIndex, c.stopInTrial);
        EXPECT_EQ(Populacja()->Pokolenie, 1);  // stopped after the generation under way
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Information);
        EXPECT_EQ(dialogs.messages[0].text, c.text);
        EXPECT_EQ(dialogs.messages[0].buttons, c.buttons);
        EXPECT_EQ(trialsShown, c.trialsShown);
        if (c.trialsShown > 0) {
            // The trial that was under way must not count. Stopped in trial index 2, trials 0 and
            // 1 had 50 generations each.
            EXPECT_EQ(costsShown, std::vector<int64_t>(size_t(c.trialsShown), 50));
            EXPECT_EQ(trialsLabel, QString::number(c.trialsShown));
            // (50 + 50) / 2 = 50.00. Had the broken-off trial with its single generation been
            // included, the average would be 101 / 3 = 33.67.
            EXPECT_EQ(averageCost, "50.00");
            // Read while the results window was open, so the working title must be taken back
            // before the results are shown and not after.
            EXPECT_EQ(titleWhileShown, "Te");
        }
        EXPECT_EQ(main->StatusText(1), "0");
        EXPECT_EQ(main->StatusText(2), "Trial : 0");
        EXPECT_EQ(main->StatusText(0), "  Tests stopped");
        EXPECT_EQ(main->Controller().State(), State::ReadyTest);
        EXPECT_EQ(TMainForm::ApplicationTitle(), "Te");
        // Results shown are kept for the Window menu; results never shown are not offered.
        emit main->WindowMenu->aboutToShow();
        EXPECT_EQ(main->WindowResultsItem->isEnabled(), c.trialsShown > 0);
    }
}

TEST_F(MainWindowTest, SeriesWhoseTrialCannotBeSetUpEndsWithoutResults)
{
    // The bad file is read during the set-up of the first trial, so no trial is finished and the
    // closing message is the one without an offer.
    QTemporaryDir folder;
    const QString path = BadCityFile(folder);
    Dane().czytesty = true;
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = path.toStdString();
    Dane().Ilemiast = 1;
    CancelDataForm();
    main->ToolButton4->trigger();

    ASSERT_EQ(dialogs.messages.size(), 2u);  // the reader's message once: no further trial is tried
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[1].text, "Testing has been canceled.\n None results shown");
    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_EQ(main->Controller().State(), State::ReadyTest);
    EXPECT_EQ(main->StatusText(2), "Trial : 0");
}

// A Reload that cannot set the run up has freed the old one: no view may go on showing it,
// nothing may drive it, and the tour's cities cannot be saved as an empty file.
TEST_F(MainWindowTest, FailedReloadClosesTheViewsSaysWhyAndLeavesNothingToDrive)
{
    ReadyWithRun();
    // Makes sure that a view is open before the failure, otherwise the empty list below would
    // prove nothing.
    ASSERT_NE(main->Controller().TourWindow(), nullptr);
    QTemporaryDir folder;
    const QString path = BadCityFile(folder);
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = path.toStdString();
    main->ToolButton2->trigger();

    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 2u);  // the reader's message, then what became of the run
    // For the line "1 2 3" the reader takes 1 as the first number and the whole rest as the
    // second, so the text it cannot convert is "2 3".
    EXPECT_EQ(dialogs.messages[0].text, "'2 3' is not a valid integer value");
    EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(dialogs.messages[1].text.startsWith("The run could not be set up"));
    EXPECT_FALSE(main->ToolButton4->isEnabled());
    EXPECT_FALSE(main->ToolButton1->isEnabled());
    EXPECT_TRUE(main->ToolButton2->isEnabled());  // the file may be mended and the run reloaded

    // Another data source is enough to recover: the Reload that was left enabled builds a run and
    // frees Start and Step again.
    Dane().Zrdanych = tessera::DataSource::Random;
    main->ToolButton2->trigger();
    EXPECT_NE(Populacja(), nullptr);
    EXPECT_TRUE(main->ToolButton4->isEnabled());
    EXPECT_TRUE(main->ToolButton1->isEnabled());
}

// A set-up that takes a while shows its progress in a modal dialog while the event loop is
// served, with the views already gone and every command that would disturb it waiting. Cancel
// leaves no run: Start and Step wait for one, Reload may try again, and panel 0 says why.
TEST_F(MainWindowTest, LongSetUpShowsProgressAndCancelLeavesNoRun)
{
    // The first set-up is done before the delay is changed, so the progress dialog belongs to the
    // Reload under test.
    ReadyWithRun();
    main->Controller().Host().SetUpProgressDelay = 0;  // every set-up counts as long here
    // The population size decides the number of progress steps, so 30 is found again as the
    // dialog's maximum.
    Dane().Ileosobnikow = 30;
    // The starting values are ones that fail the checks. With views at -1, for instance, a 0 can
    // only have been written by the timer.
    struct Seen {
        bool modal = false;
        int maximum = 0;
        bool busy = false;
        qsizetype views = -1;
    } seen;
    // Fires in the middle of the Reload, when the set-up serves the event loop for its progress
    // dialog.
    QTimer::singleShot(0, [&] {
        auto* progress = main->findChild<QProgressDialog*>();
        seen.modal = progress && progress->isVisible() && progress->isModal();
        seen.maximum = progress ? progress->maximum() : 0;
        // The controller counts as busy during a set-up as it does during a run, which is what
        // holds back commands arriving through the served events.
        seen.busy = main->Controller().DriverBusy();
        seen.views = main->MdiArea()->subWindowList().size();
    });
    main->ToolButton2->trigger();
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.maximum, 30) << "one step per first tour";
    EXPECT_TRUE(seen.busy);
    EXPECT_EQ(seen.views, 0) << "no view reads a run while it is built";
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_EQ(main->findChild<QProgressDialog*>(), nullptr);
    EXPECT_FALSE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(main->ToolButton4->isEnabled());

    QTimer::singleShot(0, [&] {
        if (auto* progress = main->findChild<QProgressDialog*>())
            progress->cancel();
    });
    main->ToolButton2->trigger();
    // The run that existed before the Reload is gone as well: Cancel does not bring it back, it
    // leaves the controller without one.
    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(main->Controller().Run().Miasta.empty());
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty()) << "a cancelled set-up is no failure to explain";
    EXPECT_EQ(main->StatusText(0), QStringLiteral("  Set-up cancelled"));
    EXPECT_FALSE(main->ToolButton4->isEnabled());
    EXPECT_FALSE(main->ToolButton1->isEnabled());
    EXPECT_TRUE(main->ToolButton2->isEnabled());
    EXPECT_FALSE(main->Controller().DriverBusy());

    // Nothing cancels this time, so the same command succeeds with the same settings.
    main->ToolButton2->trigger();
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_TRUE(main->ToolButton4->isEnabled());
}

// Cancel in the progress of a trial's set-up stops the series as its Stop would: no results,
// and the program back in test mode.
TEST_F(MainWindowTest, CancelledTrialSetUpStopsTheSeries)
{
    Dane().czytesty = true;
    Dane().Ileprob = 3;
    CancelDataForm();
    // Set after the form was closed, so that the trials of the series are the set-ups that show
    // their progress.
    main->Controller().Host().SetUpProgressDelay = 0;
    bool resultsShown = false;
    // The dialog of the first trial has index 0 and is left to finish. The cancel waits for index
    // 1, so exactly one trial is complete when the series stops.
    EveryPass cancel([&] {
        if (auto* results = qobject_cast<TFormTest*>(QApplication::activeModalWidget())) {
            resultsShown = true;
            results->close();
        } else if (auto* progress = main->findChild<QProgressDialog*>();
                   progress != nullptr && main->Controller().TrialIndex == 1) {
            progress->cancel();
        }
    });
    main->ToolButton4->trigger();

    // The box offering the finished trial was not answered with Yes, so no results window opened.
    EXPECT_FALSE(resultsShown);
    EXPECT_EQ(main->Controller().TrialIndex, 1);
    // Unlike a Stop during a trial, which leaves the population at its last generation, a
    // cancelled set-up leaves no population.
    EXPECT_EQ(Populacja(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The first trial was finished before the second one's set-up was cancelled: it is offered.
    EXPECT_EQ(dialogs.messages[0].text,
              "Testing has been canceled: 1 of 3 trials finished.\n\nShow the result of the finished trial?");
    EXPECT_EQ(main->StatusText(0), "  Tests stopped");
    EXPECT_EQ(main->Controller().State(), State::ReadyTest);
    EXPECT_TRUE(main->ToolButton4->isEnabled()) << "the next series sets its trials up again";
}

TEST_F(MainWindowTest, TourCitiesWithoutARunAreNotSavedAsAnEmptyFile)
{
    ReadyWithRun();
    QTemporaryDir folder;
    // Empties the cities directly while the tour window stays open, which gives Save As an open
    // window with nothing to write.
    main->Controller().Run().Miasta.clear();
    main->MdiArea()->setActiveSubWindow(main->Controller().TourWindow());
    dialogs.saveAnswer = {true, folder.filePath("abc.mst"), 2};
    main->FileSaveAsItem->trigger();

    // The refusal has to come before the file is opened, as opening it for writing would already
    // create it.
    EXPECT_FALSE(QFile::exists(folder.filePath("abc.mst")));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "There are no cities to save: no run is set up.");
}

TEST_F(MainWindowTest, FatalSetUpErrorStopsTheSeriesAndEndsTheProgram)
{
    int exitCode = -1;
    // Replaces the call that ends the application, so the test program survives. The initial -1
    // shows whether the function was called.
    main->Controller().Host().Quit = [&](int code) { exitCode = code; };
    Dane().czytesty = true;
    Dane().Zrdanych = tessera::DataSource::File;
    // A file that is missing is fatal and ends the program with code 1, while a file with a bad
    // line, as in BadCityFile, gives a message and leaves the window usable.
    Dane().Plikmiast = QDir::temp().filePath("no-such-folder/cities.mst").toStdString();
    CancelDataForm();
    bool ran = false;
    EveryPass watch([&] { ran = ran || main->Controller().State() == State::TestSeries; });
    main->ToolButton4->trigger();

    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(ran);  // no generation was driven
    // A single message: after the fatal one, the box about the cancelled series must not appear.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "File Error *.mst");
}

// ---- The host ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, HostShowsEachKindOfMessageWithItsIconAndCaption)
{
    QtHost& host = main->Controller().Host();
    host.ShowMessage(tessera::MessageKind::Fault, "Brak pamięci 9574");
    host.ShowMessage(tessera::MessageKind::Error, "e");
    host.ShowMessage(tessera::MessageKind::Warning, "w");
    host.ShowMessage(tessera::MessageKind::Information, "i");
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[0].caption, "BLAD");
    // Checked with a letter outside ASCII, so the text must be taken as UTF-8 on its way from the
    // host to the box.
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("Brak pamięci 9574"));
    EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Critical);
    // Fault and Error share the Critical icon and differ by their caption alone.
    EXPECT_EQ(dialogs.messages[1].caption, "Error");
    EXPECT_EQ(dialogs.messages[2].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[2].caption, "Warning");
    EXPECT_EQ(dialogs.messages[3].icon, QMessageBox::Information);
}

TEST_F(MainWindowTest, HostWritesTheRunsEventsIntoTheStatusPanelsAndTheLog)
{
    QtHost& host = main->Controller().Host();
    host.SetFrameInterval(60'000);  // a frame no test outlasts
    // No frame is under way yet, so the first text shows at once and starts the frame in which the
    // following ones wait.
    host.GenerationDone(7);
    EXPECT_EQ(main->StatusText(1), "7");
    // Within the frame the panels wait, then take the newest texts.
    host.GenerationDone(8);
    // Converted before the addition, as INT32_MAX + 1 would overflow an int. The result 2147483648
    // shows that the generation is carried in 64 bits as far as the panel.
    host.GenerationDone(int64_t(INT32_MAX) + 1);
    host.MutationProbabilityChanged(0.5);
    EXPECT_EQ(main->StatusText(1), "7");
    // Shows what is waiting without the frame having ended. Generation 8 was replaced by the later
    // one and does not appear.
    host.ShowPendingStatus();
    EXPECT_EQ(main->StatusText(1), "2147483648");
    EXPECT_EQ(main->StatusText(2), "mutation prob. :0.500");
    // The run's time is shown at once and is not overwritten by a probability still waiting.
    host.MutationProbabilityChanged(0.6);
    // The time is given as a fraction of a day of 86,400 seconds. 3661 seconds are 3600 + 60 + 1,
    // shown as 1:01:01.
    host.RunTimeMeasured(3661.0 / 86400.0);
    EXPECT_EQ(main->StatusText(2), "time: 1:01:01");
    // The 0.6 reported just before must have been dropped when the time arrived, otherwise it
    // would come up now and cover it.
    host.ShowPendingStatus();
    EXPECT_EQ(main->StatusText(2), "time: 1:01:01");
    // At the end of its frame the waiting text shows by itself.
    host.SetFrameInterval(20);
    host.MutationProbabilityChanged(0.7);
    // qWaitFor serves the event loop until the text is there or 5 seconds have passed.
    // ShowPendingStatus is not called, so the host's own timer has to do it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->StatusText(2) == QStringLiteral("mutation prob. :0.700"); }, 5000));

    host.PopulationConstructed();  // no log window: nothing to write to
    ReadyWithRun();
    host.PopulationConstructed();
    EXPECT_TRUE(main->Controller().LogWindow()->Text().contains("Konstruktor populacji"));
}

TEST_F(MainWindowTest, FatalErrorShowsItsBoxThenEndsTheApplication)
{
    QtHost& host = main->Controller().Host();
    int exitCode = -1;
    // Set before the error is raised, because FatalError calls Quit itself once its box was
    // answered.
    host.Quit = [&](int code) { exitCode = code; };
    host.FatalError("File Error *.mst");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[0].text, "File Error *.mst");
    EXPECT_EQ(exitCode, 1);
}

}  // namespace
