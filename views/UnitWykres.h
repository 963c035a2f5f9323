#pragma once
#include <QBrush>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiSubWindow>
#include <QString>
#include <array>

#include "views/ViewOptions.h"

namespace tessera {
struct RunState;
}
class QAction;
class QCPAbstractPlottable;
class QCPAxis;
class QCPRange;
class QCPBarsGroup;
class QCPItemText;
class QCustomPlot;
class QMenu;
class QTimer;
class SeriesMarks;

// The graph windows: kind 1 the line graph (five population statistics per generation),
// kind 2 the bar graph (length, fitness and copies taken of every individual).
class TWykresForm : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int LineGraph = 1;
    static constexpr int BarGraph = 2;
    static constexpr int SlotCount = 10;

    // A parent that is a QMdiArea takes the window as its child and shows it.
    TWykresForm(int kind /*1 line graph, 2 bar graph*/, const QString& mask, tessera::RunState& run,
                ViewSlot& slot, QWidget* parent = nullptr);
    ~TWykresForm() override;

    int Kind() const { return kind_; }
    void UpdateGraph();
    void HideAllSeries();
    void ShowCheckedSeries();
    bool SaveGraphText(const QString& path);
    // The chart drawn at its size on a white background, for Save As.
    QImage ChartImage() const;

    // The text export, built in memory.
    QString GraphText() const;
    // Series k of the mask (1..5), or null.
    QCPAbstractPlottable* Series(int slot) const { return series_[slot]; }
    // The "Graph" submenu item of series k, or null.
    QAction* GraphItem(int slot) const { return items_[slot]; }
    double StoredAxisMaximum() const { return storedAxisMax_; }
    // Undoes any zoom: the axes follow the data again.
    void UndoZoom();
    bool IsZoomed() const { return zoomed_; }
    // The line graph's note of the best length's gap to the optimum; empty when the run knows none.
    QString GapNote() const;

    QCustomPlot* Chart = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* Menu2D3D = nullptr;
    QAction* MenuMarks = nullptr;
    QAction* MenuLegend = nullptr;
    QAction* MenuN1 = nullptr;
    QMenu* MenuWykresy = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void PopMenuClick(QAction* sender);

private:
    void SetUpChart();
    void SetUpLegend();
    void FitLegend();
    void SetUpAxes();
    void SetUpZoom();
    void CreateLineSeries();
    void CreateBarSeries();
    void AddSeries(int slot, QCPAbstractPlottable* series, const QString& title, const QColor& colour,
                   bool shown);
    bool ItemChecked(int slot) const;
    void AppendLinePoints();
    void CreateGapNote();
    void ShowGap(double bestLength);
    void FillBars();
    double FillLengthBars();
    void ApplyBarAxisRule(double lmax);
    void RegroupBars();
    void FitAxes();
    void FitLineAxes();
    void FitBarAxes();
    void ZoomToRect(const QRect& rect);
    void AnimateZoom(const QList<QPair<QCPAxis*, QCPRange>>& moves);
    void Replot();
    QString HeaderLine() const;
    QString Rows(int64_t rowCount, int positionOffset) const;

    tessera::RunState& run_;
    ViewSlot& slot_;
    QCPItemText* gapNote_ = nullptr;  // only on a line graph whose run knows its optimum
    double gapLength_ = 0.0;          // the length the note was written for
    int kind_;
    QString mask_;
    double storedAxisMax_ = 1000.0;
    int amountFactor_ = 0;  // N: the copy counts are drawn multiplied by it
    std::array<QCPAbstractPlottable*, SlotCount> series_{};
    std::array<QAction*, SlotCount> items_{};
    struct Bounds {
        double lo = 0, hi = 0;
        bool any = false;
    };
    std::array<Bounds, SlotCount> lineBounds_{};  // per line series, kept as points arrive
    double lastKey_ = 0;
    bool zoomed_ = false;
    SeriesMarks* marks_ = nullptr;
    QCPBarsGroup* barsGroup_ = nullptr;
    QBrush background_ = palette().window();
    // Redrawing costs what the points in view cost, so it is done at a screen's pace rather
    // than once per generation; the last change is always drawn.
    QTimer* replotTimer_ = nullptr;
    QElapsedTimer sinceReplot_;
};
