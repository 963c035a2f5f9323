#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

#include "views/RunView.h"

namespace tessera {
struct DaneRec;
struct RunState;
}
class QAction;
class QMenu;
class QTextEdit;

// The log window: fixed-format text reports on the parameters, the cities, the distances and
// the population. Its options live on the main window so they outlive the window.
class TLogForm : public TRunView {
    Q_OBJECT
public:
    // A parent that is a QMdiArea takes the window as its child and shows it.
    TLogForm(tessera::RunState& run, ViewOptions& options, ViewSlot& slot, QWidget* parent = nullptr);

    // After a generation: the population reports chosen in the menu.
    void Refresh() override;
    // After a set-up: the input data, then the population reports.
    void ShowSetUp(const tessera::DaneRec& dane) override;
    void SaveAs(SaveNamePrompt& prompt) override;

    void ShowInputData(const tessera::DaneRec& dane);
    void ShowCitiesCoordinates();
    void ShowDistances();
    void ShowPopulation(bool force, bool genes, bool statistics, bool summary);
    void ShowBestSoFar();

    void AddLine(const QString& line);
    void AddColorLine(const QString& line, const QColor& colour);
    void AppendToLastLine(const QString& text);
    void AddVector(const QString& prefix, const int16_t* values, int count);
    void ClearAll();
    bool AskClearAll();
    bool SaveLogText(const QString& path);

    // The log's text, one line per log line.
    QString Text() const;

    // True while a long report is being written; other reports wait until it is done.
    bool Filling() const { return filling_; }
    // The work of one slice of a long report before the event loop is served again; with 0 every
    // line after the first slice is a slice of its own.
    int SliceMilliseconds = 40;

    QTextEdit* RichEdit = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PopItemPiszPopul = nullptr;
    QAction* Bestsofar1 = nullptr;
    QAction* PopItemPiszDaneWej = nullptr;
    QAction* PopItemPiszMiasta = nullptr;
    QAction* PopItemPiszOdleglosci = nullptr;
    QAction* PopItemCzcionka1 = nullptr;
    QAction* PopItemClearAll1 = nullptr;
    QAction* PopItemGeny = nullptr;
    QAction* PopItemStatys = nullptr;
    QAction* PopItemPodsum = nullptr;
    QAction* PopItemAutoShow = nullptr;

private slots:
    void PopUpMenuClick(QAction* sender);

private:
    void CreatePopupMenu();
    QAction* AddItem(QMenu* menu, const QString& caption, bool checkable = false, bool checked = false);
    void AddLines(const QStringList& lines);
    void AddBlockOfLines(const QStringList& lines);
    void WriteInSlices(const QString& report, int count, const std::function<QString(int)>& row);
    void ApplyFont();
    void CaretToEnd();
    void ScrollToEnd();

    ViewOptions& options_;
    bool empty_ = true;
    bool filling_ = false;
    bool stopFilling_ = false;  // the log was cleared while a long report was being written
};
