// The start page in the main window's empty area: what a user finds before any run, and when
// it steps aside.
#include <QCommandLinkButton>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include "MainWindowFixture.h"
#include "app/StartPage.h"
#include "forms/RecentFiles.h"
#include "services/HelpTopics.h"

namespace {

class StartPageTest : public MainWindowTest {
protected:
    bool PageShown()
    {
        QApplication::processEvents();
        return main->StartPanel->isVisible();
    }
};

TEST_F(StartPageTest, FirstStartOffersTheWaysToARunAndTheQuickStart)
{
    ASSERT_TRUE(PageShown());
    StartPage& page = *main->StartPanel;
    EXPECT_TRUE(page.NewRunButton->isEnabled());
    EXPECT_TRUE(page.NewRunButton->description().contains("Ctrl+N"));
    EXPECT_TRUE(page.OpenInstanceButton->isEnabled());
    EXPECT_EQ(page.SampleRunButton->text(), "Sample run: pr1002 with the EAX GA");
    EXPECT_TRUE(page.SampleRunButton->isEnabled()) << TMainForm::SampleInstancePath().toStdString();
    EXPECT_TRUE(QFileInfo(TMainForm::SampleInstancePath()).isFile());
    EXPECT_TRUE(page.QuickStartLink->text().contains("quick start"));
    EXPECT_EQ(HelpTopicPage(HelpContext::QuickStart), "quick-start.html");
    // Inside the area, whole.
    EXPECT_TRUE(main->MdiArea()->viewport()->rect().contains(page.geometry()));
}

// The recent files are listed, newest first, and one click shows the file in the data form.
TEST_F(StartPageTest, ARecentCityFileOpensInTheDataForm)
{
    QTemporaryDir folder;
    const QString cities = folder.filePath("four.mst");
    QFile file(cities);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1 1\n5 1\n5 5\n1 5\n");
    file.close();
    NoteRecentFile(RecentKind::Cities, cities);
    main = std::make_unique<TMainForm>();  // the next start lists it
    main->show();
    ASSERT_TRUE(PageShown());
    const QLabel* list = main->StartPanel->RecentList;
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->text().startsWith(QStringLiteral("<a href=\"0\">four.mst</a>")));

    tessera::DaneRec shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget())) {
            shown = form->Copy();
            form->reject();
        }
    });
    emit main->StartPanel->RecentList->linkActivated(QStringLiteral("0"));
    EXPECT_EQ(shown.Zrdanych, tessera::DataSource::File);
    EXPECT_EQ(QString::fromStdString(shown.Plikmiast), QFileInfo(cities).absoluteFilePath());
    EXPECT_EQ(shown.Ilemiast, 4);
    EXPECT_TRUE(PageShown()) << "cancelled: still no run";
    ForgetRecentFile(QFileInfo(cities).absoluteFilePath());
}

// The page steps aside for a run's windows, stays away while a run is set up even with every
// view closed, and comes back when a set-up fails and leaves nothing.
TEST_F(StartPageTest, ItGivesWayToARunsWindowsAndComesBackWhenNoRunIsLeft)
{
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
            form->OKBtn->click();
    });
    main->StartPanel->NewRunButton->click();
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_FALSE(main->MdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(PageShown());

    main->MdiArea()->closeAllSubWindows();
    for (QMdiSubWindow* view : main->MdiArea()->subWindowList())
        delete view;
    EXPECT_FALSE(PageShown()) << "a run is set up: Start still has something to run";

    QTemporaryDir folder;
    tessera::DaneRec bad = Dane();
    bad.Zrdanych = tessera::DataSource::File;
    bad.Plikmiast = BadCityFile(folder).toStdString();
    main->Controller().SetUpRun(bad);
    ASSERT_EQ(Populacja(), nullptr);
    EXPECT_TRUE(PageShown());
}

// One click sets the sample instance up with the EAX GA and starts it.
TEST_F(StartPageTest, TheSampleRunStartsTheEaxGaOnTheSampleInstance)
{
    std::vector<State> during;
    EveryPass stopOnce([&] {
        if (main->Controller().State() == State::Running && during.empty()) {
            during.push_back(main->Controller().State());
            main->RunStopItem->trigger();
        }
    });
    main->StartPanel->SampleRunButton->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !during.empty() && !main->Controller().RunGoing(); }, 60'000));
    const tessera::DaneRec& dane = Dane();
    EXPECT_EQ(dane.algorithm, tessera::Algorithm::Eax);
    EXPECT_EQ(dane.Warwstrzymania, tessera::StopCondition::Converged);
    EXPECT_EQ(dane.Ileosobnikow, 100);
    EXPECT_EQ(QFileInfo(QString::fromStdString(dane.Plikmiast)).fileName(), "pr1002.tsp");
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_EQ(Populacja()->View().Ilemiast, 1002);
    EXPECT_GE(Populacja()->View().Pokolenie, 1);
    EXPECT_FALSE(PageShown());
}

}  // namespace
