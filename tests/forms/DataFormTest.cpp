#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextEdit>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <vector>

#include "core/EngineProbe.h"
#include "AnsweringDialogs.h"
#include "app/Main.h"
#include "forms/Formularz.h"
#include "forms/RadioGroup.h"
#include "services/Dialogs.h"
#include "services/ProgramFolders.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "problem/Choices.h"
#include "problem/OperatorTypes.h"

namespace {

// Answers the form's dialogs: every message box with OK, the open dialog with a chosen path.
QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

bool IsGrey(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base) != QColor(Qt::white);
}

class DataFormTest : public ::testing::Test {
protected:
    // A shown form, filled from the main window's Dane.
    std::unique_ptr<TFormularzForm> ShowForm()
    {
        auto form = std::make_unique<TFormularzForm>(main.Controller().DataFormContext());
        form->show();
        return form;
    }

    QString WriteCityFile(const QString& name, const QByteArray& text)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    void SetUp() override { ForgetSaveFolders(); }  // each test starts as the program does
    void TearDown() override { ForgetSaveFolders(); }

    AnsweringDialogs dialogs;
    TMainForm main;
    QTemporaryDir folder;
};

TEST_F(DataFormTest, OpensAfterStartWithTheDefaultsInPlace)
{
    main.Controller().TileNextLayout = false;
    auto form = ShowForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Data Form"));
    EXPECT_EQ(form->PageControl->currentIndex(), 0);
    EXPECT_EQ(form->PageControl->tabText(0), QStringLiteral("Task"));
    EXPECT_EQ(form->ProblemGroup->itemText(form->ProblemGroup->itemIndex()), QStringLiteral("Traveling Salesman (TSP)"));
    EXPECT_EQ(form->RepresentationGroup->itemText(form->RepresentationGroup->itemIndex()), QStringLiteral("Path"));
    EXPECT_EQ(Items(form->CrossTypeCombo),
              QStringList({"OX", "CX", "PMX", "heuristic (Grefenstette)", "ERX (edge recombination)"}));
    EXPECT_EQ(form->CrossTypeCombo->currentText(), QStringLiteral("OX"));
    EXPECT_EQ(Items(form->MutTypeCombo), QStringList({"Inversion", "Transposition", "Insertion"}));
    EXPECT_EQ(form->MutTypeCombo->currentText(), QStringLiteral("Inversion"));
    EXPECT_EQ(form->MutTypeCombo->font(), form->CrossTypeCombo->font());  // one size for every list
    EXPECT_EQ(form->CrossTypeCombo->toolTip(),
              QStringLiteral("OX (default), CX, PMX, heuristic (Grefenstette) or ERX (edge recombination); Classic for the codes"));
    EXPECT_EQ(form->MutTypeCombo->toolTip(), QStringLiteral("Inversion (default), Transposition or Insertion; Classic for the codes"));
    EXPECT_EQ(Items(form->FitnessCombo), QStringList({"1/length", "maxlength - length"}));
    EXPECT_EQ(Items(form->OptimizationCombo), QStringList({"None", "Local", "2-opt + Or-opt"}));
    EXPECT_EQ(form->CrossProbEdit->text(), QStringLiteral("0.6"));
    EXPECT_EQ(form->MutProbEdit->text(), QStringLiteral("0.1"));

    EXPECT_EQ(form->TrialsEdit->text(), QStringLiteral("10"));
    EXPECT_TRUE(form->TrialsEdit->isReadOnly());
    EXPECT_TRUE(IsGrey(form->TrialsEdit));
    EXPECT_FALSE(form->TestsCheck->isChecked());

    EXPECT_EQ(form->SourceGroup->itemText(form->SourceGroup->itemIndex()), QStringLiteral("Random"));
    EXPECT_EQ(form->CitiesEdit->text(), QStringLiteral("10"));
    EXPECT_FALSE(form->CitiesEdit->isReadOnly());
    EXPECT_FALSE(IsGrey(form->CitiesEdit));
    EXPECT_FALSE(form->OpenFileBtn->isEnabled());
    EXPECT_FALSE(form->CreateFileBtn->isEnabled());
    EXPECT_TRUE(form->FileNameEdit->isHidden());

    EXPECT_FALSE(form->StopRadio1->isChecked());
    EXPECT_TRUE(form->StopRadio2->isChecked());
    EXPECT_FALSE(form->StopEdit1->isEnabled());
    EXPECT_TRUE(form->StopEdit2->isEnabled());

    EXPECT_TRUE(form->LogCheck->isChecked());
    EXPECT_TRUE(form->TourCheck->isChecked());
    EXPECT_TRUE(form->LineCheck->isChecked());
    EXPECT_FALSE(form->BarCheck->isChecked());
    EXPECT_TRUE(form->OnlineCheck->isChecked());
    // Checking the window boxes while filling asks the next set-up to tile the views.
    EXPECT_TRUE(main.Controller().TileNextLayout);
    EXPECT_TRUE(dialogs.messages.empty());
}

struct MessageCase {
    const char* name;
    std::vector<std::pair<QLineEdit* TFormularzForm::*, const char*>> edits;
    const char* message;
};

TEST_F(DataFormTest, RejectedEntriesShowTheFormErrorAndKeepTheRun)
{
    const MessageCase cases[] = {
        {"one individual and one city", {{&TFormularzForm::IndividualsEdit, "1"}, {&TFormularzForm::CitiesEdit, "1"}},
         "Form Error : Cities number > 1"},
        {"trials not a number", {{&TFormularzForm::TrialsEdit, "abc"}}, "Form Error : 'abc' is not a valid integer value"},
        {"probability not a number", {{&TFormularzForm::CrossProbEdit, "0.x"}},
         "Form Error : '0.x' is not a valid floating point value"},
        {"mutation probability above 1", {{&TFormularzForm::MutProbEdit, "1.5"}}, "Form Error : Mutation probability <0..1>"},
        {"negative crossover probability", {{&TFormularzForm::CrossProbEdit, "-0.1"}}, "Form Error : Crossover probability <0..1>"},
        {"no generations", {{&TFormularzForm::StopEdit1, "0"}}, "Form Error : Generation's number>0"},
        {"no generations without improvement", {{&TFormularzForm::StopEdit2, "-4"}}, "Form Error : Generation's number >0"},
        {"no trials", {{&TFormularzForm::TrialsEdit, "0"}}, "Form Error : Trial number >0"},
        {"more cities than a genotype row holds", {{&TFormularzForm::CitiesEdit, "32768"}},
         "Form Error : Cities number <= 32767 for the classic GA; the EAX GA takes up to 1000000 cities"},
        {"more individuals than a row count holds", {{&TFormularzForm::IndividualsEdit, "40000"}},
         "Form Error : Amount of individual <= 32767"},
        {"negative best known length", {{&TFormularzForm::BestKnownEdit, "-5"}}, "Form Error : Best known length >= 0"},
        {"best known length not a number", {{&TFormularzForm::BestKnownEdit, "x"}},
         "Form Error : 'x' is not a valid floating point value"},
    };
    for (const MessageCase& c : cases) {
        dialogs.messages.clear();
        auto form = ShowForm();
        for (const auto& [edit, text] : c.edits)
            ((*form).*edit)->setText(QString::fromLatin1(text));
        form->OKBtn->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning) << c.name;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromLatin1(c.message)) << c.name;
        EXPECT_NE(form->result(), QDialog::Accepted) << c.name;
        EXPECT_FALSE(main.Controller().Run().Populacja) << c.name;
        EXPECT_EQ(main.Controller().Run().Dane.Ilemiast, 10) << c.name;
    }
}

TEST_F(DataFormTest, AFailedConversionStopsTheReadingAndKeepsThePage)
{
    auto form = ShowForm();
    form->TrialsEdit->setText(QStringLiteral("abc"));
    form->IndividualsEdit->setText(QStringLiteral("7"));
    form->CitiesEdit->setText(QStringLiteral("33"));
    form->TestsCheck->setChecked(true);
    form->PageControl->setCurrentIndex(2);
    form->TrialsEdit->setText(QStringLiteral("abc"));
    EXPECT_FALSE(form->ValidateForm());
    EXPECT_TRUE(form->Copy().czytesty);  // read before the trials number
    EXPECT_EQ(form->Copy().Ileosobnikow, 10);
    EXPECT_EQ(form->Copy().Ilemiast, 10);
    EXPECT_EQ(main.Controller().FormPageIndex, 0);

    // The message took the form to the trials number's page.
    EXPECT_EQ(form->PageControl->currentIndex(), 0);

    // Every number converts but a check fails: the page is remembered all the same.
    form->PageControl->setCurrentIndex(2);
    form->TrialsEdit->setText(QStringLiteral("3"));
    form->IndividualsEdit->setText(QStringLiteral("1"));
    EXPECT_FALSE(form->ValidateForm());
    EXPECT_EQ(form->Copy().Ilemiast, 33);
    EXPECT_EQ(main.Controller().FormPageIndex, 2);
}

TEST_F(DataFormTest, FromFileWithoutAFileIsAWrongFormat)
{
    auto form = ShowForm();
    form->SourceGroup->setItemIndex(1);
    EXPECT_TRUE(form->OpenFileBtn->isEnabled());
    EXPECT_TRUE(form->CreateFileBtn->isEnabled());
    EXPECT_FALSE(form->FileNameEdit->isHidden());
    EXPECT_TRUE(form->CitiesEdit->isReadOnly());
    EXPECT_EQ(form->CitiesEdit->text(), QString());
    form->OKBtn->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Form Error : Wrong File Format *.mst"));

    // A file that stops the reader with a conversion error: its message alone, the form stays.
    dialogs.messages.clear();
    form->FileNameEdit->setText(WriteCityFile(QStringLiteral("three.mst"), "1 2 3\n"));
    form->OKBtn->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("'2 3' is not a valid integer value"));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_FALSE(main.Controller().Run().Populacja);
}

TEST_F(DataFormTest, OpenedCityFileIsCountedShownAndSetUp)
{
    QByteArray text;
    std::vector<QPoint> cities;
    for (int i = 0; i < 25; ++i) {
        cities.emplace_back(i * 37 % 1000, i * 113 % 1000);
        text += QByteArray::number(cities.back().x()) + "  " + QByteArray::number(cities.back().y()) + "\r\n";
    }
    dialogs.openAnswer = WriteCityFile(QStringLiteral("twenty-five.mst"), text);
    auto form = ShowForm();
    form->SourceGroup->setItemIndex(1);
    form->OpenFileBtn->click();

    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].filter,
              QStringLiteral("cities and TSPLIB instances (*.mst *.tsp)|*.mst *.tsp|cities (*.mst)|*.mst|"
                             "TSPLIB instances (*.tsp)|*.tsp|all files (*)|*"));
    // With no file chosen before, the dialog starts in the samples; then where the file was.
    EXPECT_EQ(QDir(dialogs.openRequests[0].folder), QDir(SamplesFolder()));
    dialogs.openAnswer.clear();
    form->OpenFileBtn->click();
    ASSERT_EQ(dialogs.openRequests.size(), 2u);
    EXPECT_EQ(QDir(dialogs.openRequests[1].folder), QDir(folder.path()));
    dialogs.openAnswer = folder.filePath(QStringLiteral("twenty-five.mst"));
    EXPECT_EQ(form->FileNameEdit->text(), dialogs.openAnswer);
    EXPECT_EQ(form->FileNameEdit->cursorPosition(), dialogs.openAnswer.size());
    EXPECT_EQ(form->CitiesEdit->text(), QStringLiteral("25"));

    form->OKBtn->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const tessera::RunState& run = main.Controller().Run();
    EXPECT_EQ(tessera::Index(run.Dane.Zrdanych), 1);
    EXPECT_EQ(run.Dane.Ilemiast, 25);
    EXPECT_EQ(QString::fromStdString(run.Dane.Plikmiast), dialogs.openAnswer);
    ASSERT_EQ(run.Miasta.size(), 25u);
    for (size_t i = 0; i < cities.size(); ++i) {
        EXPECT_EQ(run.Miasta[i].x, cities[i].x());
        EXPECT_EQ(run.Miasta[i].y, cities[i].y());
    }
    ASSERT_TRUE(run.Populacja);
    EXPECT_EQ(run.Populacja->View().Ilemiast, 25);
    EXPECT_EQ(run.Populacja->View().Pokolenie, 0);
    ASSERT_NE(main.Controller().TourWindow(), nullptr);
    EXPECT_EQ(main.Controller().TourWindow()->ShownLength(), run.Populacja->View().LengthOfBest());
    EXPECT_NE(main.Controller().LogWindow(), nullptr);
    EXPECT_NE(main.Controller().LineGraph(), nullptr);
    EXPECT_EQ(main.Controller().BarGraph(), nullptr);
    EXPECT_EQ(main.StatusText(1), QStringLiteral("0"));
    EXPECT_FALSE(main.Controller().TileNextLayout);

    // The next form shows the file and its count, and sets the same cities up again.
    auto next = ShowForm();
    EXPECT_EQ(next->SourceGroup->itemIndex(), 1);
    EXPECT_EQ(next->FileNameEdit->text(), dialogs.openAnswer);
    EXPECT_EQ(next->CitiesEdit->text(), QStringLiteral("25"));
    EXPECT_TRUE(next->CitiesEdit->isReadOnly());
    next->OKBtn->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(main.Controller().Run().Miasta.size(), 25u);
}

// An instance beyond the classic GA's 32,767 cities is the EAX GA's: the form chooses it and
// says why; with the classic GA chosen again, OK names the limit and the EAX GA.
TEST_F(DataFormTest, AnInstanceBeyondTheClassicLimitChoosesTheEaxGa)
{
    dialogs.openAnswer = QStringLiteral(TESSERA_TSPLIB_DIR "/pla33810.tsp");
    auto form = ShowForm();
    form->SourceGroup->setItemIndex(1);
    form->OpenFileBtn->click();
    EXPECT_EQ(form->CitiesEdit->text(), QStringLiteral("33810"));
    EXPECT_EQ(form->AlgorithmGroup->itemIndex(), tessera::Index(tessera::Algorithm::Eax));
    EXPECT_EQ(form->HintLabel->text(), QStringLiteral("33810 cities: the classic GA takes at most 32767, so the EAX GA is chosen."));

    form->AlgorithmGroup->setItemIndex(tessera::Index(tessera::Algorithm::Classic));
    EXPECT_FALSE(form->ValidateForm());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Form Error : Cities number <= 32767 for the classic GA; the EAX GA takes up to 1000000 cities"));
}

// Every edit and list of the pages gets the height its text needs (the EAX GA's fields on the
// Task page were squashed and cut).
TEST_F(DataFormTest, EveryFieldGetsTheHeightItsTextNeeds)
{
    auto form = ShowForm();
    for (int page = 0; page < form->PageControl->count(); ++page) {
        form->PageControl->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget* field : form->PageControl->currentWidget()->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field))
                continue;
            if (!field->isVisible())
                continue;
            EXPECT_GE(field->height(), field->minimumSizeHint().height())
                << page << " " << field->accessibleName().toStdString();
        }
    }
}

// The words beside the file buttons' icons answer a click as the icons do, and choosing the
// source moves nothing on the page.
TEST_F(DataFormTest, FileButtonsAnswerOnTheirWordsAndTheSourceMovesNothing)
{
    auto form = ShowForm();
    form->PageControl->setCurrentIndex(2);
    QWidget* page = form->PageControl->currentWidget();
    const auto places = [&] {
        page->layout()->activate();
        QCoreApplication::processEvents();
        std::vector<QPoint> at;
        for (QWidget* w : std::initializer_list<QWidget*>{form->OpenFileBtn, form->CreateFileBtn, form->CitiesEdit,
                                                          form->IndividualsEdit, form->BestKnownEdit})
            at.push_back(w->mapTo(page, QPoint(0, 0)));
        return at;
    };
    const std::vector<QPoint> random = places();
    form->SourceGroup->setItemIndex(1);
    EXPECT_EQ(places(), random);
    for (QToolButton* button : {form->OpenFileBtn, form->CreateFileBtn}) {
        SCOPED_TRACE(button->text().toStdString());
        QObject::disconnect(button, nullptr, form.get(), nullptr);  // no dialog: only the click counts
        QSignalSpy clicks(button, &QToolButton::clicked);
        const int wordsEnd = button->width() - 4;
        const int iconEnd = button->iconSize().width();
        ASSERT_GT(wordsEnd - iconEnd, button->fontMetrics().horizontalAdvance(button->text()) / 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(wordsEnd, button->height() / 2));
        EXPECT_EQ(clicks.count(), 1);
    }
}

TEST_F(DataFormTest, OpenFileRejectsBadFilesAndLeavesTheFormAsItWas)
{
    struct Case {
        const char* text;
        QMessageBox::Icon icon;
        const char* message;
    };
    const Case cases[] = {
        {"1 2\n1000 5\n", QMessageBox::Warning, "Wrong file format *.mst"},
        {"", QMessageBox::Warning, "Wrong file format *.mst"},
        {"1 2 3\n", QMessageBox::Critical, "'2 3' is not a valid integer value"},
    };
    auto form = ShowForm();
    form->SourceGroup->setItemIndex(1);
    for (const Case& c : cases) {
        dialogs.messages.clear();
        dialogs.openAnswer = WriteCityFile(QStringLiteral("bad.mst"), c.text);
        form->OpenFileBtn->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.text;
        EXPECT_EQ(dialogs.messages[0].icon, c.icon) << c.text;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromLatin1(c.message)) << c.text;
        EXPECT_EQ(form->FileNameEdit->text(), QString()) << c.text;
        EXPECT_EQ(form->CitiesEdit->text(), QString()) << c.text;
    }
}

// Opening a device or a pipe would never end (or never start): it is refused before it is read.
TEST_F(DataFormTest, OpenFileRefusesWhatIsNotAPlainFileInWords)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.mst"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto form = ShowForm();
    form->SourceGroup->setItemIndex(1);
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, folder.path()}) {
        dialogs.messages.clear();
        dialogs.openAnswer = path;
        form->OpenFileBtn->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << path.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(path)) << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(form->FileNameEdit->text(), QString());
    }
}

// The lists follow the representation on the form, and only OK writes the record: a Cancel
// leaves the run already set up crossing and mutating as before, and its log saying so.
TEST_F(DataFormTest, RepresentationChangesTheListsAndCancelKeepsTheRunsOperators)
{
    tessera::DaneRec& dane = main.Controller().Run().Dane;
    dane.Kodowanie = tessera::Representation::Path;
    dane.Typkrzyz = tessera::CrossoverType::Heuristic;
    dane.Typmutacji = tessera::MutationType::Transposition;
    main.Controller().Reload();
    const QString log = main.Controller().LogWindow()->RichEdit->toPlainText();
    auto form = ShowForm();
    EXPECT_EQ(form->CrossTypeCombo->currentText(), QStringLiteral("heuristic (Grefenstette)"));
    EXPECT_EQ(form->MutTypeCombo->currentText(), QStringLiteral("Transposition"));

    form->RepresentationGroup->setItemIndex(1);
    EXPECT_EQ(Items(form->CrossTypeCombo), QStringList({"Classic"}));
    EXPECT_EQ(Items(form->MutTypeCombo), QStringList({"Classic"}));
    EXPECT_EQ(form->CrossTypeCombo->currentIndex(), 0);
    form->RepresentationGroup->setItemIndex(0);
    EXPECT_EQ(form->CrossTypeCombo->currentIndex(), 0);  // back on the path: the first entry, OX

    form->CancelBtn->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(dane.Typkrzyz, tessera::CrossoverType::Heuristic);
    EXPECT_EQ(dane.Typmutacji, tessera::MutationType::Transposition);
    EXPECT_EQ(dane.Kodowanie, tessera::Representation::Path);
    EXPECT_EQ(main.Controller().LogWindow()->RichEdit->toPlainText(), log);
}

TEST_F(DataFormTest, TestsSwitchClearsAndRestoresTheWindowChoices)
{
    auto form = ShowForm();
    form->TestsCheck->setChecked(true);
    EXPECT_FALSE(form->TrialsEdit->isReadOnly());
    EXPECT_FALSE(IsGrey(form->TrialsEdit));
    for (QCheckBox* box : {form->LogCheck, form->TourCheck, form->LineCheck, form->BarCheck})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();

    main.Controller().TileNextLayout = false;
    form->TestsCheck->setChecked(false);
    EXPECT_TRUE(form->TrialsEdit->isReadOnly());
    EXPECT_TRUE(form->LogCheck->isChecked());
    EXPECT_TRUE(form->TourCheck->isChecked());
    EXPECT_TRUE(form->LineCheck->isChecked());
    EXPECT_FALSE(form->BarCheck->isChecked());
    EXPECT_TRUE(main.Controller().TileNextLayout);
}

// Unchecking Tests ON gives the window boxes back: those chosen before it was checked, or, on
// a record set up for a test series (all boxes off), the record's default windows; the next
// run opens them.
TEST_F(DataFormTest, TestsOffBringsTheWindowsBackAndTheNextRunOpensThem)
{
    struct Case {
        const char* name;
        bool seriesRecord;           // the form opens on a record set up for a test series
        std::array<bool, 4> chosen;  // log, tour, line graph, bar graph before Tests ON
        std::array<bool, 4> back;
    };
    const Case cases[] = {
        {"chosen on the form", false, {false, true, false, true}, {false, true, false, true}},
        {"record of a test series", true, {false, false, false, false}, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tessera::DaneRec& dane = main.Controller().Run().Dane;
        dane.czytesty = c.seriesRecord;
        dane.czylog = dane.czytrasa = dane.czywykline = dane.czywykbar = false;
        auto form = ShowForm();
        const std::array<QCheckBox*, 4> boxes = {form->LogCheck, form->TourCheck, form->LineCheck, form->BarCheck};
        if (!c.seriesRecord) {
            for (size_t k = 0; k < boxes.size(); ++k)
                boxes[k]->setChecked(c.chosen[k]);
            form->TestsCheck->setChecked(true);
        }
        form->TestsCheck->setChecked(false);
        std::array<bool, 4> back{};
        for (size_t k = 0; k < boxes.size(); ++k)
            back[k] = boxes[k]->isChecked();
        EXPECT_EQ(back, c.back);
        form->OKBtn->click();
        const RunController& controller = main.Controller();
        EXPECT_EQ(controller.LogWindow() != nullptr, c.back[0]);
        EXPECT_EQ(controller.TourWindow() != nullptr, c.back[1]);
        EXPECT_EQ(controller.LineGraph() != nullptr, c.back[2]);
        EXPECT_EQ(controller.BarGraph() != nullptr, c.back[3]);
    }
}

TEST_F(DataFormTest, StopChoiceEnablesItsOwnEdit)
{
    auto form = ShowForm();
    form->StopRadio1->click();
    EXPECT_TRUE(form->StopEdit1->isEnabled());
    EXPECT_FALSE(form->StopEdit2->isEnabled());
    form->StopEdit1->setText(QStringLiteral("250"));
    form->OKBtn->click();
    EXPECT_EQ(tessera::Index(main.Controller().Run().Dane.Warwstrzymania), 0);
    EXPECT_EQ(main.Controller().Run().Dane.Ilepokolen, 250);
}

// Only the roulette reads fitness: the other schemes grey the fitness function and scaling,
// say why in their hints, and enable their own setting.
TEST_F(DataFormTest, SelectionSchemeEnablesItsSettingAndGreysFitnessForTheOthers)
{
    auto form = ShowForm();
    EXPECT_EQ(Items(form->SelectionCombo), QStringList({"Roulette", "Tournament", "Linear ranking"}));
    EXPECT_EQ(form->SelectionCombo->currentIndex(), 0);
    EXPECT_EQ(form->TournamentSizeEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(form->PressureEdit->text(), QStringLiteral("1.5"));
    const struct {
        int scheme;
        bool size, pressure, fitness;
    } table[] = {{1, true, false, false}, {2, false, true, false}, {0, false, false, true}};
    for (const auto& c : table) {
        form->SelectionCombo->setCurrentIndex(c.scheme);
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(form->TournamentSizeEdit->isEnabled(), c.size);
        EXPECT_EQ(form->PressureEdit->isEnabled(), c.pressure);
        EXPECT_EQ(form->FitnessCombo->isEnabled(), c.fitness);
        EXPECT_EQ(form->ScaleCheck->isEnabled(), c.fitness);
        EXPECT_EQ(form->ScaleCheck->toolTip().contains(QStringLiteral("roulette only")), !c.fitness);
        EXPECT_EQ(form->FitnessCombo->toolTip().contains(QStringLiteral("roulette only")), !c.fitness);
    }
    form->SelectionCombo->setCurrentIndex(1);
    form->TournamentSizeEdit->setText(QStringLiteral("4"));
    form->OKBtn->click();
    EXPECT_TRUE(dialogs.messages.empty());
    const tessera::DaneRec& dane = main.Controller().Run().Dane;
    EXPECT_EQ(dane.selection, tessera::SelectionScheme::Tournament);
    EXPECT_EQ(dane.tournamentSize, 4);
    ASSERT_NE(main.Controller().Run().Populacja, nullptr);

    // Shown again, the form opens on the scheme chosen, with its setting enabled.
    auto again = ShowForm();
    EXPECT_EQ(again->SelectionCombo->currentText(), QStringLiteral("Tournament"));
    EXPECT_TRUE(again->TournamentSizeEdit->isEnabled());
    EXPECT_FALSE(again->FitnessCombo->isEnabled());
}

TEST_F(DataFormTest, AWrongTournamentSizeIsNamedAndPointedAt)
{
    auto form = ShowForm();
    form->SelectionCombo->setCurrentIndex(1);
    form->TournamentSizeEdit->setText(QStringLiteral("12"));
    form->OKBtn->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Form Error : Tournament size <2..10>"));
    EXPECT_EQ(form->PageControl->currentIndex(), 1);
    EXPECT_EQ(form->TournamentSizeEdit->selectedText(), QStringLiteral("12"));
}

TEST_F(DataFormTest, HelpOpensTheTopicOfThePageShown)
{
    qApp->setProperty("helpFile", folder.filePath(QStringLiteral("missing.hlp")));
    auto form = ShowForm();
    form->PageControl->setCurrentIndex(2);
    EXPECT_EQ(form->HelpContext(), 8);
    form->HelpBtn->click();
    qApp->setProperty("helpFile", QVariant());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("missing.hlp")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("8")));
}

TEST_F(DataFormTest, SetUpFromDaneNeedsNoForm)
{
    tessera::DaneRec& dane = main.Controller().Run().Dane;
    dane.Ilemiast = 12;
    dane.czylog = false;
    dane.czywykline = false;
    main.Controller().SetUpRun(main.Controller().Run().Dane);
    const tessera::RunState& run = main.Controller().Run();
    EXPECT_EQ(run.Miasta.size(), 12u);
    ASSERT_TRUE(run.Populacja);
    EXPECT_EQ(run.Populacja->View().Ilemiast, 12);
    EXPECT_NE(main.Controller().TourWindow(), nullptr);
    EXPECT_EQ(main.Controller().LogWindow(), nullptr);
    EXPECT_EQ(main.Controller().LineGraph(), nullptr);

    // A second set-up replaces the views and the population.
    QPointer<TTrasaForm> firstTour = main.Controller().TourWindow();
    Probe(*main.Controller().Run().Populacja).Pokolenie = 7;
    main.Controller().SetUpRun(main.Controller().Run().Dane);
    EXPECT_EQ(run.Populacja->View().Pokolenie, 0);
    EXPECT_TRUE(firstTour.isNull());
    EXPECT_NE(main.Controller().TourWindow(), nullptr);
    EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1);
}

}  // namespace

namespace {

// The EAX GA works on path tours with operators of its own: the form shows that, and OK sets up
// an EAX run whose first population the views can show.
TEST_F(DataFormTest, EaxGaDisablesWhatDoesNotApplyAndSetsUpItsRun)
{
    main.Controller().TileNextLayout = false;
    auto form = ShowForm();
    EXPECT_EQ(form->AlgorithmGroup->itemText(form->AlgorithmGroup->itemIndex()), QStringLiteral("Classic GA"));
    EXPECT_FALSE(form->StopRadio3->isEnabled());
    form->RepresentationGroup->setItemIndex(1);
    form->AlgorithmGroup->setItemIndex(1);
    EXPECT_EQ(form->RepresentationGroup->itemIndex(), 0);
    EXPECT_FALSE(form->RepresentationGroup->isEnabled());
    for (QWidget* classic : std::initializer_list<QWidget*>{form->CrossTypeCombo, form->CrossProbEdit, form->MutTypeCombo,
                                                            form->ScaleCheck, form->SelectionCheck, form->FitnessCombo,
                                                            form->ElitistCheck, form->OptimizationCombo, form->InitGroup})
        EXPECT_FALSE(classic->isEnabled()) << classic->accessibleName().toStdString();
    EXPECT_TRUE(form->EaxChildrenEdit->isEnabled());
    EXPECT_EQ(form->IndividualsEdit->text(), QStringLiteral("100"));
    EXPECT_TRUE(form->StopRadio3->isChecked()) << "the EAX GA's own stop";
    EXPECT_FALSE(form->StopEdit1->isEnabled());
    EXPECT_FALSE(form->StopEdit2->isEnabled());
    form->EaxChildrenEdit->setText(QStringLiteral("12"));
    form->EaxSelectionCombo->setCurrentIndex(1);
    form->IndividualsEdit->setText(QStringLiteral("20"));
    form->CitiesEdit->setText(QStringLiteral("40"));
    form->OKBtn->click();
    const tessera::RunState& run = main.Controller().Run();
    ASSERT_TRUE(run.Populacja);
    EXPECT_EQ(run.Dane.algorithm, tessera::Algorithm::Eax);
    EXPECT_EQ(run.Dane.eaxChildren, 12);
    EXPECT_EQ(run.Dane.eaxSelection, tessera::EaxSelection::Greedy);
    EXPECT_EQ(run.Dane.Warwstrzymania, tessera::StopCondition::Converged);
    // The first population is mirrored into the rows: the best row has the best length.
    const tessera::GenerationView p = run.Populacja->View();
    EXPECT_EQ(p.Ileosobnikow, 20);
    ASSERT_TRUE(p.HasBest());
    EXPECT_EQ(p.Bestlength, p.LengthOfBest());
    EXPECT_LE(p.LengthOfBest(), p.Meanlength);
}

// A record of an EAX run keeps the stop it names; only choosing the EAX GA on the form picks its own.
TEST_F(DataFormTest, AnEaxRecordKeepsItsStopAndPopulation)
{
    tessera::DaneRec& dane = main.Controller().DataFormContext().dane;
    dane.algorithm = tessera::Algorithm::Eax;
    dane.Ileosobnikow = 20;  // below what choosing the EAX GA on the form proposes
    dane.Warwstrzymania = tessera::StopCondition::Generations;
    auto form = ShowForm();
    EXPECT_EQ(form->IndividualsEdit->text(), QStringLiteral("20"));
    EXPECT_TRUE(form->StopRadio1->isChecked());
    EXPECT_TRUE(form->StopEdit1->isEnabled());
    form->AlgorithmGroup->setItemIndex(0);
    form->AlgorithmGroup->setItemIndex(1);
    EXPECT_TRUE(form->StopRadio3->isChecked());
}

TEST_F(DataFormTest, BackToTheClassicGaTheStopOnConvergenceGives)
{
    auto form = ShowForm();
    form->AlgorithmGroup->setItemIndex(1);
    form->StopRadio3->setChecked(true);
    form->AlgorithmGroup->setItemIndex(0);
    EXPECT_FALSE(form->StopRadio3->isEnabled());
    EXPECT_FALSE(form->ConvergedLabel->isEnabled());
    EXPECT_TRUE(form->StopRadio2->isChecked());
    EXPECT_TRUE(form->CrossTypeCombo->isEnabled());
    EXPECT_TRUE(form->RepresentationGroup->isEnabled());
}

TEST_F(DataFormTest, BackToTheClassicGaTheStopChosenBeforeReturns)
{
    auto form = ShowForm();
    form->StopRadio1->setChecked(true);
    form->AlgorithmGroup->setItemIndex(1);
    EXPECT_TRUE(form->StopRadio3->isChecked());
    form->AlgorithmGroup->setItemIndex(0);
    EXPECT_TRUE(form->StopRadio1->isChecked());
    EXPECT_TRUE(form->StopEdit1->isEnabled());
    EXPECT_FALSE(form->StopEdit2->isEnabled());
}

// The operator lists are the table's rows that each representation offers, in the table's order:
// a new row of the table shows here without a change to the test.
TEST_F(DataFormTest, OperatorListsAreTheTablesRowsForEachRepresentation)
{
    auto form = ShowForm();
    for (const tessera::RepresentationName& representation : tessera::Representations()) {
        form->RepresentationGroup->setItemIndex(tessera::Index(representation.value));
        QStringList crossovers;
        QStringList mutations;
        QStringList schemes;
        for (const tessera::OperatorName& op : tessera::Operators()) {
            if (!tessera::Offers(op, representation.value))
                continue;
            QStringList& list = op.kind == tessera::OperatorKind::Crossover ? crossovers
                                : op.kind == tessera::OperatorKind::Mutation ? mutations
                                                                             : schemes;
            list << QString::fromLatin1(op.formName);
        }
        EXPECT_EQ(Items(form->CrossTypeCombo), crossovers) << representation.cliName;
        EXPECT_EQ(Items(form->MutTypeCombo), mutations) << representation.cliName;
        EXPECT_EQ(Items(form->SelectionCombo), schemes) << representation.cliName;
    }
    form->CancelBtn->click();
}

}  // namespace
