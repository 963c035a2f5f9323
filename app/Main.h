#pragma once
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "services/Dialogs.h"
#include "forms/Formularz.h"
#include "problem/Dane.h"
#include "run/RunState.h"
#include "views/ViewOptions.h"

class QAction;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QtHost;
class TFormTest;
class TLogForm;
class TTrasaForm;
class TWykresForm;

// The frame of the program: the MDI area holding the views, the menu, the tool bar and the
// status bar, the run commands, and the one run (parameters, tables, population) with the host
// through which the engine reaches the windows.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // Which run commands are available. A to F: after start-up, ready for a single run, ready
    // for a test series, run in progress, one-generation step in progress, series in progress.
    enum class CommandState { AfterStartUp, ReadySingle, ReadyTest, Running, Stepping, TestSeries };
    enum class CommandEvent { FormClosed, RunBegun, Paused, RunEnded, StepBegun, StepEnded, SeriesBegun, SeriesEnded };

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    tessera::RunState& Run() { return *run_; }
    QtHost& Host() { return *host_; }

    ViewOptions Options;
    ViewSlot LogSlot, LineGraphSlot, BarGraphSlot, TourSlot;
    QRect& LogWindowRect = LogSlot.rect;
    int FormPageIndex = 0;
    bool TileNextLayout = true;
    int TrialIndex = 0;
    QString VersionText = QStringLiteral("    2.10");

    // Sets up a fresh run from the record: frees the old run, takes the record as Dane, builds
    // the tables and the population, and replaces the views. The data form's OK, Reload and
    // every trial of a test series come here.
    void SetUpRun(const tessera::DaneRec& dane);
    // What a data form opened on this window works with.
    FormContext DataFormContext();

    // Steps of a run set-up that need the windows.
    void CloseViews();
    void OpenViews(const tessera::DaneRec& dane);
    void NotifyViewsAfterSetUp(const tessera::DaneRec& dane);
    void ResetStatusBar();
    // A set-up that failed has freed the run: its views are closed and Start and Step stay
    // off until a set-up succeeds.
    void SetUpFailed();
    void SetUpSucceeded();

    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    // The open views; null when closed.
    TLogForm* LogWindow() const;
    TWykresForm* LineGraph() const;
    TWykresForm* BarGraph() const;
    TTrasaForm* TourWindow() const;
    QMdiArea* MdiArea() const { return mdiArea_; }

    // The text of the task bar button; the windows show it after their own captions.
    static QString ApplicationTitle();
    static void SetApplicationTitle(const QString& title);

    // Commands.
    void NewForm();
    void StartClick();
    void Step();
    void Reload();
    void RunTestSeries();
    void SaveActiveWindowAs();
    void ShowHelp(int context);
    void ShowAbout();
    void Cascade();
    void TileHorizontally();  // one above the other
    void TileVertically();    // side by side
    void MinimizeAll();
    void ArrangeIcons();

    CommandState State() const { return state_; }
    int StartImage() const { return startImage_; }

    // The controls, by the names the program knows them by.
    QToolBar* ToolBar = nullptr;
    QAction* ToolButton9 = nullptr;  // New
    QAction* ToolButton4 = nullptr;  // Start, Pause or Stop
    QAction* ToolButton1 = nullptr;  // Step
    QAction* ToolButton2 = nullptr;  // Reload
    QAction* ToolButton8 = nullptr;  // Help
    QMenu* FileMenu = nullptr;
    QAction* FileFormItem = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* FileExitItem = nullptr;
    QMenu* WindowMenu = nullptr;
    QAction* WindowCascadeItem = nullptr;
    QAction* WindowTileItem = nullptr;
    QAction* WindowTileItem2 = nullptr;
    QAction* WindowMinimizeItem = nullptr;
    QAction* WindowArrangeItem = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* HelpTEHelpItem = nullptr;
    QAction* HelpAboutItem = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class TileDirection { Horizontal, Vertical };

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateWindowMenu();

    void Enter(CommandEvent event);
    static CommandState NextState(CommandState from, CommandEvent event, bool czytesty);
    void ApplyCommandState();
    void SetStartImage(int image);

    bool DriverBusy() const;
    tessera::PopulacjaRec* UsablePopulation() const;
    void DriveRun(tessera::PopulacjaRec& populacja, uint8_t step);
    void StartRun();
    void Pause();
    void RequestStop();
    bool RunTrials(TFormTest& results);
    void HideLineGraphSeriesWhenOffline();
    void ShowLineGraphSeriesWhenOffline();
    void AppendWorkingToTitle();

    void Tile(TileDirection direction);
    void PlaceView(QMdiSubWindow* view, const ViewSlot& slot);

    // Save As, one branch per kind of window.
    bool AskSaveName(const QString& title, const QString& filter, const QString& defaultExt, const QString& defaultName,
                     DialogService::SaveAnswer& answer);
    void SaveLogAs(TLogForm& log);
    void SaveTourAs(TTrasaForm& tour);
    void SaveGraphAs(TWykresForm& graph);
    std::optional<tessera::CityTable> CitiesForCityFile();
    bool BuildSeededRun();

    std::unique_ptr<QtHost> host_;
    std::unique_ptr<tessera::RunState> run_;
    QMdiArea* mdiArea_ = nullptr;
    QLabel* panels_[3] = {};
    QPointer<TLogForm> log_;
    QPointer<TWykresForm> lineGraph_;
    QPointer<TWykresForm> barGraph_;
    QPointer<TTrasaForm> tour_;
    CommandState state_ = CommandState::AfterStartUp;
    bool runLost_ = false;  // the last set-up failed and left no run
    int startImage_ = 1;
    int saveFilterIndex_ = 1;  // the dialog keeps the entry chosen last time
};
