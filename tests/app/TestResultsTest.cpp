#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "AnsweringDialogs.h"
#include "FullFileSystem.h"
#include "services/NumberText.h"
#include "app/UnitTest.h"
#include "views/PictureFiles.h"
#include "views/Chart3D.h"

namespace {

TEST(TestResultsWindowTest, AxisValuesAreGroupedInThousands)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},         {999.0, "999"},          {1234.5, "1 234.5"}, {1234567.0004, "1 234 567"},
        {0.1236, "0.124"},  {-1234.0, "-1 234"},     {100000.0, "100 000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ChartValueText(value, 3, QLatin1Char(' ')), QString::fromUtf8(text)) << value;
}

std::vector<double> BarKeys(const QCPBars* bars)
{
    std::vector<double> keys;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        keys.push_back(it->key);
    return keys;
}

std::vector<double> BarValues(const QCPBars* bars)
{
    std::vector<double> values;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        values.push_back(it->value);
    return values;
}

QCPItemLine* AverageLine(QCustomPlot* chart)
{
    for (int i = 0; i < chart->itemCount(); ++i)
        if (auto* line = qobject_cast<QCPItemLine*>(chart->item(i)))
            return line;
    return nullptr;
}

std::vector<QCPItemText*> Marks(QCustomPlot* chart)
{
    std::vector<QCPItemText*> marks;
    for (int i = 0; i < chart->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(chart->item(i)); text && text->text() != QLatin1String(" avg."))
            marks.push_back(text);
    return marks;
}

// The line stands where the left axis puts the average, after whatever changed the scaling.
void ExpectAverageLineAt(QCustomPlot* chart, double average)
{
    chart->replot();
    QCPItemLine* line = AverageLine(chart);
    ASSERT_NE(line, nullptr);
    const double row = chart->yAxis->coordToPixel(average);
    EXPECT_NEAR(line->start->pixelPosition().y(), row, 0.5);
    EXPECT_NEAR(line->end->pixelPosition().y(), row, 0.5);
    const QRect plotting = chart->axisRect()->rect();
    EXPECT_NEAR(line->start->pixelPosition().x(), plotting.x(), 0.5);
    EXPECT_NEAR(line->end->pixelPosition().x(), plotting.x() + plotting.width(), 0.5);
}

TEST(TestResultsWindowTest, TwoTrialsShowAveragesDeviationsAndOneBarEach)
{
    AnsweringDialogs dialogs;
    TFormTest window(2);
    EXPECT_EQ(window.Label4->text(), "0");
    window.RecordTrial(0, 10.0, 100);
    window.RecordTrial(1, 20.0, 101);
    window.show();

    EXPECT_EQ(window.Label2->text(), "2");
    EXPECT_EQ(window.Label4->text(), "15.00");
    EXPECT_EQ(window.Label8->text(), "5.00");
    EXPECT_EQ(window.Label6->text(), "100.50");
    EXPECT_EQ(window.Label10->text(), "0.50");
    EXPECT_EQ(BarKeys(window.Series1), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(BarValues(window.Series1), (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(BarValues(window.Series2), (std::vector<double>{100.0, 101.0}));
    EXPECT_EQ(window.Series1->brush().color(), QColor(255, 0, 0));
    EXPECT_EQ(window.Series2->brush().color(), QColor(128, 255, 0));
    // The value axis spans the results (from a quarter of their spread below the smallest).
    EXPECT_DOUBLE_EQ(window.Chart1->yAxis->range().lower, 7.5);
    EXPECT_EQ(window.Chart1->yAxis->label(), "Result");
    EXPECT_EQ(window.Chart2->yAxis->label(), "Cost");
    EXPECT_EQ(window.Chart1->xAxis->label(), "Trial");
    EXPECT_TRUE(dialogs.messages.empty());
    window.close();
}

TEST(TestResultsWindowTest, OneTrialHasZeroDeviationAndOneBarAtPositionOne)
{
    TFormTest window(1);
    window.RecordTrial(0, 1234.5, 57);
    window.show();
    EXPECT_EQ(window.Label4->text(), "1234.50");
    EXPECT_EQ(window.Label6->text(), "57.00");
    EXPECT_EQ(window.Label8->text(), "0.00");
    EXPECT_EQ(window.Label10->text(), "0.00");
    EXPECT_EQ(BarKeys(window.Series1), std::vector<double>{1.0});
    EXPECT_EQ(BarKeys(window.Series2), std::vector<double>{1.0});
    window.close();
}

TEST(TestResultsWindowTest, ShowingTwiceDrawsTheSameBars)
{
    TFormTest window(2);
    window.RecordTrial(0, 3.0, 4);
    window.RecordTrial(1, 5.0, 6);
    window.show();
    window.hide();
    window.show();
    EXPECT_EQ(BarKeys(window.Series1), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(Marks(window.Chart1).size(), 2u);
    window.close();
}

TEST(TestResultsWindowTest, AverageLineFollowsTheAxisScaling)
{
    TFormTest window(3);
    window.RecordTrial(0, 100.0, 10);
    window.RecordTrial(1, 200.0, 30);
    window.RecordTrial(2, 300.0, 50);
    window.show();
    ExpectAverageLineAt(window.Chart1, 200.0);
    ExpectAverageLineAt(window.Chart2, 30.0);
    const double before = window.Chart1->yAxis->coordToPixel(200.0);

    window.resize(900, 700);
    QCoreApplication::processEvents();
    ExpectAverageLineAt(window.Chart1, 200.0);
    ExpectAverageLineAt(window.Chart2, 30.0);
    EXPECT_NE(window.Chart1->yAxis->coordToPixel(200.0), before);

    window.Item2D3D->trigger();
    ExpectAverageLineAt(window.Chart1, 200.0);
    ExpectAverageLineAt(window.Chart2, 30.0);
    window.close();
}

TEST(TestResultsWindowTest, PopupItemsActOnBothChartsAndCarryTheirChecks)
{
    TFormTest window(2);
    window.RecordTrial(0, 10.0, 1);
    window.RecordTrial(1, 20.0, 2);
    window.show();
    EXPECT_FALSE(window.ItemMarks->isChecked());
    EXPECT_FALSE(window.Item2D3D->isChecked());
    for (QCustomPlot* chart : {window.Chart1, window.Chart2}) {
        ASSERT_EQ(Marks(chart).size(), 2u);
        for (QCPItemText* mark : Marks(chart))
            EXPECT_FALSE(mark->visible());
    }

    window.ItemMarks->trigger();
    EXPECT_TRUE(window.ItemMarks->isChecked());
    for (QCustomPlot* chart : {window.Chart1, window.Chart2})
        for (QCPItemText* mark : Marks(chart))
            EXPECT_TRUE(mark->visible());
    EXPECT_EQ(Marks(window.Chart2)[1]->text(), "2");

    window.ItemMarks->trigger();
    EXPECT_FALSE(window.ItemMarks->isChecked());
    for (QCPItemText* mark : Marks(window.Chart1))
        EXPECT_FALSE(mark->visible());

    window.Item2D3D->trigger();
    EXPECT_TRUE(window.Item2D3D->isChecked());
    EXPECT_TRUE(IsChart3D(window.Chart1));
    EXPECT_TRUE(IsChart3D(window.Chart2));
    window.Item2D3D->trigger();
    EXPECT_FALSE(window.Item2D3D->isChecked());
    EXPECT_FALSE(IsChart3D(window.Chart1));
    EXPECT_FALSE(IsChart3D(window.Chart2));
    window.close();
}

TEST(TestResultsWindowTest, StorageThatCannotBeSetAsideIsReportedAndRecordingGoesNowhere)
{
    AnsweringDialogs dialogs;
    TFormTest window(-1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "BLAD");
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("Brak pamięci u4854"));
    window.RecordTrial(0, 10.0, 5);
    window.show();
    EXPECT_TRUE(window.Series1->data()->isEmpty());
    window.close();
}

// ---- The window's menu and saving its results -------------------------------------------------

// Three trials recorded and shown, as at the end of a series.
void FillThreeTrials(TFormTest& window)
{
    window.RecordTrial(0, 10.0, 100);
    window.RecordTrial(1, 20.5, 101);
    window.RecordTrial(2, 1234.25, 7);
    window.show();
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TestResultsWindowTest, RightClickOverEachChartOpensTheWindowsMenu)
{
    TFormTest window(3);
    FillThreeTrials(window);
    for (QCustomPlot* chart : {window.Chart1, window.Chart2}) {
        QWidget* popup = nullptr;
        QTimer::singleShot(0, [&] {
            popup = QApplication::activePopupWidget();
            if (popup != nullptr)
                popup->close();
        });
        const QPoint centre = chart->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, chart->mapToGlobal(centre));
        QApplication::sendEvent(chart, &event);
        EXPECT_EQ(popup, window.PopupMenu1);
    }
    const QList<QAction*> items = window.PopupMenu1->actions();
    QStringList texts;
    for (QAction* item : items)
        if (!item->isSeparator())
            texts << item->text();
    EXPECT_EQ(texts, (QStringList{"2D/3D", "Marks", "Save results as CSV", "Save results as a picture"}));
    window.close();
}

// One row per trial under a header, numbers with a decimal point whatever the user's locale; a
// name typed without the extension gets it, and the next dialog opens in the folder just used.
TEST(TestResultsWindowTest, SavesTheResultsAsCsv)
{
    AnsweringDialogs dialogs;
    ForgetSaveFolders();
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir folder;
    TFormTest window(3);
    FillThreeTrials(window);
    dialogs.SaveTo(folder.filePath("results"));
    window.ItemSaveCsv->trigger();
    QLocale::setDefault(before);

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title, "Save results as CSV");
    EXPECT_EQ(dialogs.saveRequests[0].filter, "CSV (*.csv)|*.csv");
    EXPECT_EQ(QDir(dialogs.saveRequests[0].folder), QDir::home());
    // The columns of tessera-run --csv, numbers with a decimal point whatever the locale.
    const QByteArray csv = Contents(folder.filePath("results.csv"));
    EXPECT_TRUE(csv.startsWith("trial,seed,best length,gap (%),generations,generation of the best,time (s)\n"
                               "1,0,10,,100,0,0.000\n2,0,20.5,,101,0,0.000\n3,0,1234.25,,7,0,0.000\n"
                               "mean,,421.583333333333,,69.3333333333333,,\n"))
        << csv.toStdString();
    EXPECT_TRUE(csv.endsWith("min,,10,,7,,\nmedian,,20.5,,100,,\nmax,,1234.25,,101,,\n")) << csv.toStdString();
    EXPECT_TRUE(dialogs.messages.empty());

    window.ItemSaveCsv->trigger();  // onto the file just written: asks first
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(QDir(dialogs.saveRequests[1].folder), QDir(folder.path()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(folder.filePath("results.csv")));
    window.close();
}

// The picture is an image file of the type chosen or typed, showing the window at its size.
TEST(TestResultsWindowTest, SavesTheResultsAsAReadablePicture)
{
    struct Case {
        const char* typed;
        int typeChosen;
        const char* written;
        const char* format;
    };
    const Case cases[] = {
        {"shot", 1, "shot.png", "png"},
        {"shot", 2, "shot.bmp", "bmp"},
        {"typed.bmp", 1, "typed.bmp", "bmp"},
    };
    AnsweringDialogs dialogs;
    QTemporaryDir folder;
    TFormTest window(3);
    FillThreeTrials(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        dialogs.saveAnswer = {true, folder.filePath(c.typed), c.typeChosen};
        window.ItemSavePicture->trigger();
        QImageReader reader(folder.filePath(c.written));
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), window.size());
    }
    EXPECT_EQ(dialogs.saveRequests.front().filter,
              "PNG picture (*.png)|*.png|Bitmap (*.bmp)|*.bmp|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf");
    EXPECT_TRUE(dialogs.messages.empty());
    window.close();
}

// On a disk with no room left, the file that was there keeps its bytes and the error names it.
TEST(TestResultsWindowTest, FailedSaveKeepsTheOldFileAndNamesIt)
{
    FullFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    AnsweringDialogs dialogs;
    TFormTest window(3);
    FillThreeTrials(window);
    const QByteArray old = "trial,result,cost\n1,1,1\n";
    for (QAction* item : {window.ItemSaveCsv, window.ItemSavePicture}) {
        SCOPED_TRACE(item->text().toStdString());
        const QString name = item == window.ItemSaveCsv ? "old.csv" : "old.png";
        disk.Write(name, old);
        ASSERT_TRUE(disk.FillUp());
        dialogs.messages.clear();
        dialogs.SaveTo(disk.filePath(name));
        item->trigger();
        EXPECT_EQ(FullFileSystem::Contents(disk.filePath(name)), old);
        ASSERT_EQ(dialogs.messages.size(), 2u);  // the overwrite question, then the error
        EXPECT_EQ(dialogs.messages[1].icon, QMessageBox::Critical);
        EXPECT_TRUE(dialogs.messages[1].text.contains(disk.filePath(name))) << dialogs.messages[1].text.toStdString();
        QFile::remove(disk.filePath("filler"));
    }
    window.close();
}

}  // namespace

namespace {

// The frame around a value label: the QFrame sibling whose rectangle holds the label's top.
QRect FrameAround(const QLabel* label)
{
    for (const QFrame* frame : label->parentWidget()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<const QLabel*>(frame) && frame->geometry().contains(label->geometry().topLeft()))
            return frame->geometry();
    return {};
}

}  // namespace

// Large figures are shown whole, clear of their frame, maximized or not; the charts start at
// trial 1 with no empty place before it.
TEST(TestResultsWindowTest, FiguresAreWholeAndClearOfTheirFrames)
{
    struct Case {
        double result;
        int64_t cost;
    };
    const Case cases[] = {{1615356.0, 33330}, {99999999.5, 2000000000}, {10.0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TFormTest window(2);
        window.RecordTrial(0, c.result, c.cost);
        window.RecordTrial(1, c.result, c.cost);
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << "the title bar offers to maximize";
        window.showMaximized();
        QCoreApplication::processEvents();
        for (QLabel* label : {window.Label2, window.Label4, window.Label6, window.Label8, window.Label10}) {
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_LE(label->geometry().right(), label->parentWidget()->width() - 1);
            const QRect frame = FrameAround(label);
            if (label != window.Label2) {
                ASSERT_TRUE(frame.isValid());
                EXPECT_LE(label->geometry().right() + 3, frame.right()) << "a gap before the frame";
            }
        }
        for (QCustomPlot* chart : {window.Chart1, window.Chart2}) {
            EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, 0.5);
            EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, 2.5);
        }
        window.close();
    }
}

TEST(TestResultsWindowTest, SavesSvgAndPdfAtTheChosenSize)
{
    AnsweringDialogs dialogs;
    QTemporaryDir folder;
    TFormTest window(3);
    FillThreeTrials(window);
    SetPictureSizeAnswer([](QSize) { return std::optional<QSize>(QSize(900, 500)); });
    dialogs.saveAnswer = {true, folder.filePath("r.svg"), 3};
    window.ItemSavePicture->trigger();
    dialogs.saveAnswer = {true, folder.filePath("r.pdf"), 4};
    window.ItemSavePicture->trigger();
    dialogs.saveAnswer = {true, folder.filePath("r.png"), 1};
    window.ItemSavePicture->trigger();
    SetPictureSizeAnswer([](QSize offered) { return std::optional<QSize>(offered); });
    const QByteArray svg = Contents(folder.filePath("r.svg"));
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 900 500\""));
    EXPECT_TRUE(svg.contains("Results i.e. best length")) << "the charts' titles are text";
    EXPECT_TRUE(Contents(folder.filePath("r.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(QImage::fromData(Contents(folder.filePath("r.png"))).size(), QSize(900, 500));
    EXPECT_TRUE(dialogs.messages.empty());
    window.close();
}

namespace {

// Ten trials of a pr1002 series: the lengths differ by under 2 %, the generation counts by 20 %.
void FillTenTrials(TFormTest& window)
{
    const double results[] = {262417, 261980, 263512, 260877, 262004, 261455, 263990, 262310, 261002, 262777};
    const int64_t costs[] = {5780, 6121, 5546, 6483, 5906, 6017, 5326, 6011, 5879, 6242};
    for (int i = 0; i < 10; ++i)
        window.RecordTrial(i, results[i], costs[i], {uint32_t(1000 + i), costs[i] - 100, 3.5});
}

QStringList TickLabels(const QCPAxis* axis)
{
    QStringList labels;
    for (const QString& label : axis->tickVectorLabels())
        labels << label;
    return labels;
}

}  // namespace

// The charts show how the trials differ: the value axis spans their values, every trial has its
// number under its bar, thousands are grouped with a comma, and the legend, not the axis, names
// the average line.
TEST(TestResultsWindowTest, ChartsSpanTheTrialsAndLabelEachOne)
{
    const QSize sizes[] = {QSize(696, 399), QSize(1024, 700), QSize(1400, 860)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        TFormTest window(10);
        FillTenTrials(window);
        window.resize(size);
        window.show();
        QCoreApplication::processEvents();
        const double smallest[] = {260877, 5326};
        const double largest[] = {263990, 6483};
        const QCustomPlot* charts[] = {window.Chart1, window.Chart2};
        for (int c = 0; c < 2; ++c) {
            const QCustomPlot* chart = charts[c];
            chart->xAxis->parentPlot()->replot();
            const QCPRange range = chart->yAxis->range();
            EXPECT_GT(range.lower, smallest[c] - (largest[c] - smallest[c])) << "not from 0";
            EXPECT_LT(range.lower, smallest[c]) << "the smallest bar keeps a height";
            EXPECT_GT(range.upper, largest[c]);
            EXPECT_EQ(chart->xAxis->tickVector(), (QVector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
            for (const QString& label : TickLabels(chart->yAxis)) {
                EXPECT_FALSE(label.contains(QLatin1Char(' '))) << label.toStdString();
                if (label.size() > 3) {
                    EXPECT_TRUE(label.contains(QLatin1Char(','))) << label.toStdString();
                }
            }
            for (int i = 0; i < chart->itemCount(); ++i)
                if (auto* text = qobject_cast<QCPItemText*>(chart->item(i))) {
                    EXPECT_FALSE(text->text().contains(QLatin1String("avg"))) << "no label on the axis";
                }
            ASSERT_EQ(chart->legend->itemCount(), 1);
        }
        window.ItemMarks->trigger();
        EXPECT_EQ(Marks(window.Chart1)[3]->text(), "260,877");
        EXPECT_TRUE(window.Chart1->legend->visible());
        window.close();
    }
}

// Many trials on a narrow chart: the numbers would run together, so the axis labels every 2nd,
// 5th ... trial, always beginning with whole steps.
TEST(TestResultsWindowTest, ManyTrialsOnANarrowChartAreLabelledInSteps)
{
    TFormTest window(60);
    for (int i = 0; i < 60; ++i)
        window.RecordTrial(i, 1000.0 + i, 50 + i);
    window.resize(700, 500);
    window.show();
    QCoreApplication::processEvents();
    window.Chart1->replot();
    const QVector<double> ticks = window.Chart1->xAxis->tickVector();
    ASSERT_GE(ticks.size(), 3);
    EXPECT_LT(ticks.size(), 60);
    const double step = ticks[1] - ticks[0];
    EXPECT_TRUE(step == 2 || step == 5 || step == 10 || step == 20) << step;
    window.close();
}

// The table never shows part of a row: all rows when they fit under the charts, else as many whole
// ones as fit, at the window's first size and after any resize.
TEST(TestResultsWindowTest, TableShowsWholeRows)
{
    struct Case {
        int trials;
        QSize size;  // empty: the window's own first size
        bool allRows;
    };
    const Case cases[] = {
        {10, QSize(), true}, {3, QSize(), true}, {10, QSize(696, 399), false},
        {40, QSize(), false}, {40, QSize(1000, 900), false}, {1, QSize(696, 399), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trials << " trials at " << c.size.width() << "x" << c.size.height());
        TFormTest window(c.trials);
        for (int i = 0; i < c.trials; ++i)
            window.RecordTrial(i, 100.0 + i, 10 + i);
        if (c.size.isValid())
            window.resize(c.size);
        window.show();
        QCoreApplication::processEvents();
        const QTableWidget* table = window.TrialTable;
        const int row = table->verticalHeader()->defaultSectionSize();
        const int rowsRoom = table->viewport()->height();
        EXPECT_EQ(rowsRoom % row, 0) << rowsRoom << " px for rows of " << row;
        EXPECT_GE(rowsRoom, row);
        if (c.allRows) {
            EXPECT_EQ(rowsRoom, c.trials * row);
        } else {
            EXPECT_LT(rowsRoom, c.trials * row);
        }
        EXPECT_GE(window.Chart1->height(), 100);
        EXPECT_GE(window.Chart2->height(), 100);
        window.close();
    }
}

// The picture holds everything the window shows: the table's rows are drawn where the table is,
// and the trial axis of each chart names every trial.
TEST(TestResultsWindowTest, PictureHoldsTheTableAndEveryTrialNumber)
{
    AnsweringDialogs dialogs;
    QTemporaryDir folder;
    TFormTest window(10);
    FillTenTrials(window);
    window.show();
    QCoreApplication::processEvents();
    dialogs.saveAnswer = {true, folder.filePath("all.png"), 1};
    window.ItemSavePicture->trigger();
    const QImage picture = QImage(folder.filePath("all.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), window.size());
    const QRect table(window.TrialTable->mapTo(&window, QPoint(0, 0)), window.TrialTable->size());
    int dark = 0;
    for (int y = table.top(); y <= table.bottom(); ++y)
        for (int x = table.left(); x <= table.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500) << "the table's text is in the picture";
    for (QCustomPlot* chart : {window.Chart1, window.Chart2})
        EXPECT_EQ(chart->xAxis->tickVector().size(), 10);
    EXPECT_TRUE(dialogs.messages.empty());
    window.close();
}
