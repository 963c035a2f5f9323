// TSPLIB instances through the data form: told apart from city files by content, set up with
// their metric, and measured against the best known length in every view.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AnsweringDialogs.h"
#include "app/Main.h"
#include "forms/Formularz.h"
#include "forms/RadioGroup.h"
#include "problem/Format.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

QString Instance(const char* name)
{
    return QStringLiteral(TESSERA_TSPLIB_DIR "/") + QString::fromLatin1(name);
}

class InstanceFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.Controller().Run().Dane.Warwstrzymania = tessera::StopCondition::Generations;
        main.Controller().Run().Dane.Ilepokolen = 3;
    }

    // Opens the file through "Open File" of a shown form, lets the form edit itself, then OK.
    void SetUpThroughTheForm(const QString& path, const std::function<void(TFormularzForm&)>& edit = {})
    {
        TFormularzForm form(main.Controller().DataFormContext());
        form.show();
        form.SourceGroup->setItemIndex(1);
        dialogs.openAnswer = path;
        form.OpenFileBtn->click();
        if (edit)
            edit(form);
        form.OKBtn->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text.toStdString());
    }

    QString LogText() const { return main.Controller().LogWindow()->RichEdit->toPlainText(); }

    QString ExpectedGap(double length, double optimum) const
    {
        return QString::fromStdString(tessera::Format("gap: %.2f%%", tessera::GapPercent(length, optimum)));
    }

    AnsweringDialogs dialogs;
    TMainForm main;
};

TEST_F(InstanceFormTest, InstanceWithItsOptimalTourShowsTheGapInTheViews)
{
    SetUpThroughTheForm(Instance("berlin52.tsp"));
    const tessera::RunState& run = main.Controller().Run();
    EXPECT_EQ(run.Dane.Ilemiast, 52);
    EXPECT_EQ(run.metric, tessera::Metric::Euc2d);
    EXPECT_EQ(run.optimum, 7542.0);

    TTrasaForm* tour = main.Controller().TourWindow();
    ASSERT_NE(tour, nullptr);
    tour->ClientImage();  // paints a frame, and with it the status texts
    EXPECT_TRUE(tour->PanelText(2).startsWith(QStringLiteral("length: ")));
    EXPECT_EQ(tour->PanelText(3), ExpectedGap(tour->ShownLength(), 7542.0));

    main.Controller().LogWindow()->ShowBestSoFar();
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("   Metric           = EUC_2D"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("   Best known length= 7542 (") + Instance("berlin52.opt.tour") + ")"));
    const double best = run.Populacja->View().Bestlength;
    EXPECT_TRUE(log.contains(QString::fromStdString(tessera::Format("  Gap    : %.4f %%", tessera::GapPercent(best, 7542.0)))));

    ASSERT_NE(main.Controller().LineGraph(), nullptr);
    EXPECT_TRUE(main.Controller().LineGraph()->GapNote().startsWith(QStringLiteral("Best length gap: ")));
}

// A renamed instance still reads as one; with no optimal tour beside it, the length entered
// in the form is what the gap is measured to, and without either nothing shows a gap.
TEST_F(InstanceFormTest, InstanceIsKnownByItsContentAndTakesAnEnteredOptimum)
{
    QTemporaryDir folder;
    const QString renamed = folder.filePath(QStringLiteral("cities.txt"));
    ASSERT_TRUE(QFile::copy(Instance("att48.tsp"), renamed));

    SetUpThroughTheForm(renamed);
    EXPECT_EQ(main.Controller().Run().Dane.Ilemiast, 48);
    EXPECT_EQ(main.Controller().Run().metric, tessera::Metric::Att);
    EXPECT_EQ(main.Controller().Run().optimum, 0.0);
    main.Controller().TourWindow()->ClientImage();
    EXPECT_TRUE(main.Controller().TourWindow()->PanelText(2).startsWith(QStringLiteral("length: ")));
    EXPECT_EQ(main.Controller().TourWindow()->PanelText(3), QString());
    EXPECT_FALSE(LogText().contains(QStringLiteral("Best known length")));
    EXPECT_EQ(main.Controller().LineGraph()->GapNote(), QString());

    SetUpThroughTheForm(renamed, [](TFormularzForm& form) { form.BestKnownEdit->setText(QStringLiteral("10628")); });
    EXPECT_EQ(main.Controller().Run().optimum, 10628.0);
    TTrasaForm* tour = main.Controller().TourWindow();
    tour->ClientImage();
    EXPECT_EQ(tour->PanelText(3), ExpectedGap(tour->ShownLength(), 10628.0));
    EXPECT_TRUE(LogText().contains(QStringLiteral("   Best known length= 10628 (entered)")));
}

// An instance that does not read is refused when it is opened, naming the file and the line.
TEST_F(InstanceFormTest, BrokenInstanceIsRefusedNamingFileAndLine)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("broken.tsp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NAME : broken\nTYPE : TSP\nDIMENSION : 3\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n1 0 0\n2 x 1\n");
    file.close();
    TFormularzForm form(main.Controller().DataFormContext());
    form.show();
    form.SourceGroup->setItemIndex(1);
    dialogs.openAnswer = path;
    form.OpenFileBtn->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(path + QStringLiteral(":7:"))) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(form.CitiesEdit->text(), QString());
}

}  // namespace
