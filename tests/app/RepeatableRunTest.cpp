// Seeds in the windows: every set-up starts its draws from one seed, shown in the log, so a
// run seen on screen can be made again, in the windows or as tessera-run makes it.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "core/EngineProbe.h"
#include "AnsweringDialogs.h"
#include "app/Main.h"
#include "app/UnitTest.h"
#include "forms/Formularz.h"
#include "problem/CityFile.h"
#include "random/Random.h"
#include "run/RunSetup.h"
#include "problem/Metric.h"
#include "views/Log.h"
#include "views/LogReports.h"
#include "views/TrasaMiast.h"

namespace {

struct Outcome {
    double bestLength = 0.0;
    int64_t generations = 0;
    std::vector<int16_t> bestTour;
    bool operator==(const Outcome&) const = default;
};

class RepeatableRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessera::DaneRec& dane = main.Controller().Run().Dane;
        dane.Ilemiast = 30;
        dane.Ileosobnikow = 20;
        dane.Warwstrzymania = tessera::StopCondition::Generations;
        dane.Ilepokolen = 40;
    }

    // New Form, confirmed with the seed choice as given.
    void ConfirmForm(bool fixed, const QString& seed)
    {
        QTimer::singleShot(0, [fixed, seed] {
            auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            (fixed ? form->SeedFixedRadio : form->SeedClockRadio)->setChecked(true);
            form->SeedEdit->setText(seed);
            form->OKBtn->click();
        });
        main.ToolButton9->trigger();
    }

    // Start, run to the stop condition.
    Outcome Run()
    {
        main.Controller().StartClick();
        const tessera::EngineProbe::ConstFields p = *main.Controller().Run().Populacja;
        return {p.Bestlength, p.Pokolenie, p.Bestsofar};
    }

    QString LogText() const { return main.Controller().LogWindow()->RichEdit->toPlainText(); }

    AnsweringDialogs dialogs;
    TMainForm main;
};

// What tessera-run --seed does for its first trial: a source of the run's own, fixed to the seed.
Outcome RunLikeTheCommandLine(const tessera::DaneRec& dane, uint32_t seed)
{
    tessera::NullHost host;
    tessera::RunState run(host, seed);
    run.Dane = dane;
    run.random->SeedFromClock();
    EXPECT_TRUE(tessera::BuildRun(run));
    run.Populacja->Run(0);
    const tessera::EngineProbe::ConstFields p = *run.Populacja;
    return {p.Bestlength, p.Pokolenie, p.Bestsofar};
}

TEST_F(RepeatableRunTest, FixedSeedRepeatsTheRunOnReloadAndOnTheCommandLine)
{
    ConfirmForm(true, QStringLiteral("777"));
    ASSERT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(main.Controller().Run().Dane.fixedSeed);
    EXPECT_EQ(main.Controller().Run().Dane.seed, 777u);
    EXPECT_TRUE(LogText().contains(QStringLiteral("   Seed             = 777 (fixed)")));
    const Outcome first = Run();
    EXPECT_EQ(first.generations, 40);

    main.Controller().Reload();
    const Outcome second = Run();
    EXPECT_EQ(second, first);
    EXPECT_EQ(RunLikeTheCommandLine(main.Controller().Run().Dane, 777), first);
}

// A seed read from the clock is shown, and fixing that seed makes the same run again.
TEST_F(RepeatableRunTest, ClockSeedIsShownAndRepeatsTheRunWhenFixed)
{
    Outcome fromClock;
    {
        tessera::FixedSeed clock(4242);  // the clock's reading, for the test
        ConfirmForm(false, QStringLiteral("5"));
        EXPECT_FALSE(main.Controller().Run().Dane.fixedSeed);
        EXPECT_TRUE(LogText().contains(QStringLiteral("   Seed             = 4242 (from the clock)")));
        fromClock = Run();
    }
    ConfirmForm(true, QStringLiteral("4242"));
    EXPECT_EQ(Run(), fromClock);
}

// Trial k of a test series runs with the first trial's seed + k, as tessera-run's trials do:
// a fixed seed, or one read from the clock (which may not have moved between two short trials).
TEST_F(RepeatableRunTest, SeriesTrialsRunWithConsecutiveSeeds)
{
    const struct {
        bool fixed;
        uint32_t first;
    } cases[] = {{true, 90}, {false, 4242}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixed ? "fixed" : "from the clock");
        tessera::FixedSeed clock(4242);  // the clock's reading, for the test: it stands still
        tessera::DaneRec& dane = main.Controller().Run().Dane;
        dane.czytesty = true;
        dane.Ileprob = 3;
        ConfirmForm(c.fixed, QStringLiteral("90"));
        EXPECT_EQ(main.Controller().Run().seed, c.first);
        main.Controller().StartClick();
        std::vector<uint32_t> seeds;
        ASSERT_NE(main.Controller().LastResults, nullptr);
        for (const TrialDetails& trial : main.Controller().LastResults->TrialExtras)
            seeds.push_back(trial.seed);
        EXPECT_EQ(seeds, (std::vector<uint32_t>{c.first, c.first + 1, c.first + 2}));
        EXPECT_EQ(main.Controller().Run().seed, c.first + 2);
        EXPECT_EQ(main.Controller().Run().seedFixed, c.fixed);
    }
}

TEST_F(RepeatableRunTest, SeedThatIsNotAWholeNumberIsRefused)
{
    TFormularzForm form(main.Controller().DataFormContext());
    form.show();
    form.SeedFixedRadio->setChecked(true);
    EXPECT_TRUE(form.SeedEdit->isEnabled());
    form.SeedEdit->setText(QStringLiteral("-1"));
    form.OKBtn->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Form Error : '-1' is not a valid integer value"));
    EXPECT_EQ(form.focusWidget(), form.SeedEdit);
    form.SeedClockRadio->setChecked(true);
    EXPECT_FALSE(form.SeedEdit->isEnabled());
}

// Save As of the tour window writes a TSPLIB instance's own co-ordinates, never the plane's
// drawing of them, and says so by name when a city file cannot hold them.
TEST_F(RepeatableRunTest, InstanceCitiesAreSavedExactlyOrRefusedByName)
{
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.tsp"));
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NAME : small\nTYPE : TSP\nDIMENSION : 3\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n"
               "1 10 20\n2 30 400\n3 999 5\nEOF\n");
    file.close();
    tessera::DaneRec& dane = main.Controller().Run().Dane;
    dane.Zrdanych = tessera::DataSource::File;
    dane.Ilemiast = 3;
    dane.Plikmiast = small.toStdString();
    main.Controller().Reload();
    main.MdiArea()->setActiveSubWindow(main.Controller().TourWindow());
    dialogs.saveAnswer = {true, folder.filePath(QStringLiteral("copy")), 2};
    main.SaveActiveWindowAs();
    tessera::CityTable cities(3);
    ASSERT_EQ(tessera::ReadCityFile(folder.filePath(QStringLiteral("copy.mst")).toStdString(), &cities).count, 3);
    EXPECT_EQ(cities[1].x, 30);
    EXPECT_EQ(cities[1].y, 400);
    EXPECT_EQ(cities[2].x, 999);

    dane.Ilemiast = 52;
    dane.Plikmiast = TESSERA_TSPLIB_DIR "/berlin52.tsp";
    main.Controller().Reload();
    main.MdiArea()->setActiveSubWindow(main.Controller().TourWindow());
    dialogs.saveAnswer = {true, folder.filePath(QStringLiteral("berlin")), 2};
    main.SaveActiveWindowAs();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("berlin52.tsp cannot be saved as a city file")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("berlin.mst"))));
}

}  // namespace

namespace {

// The EAX GA in the windows: Step makes one generation, Start runs on to convergence, Reload
// repeats the run, and the run is the one tessera-run makes with the seed (on any number of threads).
TEST_F(RepeatableRunTest, EaxRunInTheWindowsRepeatsAndMatchesTheCommandLine)
{
    tessera::DaneRec& dane = main.Controller().Run().Dane;
    dane.algorithm = tessera::Algorithm::Eax;
    dane.Ileosobnikow = 16;
    dane.eaxChildren = 8;
    dane.Warwstrzymania = tessera::StopCondition::Converged;
    ConfirmForm(true, QStringLiteral("31"));
    ASSERT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(LogText().contains(QStringLiteral("   Algorithm        = EAX GA")));
    // The input data name the first tours the EAX GA makes, and none of the classic GA's
    // operators or selection, which it does not use.
    EXPECT_TRUE(LogText().contains(QStringLiteral("   Inittrasy        =  Random + 2-opt/Or-opt")));
    for (const char* unused : {"Crossing type", "Mutation type", "Fitness function", "Selection", "Elitism"})
        EXPECT_FALSE(LogText().contains(QLatin1String(unused))) << unused;
    main.Controller().Step();
    EXPECT_EQ(main.Controller().Run().Populacja->View().Pokolenie, 1);
    const Outcome first = Run();
    EXPECT_TRUE(main.Controller().Run().Populacja->Converged());
    EXPECT_TRUE(main.StatusText(0).startsWith(QStringLiteral("Finished: the population converged at generation ")));

    main.Controller().Reload();
    EXPECT_EQ(Run(), first);
    tessera::DaneRec oneThread = main.Controller().Run().Dane;
    oneThread.threads = 1;
    EXPECT_EQ(RunLikeTheCommandLine(oneThread, 31), first);
}

}  // namespace

namespace {

// Above 2^24 a single-precision length steps by more than one (by 32 on dsj1000's random tours,
// by 128 on usa13509's): the windows, the log and a saved tour show the length as measured.
TEST_F(RepeatableRunTest, LengthsAboveSinglePrecisionAreShownAndSavedExactly)
{
    QTemporaryDir folder;
    const struct {
        const char* name;
        int32_t cities;
    } instances[] = {{"dsj1000", 1000}, {"usa13509", 13509}};
    for (const auto& [instance, cities] : instances) {
        SCOPED_TRACE(instance);
        tessera::DaneRec& dane = main.Controller().Run().Dane;
        dane.Zrdanych = tessera::DataSource::File;
        dane.Ilemiast = cities;
        dane.Plikmiast = std::string(TESSERA_TSPLIB_DIR "/") + instance + ".tsp";
        dane.Ileosobnikow = 4;
        dane.fixedSeed = true;
        dane.seed = 5;
        main.Controller().Reload();
        ASSERT_TRUE(dialogs.messages.empty());
        const tessera::RunState& run = main.Controller().Run();
        TTrasaForm* tour = main.Controller().TourWindow();
        ASSERT_NE(tour, nullptr);
        const int64_t exact = tessera::TsplibTourLength(run.metric, run.points, tour->BestTourPath());
        ASSERT_NE(double(float(exact)), double(exact)) << "the seed must give a length a float cannot hold";

        const tessera::GenerationView shown = run.Populacja->View();
        EXPECT_EQ(shown.Bestlength, double(exact));
        EXPECT_EQ(shown.LengthOfBest(), double(exact));
        tour->ClientImage();  // paints a frame, which writes the status panels
        EXPECT_EQ(tour->PanelText(2), QStringLiteral("length: %1.000").arg(exact));
        EXPECT_TRUE(BestSoFarReport(shown, 0.0).contains(QStringLiteral("  Length : %1").arg(exact)));

        main.MdiArea()->setActiveSubWindow(tour);
        const QString saved = folder.filePath(QString::fromLatin1(instance) + QStringLiteral(".tour"));
        dialogs.saveAnswer = {true, saved, 6};
        main.SaveActiveWindowAs();
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromLatin1(file.readAll()).contains(QStringLiteral("length %1\n").arg(exact)));
    }
}

}  // namespace
