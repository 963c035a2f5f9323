#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "views/Log.h"
#include "views/LogReports.h"
#include "FixedCities.h"
#include "tests/views/GraphLogTestSupport.h"

using graphlog::FixedRun;

namespace {

struct LogWindowTest : ::testing::Test {
    LogWindowTest() { QLocale::setDefault(QLocale::c()); }
    ~LogWindowTest() override { QLocale::setDefault(QLocale::system()); }

    QStringList Lines(const TLogForm& log) { return log.Text().split(QLatin1Char('\n')); }

    FixedRun fixed{{{0, 0}, {3, 4}, {0, 8}}, {{1, 2, 3}, {3, 1, 2}}};
    ViewOptions options;
    ViewSlot slot;
    AnsweringDialogs dialogs;
};

}  // namespace

TEST_F(LogWindowTest, StartsEmptyWithItsMenuFromTheOptions)
{
    options.LogAutoShow = true;
    options.LogShowGenes = false;
    TLogForm log(fixed.run, options, slot);
    EXPECT_TRUE(slot.open);
    EXPECT_EQ(log.windowTitle(), QStringLiteral("Log Window"));
    EXPECT_TRUE(log.RichEdit->isReadOnly());
    EXPECT_EQ(log.RichEdit->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(log.RichEdit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(log.RichEdit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(log.Text(), QString());
    EXPECT_TRUE(log.PopItemAutoShow->isChecked());
    EXPECT_FALSE(log.PopItemGeny->isChecked());
    EXPECT_TRUE(log.PopItemStatys->isChecked());
    EXPECT_EQ(log.PopItemAutoShow->text(), QStringLiteral("Auto show "));
    QStringList top;
    for (QAction* item : log.PopupMenu->actions())
        top << item->text();
    EXPECT_EQ(top, QStringList({"Show", "Option", "Gene", "Statistics", "Summary", "Auto show "}));
}

TEST_F(LogWindowTest, SetUpReportWithDefaultOptionsHoldsOnlyTheParameters)
{
    TLogForm log(fixed.run, options, slot);
    log.ShowInputData(fixed.run.Dane);
    log.ShowPopulation(false, false, false, false);
    const QStringList lines = Lines(log);
    // The eighteen parameter lines, then the seed the set-up started from.
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[0], QStringLiteral("Input Data:"));
    EXPECT_EQ(lines[5], QStringLiteral("   Cities num.      = 3"));
    EXPECT_TRUE(lines[18].startsWith(QStringLiteral("   Seed             = "))) << lines[18].toStdString();
}

TEST_F(LogWindowTest, AutomaticSummaryHasABlueHeader)
{
    options.LogAutoShow = true;
    options.LogShowGenes = false;
    options.LogShowStatistics = false;
    TLogForm log(fixed.run, options, slot);
    log.AddLine(QStringLiteral("Konstruktor populacji"));
    log.ShowPopulation(false, false, false, false);
    const QStringList lines = Lines(log);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], QStringLiteral("POPULATION 0"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Meanfitness : ")));
    const QTextDocument* doc = log.RichEdit->document();
    auto colourOf = [&](int block) {
        return doc->findBlockByNumber(block).begin().fragment().charFormat().foreground().color();
    };
    EXPECT_EQ(colourOf(1), QColor(0, 0, 255));
    EXPECT_NE(colourOf(2), QColor(0, 0, 255)) << "text after the header has the default colour again";
    EXPECT_NE(colourOf(0), QColor(0, 0, 255));
}

TEST_F(LogWindowTest, MenuPopulationListsGenesWhateverTheOptions)
{
    options.LogShowGenes = false;
    TLogForm log(fixed.run, options, slot);
    log.PopItemPiszPopul->trigger();
    const QStringList lines = Lines(log);
    ASSERT_EQ(lines.size(), 1 + 2 + 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0  : 1   2   3    len ")));
}

// The matrix grows with the square of the cities; past the limit one click would take
// gigabytes, so it is refused in words and the log stays as it was.
TEST_F(LogWindowTest, MatrixOfDistancesOfTooManyCitiesIsRefused)
{
    fixed.run.Miasta.assign(MaxDistanceReportCities + 1, tessera::City{});
    fixed.run.Odleglosci.clear();
    TLogForm log(fixed.run, options, slot);
    log.PopItemPiszOdleglosci->trigger();
    EXPECT_EQ(log.Text(), QString());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("The matrix of distances is shown for up to 2000 cities; this run has 2001."));
}

TEST_F(LogWindowTest, MenuReportsAndOptions)
{
    TLogForm log(fixed.run, options, slot);
    log.PopItemPiszDaneWej->trigger();
    EXPECT_EQ(Lines(log).size(), 19);
    dialogs.answer = QMessageBox::Yes;
    log.PopItemClearAll1->trigger();
    EXPECT_EQ(log.Text(), QString());
    log.PopItemPiszOdleglosci->trigger();
    log.PopItemPiszMiasta->trigger();
    log.Bestsofar1->trigger();
    const QStringList lines = Lines(log);
    EXPECT_EQ(lines[0], QStringLiteral("Matrix of Distances :"));
    EXPECT_EQ(lines[3], QStringLiteral("Cities co-ordinates :"));
    EXPECT_EQ(lines[8], QStringLiteral("Best individual so far:"));
    log.PopItemGeny->trigger();
    log.PopItemAutoShow->trigger();
    EXPECT_FALSE(options.LogShowGenes);
    EXPECT_TRUE(options.LogAutoShow);
    EXPECT_EQ(Lines(log), lines) << "options write nothing";
}

TEST_F(LogWindowTest, ClearAllAsksAndKeepsTheTextOnNo)
{
    TLogForm log(fixed.run, options, slot);
    log.PopItemClearAll1->trigger();
    EXPECT_TRUE(dialogs.messages.empty()) << "an empty log has nothing to lose";

    log.PopItemPiszDaneWej->trigger();
    const QStringList before = Lines(log);
    dialogs.answer = QMessageBox::No;
    log.PopItemClearAll1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(Lines(log), before);
}

TEST_F(LogWindowTest, LineOperations)
{
    TLogForm log(fixed.run, options, slot);
    log.AddLine(QStringLiteral("Konstruktor populacji"));
    log.AppendToLastLine(QStringLiteral(" more"));
    log.AddVector(QStringLiteral("  "), nullptr, 3);
    const int16_t values[] = {1, 2};
    log.AddVector(QStringLiteral("v"), values, 2);
    EXPECT_EQ(Lines(log), QStringList({"Konstruktor populacji more", "brak wektora", "v 1 2 "}));
}

TEST_F(LogWindowTest, WithoutAPopulation)
{
    fixed.run.Populacja.reset();
    TLogForm log(fixed.run, options, slot);
    log.ShowPopulation(true, true, true, true);
    log.ShowBestSoFar();
    EXPECT_EQ(Lines(log), QStringList({"no population !", "no population !"}));
}

TEST_F(LogWindowTest, FixedFontSwitchesTheExistingText)
{
    TLogForm log(fixed.run, options, slot);
    log.ShowInputData(fixed.run.Dane);
    const QTextDocument* doc = log.RichEdit->document();
    auto fontOf = [&](int block) { return doc->findBlockByNumber(block).begin().fragment().charFormat().font(); };
    const QString before = fontOf(3).family();
    log.PopItemCzcionka1->trigger();
    EXPECT_TRUE(options.LogFixedFont);
    EXPECT_TRUE(QFontInfo(fontOf(3)).fixedPitch());
    EXPECT_NE(fontOf(3).family(), before);
    log.AddLine(QStringLiteral("after"));
    EXPECT_EQ(fontOf(18).family(), fontOf(3).family()) << "new text uses the fixed font too";
    EXPECT_TRUE(QFontInfo(fontOf(18)).fixedPitch());
    log.PopItemCzcionka1->trigger();
    EXPECT_FALSE(QFontInfo(fontOf(3)).fixedPitch()) << "and back to the proportional font";
    EXPECT_FALSE(QFontInfo(fontOf(18)).fixedPitch());
}

TEST_F(LogWindowTest, SavesPlainTextAndNamesAFileItCannotWrite)
{
    options.LogAutoShow = true;
    TLogForm log(fixed.run, options, slot);
    log.ShowPopulation(false, false, false, false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log1.txt"));
    ASSERT_TRUE(log.SaveLogText(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, (log.Text() + QLatin1Char('\n')).toUtf8());
    EXPECT_TRUE(bytes.startsWith("POPULATION 0\n0  : "));

    const QString bad = dir.filePath(QStringLiteral("missing/log1.txt"));
    EXPECT_FALSE(log.SaveLogText(bad));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(bad));
}

TEST_F(LogWindowTest, ClosingStoresTheRectangleAndClearsTheFlag)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* log = new TLogForm(fixed.run, options, slot, &area);
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(area.subWindowList().size(), 1);
    log->setGeometry(10, 20, 457, 281);
    log->close();
    EXPECT_FALSE(slot.open);
    EXPECT_EQ(slot.rect, QRect(10, 20, 457, 281));
}

// ---- Long reports written in slices ---------------------------------------------------------

namespace {

QProgressDialog* ProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
            return dialog;
    return nullptr;
}

std::vector<std::vector<int16_t>> OneTour(int n)
{
    std::vector<int16_t> tour(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        tour[size_t(i)] = int16_t(i + 1);
    return {tour};
}

// Thirty cities, a log that writes every line after the first slice as a slice of its own, and
// a step run while the event loop is served during the first of them.
struct SlicedReportTest : LogWindowTest {
    SlicedReportTest() { log->SliceMilliseconds = 0; }
    ~SlicedReportTest() override { delete log.data(); }

    void WhileFilling(std::function<void()> step)
    {
        QTimer::singleShot(0, [this, step] {
            dialog = ProgressDialog();
            sawFilling = log && log->Filling();
            step();
        });
    }

    graphlog::FixedRun many{fixture::FixedCities(30), OneTour(30)};
    QPointer<TLogForm> log = new TLogForm(many.run, options, slot);
    QPointer<QProgressDialog> dialog;
    bool sawFilling = false;
};

}  // namespace

TEST_F(SlicedReportTest, MatrixOfDistancesShowsProgressAndEndsWithTheWholeReport)
{
    bool dialogShown = false;
    WhileFilling([&] { dialogShown = dialog && dialog->isVisible() && dialog->isModal(); });
    log->PopItemPiszOdleglosci->trigger();
    EXPECT_TRUE(sawFilling);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(Lines(*log), DistancesReport(many.run));
    EXPECT_FALSE(log->Filling());
    EXPECT_EQ(ProgressDialog(), nullptr) << "the progress dialog goes with the report";
}

TEST_F(SlicedReportTest, CancelledMatrixSaysHowFarItCame)
{
    WhileFilling([&] { dialog->cancel(); });
    log->PopItemPiszOdleglosci->trigger();
    const QStringList lines = Lines(*log);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], DistancesReport(many.run)[1]);
    EXPECT_EQ(lines[2], QStringLiteral("Matrix of Distances cancelled: 1 of 29 rows shown"));
    EXPECT_FALSE(log->Filling());
    // The next request starts the report afresh.
    log->SliceMilliseconds = 40;
    log->PopItemPiszOdleglosci->trigger();
    EXPECT_EQ(Lines(*log).mid(3), DistancesReport(many.run));
}

// Whatever happens to the log while the events are served, the report neither goes on
// writing into it nor mixes with another report.
TEST_F(SlicedReportTest, ClearingClosingOrAskingAgainWhileFilling)
{
    WhileFilling([&] { log->ClearAll(); });
    log->ShowDistances();
    EXPECT_EQ(log->Text(), QString()) << "a cleared log stays empty";

    WhileFilling([&] {
        log->ShowDistances();
        log->PopItemPiszMiasta->trigger();
    });
    log->ClearAll();
    log->ShowDistances();
    EXPECT_EQ(Lines(*log), DistancesReport(many.run)) << "a second request while filling writes nothing";

    WhileFilling([&] { log->close(); });
    log->ShowDistances();
    ASSERT_FALSE(slot.open);
    delete log.data();

    log = new TLogForm(many.run, options, slot);
    log->SliceMilliseconds = 0;
    WhileFilling([&] { delete log.data(); });  // as a new set-up removes the views
    log->ShowDistances();
    EXPECT_TRUE(log.isNull());
}

TEST_F(SlicedReportTest, CitiesCoordinatesAreWrittenInSlicesToo)
{
    WhileFilling([] {});
    log->PopItemPiszMiasta->trigger();
    EXPECT_TRUE(sawFilling);
    EXPECT_EQ(Lines(*log), CitiesReport(many.run));
}
