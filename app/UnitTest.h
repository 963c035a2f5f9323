#pragma once
#include <QDialog>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QCPBars;
class QCPPainter;
class QFrame;
class QCPItemText;
class QCustomPlot;
class QLabel;
class QMenu;
class QTableWidget;
class SaveNamePrompt;

// What a trial adds to its result and cost: the seed that repeats it, the generation that found
// its best length and the time it took, set-up included.
struct TrialDetails {
    uint32_t seed = 0;
    int64_t bestGeneration = 0;
    double seconds = 0.0;
};

// The results of a test series: filled trial by trial, shown once every trial has completed.
class TFormTest : public QDialog {
    Q_OBJECT
public:
    explicit TFormTest(int ileprob, QWidget* parent = nullptr);
    ~TFormTest() override;

    // Entry trialIndex (0-based) gets the trial's best length as its result and its
    // generation count as its cost.
    void RecordTrial(int trialIndex, double bestLength, int64_t pokolenie, const TrialDetails& details = {});
    // The series stopped after `count` trials: the window shows those alone, with their own
    // statistics. False when they were never stored.
    bool KeepFirstTrials(int count);
    // Whether the window has been shown: only then are its results worth showing again.
    bool WasShown() const { return wasShown_; }

    int Ileprob = 0;
    // Released with the window.
    std::vector<double> TrialResults;
    std::vector<int64_t> TrialCosts;
    std::vector<TrialDetails> TrialExtras;
    // The length the gaps are measured to; 0: not known, no gaps.
    double Optimum = 0.0;
    double MeanResult = 0.0;
    double MeanCost = 0.0;
    double StdDevResult = 0.0;
    double StdDevCost = 0.0;

    QLabel* Label2 = nullptr;   // trials
    QLabel* Label4 = nullptr;   // average result
    QLabel* Label6 = nullptr;   // average cost
    QLabel* Label8 = nullptr;   // deviation of the results
    QLabel* Label10 = nullptr;  // deviation of the costs
    // Min, median and max of the results, then of the costs.
    QLabel* SpreadLabels[6] = {};
    // One row per trial: trial, seed, best length, gap, generations, time.
    QTableWidget* TrialTable = nullptr;
    QCustomPlot* Chart1 = nullptr;
    QCustomPlot* Chart2 = nullptr;
    QCPBars* Series1 = nullptr;
    QCPBars* Series2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Item2D3D = nullptr;
    QAction* ItemMarks = nullptr;
    QAction* ItemSaveCsv = nullptr;
    QAction* ItemSavePicture = nullptr;

    // The columns of tessera-run --csv: one row per trial, then the summary rows.
    QByteArray ResultsCsv() const;
    // The window as shown: the figures and both charts.
    QImage ResultsPicture();
    // Ask for a name and write the file; a failure is shown naming the file.
    void SaveResultsAsCsv();
    void SaveResultsAsPicture();

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* createPanel();
    QWidget* createCharts();
    void createPopupMenu();
    void SetAsideStorage();
    void FormShow();
    void ShowFigures();
    void FitPanel();
    void DrawResults(QCPPainter& painter, QSize size);
    void FillCharts();
    void FillTrialTable();
    void FitTableRows();
    int TableHeight(int rows) const;
    void ResizeForTrials();
    void ItemClick(QAction* item);
    void PopUpOverChart(QWidget* chart, const QPoint& at);

    QWidget* panel_ = nullptr;
    QWidget* chartPane_ = nullptr;
    bool wasShown_ = false;
    QFrame* frames_[2] = {nullptr, nullptr};
    std::unique_ptr<SaveNamePrompt> csvPrompt_;
    std::unique_ptr<SaveNamePrompt> picturePrompt_;
};
