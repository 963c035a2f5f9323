// What the engine's events show through QtHost: messages, the status panels and the log, the
// progress of a long set-up, and fatal errors.
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "MainWindowFixture.h"
#include "app/QtHost.h"
#include "app/UnitTest.h"
#include "views/Log.h"

namespace {

using QtHostTest = MainWindowTest;

// ---- Messages ---------------------------------------------------------------------------------

TEST_F(QtHostTest, HostShowsEachKindOfMessageWithItsIconAndCaption)
{
    QtHost& host = main->Controller().Host();
    host.ShowMessage(tessera::MessageKind::Fault, "Brak pamięci 9574");
    host.ShowMessage(tessera::MessageKind::Error, "e");
    host.ShowMessage(tessera::MessageKind::Warning, "w");
    host.ShowMessage(tessera::MessageKind::Information, "i");
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[0].caption, "BLAD");
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("Brak pamięci 9574"));
    EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[1].caption, "Error");
    EXPECT_EQ(dialogs.messages[2].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[2].caption, "Warning");
    EXPECT_EQ(dialogs.messages[3].icon, QMessageBox::Information);
}

// Every trial of a series reads the same city file again: its warning is shown once a series,
// and again in the next one.
TEST_F(QtHostTest, DuplicateCitiesAreWarnedOnceASeries)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("doubled.mst");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("  10   20\n  10   20\n 500  600\n");
    file.close();
    Dane().czytesty = true;
    Dane().Ileprob = 3;
    Dane().Ilepokolen = 2;
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = path.toStdString();
    Dane().Ilemiast = 3;
    CancelDataForm();
    auto warnings = [&] {
        return std::count_if(dialogs.messages.begin(), dialogs.messages.end(), [](const AnsweringDialogs::Message& m) {
            return m.text == "Cities co-ordinates are doubled!";
        });
    };
    for (int series = 1; series <= 2; ++series) {
        main->ToolButton4->trigger();
        EXPECT_EQ(main->Controller().TrialIndex, 3);
        EXPECT_EQ(warnings(), series);
    }
}

// ---- Status panels and the log ----------------------------------------------------------------

TEST(LiveRunText, GivesTheTimeSoFarAndThePaceOnceMeasured)
{
    const struct {
        double seconds;
        std::optional<double> pace;
        const char* text;
    } cases[] = {
        {0.4, std::nullopt, "time: 0:00:00"},
        {12.0, 14351.4, "time: 0:00:12 \u00b7 14,351 generations/s"},
        {3725.0, 2.54, "time: 1:02:05 \u00b7 2.5 generations/s"},
        {61.0, 0.0, "time: 0:01:01 \u00b7 0 generations/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveRunText(c.seconds / 86400.0, c.pace), QString::fromUtf8(c.text)) << c.seconds;
}

// While a run goes, panel 2 tells its time and pace, not the time an earlier run call ended
// with; the counter is grouped as the message at the end writes it.
TEST_F(QtHostTest, ARunShowsItsLiveTimeNotTheLastOne)
{
    CancelDataForm();
    // Set up with these figures: a run reads its record once, at set-up.
    Dane().Ilepokolen = 1500;
    Dane().Ilemiast = 200;
    main->Controller().Reload();
    ASSERT_NE(Populacja(), nullptr);
    main->SetStatusText(2, QStringLiteral("time: 9:59:59"));
    main->Controller().Host().SetFrameInterval(0);
    std::vector<QString> during;
    EveryPass look([&] {
        if (main->Controller().State() == State::Running)
            during.push_back(main->StatusText(2));
    });
    main->ToolButton4->trigger();
    ASSERT_FALSE(during.empty());
    for (const QString& text : during)
        EXPECT_TRUE(text.startsWith("time: 0:") && text != "time: 9:59:59") << text.toStdString();
    EXPECT_EQ(main->StatusText(1), "1,500");
    EXPECT_EQ(main->StatusText(0), "Finished: 1,500 generations done");
    EXPECT_TRUE(main->StatusText(2).startsWith("time: "));
    EXPECT_FALSE(main->StatusText(2).contains("generations/s")) << "the run's end shows its time alone";
}

TEST_F(QtHostTest, HostWritesTheRunsEventsIntoTheStatusPanelsAndTheLog)
{
    QtHost& host = main->Controller().Host();
    host.SetFrameInterval(60'000);  // a frame no test outlasts
    host.GenerationDone(7);
    EXPECT_EQ(main->StatusText(1), "7");
    // Within the frame the panels wait, then take the newest texts.
    host.GenerationDone(8);
    host.GenerationDone(int64_t(INT32_MAX) + 1);
    host.MutationProbabilityChanged(0.5);
    EXPECT_EQ(main->StatusText(1), "7");
    host.ShowPendingStatus();
    EXPECT_EQ(main->StatusText(1), "2,147,483,648") << "grouped as the messages write it";
    EXPECT_EQ(main->StatusText(2), "mutation prob. :0.500");
    // The run's time is shown at once and is not overwritten by a probability still waiting.
    host.MutationProbabilityChanged(0.6);
    host.RunTimeMeasured(3661.0 / 86400.0);
    EXPECT_EQ(main->StatusText(2), "time: 1:01:01");
    host.ShowPendingStatus();
    EXPECT_EQ(main->StatusText(2), "time: 1:01:01");
    // At the end of its frame the waiting text shows by itself.
    host.SetFrameInterval(20);
    host.MutationProbabilityChanged(0.7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->StatusText(2) == QStringLiteral("mutation prob. :0.700"); }, 5000));

    host.PopulationConstructed();  // no log window: nothing to write to
    ReadyWithRun();
    host.PopulationConstructed();
    EXPECT_TRUE(main->Controller().LogWindow()->Text().contains("Konstruktor populacji"));
}

// ---- Set-up progress --------------------------------------------------------------------------

// A set-up that takes a while shows its progress in a modal dialog while the event loop is
// served, with the views already gone and every command that would disturb it waiting. Cancel
// leaves no run: Start and Step wait for one, Reload may try again, and panel 0 says why.
TEST_F(QtHostTest, LongSetUpShowsProgressAndCancelLeavesNoRun)
{
    ReadyWithRun();
    main->Controller().Host().SetUpProgressDelay = 0;  // every set-up counts as long here
    Dane().Ileosobnikow = 30;
    struct Seen {
        bool modal = false;
        int maximum = 0;
        bool busy = false;
        qsizetype views = -1;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* progress = main->findChild<QProgressDialog*>();
        seen.modal = progress && progress->isVisible() && progress->isModal();
        seen.maximum = progress ? progress->maximum() : 0;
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
    EXPECT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(main->Controller().Run().Miasta.empty());
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty()) << "a cancelled set-up is no failure to explain";
    EXPECT_EQ(main->StatusText(0), QStringLiteral("  Set-up cancelled"));
    EXPECT_FALSE(main->ToolButton4->isEnabled());
    EXPECT_FALSE(main->ToolButton1->isEnabled());
    EXPECT_TRUE(main->ToolButton2->isEnabled());
    EXPECT_FALSE(main->Controller().DriverBusy());

    main->ToolButton2->trigger();
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_TRUE(main->ToolButton4->isEnabled());
}

// ---- Fatal errors -----------------------------------------------------------------------------

TEST_F(QtHostTest, FatalErrorShowsItsBoxThenEndsTheApplication)
{
    QtHost& host = main->Controller().Host();
    int exitCode = -1;
    host.Quit = [&](int code) { exitCode = code; };
    host.FatalError("File Error *.mst");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[0].text, "File Error *.mst");
    EXPECT_EQ(exitCode, 1);
}

TEST_F(QtHostTest, FatalSetUpErrorStopsTheSeriesAndEndsTheProgram)
{
    int exitCode = -1;
    main->Controller().Host().Quit = [&](int code) { exitCode = code; };
    Dane().czytesty = true;
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = QDir::temp().filePath("no-such-folder/cities.mst").toStdString();
    CancelDataForm();
    bool ran = false;
    EveryPass watch([&] { ran = ran || main->Controller().State() == State::TestSeries; });
    main->ToolButton4->trigger();

    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(ran);  // no generation was driven
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "File Error *.mst");
}

}  // namespace
