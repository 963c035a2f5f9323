#include "views/UnitWykres.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include <qcustomplot.h>

#include "services/Dialogs.h"
#include "services/SafeSave.h"
#include "services/HelpTopics.h"
#include "services/FormHelp.h"
#include "engine/Population.h"
#include "problem/Format.h"
#include "run/RunState.h"
#include "views/Chart3D.h"
#include "services/NumberText.h"
#include "views/BoundedSeries.h"
#include "views/ColouredBars.h"
#include "views/PictureFiles.h"
#include "views/SeriesMarks.h"

namespace {

const QColor GridColour(175, 175, 175);
const QColor LegendColour(192, 192, 192);
const QColor ShortestBarColour(0, 0, 255);
constexpr int AxisDecimals = 4;
constexpr double BarsWidth = 0.8;
constexpr int MinimumZoomDrag = 3;
constexpr int ReplotIntervalMs = 40;
constexpr int ZoomSteps = 4;

// Value axis labels written "#,##0.####". Lengths measured in whole numbers (a TSPLIB instance's
// metric) get whole steps and labels: an average of such lengths is fractional, but a label
// "6,859.25" would suggest lengths that no tour has.
class GroupedTicker : public QCPAxisTicker {
public:
    void SetWhole(bool whole) { whole_ = whole; }

protected:
    double getTickStep(const QCPRange& range) override
    {
        const double step = QCPAxisTicker::getTickStep(range);
        if (!whole_ || (step >= 1.0 && step == std::floor(step)))
            return step;
        // Below 10 the library's steps are 1, 2, 2.5, 5 or less than 1: the next whole one.
        for (double whole : {1.0, 2.0, 5.0, 10.0})
            if (whole >= step)
                return whole;
        return std::ceil(step);
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return ChartValueText(tick, whole_ ? 0 : AxisDecimals);
    }

private:
    bool whole_ = false;
};

// Generations and individuals are whole numbers: no ticks between them. The step is the
// smallest of 1, 2 and 5 times a power of ten that leaves room for every label along the axis.
class WholeNumberTicker : public QCPAxisTicker {
public:
    explicit WholeNumberTicker(const QCPAxis* axis) : axis_(axis) {}

protected:
    // Grouped as the value axis and the status bar write numbers: "40,000".
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return ChartValueText(tick, 0); }

    double getTickStep(const QCPRange& range) override
    {
        const QFontMetrics metrics(axis_->tickLabelFont());
        const double widest = std::max(std::fabs(range.lower), std::fabs(range.upper));
        const int labelWidth = metrics.horizontalAdvance(ChartValueText(std::ceil(widest), 0)) + LabelGap;
        // Ticks are placed before the layout settles, so the axis length is taken from the
        // chart's present width less the margins beside the plot.
        const QCPAxisRect* rect = axis_->axisRect();
        const int length =
            std::max(axis_->parentPlot()->viewport().width() - rect->margins().left() - rect->margins().right(), 1);
        usedLength_ = length;
        // The step whose labels are one label's width (and a gap) apart.
        const double exact = std::max(1.0, range.size() * labelWidth / length);
        const double magnitude = std::pow(10.0, std::floor(std::log10(exact)));
        for (double mantissa : {1.0, 2.0, 5.0, 10.0})
            if (mantissa * magnitude >= exact * (1 - 1e-9))
                return mantissa * magnitude;
        return 10 * magnitude;
    }

public:
    // The axis length the last ticks were spaced for.
    int UsedLength() const { return usedLength_; }

private:
    static constexpr int LabelGap = 12;
    const QCPAxis* axis_;
    int usedLength_ = 0;
};

// A legend entry whose title wraps onto further lines when the chart is narrower than it.
class WrappingLegendItem : public QCPPlottableLegendItem {
public:
    WrappingLegendItem(QCPLegend* legend, QCPAbstractPlottable* series) : QCPPlottableLegendItem(legend, series) {}

    // The widest the title may be; 0 keeps it on one line.
    void SetTextWidth(int width) { textWidth_ = width; }

    QSize minimumOuterSizeHint() const override
    {
        const QRect text = TextRect(QFontMetrics(getFont()));
        const QSize icon = mParentLegend->iconSize();
        return QSize(icon.width() + mParentLegend->iconTextPadding() + text.width() + mMargins.left() + mMargins.right(),
                     std::max(text.height(), icon.height()) + mMargins.top() + mMargins.bottom());
    }

protected:
    void draw(QCPPainter* painter) override
    {
        painter->setFont(getFont());
        painter->setPen(QPen(getTextColor()));
        const QSize icon = mParentLegend->iconSize();
        const QRect text = TextRect(painter->fontMetrics());
        painter->drawText(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y(), text.width(),
                          std::max(text.height(), icon.height()), Flags(), mPlottable->name());
        const QRect iconRect(mRect.topLeft(), icon);
        // The icon as the library draws it; its one-line title is clipped away.
        painter->save();
        painter->setClipRect(iconRect, Qt::IntersectClip);
        QCPPlottableLegendItem::draw(painter);
        painter->restore();
    }

private:
    int Flags() const { return textWidth_ > 0 ? Qt::TextWordWrap : Qt::TextDontClip; }
    QRect TextRect(const QFontMetrics& metrics) const
    {
        return metrics.boundingRect(0, 0, textWidth_, mParentLegend->iconSize().height(), Flags(), mPlottable->name());
    }

    int textWidth_ = 0;
};

struct SeriesDefinition {
    int slot;
    QString title;
    QColor colour;
    bool shown;
};

// The bars' values with a twentieth of their spread above and below, not below 0 when they are
// all positive (lengths and copies never are).
QCPRange FittedBarRange(double lo, double hi)
{
    if (!(hi > lo)) {
        const double pad = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
        return QCPRange(lo - pad, hi + pad);
    }
    const double margin = (hi - lo) / 20;
    return QCPRange(lo >= 0 ? std::max(0.0, lo - margin) : lo - margin, hi + margin);
}

QCPRange Padded(double lo, double hi)
{
    if (hi > lo)
        return QCPRange(lo, hi);
    const double pad = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
    return QCPRange(lo - pad, hi + pad);
}

}  // namespace

TWykresForm::TWykresForm(tessera::RunState& run, ViewSlot& slot, QWidget* parent) : TRunView(run, slot, parent)
{
    slot_.open = true;
    setAttribute(Qt::WA_DeleteOnClose);
    SetUpChart();
}

void TWykresForm::Finish(const Look& look, QWidget* parent)
{
    setWindowTitle(look.caption);
    Chart->xAxis->setLabel(look.axisLabel);
    SyncLegend();
    FitAxes();
    Chart->setToolTip(look.toolTip);
    Chart->setStatusTip(look.statusTip);
    InstallHelpKey(this, look.helpContext);
    resize(397, 271);
    if (auto* area = qobject_cast<QMdiArea*>(parent)) {
        area->addSubWindow(this);
        show();
    }
}

TLineGraphForm::TLineGraphForm(tessera::RunState& run, ViewSlot& slot, QWidget* parent)
    : TWykresForm(run, slot, parent)
{
    CreateSeries();
    CreateGapNote();
    Finish({QStringLiteral("LineGraph"), QStringLiteral("Population no."),
            QStringLiteral("Fitness and length per generation; drag to zoom, right-click for Legend, 2D/3D, Marks, Graph"),
            QStringLiteral("LineGraph: one point per generation; drag right and down to zoom, up or left to undo (F1: help)"),
            HelpContext::LineGraph},
           parent);
}

TBarGraphForm::TBarGraphForm(tessera::RunState& run, ViewSlot& slot, QWidget* parent)
    : TWykresForm(run, slot, parent)
{
    const int32_t cities = run_.Populacja ? run_.Populacja->View().Ilemiast : run_.Dane.Ilemiast;
    amountFactor_ = cities * 500 / 5;
    CreateSeries();
    Finish({QStringLiteral("BarGraph"), QStringLiteral("individual"),
            QStringLiteral("Length, fitness and copies of each individual; drag to zoom, right-click for Legend, 2D/3D, Marks, Graph"),
            QStringLiteral("BarGraph: one bar per individual of the present generation (F1: help)"),
            HelpContext::BarGraph},
           parent);
}

TWykresForm::~TWykresForm()
{
    // The band goes back into the layout, which owns it and the legend, so the chart frees it.
    QCPLayoutGrid* layout = Chart->plotLayout();
    if (!(layout->hasElement(0, 0) && layout->element(0, 0) == legendBand_)) {
        layout->insertRow(0);
        layout->addElement(0, 0, legendBand_);
    }
}

void TWykresForm::SetUpChart()
{
    Chart = new QCustomPlot(this);
    setWidget(Chart);
    Chart->setBackground(background_);
    Chart->installEventFilter(this);
    Chart->setNoAntialiasingOnDrag(true);
    Chart->setNotAntialiasedElements(QCP::aeAll);
    SetUpLegend();
    SetUpAxes();
    SetUpZoom();
    marks_ = new SeriesMarks(Chart);
    replotTimer_ = new QTimer(this);
    replotTimer_->setSingleShot(true);
    connect(replotTimer_, &QTimer::timeout, this, [this] {
        sinceReplot_.start();
        Chart->replot(QCustomPlot::rpQueuedReplot);
    });

    // A drawing whose layout moved the plot's sides spaced the bottom ticks for the old width:
    // draw once more with the settled one.
    connect(Chart, &QCustomPlot::afterReplot, this, [this] {
        auto ticker = Chart->xAxis->ticker().dynamicCast<WholeNumberTicker>();
        if (ticker && ticker->UsedLength() != Chart->axisRect()->width())
            Chart->replot(QCustomPlot::rpQueuedReplot);
    });

    PopupMenu = new QMenu(this);
    MenuLegend = PopupMenu->addAction(QStringLiteral("Legend"));
    Menu2D3D = PopupMenu->addAction(QStringLiteral("2D/3D"));
    MenuMarks = PopupMenu->addAction(QStringLiteral("Marks"));
    MenuN1 = PopupMenu->addSeparator();
    MenuWykresy = PopupMenu->addMenu(QStringLiteral("Graph"));
    for (QAction* item : {MenuLegend, Menu2D3D, MenuMarks}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { PopMenuClick(item); });
    }
    MenuLegend->setChecked(true);
    Chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(Chart->mapToGlobal(pos)); });
}

// The legend sits in a band of its own above the plot, centred, one entry after another.
void TWykresForm::SetUpLegend()
{
    auto* band = new QCPLayoutGrid;
    legendBand_ = band;
    Chart->plotLayout()->insertRow(0);
    Chart->plotLayout()->addElement(0, 0, band);
    Chart->plotLayout()->setRowStretchFactor(0, 0.001);
    Chart->plotLayout()->setRowSpacing(1);
    band->addElement(0, 0, new QCPLayoutElement(Chart));
    band->addElement(0, 1, Chart->legend);
    band->addElement(0, 2, new QCPLayoutElement(Chart));
    band->setColumnStretchFactors({1, 0.001, 1});
    band->setColumnSpacing(0);  // the legend may take the chart's whole width
    Chart->legend->setFillOrder(QCPLegend::foColumnsFirst);
    Chart->legend->setBrush(LegendColour);
    Chart->legend->setBorderPen(Qt::NoPen);
    Chart->legend->setMargins(QMargins(4, 1, 4, 1));
    Chart->legend->setRowSpacing(0);
    Chart->legend->setIconSize(QSize(20, 8));
    Chart->plotLayout()->setMargins(QMargins(0, 2, 0, 0));
}

void TWykresForm::SetUpAxes()
{
    QCPAxis* left = Chart->yAxis;
    QCPAxis* bottom = Chart->xAxis;
    for (QCPAxis* axis : {left, bottom}) {
        axis->setBasePen(QPen(Qt::black, 1));
        axis->setSubTicks(false);
        axis->grid()->setPen(QPen(GridColour, 1, Qt::SolidLine));
    }
    left->setTicker(QSharedPointer<QCPAxisTicker>(new GroupedTicker));
    bottom->setTicker(QSharedPointer<QCPAxisTicker>(new WholeNumberTicker(bottom)));
    // The top axis only frames the plot; the right one frames it too, and carries the scale of
    // the series drawn against it (the line graph's fitness series) while one is shown.
    for (QCPAxis* frame : {Chart->xAxis2, Chart->yAxis2}) {
        frame->setVisible(true);
        frame->setBasePen(QPen(Qt::black, 1));
        frame->setTicks(false);
        frame->setTickLabels(false);
        frame->setSubTicks(false);
    }
    Chart->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new GroupedTicker));
    Chart->axisRect()->setMinimumMargins(QMargins(0, 0, 0, 0));
}

// Dragging right and down zooms into the band; dragging back up or left undoes the zoom.
void TWykresForm::SetUpZoom()
{
    Chart->setSelectionRectMode(QCP::srmCustom);
    connect(Chart->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& band, QMouseEvent*) { ZoomToRect(band); });
}

void TWykresForm::ZoomToRect(const QRect& band)
{
    const int dx = band.right() - band.left();
    const int dy = band.bottom() - band.top();
    if (std::abs(dx) < MinimumZoomDrag && std::abs(dy) < MinimumZoomDrag)
        return;
    if (dx <= 0 || dy <= 0) {
        UndoZoom();
        return;
    }
    zoomed_ = true;
    const QRectF target = band.normalized();
    QList<QPair<QCPAxis*, QCPRange>> moves;
    for (QCPAxis* axis : Chart->axisRect()->axes()) {
        const bool horizontal = axis->orientation() == Qt::Horizontal;
        const double a = axis->pixelToCoord(horizontal ? target.left() : target.top());
        const double b = axis->pixelToCoord(horizontal ? target.right() : target.bottom());
        moves << qMakePair(axis, QCPRange(std::min(a, b), std::max(a, b)));
    }
    AnimateZoom(moves);
}

// The axes reach the band in a few drawn steps, so the eye follows where the view went.
void TWykresForm::AnimateZoom(const QList<QPair<QCPAxis*, QCPRange>>& moves)
{
    QList<QCPRange> starts;
    for (const auto& move : moves)
        starts << move.first->range();
    for (int step = 1; step <= ZoomSteps; ++step) {
        const double t = double(step) / ZoomSteps;
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const QCPRange& from = starts[i];
            const QCPRange& to = moves[i].second;
            moves[i].first->setRange(from.lower + (to.lower - from.lower) * t, from.upper + (to.upper - from.upper) * t);
        }
        if (step < ZoomSteps)
            Chart->replot(QCustomPlot::rpImmediateRefresh);
    }
    Replot();
}

void TWykresForm::UndoZoom()
{
    zoomed_ = false;
    FitAxes();
    Replot();
}

void TLineGraphForm::CreateSeries()
{
    const QList<SeriesDefinition> definitions{
        {1, QStringLiteral("Variation"), QColor(255, 255, 0), false},
        {2, QStringLiteral("Average fitness"), QColor(255, 0, 0), false},
        {3, QStringLiteral("Best fitness"), QColor(128, 0, 128), false},
        {5, QStringLiteral("Average length"), QColor(0, 255, 255), true},
        {4, QStringLiteral("Best length"), QColor(0, 0, 255), true},
    };
    for (const SeriesDefinition& definition : definitions) {
        try {
            // Fitness values are far smaller than lengths: they get the right-hand axis.
            QCPAxis* valueAxis = definition.slot <= 3 ? Chart->yAxis2 : Chart->yAxis;
            QCPGraph* graph = Chart->addGraph(Chart->xAxis, valueAxis);
            graph->setLineStyle(QCPGraph::lsLine);
            graph->setScatterStyle(QCPScatterStyle::ssNone);
            graph->setAdaptiveSampling(true);
            graph->setPen(QPen(definition.colour, 1));
            AddSeries(definition.slot, graph, definition.title, definition.colour, definition.shown);
        } catch (const std::bad_alloc&) {
            Dialogs().message(this, QMessageBox::NoIcon, QStringLiteral("Blad h843"), QStringLiteral("Memory Error"),
                              QMessageBox::Ok);
        }
    }
}

// A note in the plot's top right corner: the gap of the best length to the optimum. It is
// rewritten only when the best length changes.
void TLineGraphForm::CreateGapNote()
{
    if (run_.optimum <= 0.0)
        return;
    gapNote_ = new QCPItemText(Chart);
    gapNote_->setClipToAxisRect(true);
    gapNote_->position->setType(QCPItemPosition::ptAxisRectRatio);
    gapNote_->position->setCoords(0.99, 0.03);
    gapNote_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    gapNote_->setColor(QColor(0, 0, 255));
    gapNote_->setBrush(QBrush(QColor(255, 255, 255, 210)));
    gapNote_->setPadding(QMargins(3, 1, 3, 1));
    connect(Chart, &QCustomPlot::beforeReplot, this, &TLineGraphForm::FitGapNote);
}

void TLineGraphForm::ShowGap(double bestLength)
{
    if (gapNote_ == nullptr || bestLength == gapLength_)
        return;
    gapLength_ = bestLength;
    gapText_ = QString::fromStdString(tessera::Format("Best length gap: %.2f%%", tessera::GapPercent(bestLength, run_.optimum)));
    FitGapNote();
}

// A plot too narrow for the note on one line shows it on two, rather than cut at the left.
// Measured again only when the note or the plot's width has changed, not at every replot.
void TLineGraphForm::FitGapNote()
{
    if (gapNote_ == nullptr || gapText_.isEmpty())
        return;
    const int plotWidth = Chart->axisRect()->width();
    if (gapFitted_ == std::make_pair(gapText_, plotWidth))
        return;
    gapFitted_ = {gapText_, plotWidth};
    const QMargins padding = gapNote_->padding();
    const int wanted = QFontMetrics(gapNote_->font()).horizontalAdvance(gapText_) + padding.left() + padding.right();
    const QString text = wanted <= plotWidth * 0.98 ? gapText_ : QString(gapText_).replace(QStringLiteral("gap: "), QStringLiteral("gap:\n"));
    if (gapNote_->text() != text)
        gapNote_->setText(text);
}

QString TLineGraphForm::GapNote() const
{
    return gapText_;
}

void TBarGraphForm::CreateSeries()
{
    const QList<SeriesDefinition> definitions{
        {1, QStringLiteral("Length"), QColor(50, 140, 255), true},
        {2, QStringLiteral("Fitness"), QColor(255, 0, 0), false},
        {3, QStringLiteral("Amount of ind. taken to the next popul. x ") + QString::number(amountFactor_),
         QColor(255, 255, 0), false},
    };
    barsGroup_ = new QCPBarsGroup(Chart);
    for (const SeriesDefinition& definition : definitions) {
        try {
            // Fitness values are far smaller than lengths: they get the right-hand axis.
            QCPAxis* valueAxis = definition.slot == 2 ? Chart->yAxis2 : Chart->yAxis;
            auto* bars = new ColouredBars(Chart->xAxis, valueAxis);
            bars->setPen(Qt::NoPen);
            bars->setBrush(definition.colour);
            bars->setBaseValue(0);
            bars->setWidthType(QCPBars::wtPlotCoords);
            AddSeries(definition.slot, bars, definition.title, definition.slot == 1 ? ShortestBarColour : definition.colour, definition.shown);
        } catch (const std::bad_alloc&) {
            Dialogs().message(this, QMessageBox::NoIcon, QStringLiteral("Blad h7456"), QStringLiteral("Memory Error"),
                              QMessageBox::Ok);
        }
    }
    RegroupBars();
}

void TWykresForm::AddSeries(int slot, QCPAbstractPlottable* series, const QString& title, const QColor& markColour,
                            bool shown)
{
    series->setName(title);
    series->setVisible(shown);
    marks_->SetMarkColour(series, markColour);
    series_[slot] = series;
    QAction* item = MenuWykresy->addAction(title);
    item->setCheckable(true);
    item->setChecked(shown);
    connect(item, &QAction::triggered, this, [this, item] { PopMenuClick(item); });
    items_[slot] = item;
}

bool TWykresForm::ItemChecked(int slot) const { return items_[slot] && items_[slot]->isChecked(); }

void TWykresForm::UpdateGraph()
{
    if (!run_.Populacja)
        return;
    UpdateData();
    Replot();
}

void TWykresForm::Refresh()
{
    UpdateGraph();
}

void TLineGraphForm::UpdateData()
{
    const tessera::GenerationView p = run_.Populacja->View();
    const double x = double(p.Pokolenie);
    const bool hasBest = p.HasBest();
    // One point per generation: updates that find the generation unchanged (paints, refreshes,
    // the set-up's update before the first generation) rewrite its point instead of adding one.
    auto append = [&](int slot, double y) {
        auto* graph = static_cast<QCPGraph*>(series_[slot]);
        if (!graph)
            return;
        stores_[slot].Add(*graph->data(), x, y);
        Bounds& b = lineBounds_[slot];
        b.lo = b.any ? std::min(b.lo, y) : y;
        b.hi = b.any ? std::max(b.hi, y) : y;
        b.any = true;
    };
    append(1, p.Warfitness);
    append(2, p.Meanfitness);
    if (hasBest) {
        append(3, p.FitnessOfBest());
        append(4, p.LengthOfBest());
        ShowGap(p.LengthOfBest());
    }
    append(5, p.Meanlength);
    lastKey_ = std::max(lastKey_, x);
    if (!zoomed_)
        FitDataAxes();
}

void TBarGraphForm::UpdateData()
{
    const bool minimized = isMinimized();
    const tessera::GenerationView p = run_.Populacja->View();
    const int count = minimized ? 0 : p.Ileosobnikow;
    QVector<double> keys(count);
    for (int i = 0; i < count; ++i)
        keys[i] = i;
    auto fill = [&](int slot, auto value) {
        auto* bars = static_cast<ColouredBars*>(series_[slot]);
        if (!bars)
            return;
        QVector<double> values(count);
        for (int i = 0; i < count; ++i)
            values[i] = value(size_t(i));
        bars->setData(keys, values, true);
    };
    fill(2, [&](size_t i) { return p.Fitness[i]; });
    fill(3, [&](size_t i) { return double(p.Lot[i]) * amountFactor_; });
    fill(1, [&](size_t i) { return p.Length[i]; });
    if (auto* lengths = static_cast<ColouredBars*>(series_[1])) {
        const bool hasBest = p.HasBest();
        QVector<QColor> colours(count);
        for (int i = 0; i < count; ++i)
            if (hasBest && p.Length[size_t(i)] == p.LengthOfBest())
                colours[i] = ShortestBarColour;
        lengths->SetPointColours(colours);
    }
    if (!zoomed_)
        FitDataAxes();
}

void TWykresForm::RegroupBars()
{
    if (!barsGroup_)
        return;
    barsGroup_->clear();
    QList<QCPBars*> shown;
    for (QCPAbstractPlottable* series : series_)
        if (auto* bars = qobject_cast<QCPBars*>(series); bars && bars->visible())
            shown << bars;
    for (QCPBars* bars : shown) {
        bars->setWidth(BarsWidth / double(shown.size()));
        bars->setBarsGroup(barsGroup_);
    }
}

void TWykresForm::FitAxes()
{
    if (zoomed_)
        return;
    FitDataAxes();
}

// Kept from the bounds gathered as points arrive, so it costs the same however long the run.
void TLineGraphForm::FitDataAxes()
{
    Chart->xAxis->setRange(Padded(0, lastKey_));
    bool rightInUse = false;
    for (QCPAxis* axis : {Chart->yAxis, Chart->yAxis2}) {
        Bounds all;
        for (int slot = 0; slot < SlotCount; ++slot) {
            const Bounds& b = lineBounds_[slot];
            if (!series_[slot] || !series_[slot]->visible() || series_[slot]->valueAxis() != axis)
                continue;
            rightInUse = rightInUse || axis == Chart->yAxis2;
            if (!b.any)
                continue;
            all.lo = all.any ? std::min(all.lo, b.lo) : b.lo;
            all.hi = all.any ? std::max(all.hi, b.hi) : b.hi;
            all.any = true;
        }
        // The values span 5 % to 95 % of the plot's height, so the extreme lines stay clear of the
        // frame; whole lengths keep at least one unit beyond them, so lengths a unit apart still
        // lie between whole ticks, never on the frame.
        const bool whole = axis == Chart->yAxis && run_.metric != tessera::Metric::Plane;
        if (auto ticker = axis->ticker().dynamicCast<GroupedTicker>())
            ticker->SetWhole(whole);
        if (all.any) {
            const QCPRange range = Padded(all.lo, all.hi);
            const double margin = std::max(range.size() / 18, whole ? 1.0 : 0.0);
            axis->setRange(range.lower - margin, range.upper + margin);
        }
    }
    Chart->yAxis2->setTicks(rightInUse);
    Chart->yAxis2->setTickLabels(rightInUse);
}

void TBarGraphForm::FitDataAxes()
{
    const int count = run_.Populacja ? run_.Populacja->View().Ileosobnikow : 1;
    Chart->xAxis->setRange(-0.5, std::max(count, 1) - 0.5);
    // Lengths (of a TSPLIB instance) and copies are whole numbers.
    if (auto ticker = Chart->yAxis->ticker().dynamicCast<GroupedTicker>())
        ticker->SetWhole(run_.metric != tessera::Metric::Plane);
    FitValueAxis(Chart->yAxis, leftRange_);
    const bool fitnessShown = series_[2] && series_[2]->visible();
    if (fitnessShown)
        FitValueAxis(Chart->yAxis2, rightRange_);
    Chart->yAxis2->setTicks(fitnessShown);
    Chart->yAxis2->setTickLabels(fitnessShown);
}

// The axis spans the shown bars drawn against it, from the lowest to the highest with a
// margin, and stays put from one generation to the next while they fit in it and fill at least
// half of it, so the bars neither jump nor shrink into a corner as the run goes on. Empty bars
// (a minimized window) leave it as it is.
void TBarGraphForm::FitValueAxis(QCPAxis* axis, QCPRange& kept)
{
    double lo = 0, hi = 0;
    bool any = false;
    for (QCPAbstractPlottable* series : series_) {
        auto* bars = qobject_cast<QCPBars*>(series);
        if (!bars || !bars->visible() || bars->valueAxis() != axis)
            continue;
        for (const QCPBarsData& bar : *bars->data()) {
            lo = any ? std::min(lo, bar.value) : bar.value;
            hi = any ? std::max(hi, bar.value) : bar.value;
            any = true;
        }
    }
    if (any && !(kept.size() > 0 && kept.contains(lo) && kept.contains(hi) && hi - lo >= kept.size() / 2))
        kept = FittedBarRange(lo, hi);
    if (kept.size() > 0)
        axis->setRange(kept);
}

void TWykresForm::Replot()
{
    if (replotTimer_->isActive())
        return;
    const qint64 since = sinceReplot_.isValid() ? sinceReplot_.elapsed() : ReplotIntervalMs;
    replotTimer_->start(int(std::max<qint64>(0, ReplotIntervalMs - since)));
}

void TWykresForm::HideAllSeries()
{
    for (QCPAbstractPlottable* series : series_)
        if (series)
            series->setVisible(false);
    RegroupBars();
    SyncLegend();
    FitAxes();
    Replot();
}

void TWykresForm::ShowCheckedSeries()
{
    for (int slot = 0; slot < SlotCount; ++slot)
        if (series_[slot])
            series_[slot]->setVisible(ItemChecked(slot));
    RegroupBars();
    SyncLegend();
    FitAxes();
    Replot();
}

void TWykresForm::PopMenuClick(QAction* sender)
{
    if (sender == Menu2D3D) {
        SetChart3D(Chart, !IsChart3D(Chart));
        Menu2D3D->setChecked(IsChart3D(Chart));
    } else if (sender == MenuLegend) {
        SyncLegend();
    } else if (sender == MenuMarks) {
        marks_->SetShown(MenuMarks->isChecked());
    } else {
        const auto slot = std::find(items_.begin(), items_.end(), sender) - items_.begin();
        if (slot >= SlotCount)
            return;
        series_[slot]->setVisible(sender->isChecked());
        RegroupBars();
        SyncLegend();
        UndoZoom();
    }
    Replot();
    repaint();
}

void TWykresForm::paintEvent(QPaintEvent* event)
{
    QMdiSubWindow::paintEvent(event);
    UpdateGraph();
}

QImage TWykresForm::ChartImage() const
{
    Chart->setBackground(Qt::white);
    Chart->toPixmap(Chart->width(), Chart->height());  // settles the layout the ticks depend on
    const QImage image = Chart->toPixmap(Chart->width(), Chart->height()).toImage();
    Chart->setBackground(background_);
    return image;
}

// The legend lists the series shown, in the order they were made; hidden, or with nothing to
// list, it gives its band back to the plot.
void TWykresForm::SyncLegend()
{
    QCPLegend* legend = Chart->legend;
    legend->clearItems();
    for (int i = 0; i < Chart->plottableCount(); ++i)
        if (QCPAbstractPlottable* series = Chart->plottable(i); series->visible())
            legend->addItem(new WrappingLegendItem(legend, series));
    const bool shown = MenuLegend->isChecked() && legend->itemCount() > 0;
    legend->setVisible(shown);
    QCPLayoutGrid* layout = Chart->plotLayout();
    const bool inLayout = layout->hasElement(0, 0) && layout->element(0, 0) == legendBand_;
    if (shown && !inLayout) {
        layout->insertRow(0);
        layout->addElement(0, 0, legendBand_);
        layout->setRowStretchFactor(0, 0.001);
    } else if (!shown && inLayout) {
        layout->take(legendBand_);
        layout->simplify();
    }
    FitLegend();
}

// As many legend entries side by side as the chart's width takes; the rest wrap below.
void TWykresForm::FitLegend()
{
    QCPLegend* legend = Chart->legend;
    const int count = legend->itemCount();
    for (int i = 0; i < count; ++i)
        if (auto* item = dynamic_cast<WrappingLegendItem*>(legend->item(i)))
            item->SetTextWidth(0);
    int columns = std::max(count, 1);
    for (; columns > 1; --columns) {
        legend->setWrap(columns);
        legend->setFillOrder(QCPLegend::foColumnsFirst, true);
        if (legend->minimumOuterSizeHint().width() <= Chart->width())
            return;
    }
    legend->setWrap(columns);
    legend->setFillOrder(QCPLegend::foColumnsFirst, true);
    // One entry a line and still too wide: the long titles wrap within the chart's width.
    if (legend->minimumOuterSizeHint().width() <= Chart->width())
        return;
    const int room = Chart->width() - legend->margins().left() - legend->margins().right() -
                     legend->iconSize().width() - legend->iconTextPadding() - 4;
    for (int i = 0; i < count; ++i)
        if (auto* item = dynamic_cast<WrappingLegendItem*>(legend->item(i)))
            item->SetTextWidth(std::max(room, 40));
}

bool TWykresForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Chart && event->type() == QEvent::Resize)
        FitLegend();
    // Only the left button draws the rubber band; a right click opens the menu and must not
    // leave a band following the pointer.
    if (watched == Chart && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
        Chart->setSelectionRectMode(QCP::srmNone);
        QTimer::singleShot(0, this, [this] { Chart->setSelectionRectMode(QCP::srmCustom); });
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

QString TWykresForm::HeaderLine(const QString& firstColumn) const
{
    QString line = firstColumn;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (series_[slot] && ItemChecked(slot))
            line += QStringLiteral(", ") + series_[slot]->name().trimmed();
    return line + QLatin1Char('\n');
}

namespace {

// The value at a data position of a series, or nothing past its end.
std::optional<double> ValueAt(const QCPAbstractPlottable* series, int64_t position)
{
    if (auto* graph = qobject_cast<const QCPGraph*>(series))
        return position < graph->data()->size() ? std::optional(graph->data()->at(int(position))->value) : std::nullopt;
    if (auto* bars = qobject_cast<const QCPBars*>(series))
        return position < bars->data()->size() ? std::optional(bars->data()->at(int(position))->value) : std::nullopt;
    return std::nullopt;
}

}  // namespace

// Row i holds each series' value at position positionOffset + i; a series that has no such
// point leaves its place in the row empty.
QString TWykresForm::Rows(int64_t rowCount, int positionOffset) const
{
    QString text;
    for (int64_t i = 0; i < rowCount; ++i) {
        std::string row = tessera::Format("%lld ", static_cast<long long>(i));
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (!series_[slot] || !ItemChecked(slot))
                continue;
            const std::optional<double> value = ValueAt(series_[slot], i + positionOffset);
            row += value ? tessera::Format("%f ", *value) : std::string(" ");
        }
        text += QString::fromStdString(row) + QLatin1Char('\n');
    }
    return text;
}

// Row i holds each series' point for generation i; a generation a series has no point for
// leaves its place in the row empty. Once the store merged points, the rows are the
// generations some series kept a point for, and a closing note says what was merged.
QString TLineGraphForm::GraphText() const
{
    const std::optional<tessera::GenerationView> p = tessera::CurrentGeneration(run_);
    QList<const QCPGraph*> shown;
    const BoundedSeries* merged = nullptr;
    for (int slot = 0; slot < SlotCount; ++slot) {
        auto* graph = qobject_cast<const QCPGraph*>(series_[slot]);
        if (!graph || !ItemChecked(slot))
            continue;
        shown << graph;
        if (stores_[slot].Merged() && (!merged || stores_[slot].SpanWidth() > merged->SpanWidth()))
            merged = &stores_[slot];
    }
    QString text = HeaderLine(QStringLiteral("Generation"));
    auto addRow = [&](double generation) {
        std::string row = tessera::Format("%lld ", static_cast<long long>(generation));
        for (const QCPGraph* graph : shown) {
            const auto point = graph->data()->findBegin(generation, false);
            const bool found = point != graph->data()->constEnd() && point->key == generation;
            row += found ? tessera::Format("%f ", point->value) : std::string(" ");
        }
        text += QString::fromStdString(row) + QLatin1Char('\n');
    };
    if (!merged) {
        const int64_t rowCount = p ? p->Pokolenie + 1 : 0;
        for (int64_t i = 0; i < rowCount; ++i)
            addRow(double(i));
        return text;
    }
    std::vector<double> generations;
    for (const QCPGraph* graph : shown)
        for (const QCPGraphData& point : *graph->data())
            generations.push_back(point.key);
    std::sort(generations.begin(), generations.end());
    generations.erase(std::unique(generations.begin(), generations.end()), generations.end());
    for (double generation : generations)
        addRow(generation);
    return text + MergeNote(*merged);
}

QString TLineGraphForm::MergeNote(const BoundedSeries& store)
{
    return QString::fromStdString(tessera::Format(
        "# Points merged: a series keeps at most %lld points; they were first merged at generation %lld, last at "
        "generation %lld.\n"
        "# Generations 0 to %lld keep, of every %lld generations (0 to %lld, %lld to %lld, ...), only the point of the "
        "lowest and the point of the highest value of each series, so the curve's envelope is exact; the other rows "
        "are left out. From generation %lld on every generation is kept.\n",
        static_cast<long long>(store.Bound()), static_cast<long long>(store.FirstMergeAt()),
        static_cast<long long>(store.LastMergeAt()), static_cast<long long>(store.MergedUntil()) - 1,
        static_cast<long long>(store.SpanWidth()), static_cast<long long>(store.SpanWidth() - 1),
        static_cast<long long>(store.SpanWidth()), static_cast<long long>(2 * store.SpanWidth() - 1),
        static_cast<long long>(store.MergedUntil())));
}

void TLineGraphForm::SetPointBound(int64_t bound)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        stores_[slot] = BoundedSeries(bound);
        if (auto* graph = qobject_cast<QCPGraph*>(series_[slot]))
            graph->data()->clear();
    }
}

QString TBarGraphForm::GraphText() const
{
    const std::optional<tessera::GenerationView> p = tessera::CurrentGeneration(run_);
    return HeaderLine(QStringLiteral("Individual")) + Rows(p ? p->Ileosobnikow : 0, 0);
}

bool TWykresForm::SaveGraphText(const QString& path) { return SaveBytes(this, path, GraphText().toUtf8()); }

QString TLineGraphForm::SaveName() const
{
    return QStringLiteral("l_graph1");
}

QString TBarGraphForm::SaveName() const
{
    return QStringLiteral("b_graph1");
}

void TBarGraphForm::ShowSetUp(const tessera::DaneRec&)
{
}

void TWykresForm::SaveAs(SaveNamePrompt& prompt)
{
    DialogService::SaveAnswer answer;
    if (!prompt.Ask(QStringLiteral("Save Graph as ..."),
                    QStringLiteral("Bitmap (*.bmp)|*.bmp|Text (*.txt)|*.txt|") + PictureTypesFilter(),
                    QStringLiteral("bmp"), SaveName(), answer))
        return;
    QWidget* parent = prompt.Parent();
    if (const std::optional<PictureType> type = PictureTypeOfEntry(answer.filterIndex, 3)) {
        if (ConfirmOverwrite(parent, answer.path, OverwriteQuestion(answer.path)))
            SavePicture(parent, answer.path, *type, Chart->size(),
                        [this](QCPPainter& painter, QSize size) { DrawChart(Chart, painter, size); }, windowTitle());
        return;
    }
    if (answer.filterIndex == 2) {
        const QString& target = answer.path;  // ends in .txt: the type settled it
        if (ConfirmOverwrite(parent, target, OverwriteQuestion(target)))
            SaveGraphText(target);
        return;
    }
    if (ConfirmOverwrite(parent, answer.path, OverwriteQuestion(answer.path)))
        SaveImage(parent, answer.path, ChartImage());
}
