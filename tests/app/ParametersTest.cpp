// Parameters files in the windows (File > Open parameters, Save parameters, the recent files and
// the data form's command line), the run of such a file with tessera-run --config, and the
// status the main window shows after steps and menus.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AnsweringDialogs.h"
#include "app/Main.h"
#include "app/UnitTest.h"
#include "forms/Formularz.h"
#include "forms/LastRun.h"
#include "forms/MiastaIn.h"
#include "forms/RadioGroup.h"
#include "forms/RecentFiles.h"
#include "problem/ParameterFile.h"
#include "views/Log.h"
#include "problem/OperatorTypes.h"

namespace {

QString Instance(const char* name)
{
    return QStringLiteral(TESSERA_TSPLIB_DIR "/") + QString::fromLatin1(name);
}

class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("Tessera"), QStringLiteral("tessera")).clear();
        main = std::make_unique<TMainForm>();
        main->show();
    }

    tessera::DaneRec& Dane() { return main->Controller().Run().Dane; }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Runs `edit` on the data form the command opens, then presses OK (or Cancel).
    void OnNextForm(std::function<void(TFormularzForm&)> edit, bool ok = true)
    {
        QTimer::singleShot(0, [edit = std::move(edit), ok] {
            auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            edit(*form);
            ok ? form->OKBtn->click() : form->reject();
        });
    }

    QString LogText() const { return main->Controller().LogWindow()->RichEdit->toPlainText(); }

    AnsweringDialogs dialogs;
    QTemporaryDir folder;
    std::unique_ptr<TMainForm> main;
};

// ---- File > Open parameters ---------------------------------------------------------------------

TEST_F(ParametersTest, OpenedParametersShowInTheDataFormAndItsOkSetsThemUp)
{
    dialogs.openAnswer = Write("run.tessera", "cities = 33\ncrossover = pmx\nstop = generations\ngenerations = 7\n"
                                              "no-elitism = true\nseed = 12\n");
    Dane().czywykbar = true;  // the windows stay as they were chosen
    QString citiesShown, crossoverShown, seedShown;
    OnNextForm([&](TFormularzForm& form) {
        citiesShown = form.CitiesEdit->text();
        crossoverShown = form.CrossTypeCombo->currentText();
        seedShown = form.SeedFixedRadio->isChecked() ? form.SeedEdit->text() : QString();
    });
    main->FileOpenParamsItem->trigger();

    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(citiesShown, "33");
    EXPECT_EQ(crossoverShown, "PMX");
    EXPECT_EQ(seedShown, "12");
    const tessera::DaneRec& dane = Dane();
    EXPECT_EQ(dane.Ilemiast, 33);
    EXPECT_EQ(dane.Typkrzyz, tessera::CrossoverType::PMX);
    EXPECT_FALSE(dane.czypodmiana);
    EXPECT_EQ(dane.Ilepokolen, 7);
    EXPECT_TRUE(dane.czywykbar);
    ASSERT_NE(main->Controller().Run().Populacja, nullptr);
    EXPECT_EQ(main->Controller().Run().seed, 12u);
}

// A file's stop after a number of generations comes back on the form when the EAX GA, chosen on
// the form or named by the file, gives way to the classic GA.
TEST_F(ParametersTest, ClassicGaAfterTheEaxGaGivesTheFilesStopBack)
{
    const struct {
        const char* name;
        const char* algorithm;  // the file's algorithm
        std::vector<int> choices;  // the algorithms chosen on the form, in order
    } cases[] = {
        {"classic file, EAX GA chosen and given up", "classic", {1, 0}},
        {"EAX file, classic GA chosen", "eax", {0}},
        {"EAX file, classic, EAX and classic again", "eax", {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.openAnswer = Write("stop.tessera", QStringLiteral("algorithm = %1\nstop = generations\ngenerations = 20000\n")
                                                       .arg(QLatin1String(c.algorithm))
                                                       .toUtf8());
        bool generationsChosen = false;
        QString generations;
        OnNextForm(
            [&](TFormularzForm& form) {
                for (const int algorithm : c.choices)
                    form.AlgorithmGroup->setItemIndex(algorithm);
                generationsChosen = form.StopRadio1->isChecked();
                generations = form.StopEdit1->text();
            },
            false);
        main->FileOpenParamsItem->trigger();
        EXPECT_TRUE(generationsChosen);
        EXPECT_EQ(generations, "20000");
    }
}

TEST_F(ParametersTest, CancelledFormLeavesTheRunParametersAsTheyWere)
{
    dialogs.openAnswer = Write("run.tessera", "cities = 33\nrepresentation = ordinal\n");
    OnNextForm([](TFormularzForm&) {}, false);
    main->FileOpenParamsItem->trigger();
    EXPECT_EQ(Dane().Ilemiast, 10);
    EXPECT_EQ(Dane().Kodowanie, tessera::Representation::Path);
}

TEST_F(ParametersTest, AFileWithAnUnknownKeyOrABadValueIsRefusedNamingTheLine)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"cities = 20\n\nrepresenation = path\n", "line 3: unknown key 'represenation'"},
        {"# x\nmutation-prob = 1.5\n", "line 2: mutation-prob = '1.5' is not a probability: give a number from 0 to 1"},
        // The byte-order mark is passed over (line 1 reads), the NUL shown rather than ending the text.
        {QByteArray("\xEF\xBB\xBF" "cities = 20\nseed\0 = 1\n", 25), "line 2: unknown key 'seed\\0'"},
    };
    for (const auto& [text, error] : cases) {
        dialogs.messages.clear();
        dialogs.openAnswer = Write("bad.tessera", text);
        main->FileOpenParamsItem->trigger();  // no form: nothing is shown to confirm
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(dialogs.messages[0].text.contains(folder.filePath("bad.tessera") + ", " + error))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(main->Controller().Run().Populacja, nullptr);
    }
}

// ---- Save parameters, the form's own save and its command line -------------------------------------

TEST_F(ParametersTest, SavedParametersAreTheRunsParametersAndReadBack)
{
    Dane().Ilemiast = 44;
    Dane().Typmutacji = tessera::MutationType::Transposition;
    dialogs.SaveTo(folder.filePath("saved"));
    main->FileSaveParamsItem->trigger();

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].defaultExt, "tessera");
    const tessera::ParameterRead read = tessera::ReadParameterFile(folder.filePath("saved.tessera").toStdString());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.dane.Ilemiast, 44);
    EXPECT_EQ(read.dane.Typmutacji, tessera::MutationType::Transposition);
}

TEST_F(ParametersTest, CopyAsCommandLineCopiesTheEntriesOrReportsWhatIsWrong)
{
    TFormularzForm form(main->Controller().DataFormContext());
    form.show();
    form.CitiesEdit->setText(QStringLiteral("60"));
    form.CrossTypeCombo->setCurrentIndex(2);
    form.ScaleCheck->setChecked(false);
    form.CopyCommandLineItem->trigger();
    const QString expected = QStringLiteral("tessera-run --cities 60 --crossover pmx --no-scaling");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    QTextDocument shown;
    shown.setHtml(form.HintLabel->text());
    EXPECT_TRUE(shown.toPlainText().endsWith(expected)) << shown.toPlainText().toStdString();
    // The hint line may wrap between arguments, never inside one.
    EXPECT_TRUE(form.HintLabel->text().contains("<nobr>--crossover pmx</nobr> <nobr>--no-scaling</nobr>"));
    EXPECT_EQ(Dane().Ilemiast, 10) << "copying sets nothing up";

    form.CitiesEdit->setText(QStringLiteral("1"));
    form.CopyCommandLineItem->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Form Error : Cities number > 1");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

// With the EAX GA the form copies only what the EAX GA reads, whatever the classic GA's
// controls still hold.
TEST_F(ParametersTest, CopyAsCommandLineOfAnEaxRunLeavesOutTheClassicOptions)
{
    TFormularzForm form(main->Controller().DataFormContext());
    form.show();
    form.CrossTypeCombo->setCurrentIndex(2);
    form.SelectionCombo->setCurrentIndex(1);
    form.MutProbEdit->setText(QStringLiteral("0.3"));
    form.AlgorithmGroup->setItemIndex(tessera::Index(tessera::Algorithm::Eax));
    form.CopyCommandLineItem->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "tessera-run --individuals 100 --algorithm eax");
}

// Run > Copy as Command Line copies the run in force, with the seed its set-up drew, so the
// command repeats the run; on one line.
TEST_F(ParametersTest, TheRunMenuCopiesTheRunInForceWithItsSeed)
{
    Dane().algorithm = tessera::Algorithm::Eax;
    Dane().Ileosobnikow = 30;
    Dane().Warwstrzymania = tessera::StopCondition::Converged;
    Dane().Prawkrzyz = 0.9;  // the classic GA's: not the EAX run's
    main->RunCopyCommandItem->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "tessera-run --individuals 30 --algorithm eax")
        << "no run set up: the parameters as they stand";
    main->Controller().Reload();
    ASSERT_NE(main->Controller().Run().Populacja, nullptr);
    main->RunCopyCommandItem->trigger();
    const QString line = QGuiApplication::clipboard()->text();
    EXPECT_EQ(line, QStringLiteral("tessera-run --individuals 30 --algorithm eax --seed %1").arg(main->Controller().Run().seed));
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_TRUE(main->StatusText(0).contains(line));
    EXPECT_TRUE(main->RunMenu->actions().contains(main->RunCopyCommandItem));
}

// The run set up last is where the next start's New Form begins; the form's Defaults gives the
// program's defaults back, and its Cancel then keeps the run in force.
TEST_F(ParametersTest, TheNextStartBeginsFromTheLastRunAndDefaultsGivesTheDefaultsBack)
{
    QFile::remove(LastRunFile());
    OnNextForm([](TFormularzForm& form) {
        form.CitiesEdit->setText(QStringLiteral("33"));
        form.MutProbEdit->setText(QStringLiteral("0.3"));
        form.BarCheck->setChecked(true);
    });
    main->FileFormItem->trigger();
    ASSERT_TRUE(QFileInfo::exists(LastRunFile()));

    main = std::make_unique<TMainForm>();  // the next start
    EXPECT_EQ(Dane().Ilemiast, tessera::DaneRec{}.Ilemiast) << "only the program's start takes the last run";
    main->StartFromLastRun();
    EXPECT_EQ(Dane().Ilemiast, 33);
    EXPECT_EQ(Dane().Prawmutacji, 0.3);
    EXPECT_TRUE(Dane().czywykbar);

    std::vector<tessera::DaneRec> shown;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown.push_back(form->Copy());
        form->DefaultsBtn->click();
        QTimer::singleShot(0, [&] {
            auto* again = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget());
            ASSERT_NE(again, nullptr);
            shown.push_back(again->Copy());
            EXPECT_EQ(again->CitiesEdit->text(), "10");
            EXPECT_EQ(again->MutProbEdit->text(), "0.1");
            again->reject();
        });
    });
    main->FileFormItem->trigger();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Ilemiast, 33);
    EXPECT_FALSE(shown[1].czywykbar);
    EXPECT_EQ(Dane().Ilemiast, 33) << "Cancel keeps the run in force";

    // A kept file that no longer reads leaves the defaults.
    QFile broken(LastRunFile());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("cities = many\n");
    broken.close();
    main = std::make_unique<TMainForm>();
    main->StartFromLastRun();
    EXPECT_EQ(Dane().Ilemiast, tessera::DaneRec{}.Ilemiast);
    QFile::remove(LastRunFile());
}

// The file the form saves, run by tessera-run --config, is the run the windows make.
TEST_F(ParametersTest, FileSavedByTheFormRunsInTesseraRunAsInTheWindows)
{
    const QString path = folder.filePath("form.tessera");
    dialogs.SaveTo(path);
    OnNextForm([](TFormularzForm& form) {
        form.CitiesEdit->setText(QStringLiteral("40"));
        form.IndividualsEdit->setText(QStringLiteral("24"));
        form.CrossTypeCombo->setCurrentIndex(2);  // PMX
        form.MutProbEdit->setText(QStringLiteral("0.2"));
        form.StopRadio2->setChecked(true);
        form.StopEdit2->setText(QStringLiteral("30"));
        form.SeedFixedRadio->setChecked(true);
        form.SeedEdit->setText(QStringLiteral("2024"));
        form.SaveParametersItem->trigger();
    });
    main->ToolButton9->trigger();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    ASSERT_TRUE(QFile::exists(path));
    main->Controller().StartClick();
    const tessera::GenerationView windows = main->Controller().Run().Populacja->View();

    QProcess run;
    run.start(QStringLiteral(TESSERA_RUN), {QStringLiteral("--config"), path, QStringLiteral("-q")});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(run.readAllStandardOutput());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString() << run.readAllStandardError().toStdString();
    const auto figure = [&output](const char* name) {
        return QRegularExpression(QStringLiteral("\n%1: ([^\n]*)\n").arg(QLatin1String(name))).match(output).captured(1);
    };
    EXPECT_EQ(figure("best length"), QString::asprintf("%.2f", windows.Bestlength)) << output.toStdString();
    EXPECT_EQ(figure("generations"), QString::number(windows.Pokolenie));
    EXPECT_EQ(figure("seed"), "2024");
}

// ---- Recent files ------------------------------------------------------------------------------

TEST_F(ParametersTest, RecentFilesKeepTheLastEightNewestFirstAcrossStarts)
{
    for (int i = 1; i <= 10; ++i)
        NoteRecentFile(i % 2 ? RecentKind::Parameters : RecentKind::Cities, folder.filePath(QStringLiteral("f%1").arg(i)));
    NoteRecentFile(RecentKind::Parameters, folder.filePath("f5"));  // again: it moves up, once

    main = std::make_unique<TMainForm>();  // a new start reads what the last one kept
    emit main->FileRecentMenu->aboutToShow();
    const QList<QAction*> items = main->FileRecentMenu->actions();
    ASSERT_EQ(items.size(), MaxRecentFiles);
    EXPECT_EQ(items[0]->text(), "&1 f5  (parameters)");
    EXPECT_EQ(items[1]->text(), "&2 f10  (cities)");
    EXPECT_EQ(items[7]->text(), "&8 f3  (parameters)");
    EXPECT_EQ(items[0]->statusTip(), folder.filePath("f5"));
}

TEST_F(ParametersTest, OpenedAndSavedFilesJoinTheRecentFilesAndOpenFromThere)
{
    EXPECT_FALSE(main->FileRecentMenu->isEnabled());
    dialogs.openAnswer = Write("a.tessera", "cities = 21\n");
    OnNextForm([](TFormularzForm&) {}, false);
    main->FileOpenParamsItem->trigger();
    dialogs.SaveTo(folder.filePath("b.tessera"));
    main->FileSaveParamsItem->trigger();
    ASSERT_EQ(RecentFiles().size(), 2);
    EXPECT_EQ(RecentFiles()[0].path, folder.filePath("b.tessera"));
    emit main->FileMenu->aboutToShow();
    EXPECT_TRUE(main->FileRecentMenu->isEnabled()) << "listed as soon as the File menu opens";

    emit main->FileRecentMenu->aboutToShow();
    QString citiesShown;
    OnNextForm([&](TFormularzForm& form) { citiesShown = form.CitiesEdit->text(); }, false);
    main->FileRecentMenu->actions()[1]->trigger();  // a.tessera
    EXPECT_EQ(citiesShown, "21");

    // A city file from the list opens the form with it as the data source.
    NoteRecentFile(RecentKind::Cities, Instance("berlin52.tsp"));
    emit main->FileRecentMenu->aboutToShow();
    QString fileShown, countShown, optimumShown;
    OnNextForm([&](TFormularzForm& form) {
        fileShown = form.FileNameEdit->text();
        countShown = form.CitiesEdit->text();
        optimumShown = form.BestKnownEdit->placeholderText();
    }, false);
    main->FileRecentMenu->actions()[0]->trigger();
    EXPECT_EQ(fileShown, Instance("berlin52.tsp"));
    EXPECT_EQ(countShown, "52");
    EXPECT_EQ(optimumShown, "7542 (berlin52.opt.tour)");
}

// While a run goes the data form cannot open: what would open it is off, not silent.
TEST_F(ParametersTest, WhileARunGoesOpenParametersAndRecentFilesAreOff)
{
    NoteRecentFile(RecentKind::Parameters, Write("a.tessera", "cities = 21\n"));
    Dane().Ilemiast = 20;
    Dane().Warwstrzymania = tessera::StopCondition::Generations;
    Dane().Ilepokolen = 5;
    OnNextForm([](TFormularzForm&) {});
    main->FileFormItem->trigger();
    std::vector<std::pair<bool, bool>> during;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        during.emplace_back(main->FileOpenParamsItem->isEnabled(), main->FileRecentMenu->isEnabled());
    });
    watch.start(0);
    main->ToolButton4->trigger();
    watch.stop();
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during.front(), std::make_pair(false, false));
    EXPECT_TRUE(main->FileOpenParamsItem->isEnabled());
    EXPECT_TRUE(main->FileRecentMenu->isEnabled());
}

// ---- Data form numbers ---------------------------------------------------------------------------

TEST_F(ParametersTest, ChosenInstanceShowsItsOptimalLengthAtOnce)
{
    TFormularzForm form(main->Controller().DataFormContext());
    form.show();
    form.BestKnownEdit->setText(QStringLiteral("123"));  // meant for other cities
    form.SourceGroup->setItemIndex(1);
    dialogs.openAnswer = Instance("berlin52.tsp");
    form.OpenFileBtn->click();
    EXPECT_EQ(form.BestKnownEdit->text(), "");
    EXPECT_EQ(form.BestKnownEdit->placeholderText(), "7542 (berlin52.opt.tour)");
    EXPECT_EQ(RecentFiles().value(0).path, Instance("berlin52.tsp"));

    dialogs.openAnswer = Instance("dsj1000.tsp");  // no optimal tour beside it
    form.OpenFileBtn->click();
    EXPECT_EQ(form.BestKnownEdit->placeholderText(), "from .opt.tour");

    // A length above the optimal tour's would give a negative gap: refused.
    dialogs.openAnswer = Instance("berlin52.tsp");
    form.OpenFileBtn->click();
    form.BestKnownEdit->setText(QStringLiteral("1e9"));
    form.OKBtn->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Form Error : Best known length <= 7542 (the optimal tour file)");
}

// After a save in the city editor the form offers to take the file just written.
TEST_F(ParametersTest, CityFileSavedInTheEditorCanBecomeTheFormsCityFile)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        TFormularzForm form(main->Controller().DataFormContext());
        form.show();
        form.SourceGroup->setItemIndex(1);
        dialogs.messages.clear();
        dialogs.answer = answer;
        const QString path = folder.filePath(answer == QMessageBox::Yes ? "yes.mst" : "no.mst");
        dialogs.SaveTo(path);
        QTimer::singleShot(0, [] {
            auto* editor = qobject_cast<TFormMiastaIn*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            editor->PopItemRandom20->trigger();
            editor->PopItemSave->trigger();
        });
        form.CreateFileBtn->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("Use the file just saved, %1, as the city file of this form?").arg(QFileInfo(path).fileName()));
        EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(form.FileNameEdit->text(), answer == QMessageBox::Yes ? path : QString());
        EXPECT_EQ(form.CitiesEdit->text(), answer == QMessageBox::Yes ? QStringLiteral("20") : QString());
        EXPECT_EQ(RecentFiles().value(0).path, path);
    }
}

// Random cities have no optimal tour to check against: a best known length longer than a tour of
// generation 0 is dropped at set-up instead of giving a negative gap, and the log says why.
TEST_F(ParametersTest, BestKnownLengthLongerThanATourAlreadyMadeGivesNoGap)
{
    Dane().bestKnownLength = 1e9;
    main->Controller().SetUpRun(Dane());
    const tessera::RunState& run = main->Controller().Run();
    EXPECT_EQ(run.optimum, 0.0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("   Best known length= not known: 1000000000 is longer than a tour "
                                                  "of generation 0 (")))
        << LogText().toStdString();

    Dane().bestKnownLength = 1.0;  // shorter than any tour: a gap is measured
    main->Controller().SetUpRun(Dane());
    EXPECT_EQ(main->Controller().Run().optimum, 1.0);
}

// ---- Status after steps and menus ----------------------------------------------------------------

TEST_F(ParametersTest, StepPastAFinishedRunSaysWhichGenerationPanelZeroIsAt)
{
    Dane().Warwstrzymania = tessera::StopCondition::Generations;
    Dane().Ilepokolen = 4;
    main->Controller().SetUpRun(Dane());
    main->Controller().FormClosed();
    main->Controller().StartClick();
    ASSERT_EQ(main->StatusText(0), "Finished: 4 generations done");
    main->ToolButton1->trigger();
    EXPECT_EQ(main->StatusText(1), "5");
    EXPECT_EQ(main->StatusText(0), "  Stepped to generation 5");
}

TEST_F(ParametersTest, MenuHintGoesWhenTheMenuCloses)
{
    main->SetStatusText(0, QStringLiteral("  Working..."));
    for (QMenu* menu : {main->FileMenu, main->RunMenu, main->WindowMenu, main->HelpMenu}) {
        menu->popup(main->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        QAction* item = nullptr;  // a disabled item shows no hint
        for (QAction* action : menu->actions())
            if (item == nullptr && action->isEnabled() && !action->isSeparator() && !action->statusTip().isEmpty())
                item = action;
        if (item == nullptr) {
            menu->hide();
            continue;
        }
        menu->setActiveAction(item);  // highlighted: its hint shows
        QCoreApplication::processEvents();
        EXPECT_EQ(main->StatusText(0), item->statusTip()) << menu->title().toStdString();
        menu->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(main->StatusText(0), "  Working...") << menu->title().toStdString();
    }
}

// ---- Test series results --------------------------------------------------------------------------

TEST_F(ParametersTest, SeriesResultsListEachTrialAsTesseraRunDoes)
{
    Dane().Zrdanych = tessera::DataSource::File;
    Dane().Plikmiast = Instance("berlin52.tsp").toStdString();
    Dane().Ilemiast = 52;
    Dane().czytesty = true;
    Dane().Ileprob = 3;
    Dane().fixedSeed = true;
    Dane().seed = 70;
    Dane().Warwstrzymania = tessera::StopCondition::Generations;
    Dane().Ilepokolen = 6;
    main->Controller().FormClosed();
    main->Controller().StartClick();
    QCoreApplication::processEvents();  // the table is filled once the window shows
    TFormTest* results = main->Controller().LastResults.get();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->isVisible());
    const std::vector<TrialDetails> details = results->TrialExtras;
    const double optimum = results->Optimum;
    const QByteArray csv = results->ResultsCsv();
    const int tableRows = results->TrialTable->rowCount();
    QStringList headers;
    for (int c = 0; c < results->TrialTable->columnCount(); ++c)
        headers << results->TrialTable->horizontalHeaderItem(c)->text();
    results->close();

    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(details[0].seed, 70u);
    EXPECT_EQ(details[2].seed, 72u);
    EXPECT_GT(details[1].seconds, 0.0);
    EXPECT_EQ(optimum, 7542.0);
    EXPECT_EQ(tableRows, 3);
    EXPECT_EQ(headers, (QStringList{"Trial", "Seed", "Best length", "Gap (%)", "Generations", "Time (s)"}));
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines[0], "trial,seed,best length,gap (%),generations,generation of the best,time (s)");
    EXPECT_TRUE(lines[1].startsWith("1,70,"));
    EXPECT_EQ(lines[4].left(5), "mean,");
    EXPECT_EQ(lines[7].left(7), "median,");

    // The same trials from tessera-run --csv: the same columns, the same figures but the times.
    const QString cli = folder.filePath("cli.csv");
    QProcess run;
    run.start(QStringLiteral(TESSERA_RUN), {"--file", Instance("berlin52.tsp"), "--trials", "3", "--seed", "70", "--stop",
                                            "generations", "-g", "6", "--jobs", "1", "-q", "--csv", cli});
    ASSERT_TRUE(run.waitForFinished(60000));
    QFile file(cli);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> cliLines = file.readAll().split('\n');
    ASSERT_EQ(cliLines.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> ours = lines[i].split(','), theirs = cliLines[i].split(',');
        ASSERT_EQ(ours.size(), theirs.size()) << i;
        for (qsizetype f = 0; f + 1 < ours.size(); ++f)  // the time differs
            EXPECT_EQ(ours[f], theirs[f]) << "line " << i << " field " << f;
    }
}

}  // namespace
