// RunController's commands as the user gives them through the main window: the command states,
// Reload and the views it sets up, Start, Pause and Step, and test series. The controller alone,
// with a stand-in window, is tested in RunControllerTest.cpp.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <qcustomplot.h>
#include <vector>

#include "MainWindowFixture.h"
#include "app/About.h"
#include "app/QtHost.h"
#include "app/UnitTest.h"
#include "services/NumberText.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

using RunCommandsTest = MainWindowTest;

// ---- Command states ---------------------------------------------------------------------------

TEST_F(RunCommandsTest, AfterStartUpOnlyNewAndTheAlwaysAvailableCommandsWork)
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

    main->ToolButton2->trigger();  // disabled: nothing is built
    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

TEST_F(RunCommandsTest, ClosingTheDataFormReadiesSingleRunOrTestMode)
{
    struct Case {
        bool czytesty;
        State state;
        bool startOn;  // a single run needs a set-up first; a series sets up its own trials
        bool stepAndReloadOn;
        QString panel2;
    };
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

TEST_F(RunCommandsTest, ConfirmedDataFormSetsUpTheRun)
{
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
            form->OKBtn->click();
    });
    main->ToolButton9->trigger();
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);
    EXPECT_EQ(main->StatusText(1), "0");
    const Controls look = Look();
    EXPECT_TRUE(look.startOn && look.stepOn && look.reloadOn);
}

TEST_F(RunCommandsTest, CancelledFirstFormLeavesStartStepAndReloadOffUntilARunExists)
{
    CancelDataForm();
    for (QAction* command : {main->ToolButton4, main->ToolButton1, main->ToolButton2})
        command->trigger();  // disabled: nothing happens
    EXPECT_EQ(Populacja(), nullptr);
    const Controls look = Look();
    EXPECT_EQ(look.state, State::ReadySingle);
    EXPECT_FALSE(look.startOn || look.stepOn || look.reloadOn);
    EXPECT_EQ(look.title, "no run yet");
    EXPECT_EQ(look.panel0, "");

    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
            form->OKBtn->click();
    });
    main->ToolButton9->trigger();
    const Controls ready = Look();
    EXPECT_TRUE(ready.startOn && ready.stepOn && ready.reloadOn);
}

// ---- Reload and the views ---------------------------------------------------------------------

TEST_F(RunCommandsTest, ReloadBuildsTheRunAndTilesTheFirstLayoutForReading)
{
    Dane().czywykbar = true;
    ReadyWithRun();
    EXPECT_EQ(Populacja()->View().Pokolenie, 0);
    EXPECT_EQ(main->StatusText(0), "");
    EXPECT_EQ(main->StatusText(1), "0");
    EXPECT_EQ(main->StatusText(2), "");
    EXPECT_FALSE(main->Controller().TileNextLayout);
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);  // Reload changes no control

    // Created in the order log, line graph, bar graph, tour window, and tiled in that order
    // where each reads best (two by two, column by column).
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    ASSERT_EQ(views.size(), 4);
    EXPECT_EQ(views[0], main->Controller().LogWindow());
    EXPECT_EQ(views[1], main->Controller().LineGraph());
    EXPECT_EQ(views[2], main->Controller().BarGraph());
    EXPECT_EQ(views[3], main->Controller().TourWindow());
    EXPECT_EQ(main->Controller().LineGraph()->windowTitle(), QStringLiteral("LineGraph"));
    EXPECT_EQ(main->Controller().BarGraph()->windowTitle(), QStringLiteral("BarGraph"));
    const QList<QRect> places = TMainForm::TileGeometry(TileDirection::Reading, 4, main->MdiArea()->viewport()->size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(views[i]->geometry(), places[i]) << i;
    EXPECT_EQ(views[0]->x(), 0);
    EXPECT_EQ(views[1]->x(), 0);
    EXPECT_EQ(views[2]->x(), views[0]->geometry().right() + 1);
}

// A run that ends leaves its summary after the log's own lines, which stay as they were; a
// pause is no end and adds none.
TEST_F(RunCommandsTest, ARunThatEndsLeavesItsSummaryInTheLog)
{
    Dane().fixedSeed = true;
    Dane().seed = 4242;
    ReadyWithRun();
    TLogForm* log = main->Controller().LogWindow();
    ASSERT_NE(log, nullptr);
    std::optional<QString> paused;
    EveryPass pauseOnce([&] {
        if (!paused && main->Controller().State() == State::Running) {
            paused = log->Text();
            main->ToolButton4->trigger();
        }
    });
    main->ToolButton4->trigger();
    ASSERT_TRUE(paused.has_value());
    EXPECT_FALSE(log->Text().contains("Run summary"));
    const QString before = log->Text();
    main->ToolButton4->trigger();  // on to the stop condition: 5 generations
    const QString after = log->Text();
    ASSERT_TRUE(after.startsWith(before));
    const QStringList summary = after.mid(before.size()).split('\n', Qt::SkipEmptyParts);
    const int at = int(summary.indexOf(QStringLiteral("Run summary: 5 generations done")));
    ASSERT_GE(at, 0) << after.mid(before.size()).toStdString();
    ASSERT_EQ(summary.size(), at + 5);
    EXPECT_TRUE(summary[at + 1].startsWith("   Best length      = "));
    EXPECT_TRUE(summary[at + 2].startsWith("   Best found in    = generation "));
    EXPECT_TRUE(summary[at + 3].startsWith("   Time             = 0:00:"));
    EXPECT_EQ(summary[at + 4], "   Seed             = 4242 (fixed)");
}

TEST_F(RunCommandsTest, SecondReloadPutsEachViewBackWhereItWas)
{
    ReadyWithRun();
    main->ToolButton1->trigger();
    const QRect logPlace(10, 20, 300, 150);
    main->Controller().LogWindow()->setGeometry(logPlace);
    main->ToolButton2->trigger();
    EXPECT_EQ(Populacja()->View().Pokolenie, 0);  // a new population
    ASSERT_NE(main->Controller().LogWindow(), nullptr);
    EXPECT_EQ(main->Controller().LogWindow()->geometry(), logPlace);
    EXPECT_EQ(main->Controller().LogSlot.rect, logPlace);
}

TEST_F(RunCommandsTest, SetUpWithNoViewChosenClosesThemAll)
{
    ReadyWithRun();
    Dane().czylog = Dane().czywykline = Dane().czywykbar = Dane().czytrasa = false;
    main->ToolButton2->trigger();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->Controller().LogWindow(), nullptr);
    EXPECT_EQ(main->Controller().TourWindow(), nullptr);
    EXPECT_EQ(main->StatusText(1), "0");
}

// Whatever state the views were left in, the next set-up (Reload, or the data form's OK) shows
// each one normal, side by side where the first set-up put them, none over another.
TEST_F(RunCommandsTest, SetUpAfterMinimizingOrMaximizingShowsEveryViewNormalSideBySide)
{
    struct Case {
        const char* name;
        std::function<void(TMainForm&)> leaveViews;
        std::function<void(TMainForm&)> setUp;
    };
    auto reload = [](TMainForm& frame) { frame.ToolButton2->trigger(); };
    auto confirmForm = [](TMainForm& frame) {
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
        main = std::make_unique<TMainForm>();
        main->show();
        Dane().czywykbar = true;
        ReadyWithRun();
        QApplication::processEvents();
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
            EXPECT_EQ(views[i]->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
            EXPECT_EQ(views[i]->geometry(), tiled[size_t(i)]);
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(views[i]->geometry().intersects(views[j]->geometry())) << j;
        }
    }
}

TEST_F(RunCommandsTest, ViewClosedMinimizedComesBackAtItsLastNormalPlace)
{
    ReadyWithRun();
    const QRect logPlace(10, 20, 300, 150);
    main->Controller().LogWindow()->setGeometry(logPlace);
    main->WindowMinimizeItem->trigger();
    main->ToolButton2->trigger();
    ASSERT_NE(main->Controller().LogWindow(), nullptr);
    EXPECT_FALSE(main->Controller().LogWindow()->isMinimized());
    EXPECT_EQ(main->Controller().LogWindow()->geometry(), logPlace);
}

// A view newly chosen has no place of its own yet; rather than landing on top of the others,
// the views are tiled again.
TEST_F(RunCommandsTest, SetUpWithANewlyChosenViewTilesTheViewsAgain)
{
    ReadyWithRun();
    main->ToolButton2->trigger();
    Dane().czywykbar = true;
    main->ToolButton2->trigger();
    QApplication::processEvents();
    const QList<QMdiSubWindow*> views = main->MdiArea()->subWindowList();
    ASSERT_EQ(views.size(), 4);
    const QList<QRect> places = TMainForm::TileGeometry(TileDirection::Reading, 4, main->MdiArea()->viewport()->size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(views[i]->geometry(), places[i]) << i;
}

// A Reload that cannot set the run up has freed the old one: no view may go on showing it,
// nothing may drive it, and the tour's cities cannot be saved as an empty file.
TEST_F(RunCommandsTest, FailedReloadClosesTheViewsSaysWhyAndLeavesNothingToDrive)
{
    ReadyWithRun();
    ASSERT_NE(main->Controller().TourWindow(), nullptr);
    QTemporaryDir folder;
    const QString path = BadCityFile(folder);
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = path.toStdString();
    main->ToolButton2->trigger();

    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 2u);  // the reader's message, then what became of the run
    EXPECT_EQ(dialogs.messages[0].text, "'2 3' is not a valid integer value");
    EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(dialogs.messages[1].text.startsWith("The run could not be set up"));
    EXPECT_FALSE(main->ToolButton4->isEnabled());
    EXPECT_FALSE(main->ToolButton1->isEnabled());
    EXPECT_TRUE(main->ToolButton2->isEnabled());  // the file may be mended and the run reloaded

    Dane().Zrdanych = tessera::DataSource::Random;
    main->ToolButton2->trigger();
    EXPECT_NE(Populacja(), nullptr);
    EXPECT_TRUE(main->ToolButton4->isEnabled());
    EXPECT_TRUE(main->ToolButton1->isEnabled());
}

// ---- Start, Pause, Step -----------------------------------------------------------------------

TEST_F(RunCommandsTest, StartRunsToTheStopConditionShowingTheRunState)
{
    ReadyWithRun();
    std::vector<Controls> during;
    EveryPass watch([&] { during.push_back(Look()); });
    main->ToolButton4->trigger();

    ASSERT_FALSE(during.empty());
    const Controls& running = during.front();
    EXPECT_EQ(running.state, State::Running);
    EXPECT_FALSE(running.newOn);
    EXPECT_TRUE(running.startOn);
    EXPECT_EQ(running.startImage, 4);
    EXPECT_FALSE(running.stepOn);
    EXPECT_FALSE(running.reloadOn);
    EXPECT_EQ(running.title, "running");
    EXPECT_EQ(running.panel0, "  Working...");

    EXPECT_EQ(Populacja()->View().Pokolenie, 5);
    EXPECT_EQ(main->StatusText(1), "5");
    EXPECT_TRUE(main->StatusText(2).startsWith("time: "));
    const Controls after = Look();
    EXPECT_EQ(after.state, State::ReadySingle);
    EXPECT_TRUE(after.newOn && after.startOn && after.stepOn && after.reloadOn);
    EXPECT_EQ(after.startImage, 1);
    EXPECT_EQ(main->ToolButton4->toolTip(), "Start (F5)");
    EXPECT_EQ(after.title, "finished");
}

TEST_F(RunCommandsTest, PauseFreesTheCommandsAtOnceAndStopsAfterTheGeneration)
{
    Dane().Ilepokolen = 50;
    ReadyWithRun();
    const tessera::PopulacjaRec* populacja = Populacja();
    std::vector<Controls> afterPause;
    EveryPass pause([&] {
        if (main->Controller().State() == State::Running && afterPause.empty()) {
            main->ToolButton4->trigger();
            afterPause.push_back(Look());
        }
    });
    main->ToolButton4->trigger();

    ASSERT_EQ(afterPause.size(), 1u);
    EXPECT_EQ(afterPause[0].state, State::ReadySingle);
    EXPECT_TRUE(afterPause[0].newOn && afterPause[0].stepOn && afterPause[0].reloadOn);
    EXPECT_EQ(afterPause[0].startImage, 1);
    EXPECT_EQ(Populacja()->View().Pokolenie, 1);
    EXPECT_EQ(Populacja()->czystop, 1);
    EXPECT_EQ(Populacja()->czydziala, 0);

    // The next Start goes on with the same population, up to the run's 50th generation, and
    // says how many generations the run has done.
    main->ToolButton4->trigger();
    EXPECT_EQ(Populacja(), populacja);
    EXPECT_EQ(Populacja()->View().Pokolenie, 50);
    EXPECT_EQ(main->StatusText(0), "Finished: 50 generations done");
    // A Step past the limit makes its generation, and the message follows the count.
    main->ToolButton1->trigger();
    EXPECT_EQ(Populacja()->View().Pokolenie, 51);
    main->ToolButton4->trigger();
    EXPECT_EQ(Populacja()->View().Pokolenie, 51);
    EXPECT_EQ(main->StatusText(0), "Finished: 51 generations done");
}

TEST_F(RunCommandsTest, PanelZeroAndTitleSayRunningThenWhyTheRunStopped)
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
        Dane().Warwstrzymania = c.condition;
        Dane().Ilepokolen = Dane().Ilepokolenbezpopr = c.generations;
        Dane().Ilemiast = 5;
        ReadyWithRun();
        std::vector<Controls> during;
        EveryPass watch([&] {
            if (main->Controller().State() != State::Running || !during.empty())
                return;
            during.push_back(Look());
            if (c.pause)
                main->ToolButton4->trigger();
        });
        main->ToolButton4->trigger();

        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].title, "running");
        EXPECT_EQ(during[0].panel0, "  Working...");
        const Controls after = Look();
        EXPECT_EQ(after.title, c.pause ? "paused" : "finished");
        const QString at = ChartValueText(double(Populacja()->View().Pokolenie), 0);
        EXPECT_EQ(after.panel0, c.ending.contains(QStringLiteral("%1")) ? c.ending.arg(at) : c.ending);
        EXPECT_GT(Populacja()->View().Pokolenie, c.pause ? 0 : 999);
    }
}

TEST_F(RunCommandsTest, CommandsQueuedBehindPauseWaitForTheDriverToReturn)
{
    Dane().Ilepokolen = 50;
    ReadyWithRun();
    const tessera::PopulacjaRec* populacja = Populacja();
    bool clicked = false;
    EveryPass clicks([&] {
        if (main->Controller().State() == State::Running && !clicked) {
            clicked = true;
            main->ToolButton4->trigger();  // Pause
            main->ToolButton2->trigger();  // Reload, still inside the driver
            main->ToolButton1->trigger();  // Step
            main->ToolButton4->trigger();  // Start again
        }
    });
    main->ToolButton4->trigger();
    EXPECT_EQ(Populacja(), populacja);
    EXPECT_EQ(Populacja()->View().Pokolenie, 1);
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);
}

TEST_F(RunCommandsTest, StepMakesOneGenerationAndStartWaitsMeanwhile)
{
    ReadyWithRun();
    std::vector<Controls> during;
    EveryPass watch([&] {
        if (main->Controller().State() == State::Stepping && during.empty()) {
            during.push_back(Look());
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
    EXPECT_EQ(Populacja()->View().Pokolenie, 1);
    EXPECT_EQ(main->StatusText(1), "1");
    EXPECT_EQ(main->Controller().State(), State::ReadySingle);
    EXPECT_TRUE(main->ToolButton1->isEnabled());
}

TEST_F(RunCommandsTest, OfflineLineGraphIsHiddenWhileTheRunGoes)
{
    Dane().czyonline = false;
    ReadyWithRun();
    auto anyVisible = [this] {
        for (int slot = 0; slot < TWykresForm::SlotCount; ++slot)
            if (QCPAbstractPlottable* series = main->Controller().LineGraph()->Series(slot); series != nullptr && series->visible())
                return true;
        return false;
    };
    ASSERT_TRUE(anyVisible());
    std::vector<bool> shownDuring;
    EveryPass watch([&] { shownDuring.push_back(anyVisible()); });
    main->ToolButton4->trigger();
    ASSERT_FALSE(shownDuring.empty());
    EXPECT_FALSE(shownDuring.front());
    EXPECT_TRUE(anyVisible());
}

TEST_F(RunCommandsTest, ModalDialogDuringARunSaysTheRunWaits)
{
    Dane().Ilepokolen = 50;
    ReadyWithRun();
    QString whileOpen;
    const auto readAndClose = [&] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget())) {
            whileOpen = main->StatusText(0);
            box->close();
        }
    };
    bool asked = false;
    EveryPass pass([&] {
        if (main->Controller().State() == State::Running && !asked) {
            asked = true;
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

// ---- Test series ------------------------------------------------------------------------------

TEST_F(RunCommandsTest, CompletedSeriesShowsTheResultsAndReturnsToTestMode)
{
    Dane().czytesty = true;
    Dane().Ileprob = 3;
    Dane().Ilepokolen = 2;
    CancelDataForm();
    std::vector<Controls> during;
    std::vector<QString> trials;
    EveryPass watch([&] {
        if (main->Controller().State() != State::TestSeries)
            return;
        during.push_back(Look());
        trials.push_back(main->StatusText(2));
    });
    main->ToolButton4->trigger();
    // The results window shows with the series over: Stop is gone and the commands are free.
    TFormTest* kept = main->Controller().LastResults.get();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const std::vector<int64_t> costs = kept->TrialCosts;

    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during.front().state, State::TestSeries);
    EXPECT_EQ(during.front().startImage, 6);
    EXPECT_FALSE(during.front().newOn || during.front().stepOn || during.front().reloadOn);
    for (const Controls& look : during) {
        EXPECT_EQ(look.title, "test series running");
        EXPECT_EQ(look.panel0, "  Working...");
    }
    EXPECT_EQ(trials.front(), "Trial 1 of 3");
    EXPECT_EQ(trials.back(), "Trial 3 of 3");
    EXPECT_EQ(costs, (std::vector<int64_t>{2, 2, 2}));
    EXPECT_EQ(main->Controller().TrialIndex, 3);

    const Controls after = Look();
    EXPECT_EQ(after.state, State::ReadyTest);
    EXPECT_TRUE(after.newOn && after.startOn);
    EXPECT_FALSE(after.stepOn || after.reloadOn);
    EXPECT_EQ(after.startImage, 1);
    EXPECT_EQ(after.title, "test series finished");
    EXPECT_EQ(after.panel0, "Finished: 3 trials done");
    EXPECT_EQ(main->StatusText(1), "0");
    EXPECT_EQ(main->StatusText(2), "Trial : 0");
    EXPECT_TRUE(dialogs.messages.empty());

    // The results stay in the Window menu until the next series.
    kept->close();
    emit main->WindowMenu->aboutToShow();
    ASSERT_TRUE(main->WindowMenu->actions().contains(main->WindowResultsItem));
    ASSERT_TRUE(main->WindowResultsItem->isEnabled());
    main->WindowResultsItem->trigger();
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->TrialCosts, (std::vector<int64_t>{2, 2, 2}));
    kept->close();
    QPointer<TFormTest> first = kept;
    main->ToolButton4->trigger();
    EXPECT_TRUE(first.isNull()) << "the next series replaces them";
    EXPECT_NE(main->Controller().LastResults.get(), nullptr);
}

// A stopped series shows no results of its own accord; when trials had finished before the
// stop, the box offers them, and Yes shows those trials alone with their own statistics.
TEST_F(RunCommandsTest, StoppedSeriesOffersTheTrialsFinishedBeforeTheStop)
{
    const QString canceled = QStringLiteral("Testing has been canceled.\n None results shown");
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
        dialogs.messages.clear();
        dialogs.answer = c.answer;
        Dane().czytesty = true;
        Dane().Ileprob = 4;
        Dane().Warwstrzymania = tessera::StopCondition::Generations;
        Dane().Ilepokolen = 50;
        CancelDataForm();
        std::vector<int64_t> recordedWhenStopped;
        EveryPass stop([&] {
            if (main->Controller().State() == State::TestSeries && main->Controller().TrialIndex == c.stopInTrial &&
                recordedWhenStopped.empty()) {
                recordedWhenStopped = main->findChild<TFormTest*>()->TrialCosts;
                main->ToolButton4->trigger();
            }
        });
        main->ToolButton4->trigger();
        const TFormTest* results = main->Controller().LastResults.get();
        ASSERT_NE(results, nullptr);
        const int trialsShown = results->isVisible() ? int(results->TrialResults.size()) : -1;
        const std::vector<int64_t> costsShown = results->TrialCosts;
        const QString trialsLabel = results->Label2->text();
        const QString averageCost = results->Label6->text();
        const QString titleWhileShown = TMainForm::ApplicationTitle();

        EXPECT_EQ(main->Controller().TrialIndex, c.stopInTrial);
        EXPECT_EQ(Populacja()->View().Pokolenie, 1);  // stopped after the generation under way
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Information);
        EXPECT_EQ(dialogs.messages[0].text, c.text);
        EXPECT_EQ(dialogs.messages[0].buttons, c.buttons);
        EXPECT_EQ(trialsShown, c.trialsShown);
        if (c.trialsShown > 0) {
            EXPECT_EQ(costsShown, std::vector<int64_t>(size_t(c.trialsShown), 50));
            EXPECT_EQ(trialsLabel, QString::number(c.trialsShown));
            EXPECT_EQ(averageCost, "50.00");
            EXPECT_EQ(titleWhileShown, "test series stopped");
        }
        EXPECT_EQ(main->StatusText(1), "0");
        EXPECT_EQ(main->StatusText(2), "Trial : 0");
        EXPECT_EQ(main->StatusText(0), "  Tests stopped");
        EXPECT_EQ(main->Controller().State(), State::ReadyTest);
        EXPECT_EQ(TMainForm::ApplicationTitle(), "test series stopped");
        // Results shown are kept for the Window menu; results never shown are not offered.
        emit main->WindowMenu->aboutToShow();
        EXPECT_EQ(main->WindowResultsItem->isEnabled(), c.trialsShown > 0);
    }
}

TEST_F(RunCommandsTest, SeriesWhoseTrialCannotBeSetUpEndsWithoutResults)
{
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

// Cancel in the progress of a trial's set-up stops the series as its Stop would: no results,
// and the program back in test mode.
TEST_F(RunCommandsTest, CancelledTrialSetUpStopsTheSeries)
{
    Dane().czytesty = true;
    Dane().Ileprob = 3;
    CancelDataForm();
    main->Controller().Host().SetUpProgressDelay = 0;
    EveryPass cancel([&] {
        if (auto* progress = main->findChild<QProgressDialog*>(); progress != nullptr && main->Controller().TrialIndex == 1)
            progress->cancel();
    });
    main->ToolButton4->trigger();

    ASSERT_NE(main->Controller().LastResults, nullptr);
    EXPECT_FALSE(main->Controller().LastResults->isVisible());
    EXPECT_EQ(main->Controller().TrialIndex, 1);
    EXPECT_EQ(Populacja(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The first trial was finished before the second one's set-up was cancelled: it is offered.
    EXPECT_EQ(dialogs.messages[0].text,
              "Testing has been canceled: 1 of 3 trials finished.\n\nShow the result of the finished trial?");
    EXPECT_EQ(main->StatusText(0), "  Tests stopped");
    EXPECT_EQ(main->Controller().State(), State::ReadyTest);
    EXPECT_TRUE(main->ToolButton4->isEnabled()) << "the next series sets its trials up again";
}

}  // namespace
