#include "app/UnitTest.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QHeaderView>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSplitter>
#include <QTableWidget>
#include <qcustomplot.h>

#include <new>
#include <stdexcept>

#include "services/Dialogs.h"
#include "services/NumberText.h"
#include "services/HelpTopics.h"
#include "services/FormHelp.h"
#include "services/Fonts.h"
#include "run/TrialStatistics.h"
#include "problem/Format.h"
#include "problem/Metric.h"
#include "services/SafeSave.h"
#include "views/Chart3D.h"
#include "views/PictureFiles.h"
#include "views/RunView.h"

namespace {

const QColor ResultBarColour(255, 0, 0);
const QColor CostBarColour(128, 255, 0);
const QColor ResultFrameColour(128, 0, 0);  // maroon
const QColor CostFrameColour(0, 128, 128);  // teal
const char* const AverageLayer = "average";
constexpr int MinimumChartHeight = 100;
constexpr int ReadableChartHeight = 200;
constexpr int PanelWidth = 200;   // the panel's least width
constexpr int ValueColumn = 136;  // where the figures start
constexpr int FrameInset = 7;     // the frames' distance from the panel's sides
constexpr int FrameGap = 6;       // between a figure and the frame's right side

// Chart values grouped in thousands with a comma, as every other number the program shows, at
// most three decimals.
QString ResultValueText(double value) { return ChartValueText(value, 3); }

// Left axis labels in the program's grouped number format.
class GroupedValueTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return ResultValueText(tick); }
};

// The trial axis labels every trial while the labels fit side by side, at the width the chart
// is laid out to (the window's or a picture's); only then every 2nd, 5th, 10th ... trial.
class TrialTicker : public QCPAxisTicker {
public:
    explicit TrialTicker(QCPAxis* axis) : axis_(axis) {}

protected:
    double getTickStep(const QCPRange& range) override
    {
        const double pixels = axis_->axisRect() != nullptr ? axis_->axisRect()->width() : 0.0;
        if (pixels <= 0.0 || range.size() <= 0.0)
            return 1.0;
        const QFontMetrics metrics(axis_->tickLabelFont());
        const double label = metrics.horizontalAdvance(QString::number(qint64(std::ceil(range.upper)))) +
                             metrics.horizontalAdvance(QLatin1Char('0'));
        const double perTrial = pixels / range.size();
        for (double decade = 1.0;; decade *= 10.0)
            for (double step : {1.0, 2.0, 5.0})
                if (step * decade * perTrial >= label || step * decade >= range.size())
                    return step * decade;
    }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return QString::number(qint64(tick)); }

private:
    QCPAxis* axis_;
};

// The legend's entry for the average: a sample of the line, then its name and value.
class AverageLegendItem : public QCPAbstractLegendItem {
public:
    explicit AverageLegendItem(QCPLegend* legend) : QCPAbstractLegendItem(legend) {}
    void SetText(const QString& text) { text_ = text; }
    const QString& Text() const { return text_; }

protected:
    void draw(QCPPainter* painter) override
    {
        const QSize icon = mParentLegend->iconSize();
        const int middle = mRect.center().y();
        painter->setPen(QPen(Qt::black));
        painter->drawLine(QLineF(mRect.left(), middle, mRect.left() + icon.width(), middle));
        painter->setFont(mFont);
        painter->setPen(mTextColor);
        const int textLeft = mRect.left() + icon.width() + mParentLegend->iconTextPadding();
        painter->drawText(QRect(textLeft, mRect.top(), mRect.right() - textLeft + 1, mRect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
    QSize minimumOuterSizeHint() const override
    {
        const QFontMetrics metrics(mFont);
        const QSize icon = mParentLegend->iconSize();
        return QSize(icon.width() + mParentLegend->iconTextPadding() + metrics.horizontalAdvance(text_),
                     std::max(icon.height(), metrics.height() + 2)) +
               QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
    }

private:
    QString text_;
};

QLabel* AddLabel(QWidget* panel, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, panel);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The value labels take the width of their figures once filled (FitPanel).
QLabel* AddValueLabel(QWidget* panel, int x, int y)
{
    return AddLabel(panel, QStringLiteral("0"), x, y);
}

QFrame* AddFrame(QWidget* panel, const QRect& bounds, const QColor& colour)
{
    auto* frame = new QFrame(panel);
    frame->setGeometry(bounds);
    frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; background: transparent; }").arg(colour.name()));
    frame->lower();
    return frame;
}

QFont TitleFont()
{
    QFont font = ChosenFont(QStringLiteral("Arial"), Pitch::Proportional);
    font.setPointSize(10);
    return font;
}

QCPBars* ConfigureChart(QCustomPlot* chart, const QColor& barColour)
{
    // The title row holds the title and, at its right, the legend that names the average line,
    // so the legend never covers a bar and costs the bars no height.
    chart->plotLayout()->insertRow(0);
    auto* titleRow = new QCPLayoutGrid;
    chart->plotLayout()->addElement(0, 0, titleRow);
    auto* title = new QCPTextElement(chart, QString(), TitleFont());
    title->setTextColor(Qt::black);
    chart->axisRect()->insetLayout()->take(chart->legend);
    titleRow->addElement(0, 0, title);
    titleRow->addElement(0, 1, chart->legend);
    titleRow->setColumnStretchFactor(1, 0.001);
    titleRow->setMargins(QMargins());
    chart->legend->setBorderPen(Qt::NoPen);
    chart->legend->setBrush(Qt::NoBrush);
    chart->legend->setIconSize(24, 8);
    chart->legend->setMargins(QMargins(7, 2, 7, 2));
    chart->legend->setVisible(true);

    auto* bars = new QCPBars(chart->xAxis, chart->yAxis);
    bars->setPen(Qt::NoPen);
    bars->setBrush(barColour);
    bars->setWidth(0.6);
    bars->removeFromLegend();
    chart->legend->addItem(new AverageLegendItem(chart->legend));

    chart->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TrialTicker(chart->xAxis)));
    chart->xAxis->grid()->setVisible(false);
    chart->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new GroupedValueTicker));
    chart->addLayer(QLatin1String(AverageLayer), chart->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    return bars;
}

QCPTextElement* ChartTitle(QCustomPlot* chart)
{
    return qobject_cast<QCPTextElement*>(static_cast<QCPLayoutGrid*>(chart->plotLayout()->element(0, 0))->element(0, 0));
}

// A horizontal line across the plotting rectangle at the average, named with its value in the
// legend. Placed in axis co-ordinates so that every redrawing (resize, 3D, zoom) puts it at the
// average again.
void AddAverageLine(QCustomPlot* chart, double average)
{
    auto* line = new QCPItemLine(chart);
    line->setLayer(QLatin1String(AverageLayer));
    line->setPen(QPen(Qt::black));
    for (QCPItemPosition* end : {line->start, line->end}) {
        end->setTypeX(QCPItemPosition::ptAxisRectRatio);
        end->setTypeY(QCPItemPosition::ptPlotCoords);
    }
    line->start->setCoords(0.0, average);
    line->end->setCoords(1.0, average);
    if (auto* entry = dynamic_cast<AverageLegendItem*>(chart->legend->item(0)))
        entry->SetText(QStringLiteral("average ") + ChartValueText(average, 2));
}

const char* const MarkKey = "markKey";
const char* const MarkValue = "markValue";

// Each bar's value written above it; hidden until "Marks" is checked.
void AddValueMarks(QCustomPlot* chart, QCPBars* bars, bool visible)
{
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
        auto* mark = new QCPItemText(chart);
        mark->setObjectName(QStringLiteral("mark"));
        mark->setProperty(MarkKey, it->key);
        mark->setProperty(MarkValue, it->value);
        mark->position->setCoords(it->key, it->value);
        mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        mark->setText(ResultValueText(it->value));
        mark->setClipToAxisRect(false);  // the tallest bar's mark may stand above the plotting area
        mark->setVisible(visible);
    }
}

QList<QCPItemText*> ValueMarks(QCustomPlot* chart)
{
    QList<QCPItemText*> marks;
    for (int i = 0; i < chart->itemCount(); ++i)
        if (chart->item(i)->objectName() == QLatin1String("mark"))
            marks << static_cast<QCPItemText*>(chart->item(i));
    return marks;
}

void SetMarksVisible(QCustomPlot* chart, bool visible)
{
    for (QCPItemText* mark : ValueMarks(chart))
        mark->setVisible(visible);
    chart->replot();
}

// In the 3D view the bars are drawn shifted; the marks go with them, at the size the chart
// has just been laid out to.
void FollowBarsIn3D(QCustomPlot* chart, QCPBars* bars)
{
    const QPointF offset = Chart3DOffset(chart, bars);
    for (QCPItemText* mark : ValueMarks(chart)) {
        const double key = mark->property(MarkKey).toDouble();
        const double value = mark->property(MarkValue).toDouble();
        mark->position->setCoords(chart->xAxis->pixelToCoord(chart->xAxis->coordToPixel(key) + offset.x()),
                                  chart->yAxis->pixelToCoord(chart->yAxis->coordToPixel(value) + offset.y()));
    }
}

// Trials are numbered from 1: the axis holds their bars and nothing before the first.
void ShowTrialsOnAxis(QCustomPlot* chart, int trials)
{
    chart->xAxis->setRange(0.5, std::max(trials, 1) + 0.5);
}

// The value axis spans the trials' values, not 0 to the largest, so that the differences
// between trials show: a quarter of their spread below the smallest bar (which keeps a visible
// height), a sixth above the largest for its mark. Equal values get a band of their own size.
QCPRange FittedRange(const std::vector<double>& values)
{
    if (values.empty())
        return QCPRange(0.0, 1.0);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double spread = *high - *low;
    if (spread <= 0.0) {
        const double band = std::max(std::fabs(*low) * 0.01, 1.0);
        return QCPRange(*low - band, *high + band);
    }
    // Lengths and generation counts are never negative: the axis then stops at 0.
    const double below = *low >= 0.0 ? std::max(0.0, *low - spread / 4.0) : *low - spread / 4.0;
    return QCPRange(below, *high + spread / 6.0);
}

}  // namespace

TFormTest::TFormTest(int ileprob, QWidget* parent)
    : QDialog(parent), Ileprob(ileprob)
{
    setWindowTitle(QStringLiteral("Test Window"));
    // A dialog gets no maximize button of its own; the results read better across the screen.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QWidget* panel1 = createPanel();
    QWidget* panel2 = createCharts();
    auto* splitter1 = new QSplitter(Qt::Horizontal, this);
    splitter1->setHandleWidth(5);
    splitter1->setChildrenCollapsible(false);
    splitter1->addWidget(panel1);
    splitter1->addWidget(panel2);
    splitter1->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter1);
    createPopupMenu();
    InstallHelpKey(this, HelpContext::TestResults);
    csvPrompt_ = std::make_unique<SaveNamePrompt>(this);
    picturePrompt_ = std::make_unique<SaveNamePrompt>(this);
    SetAsideStorage();
    ResizeForTrials();
}

// Room for two charts of a readable height and the rows of up to ten trials, within the screen.
void TFormTest::ResizeForTrials()
{
    const int rows = std::clamp(Ileprob, 1, 10);
    QSize wanted(800, 2 * ReadableChartHeight + 15 + TrialTable->horizontalHeader()->sizeHint().height() +
                          rows * TrialTable->verticalHeader()->defaultSectionSize() + 2 * TrialTable->frameWidth());
    wanted = wanted.expandedTo(QSize(696, 399));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(wanted);
}

TFormTest::~TFormTest() = default;

QWidget* TFormTest::createPanel()
{
    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Raised);
    panel1->setFixedWidth(PanelWidth);
    AddLabel(panel1, QStringLiteral("Trials :"), 11, 23);
    Label2 = AddValueLabel(panel1, ValueColumn, 23);
    AddLabel(panel1, QStringLiteral("Average result :"), 11, 54);
    Label4 = AddValueLabel(panel1, ValueColumn, 54);
    AddLabel(panel1, QStringLiteral("Standard deviation: "), 11, 85);
    Label8 = AddValueLabel(panel1, ValueColumn, 85);
    AddLabel(panel1, QStringLiteral("Average cost:"), 11, 115);
    Label6 = AddValueLabel(panel1, ValueColumn, 114);
    AddLabel(panel1, QStringLiteral("Standard deviation: "), 11, 146);
    Label10 = AddValueLabel(panel1, ValueColumn, 147);
    const QString spreadNames[] = {QStringLiteral("Min result :"), QStringLiteral("Median result :"),
                                   QStringLiteral("Max result :"), QStringLiteral("Min cost :"),
                                   QStringLiteral("Median cost :"), QStringLiteral("Max cost :")};
    for (int i = 0; i < 6; ++i) {
        const int y = 180 + i * 20 + (i >= 3 ? 8 : 0);
        AddLabel(panel1, spreadNames[i], 11, y);
        SpreadLabels[i] = AddValueLabel(panel1, ValueColumn, y);
    }
    frames_[0] = AddFrame(panel1, QRect(7, 46, 187, 61), ResultFrameColour);
    frames_[1] = AddFrame(panel1, QRect(7, 110, 187, 61), CostFrameColour);
    panel_ = panel1;
    return panel1;
}

QWidget* TFormTest::createCharts()
{
    auto* pane = new QWidget(this);
    auto* splitter2 = new QSplitter(Qt::Vertical, pane);
    splitter2->setHandleWidth(5);
    splitter2->setChildrenCollapsible(false);
    Chart1 = new QCustomPlot(splitter2);
    Chart2 = new QCustomPlot(splitter2);
    Chart1->setMinimumHeight(MinimumChartHeight);
    Chart2->setMinimumHeight(MinimumChartHeight);
    splitter2->addWidget(Chart1);
    splitter2->addWidget(Chart2);
    splitter2->setStretchFactor(0, 1);
    splitter2->setStretchFactor(1, 1);
    TrialTable = new QTableWidget(pane);
    TrialTable->setObjectName(QStringLiteral("TrialTable"));
    TrialTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TrialTable->verticalHeader()->setVisible(false);
    TrialTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TrialTable->verticalHeader()->setDefaultSectionSize(TrialTable->fontMetrics().height() + 6);
    TrialTable->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The table takes the height of the rows it shows (FitTableRows), the charts the rest.
    TrialTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(splitter2, 1);
    column->addWidget(TrialTable);
    Series1 = ConfigureChart(Chart1, ResultBarColour);
    Series2 = ConfigureChart(Chart2, CostBarColour);
    connect(Chart1, &QCustomPlot::afterLayout, this, [this] { FollowBarsIn3D(Chart1, Series1); });
    connect(Chart2, &QCustomPlot::afterLayout, this, [this] { FollowBarsIn3D(Chart2, Series2); });
    chartPane_ = pane;
    return pane;
}

int TFormTest::TableHeight(int rows) const
{
    int height = TrialTable->horizontalHeader()->sizeHint().height() + 2 * TrialTable->frameWidth() +
                 rows * TrialTable->verticalHeader()->defaultSectionSize();
    // The columns may be wider than the table: their scroll bar then takes a height of its own.
    int columns = 0;
    for (int i = 0; i < TrialTable->columnCount(); ++i)
        columns += TrialTable->columnWidth(i);
    const int room = TrialTable->width() - 2 * TrialTable->frameWidth() -
                     (rows < TrialTable->rowCount() ? TrialTable->verticalScrollBar()->sizeHint().width() : 0);
    if (columns > room)
        height += TrialTable->horizontalScrollBar()->sizeHint().height();
    return height;
}

// The table shows whole rows, never a part of one: all of them when they fit under two charts
// of a readable height, else as many as fit there (at least one), the rest a scroll away.
void TFormTest::FitTableRows()
{
    const int rows = TrialTable->rowCount();
    const int pane = chartPane_->height();
    const int forTable = std::max(pane * 45 / 100, pane - 2 * ReadableChartHeight - 10);
    const int most = std::min(forTable, pane - 2 * MinimumChartHeight - 10);
    int shown = rows;
    while (shown > 1 && TableHeight(shown) > most)
        --shown;
    TrialTable->setFixedHeight(TableHeight(std::max(shown, std::min(rows, 1))));
}

void TFormTest::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitTableRows();
}

void TFormTest::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    Item2D3D = PopupMenu1->addAction(QStringLiteral("2D/3D"));
    ItemMarks = PopupMenu1->addAction(QStringLiteral("Marks"));
    for (QAction* item : {Item2D3D, ItemMarks}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
    }
    PopupMenu1->addSeparator();
    ItemSaveCsv = PopupMenu1->addAction(QStringLiteral("Save results as CSV"));
    ItemSavePicture = PopupMenu1->addAction(QStringLiteral("Save results as a picture"));
    connect(ItemSaveCsv, &QAction::triggered, this, &TFormTest::SaveResultsAsCsv);
    connect(ItemSavePicture, &QAction::triggered, this, &TFormTest::SaveResultsAsPicture);
    // The charts take the right button for themselves; over them the window's menu opens too.
    for (QCustomPlot* chart : {Chart1, Chart2}) {
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this,
                [this, chart](const QPoint& at) { PopUpOverChart(chart, at); });
    }
}

void TFormTest::PopUpOverChart(QWidget* chart, const QPoint& at)
{
    PopupMenu1->exec(chart->mapToGlobal(at));
}

// Without its storage the window can still be shown; the trials then have nowhere to go.
void TFormTest::SetAsideStorage()
{
    try {
        TrialResults.assign(size_t(Ileprob), 0.0);
        TrialCosts.assign(size_t(Ileprob), 0);
        TrialExtras.assign(size_t(Ileprob), TrialDetails{});
        return;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    TrialResults.clear();
    TrialCosts.clear();
    TrialExtras.clear();
    Dialogs().message(this, QMessageBox::NoIcon, QStringLiteral("BLAD"), QString::fromUtf8("Brak pamięci u4854"),
                      QMessageBox::Ok);
}

void TFormTest::RecordTrial(int trialIndex, double bestLength, int64_t pokolenie, const TrialDetails& details)
{
    if (trialIndex < 0 || size_t(trialIndex) >= TrialResults.size())
        return;
    TrialResults[size_t(trialIndex)] = bestLength;
    TrialCosts[size_t(trialIndex)] = pokolenie;
    TrialExtras[size_t(trialIndex)] = details;
}

bool TFormTest::KeepFirstTrials(int count)
{
    if (count < 0 || size_t(count) > TrialResults.size())
        return false;
    Ileprob = count;
    TrialResults.resize(size_t(count));
    TrialCosts.resize(size_t(count));
    TrialExtras.resize(size_t(count));
    return true;
}

void TFormTest::showEvent(QShowEvent* event)
{
    wasShown_ = true;
    FormShow();
    QDialog::showEvent(event);
}

void TFormTest::FormShow()
{
    const TrialStatistics results = ComputeTrialStatistics(TrialResults);
    const TrialStatistics costs = ComputeTrialStatistics(TrialCosts);
    MeanResult = results.mean;
    StdDevResult = results.stdDev;
    MeanCost = costs.mean;
    StdDevCost = costs.stdDev;
    ShowFigures();
    FillCharts();
    FillTrialTable();
    // The show event comes before the window is on the screen; the columns are fitted again
    // once it is.
    QMetaObject::invokeMethod(this, &TFormTest::FillTrialTable, Qt::QueuedConnection);
}

void TFormTest::ShowFigures()
{
    Label2->setText(QString::number(Ileprob));
    Label4->setText(QString::fromStdString(tessera::Format("%.2f", MeanResult)));
    Label6->setText(QString::fromStdString(tessera::Format("%.2f", MeanCost)));
    Label8->setText(QString::fromStdString(tessera::Format("%.2f", StdDevResult)));
    Label10->setText(QString::fromStdString(tessera::Format("%.2f", StdDevCost)));
    const TrialSpread results = ComputeTrialSpread(TrialResults);
    const TrialSpread costs = ComputeTrialSpread(TrialCosts);
    const double spread[] = {results.min, results.median, results.max, costs.min, costs.median, costs.max};
    for (int i = 0; i < 6; ++i)
        SpreadLabels[i]->setText(QString::fromStdString(tessera::Format("%.2f", spread[i])));
    FitPanel();
}

// The trials as tessera-run lists them; the gap column only when the optimum is known.
void TFormTest::FillTrialTable()
{
    QStringList headers{QStringLiteral("Trial"), QStringLiteral("Seed"), QStringLiteral("Best length")};
    if (Optimum > 0.0)
        headers << QStringLiteral("Gap (%)");
    headers << QStringLiteral("Generations") << QStringLiteral("Time (s)");
    TrialTable->clear();
    TrialTable->setColumnCount(int(headers.size()));
    TrialTable->setHorizontalHeaderLabels(headers);
    TrialTable->setRowCount(int(TrialResults.size()));
    for (int row = 0; row < TrialTable->rowCount(); ++row) {
        const TrialDetails& details = TrialExtras[size_t(row)];
        const double length = TrialResults[size_t(row)];
        QStringList cells{QString::number(row + 1), QString::number(details.seed),
                          QString::fromStdString(tessera::Format("%.2f", length))};
        if (Optimum > 0.0)
            cells << QString::fromStdString(tessera::Format("%.4f", tessera::GapPercent(length, Optimum)));
        cells << QString::number(TrialCosts[size_t(row)])
              << QString::fromStdString(tessera::Format("%.3f", details.seconds));
        for (int column = 0; column < int(cells.size()); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TrialTable->setItem(row, column, item);
        }
    }
    TrialTable->resizeColumnsToContents();
    FitTableRows();
}

// Each figure is shown whole and stays clear of the frame around it: the panel widens with the
// widest figure, and the frames with it.
void TFormTest::FitPanel()
{
    std::vector<QLabel*> figures{Label2, Label4, Label6, Label8, Label10};
    figures.insert(figures.end(), std::begin(SpreadLabels), std::end(SpreadLabels));
    int widest = 0;
    for (QLabel* label : figures) {
        label->adjustSize();
        widest = std::max(widest, label->width());
    }
    const int right = ValueColumn + widest + FrameGap + FrameInset;
    panel_->setFixedWidth(std::max(PanelWidth, right));
    for (QFrame* frame : frames_)
        frame->resize(panel_->width() - 2 * FrameInset + 1, frame->height());
}

// Showing the window again draws the same figures, not a second set of bars.
void TFormTest::FillCharts()
{
    Series1->setVisible(true);
    Series2->setVisible(true);
    ChartTitle(Chart1)->setText(QStringLiteral("Results i.e. best length"));
    ChartTitle(Chart2)->setText(QStringLiteral("Cost i.e. number of generations"));
    Chart1->yAxis->setLabel(QStringLiteral("Result"));
    Chart2->yAxis->setLabel(QStringLiteral("Cost"));
    Chart1->xAxis->setLabel(QStringLiteral("Trial"));
    Chart2->xAxis->setLabel(QStringLiteral("Trial"));

    Series1->data()->clear();
    Series2->data()->clear();
    Chart1->clearItems();
    Chart2->clearItems();
    for (size_t i = 0; i < TrialResults.size(); ++i) {
        Series1->addData(double(i + 1), TrialResults[i]);
        Series2->addData(double(i + 1), double(TrialCosts[i]));
    }
    const int trials = int(TrialResults.size());
    ShowTrialsOnAxis(Chart1, trials);
    ShowTrialsOnAxis(Chart2, trials);
    Chart1->yAxis->setRange(FittedRange(TrialResults));
    Chart2->yAxis->setRange(FittedRange(std::vector<double>(TrialCosts.begin(), TrialCosts.end())));
    AddAverageLine(Chart1, MeanResult);
    AddAverageLine(Chart2, MeanCost);
    AddValueMarks(Chart1, Series1, ItemMarks->isChecked());
    AddValueMarks(Chart2, Series2, ItemMarks->isChecked());
    Chart1->replot();
    Chart2->replot();
}

void TFormTest::ItemClick(QAction* item)
{
    if (item == Item2D3D) {
        const bool threeD = !IsChart3D(Chart1);
        SetChart3D(Chart1, threeD);
        SetChart3D(Chart2, threeD);
        Item2D3D->setChecked(threeD);
        Chart1->replot();
        Chart2->replot();
    } else if (item == ItemMarks) {
        SetMarksVisible(Chart1, ItemMarks->isChecked());
        SetMarksVisible(Chart2, ItemMarks->isChecked());
    }
}

void TFormTest::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->exec(event->globalPos());
}

// ---- Saving the results -----------------------------------------------------------------------

QByteArray TFormTest::ResultsCsv() const
{
    std::vector<TrialRow> rows;
    for (size_t i = 0; i < TrialResults.size(); ++i) {
        const TrialDetails& details = TrialExtras[i];
        rows.push_back({int32_t(i + 1), details.seed, TrialResults[i], TrialCosts[i], details.bestGeneration,
                        details.seconds});
    }
    return QByteArray::fromStdString(TrialsCsvText(rows, Optimum));
}

// The window's picture at any size: the figures and the trials' table as the window draws them,
// the charts by QCustomPlot's own renderer, so SVG and PDF hold lines and text, not a bitmap.
void TFormTest::DrawResults(QCPPainter& painter, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.scale(double(size.width()) / width(), double(size.height()) / height());
    for (QWidget* part : {panel_, static_cast<QWidget*>(TrialTable)})
        part->render(&painter, part->mapTo(this, QPoint(0, 0)), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    for (QCustomPlot* chart : {Chart1, Chart2}) {
        painter.save();
        painter.translate(chart->mapTo(this, QPoint(0, 0)));
        DrawChart(chart, painter, chart->size());
        painter.restore();
    }
}

QImage TFormTest::ResultsPicture()
{
    Chart1->replot();
    Chart2->replot();
    return grab().toImage();
}

void TFormTest::SaveResultsAsCsv()
{
    DialogService::SaveAnswer answer;
    if (!csvPrompt_->Ask(QStringLiteral("Save results as CSV"), QStringLiteral("CSV (*.csv)|*.csv"),
                         QStringLiteral("csv"), QStringLiteral("results1"), answer))
        return;
    if (ConfirmOverwrite(this, answer.path, OverwriteQuestion(answer.path)))
        SaveBytes(this, answer.path, ResultsCsv());
}

void TFormTest::SaveResultsAsPicture()
{
    DialogService::SaveAnswer answer;
    if (!picturePrompt_->Ask(QStringLiteral("Save results as a picture"),
                             QStringLiteral("PNG picture (*.png)|*.png|Bitmap (*.bmp)|*.bmp|SVG drawing (*.svg)|*.svg|"
                                            "PDF document (*.pdf)|*.pdf"),
                             QStringLiteral("png"), QStringLiteral("results1"), answer))
        return;
    if (!ConfirmOverwrite(this, answer.path, OverwriteQuestion(answer.path)))
        return;
    if (answer.filterIndex == 2) {
        SaveImage(this, answer.path, ResultsPicture(), "BMP");
        return;
    }
    const PictureType type = answer.filterIndex == 3   ? PictureType::Svg
                             : answer.filterIndex == 4 ? PictureType::Pdf
                                                       : PictureType::Png;
    Chart1->replot();
    Chart2->replot();
    SavePicture(this, answer.path, type, size(), [this](QCPPainter& painter, QSize at) { DrawResults(painter, at); },
                windowTitle());
}
