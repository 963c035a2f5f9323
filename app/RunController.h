#pragma once
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/HostedRun.h"
#include "app/RunFrame.h"
#include "forms/Formularz.h"
#include "problem/Dane.h"
#include "run/RunState.h"
#include "views/ViewOptions.h"

class QMdiArea;
class QWidget;
class QtHost;
class TBarGraphForm;
class TFormTest;
class TLineGraphForm;
class TLogForm;
class TRunView;
class TTrasaForm;

// The text of the program's task bar button. The main window (the widget whose property
// ShowsApplicationTitle is true) shows it after its own caption, as the task bar takes it from
// there; dialogs and other windows keep their captions alone.
inline constexpr char ShowsApplicationTitle[] = "showsApplicationTitle";
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
// Has a window that carries the application title show the present one (after it is shown:
// a native window takes the widget's caption alone when it is made).
void ShowApplicationTitle(QWidget& window);

// Owns the one run of the program (parameters, tables, population), the Qt host the engine
// speaks to, and the run's views, and carries out the run commands: set-up, Start, Pause,
// Step, Reload and the test series. Its host reaches it only as a HostedRun.
class RunController : public HostedRun {
public:
    // Which run commands are available. A to F: after start-up, ready for a single run, ready
    // for a test series, run in progress, one-generation step in progress, series in progress.
    enum class CommandState { AfterStartUp, ReadySingle, ReadyTest, Running, Stepping, TestSeries };
    enum class CommandEvent { FormClosed, RunBegun, Paused, RunEnded, StepBegun, StepEnded, SeriesBegun, SeriesEnded };
    // The four views, in the order they are opened and refreshed.
    enum class ViewKind { Log, LineGraph, BarGraph, Tour };

    explicit RunController(RunFrame& frame);
    ~RunController();

    tessera::RunState& Run() { return *run_; }
    QtHost& Host() { return *host_; }

    ViewOptions Options;
    ViewSlot LogSlot, LineGraphSlot, BarGraphSlot, TourSlot;
    int FormPageIndex = 0;
    bool TileNextLayout = true;
    int TrialIndex = 0;
    // The results of the last series that showed them, kept for the Window menu until the next.
    std::unique_ptr<TFormTest> LastResults;

    // Sets up a fresh run from the record: frees the old run, takes the record as Dane, builds
    // the tables and the population, and replaces the views. The data form's OK, Reload and
    // every trial of a test series come here.
    void SetUpRun(const tessera::DaneRec& dane);
    // What a data form works with: a copy of Dane to edit and this set-up to hand it to.
    FormContext DataFormContext();
    // A data form shown on another record (a parameters file opened): its OK sets up the run as
    // usual, its Cancel leaves Dane as it was.
    FormContext DataFormContext(tessera::DaneRec& shown);
    // The data form closed: a single run or a test series may start.
    void FormClosed();

    // Commands.
    void StartClick();
    // Ends the run going: a single run stops after its generation and cannot be started again
    // (Reload or a new form sets up the next), a test series stops as its Stop does.
    void StopRun();
    // Stops what goes because the program is to close: a stopped series offers no results.
    void StopForExit();
    void Step();
    void Reload();
    void RunTestSeries();

    // While the driver is inside a generation, commands that rebuild or re-enter the run wait.
    bool DriverBusy() const;
    // The views go, then the run: the program is closing.
    void EndRun();

    // The open views in the order they are refreshed: log, line graph, bar graph, tour window.
    std::vector<TRunView*> Views() const override;
    // One open view; null when closed.
    TLogForm* LogWindow() const override;
    TLineGraphForm* LineGraph() const;
    TBarGraphForm* BarGraph() const;
    TTrasaForm* TourWindow() const;

    // A view closed by the user comes back on the run as it stands.
    bool CanReopen(ViewKind kind) const;
    void Reopen(ViewKind kind);

    CommandState State() const { return state_; }
    // The state machine of the commands: the state an event leads to from a state. FormClosed
    // picks the mode the record asks for; every other event moves one state and leaves the rest.
    static CommandState NextState(CommandState from, CommandEvent event, bool czytesty);
    // A single run, a step or a test series is going (the driver may be between generations).
    bool RunGoing() const;
    // Start and Step are off: the single run was stopped with Stop.
    bool RunStopped() const { return runStopped_; }
    // Start and Step are off: the last set-up failed and left no run.
    bool RunLost() const;
    // Start, Step and Reload are off: no single run has been set up yet (the first data form
    // was cancelled).
    bool NoRunYet() const;

    void WhileDialogOpen(const std::function<void()>& showDialog) override;

    // While a modal dialog is open during a run, the run waits for it: panel 0 says so, and
    // gets its text back when the dialog closes.
    class DialogWait {
    public:
        explicit DialogWait(RunController& controller);
        ~DialogWait();
        DialogWait(const DialogWait&) = delete;
        DialogWait& operator=(const DialogWait&) = delete;

    private:
        RunController& controller_;
        bool waiting_;
        QString before_;
    };

private:
    bool BuildSeededRun();
    void DropOptimumBeatenAtSetUp();
    void Enter(CommandEvent event);

    void CloseViews();
    TRunView* AddView(ViewKind kind);
    ViewSlot& SlotOf(ViewKind kind);
    void ShowRunEnd(const tessera::PopulacjaRec& populacja);
    // The generation whose tour is the run's best, once the driver has returned.
    int64_t GenerationOfBest(const tessera::PopulacjaRec& populacja) const;
    void OpenViews(const tessera::DaneRec& dane);
    void ResetStatusBar();
    void SetUpFailed();
    void SetUpSucceeded();

    tessera::PopulacjaRec* UsablePopulation() const;
    void DriveRun(tessera::PopulacjaRec& populacja, uint8_t step);
    void StartRun();
    void Pause();
    void RequestStop();
    bool RunTrials(TFormTest& results);
    bool OfferFinishedTrials(int finished);
    void HideLineGraphSeriesWhenOffline();
    void ShowLineGraphSeriesWhenOffline();
    template <class View>
    View* OpenView() const;

    RunFrame& frame_;
    std::unique_ptr<QtHost> host_;
    std::unique_ptr<tessera::RunState> run_;
    std::vector<QPointer<TRunView>> views_;  // as opened: log, line graph, bar graph, tour window
    CommandState state_ = CommandState::AfterStartUp;
    bool runLost_ = false;  // the last set-up failed and left no run
    bool runStopped_ = false;  // the single run was ended with Stop
    bool exitRequested_ = false;  // the program closes as soon as the run has stopped
};
