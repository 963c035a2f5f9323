#pragma once
#include <QBrush>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <array>
#include <utility>

#include "views/BoundedSeries.h"
#include "views/RunView.h"

namespace tessera {
struct RunState;
}
class QAction;
class QCPAbstractPlottable;
class QCPAxis;
class QCPBarsGroup;
class QCPItemText;
class QCPLayoutGrid;
class QCustomPlot;
class QMenu;
class QTimer;
class SeriesMarks;

// The graph windows: the chart, its menu, zoom, marks, 3D view and text export, shared by the
// line graph and the bar graph.
class TWykresForm : public TRunView {
    Q_OBJECT
public:
    static constexpr int SlotCount = 10;

    ~TWykresForm() override;

    void UpdateGraph();
    void Refresh() override;
    // A bitmap of the chart or its figures as text.
    void SaveAs(SaveNamePrompt& prompt) override;
    void HideAllSeries();
    void ShowCheckedSeries();
    bool SaveGraphText(const QString& path);
    // The chart drawn at its size on a white background, for Save As.
    QImage ChartImage() const;

    // The text export, built in memory.
    virtual QString GraphText() const = 0;
    // Series k (1..5), or null.
    QCPAbstractPlottable* Series(int slot) const { return series_[slot]; }
    // The "Graph" submenu item of series k, or null.
    QAction* GraphItem(int slot) const { return items_[slot]; }
    // Undoes any zoom: the axes follow the data again.
    void UndoZoom();
    bool IsZoomed() const { return zoomed_; }
    const SeriesMarks& Marks() const { return *marks_; }
    QCustomPlot* Chart = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* Menu2D3D = nullptr;
    QAction* MenuMarks = nullptr;
    QAction* MenuLegend = nullptr;
    QAction* MenuN1 = nullptr;
    QMenu* MenuWykresy = nullptr;

protected:
    // What tells the two graphs apart once their series are made.
    struct Look {
        QString caption;
        QString axisLabel;
        QString toolTip;
        QString statusTip;
        int helpContext;
    };

    TWykresForm(tessera::RunState& run, ViewSlot& slot, QWidget* parent);
    // The last steps of building a graph, after its series: caption, axes, hints, size, and a
    // place in the parent when that is an MDI area.
    void Finish(const Look& look, QWidget* parent);

    // Takes the present population into the series.
    virtual void UpdateData() = 0;
    // Fits the axes to the data shown.
    virtual void FitDataAxes() = 0;
    // The name Save As offers.
    virtual QString SaveName() const = 0;

    void AddSeries(int slot, QCPAbstractPlottable* series, const QString& title, const QColor& colour,
                   bool shown);
    bool ItemChecked(int slot) const;
    void RegroupBars();
    QString HeaderLine(const QString& firstColumn) const;
    QString Rows(int64_t rowCount, int positionOffset) const;

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::array<QCPAbstractPlottable*, SlotCount> series_{};
    bool zoomed_ = false;
    QCPBarsGroup* barsGroup_ = nullptr;

private slots:
    void PopMenuClick(QAction* sender);

private:
    void SetUpChart();
    void SetUpLegend();
    void FitLegend();
    void SyncLegend();
    void SetUpAxes();
    void SetUpZoom();
    void FitAxes();
    void ZoomToRect(const QRect& rect);
    void AnimateZoom(const QList<QPair<QCPAxis*, QCPRange>>& moves);
    void Replot();

    std::array<QAction*, SlotCount> items_{};
    SeriesMarks* marks_ = nullptr;
    QCPLayoutGrid* legendBand_ = nullptr;  // taken out of the layout while the legend is hidden
    QBrush background_ = palette().window();
    // Redrawing costs what the points in view cost, so it is done at a screen's pace rather
    // than once per generation; the last change is always drawn.
    QTimer* replotTimer_ = nullptr;
    QElapsedTimer sinceReplot_;
};

// The line graph: five population statistics per generation.
class TLineGraphForm : public TWykresForm {
    Q_OBJECT
public:
    // A parent that is a QMdiArea takes the window as its child and shows it.
    TLineGraphForm(tessera::RunState& run, ViewSlot& slot, QWidget* parent = nullptr);

    QString GraphText() const override;
    // The gap of the best length to the run's optimum, as the note on the plot shows it; empty
    // when the optimum is not known.
    QString GapNote() const;
    // The points each series keeps before older ones are merged; clears the series. The
    // default suits any run; tests use small bounds.
    void SetPointBound(int64_t bound);
    const BoundedSeries& Store(int slot) const { return stores_[size_t(slot)]; }
    // The text export's closing note on merged points.
    static QString MergeNote(const BoundedSeries& store);

protected:
    void UpdateData() override;
    void FitDataAxes() override;
    QString SaveName() const override;

private:
    void CreateSeries();
    void CreateGapNote();
    void ShowGap(double bestLength);

    QCPItemText* gapNote_ = nullptr;  // only when the run knows its optimum
    double gapLength_ = 0.0;          // the length the note was written for
    QString gapText_;                 // the note on one line
    std::pair<QString, int> gapFitted_;  // the note and plot width the shown text was fitted to
    void FitGapNote();
    struct Bounds {
        double lo = 0, hi = 0;
        bool any = false;
    };
    std::array<Bounds, SlotCount> lineBounds_{};  // per line series, kept as points arrive
    std::array<BoundedSeries, SlotCount> stores_;
    double lastKey_ = 0;
};

// The bar graph: length, fitness and copies taken of every individual.
class TBarGraphForm : public TWykresForm {
    Q_OBJECT
public:
    // A parent that is a QMdiArea takes the window as its child and shows it.
    TBarGraphForm(tessera::RunState& run, ViewSlot& slot, QWidget* parent = nullptr);

    // The bars are filled when the window paints, not when a run is set up.
    void ShowSetUp(const tessera::DaneRec& dane) override;
    QString GraphText() const override;

protected:
    void UpdateData() override;
    void FitDataAxes() override;
    QString SaveName() const override;

private:
    void CreateSeries();
    void FitValueAxis(QCPAxis* axis, QCPRange& kept);

    QCPRange leftRange_{0, 0};   // lengths and copies; empty until bars are shown
    QCPRange rightRange_{0, 0};  // fitness
    int amountFactor_ = 0;  // N: the copy counts are drawn multiplied by it
};
