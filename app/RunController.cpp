#include "app/RunController.h"

#include <algorithm>
#include <functional>
#include <new>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWindow>

#include "app/QtHost.h"
#include "app/UnitTest.h"
#include "services/Dialogs.h"
#include "services/NumberText.h"
#include "problem/Format.h"
#include "problem/Tsplib.h"
#include "run/RunSetup.h"
#include "views/Log.h"
#include "views/LogReports.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

const QString WorkingText = QStringLiteral("  Working...");
const QString TrialZeroText = QStringLiteral("Trial : 0");

// The run's state in words, after the main window's caption.
const QString NoRunTitle = QStringLiteral("no run");
const QString ReadyTitle = QStringLiteral("ready");
const QString RunningTitle = QStringLiteral("running");
const QString SeriesRunningTitle = QStringLiteral("test series running");

// A big problem takes a while to set up: the pointer says so until the set-up is over.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Builds the run; memory that cannot be had for any of its work buffers leaves no run behind
// and says so, instead of ending the program.
bool BuildRunSafely(tessera::RunState& run, QWidget* parent)
{
    BusyCursor busy;
    try {
        return tessera::BuildRun(run);
    } catch (const std::bad_alloc&) {
        tessera::FreeRun(run);
    }
    Dialogs().message(parent, QMessageBox::Critical, QStringLiteral("Error"),
                      QStringLiteral("Not enough memory to set up this run."), QMessageBox::Ok);
    return false;
}

const QString DialogWaitText = QStringLiteral("  Run waits while the dialog is open");

QString Grouped(int64_t number)
{
    return ChartValueText(double(number), 0);
}

QString& ApplicationTitleText()
{
    static QString title;
    return title;
}

}  // namespace

QString ApplicationTitle()
{
    return ApplicationTitleText();
}

void SetApplicationTitle(const QString& title)
{
    ApplicationTitleText() = title;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->property(ShowsApplicationTitle).toBool())
            ShowApplicationTitle(*widget);
}

void ShowApplicationTitle(QWidget& window)
{
    // The native window's title only: the widget keeps its own caption.
    if (QWindow* handle = window.windowHandle())
        handle->setTitle(ApplicationTitleText().isEmpty() ? window.windowTitle()
                                                          : window.windowTitle() + QStringLiteral(" \u2014 ") + ApplicationTitleText());
}

RunController::RunController(RunFrame& frame) : frame_(frame)
{
    host_ = std::make_unique<QtHost>(*this, frame_);
    run_ = std::make_unique<tessera::RunState>(*host_);
}

RunController::~RunController() = default;

// ---- Command states -------------------------------------------------------------------------

void RunController::Enter(CommandEvent event)
{
    state_ = NextState(state_, event, run_->Dane.czytesty);
    frame_.CommandStateChanged();
}

RunController::CommandState RunController::NextState(CommandState from, CommandEvent event, bool czytesty)
{
    using S = CommandState;
    using E = CommandEvent;
    switch (event) {
    case E::FormClosed:
        return czytesty ? S::ReadyTest : S::ReadySingle;
    case E::RunBegun:
        return from == S::ReadySingle ? S::Running : from;
    case E::Paused:
    case E::RunEnded:
        return from == S::Running ? S::ReadySingle : from;
    case E::StepBegun:
        return from == S::ReadySingle ? S::Stepping : from;
    case E::StepEnded:
        return from == S::Stepping ? S::ReadySingle : from;
    case E::SeriesBegun:
        return from == S::ReadyTest ? S::TestSeries : from;
    case E::SeriesEnded:
        return from == S::TestSeries ? S::ReadyTest : from;
    }
    return from;
}

// Without a run nothing can be driven; a test series sets up its own trials.
bool RunController::RunLost() const
{
    return runLost_ && state_ != CommandState::ReadyTest && state_ != CommandState::TestSeries;
}

bool RunController::NoRunYet() const
{
    return !run_->Populacja && !runLost_ && state_ != CommandState::ReadyTest && state_ != CommandState::TestSeries;
}

// ---- Run commands ---------------------------------------------------------------------------

// While the driver is inside a generation it hands control to the event loop, and a click
// queued just behind Pause would reach a command that rebuilds or re-enters the run under the
// driver's feet. Such commands wait until the driver has returned; so they do while a long
// set-up serves the event loop.
bool RunController::DriverBusy() const
{
    return host_->SettingUp() || (run_->Populacja && run_->Populacja->czydziala);
}

// After a fatal error the program only waits to end; a run set up halfway must not be driven.
tessera::PopulacjaRec* RunController::UsablePopulation() const
{
    return host_->Ending() ? nullptr : run_->Populacja.get();
}

void RunController::FormClosed()
{
    Enter(CommandEvent::FormClosed);
    if (run_->Dane.czytesty)
        frame_.SetStatusText(2, TrialZeroText);
}

void RunController::StartClick()
{
    switch (state_) {
    case CommandState::ReadySingle:
        if (!DriverBusy() && run_->Populacja)
            StartRun();
        return;
    case CommandState::Running:
        Pause();
        return;
    case CommandState::ReadyTest:
        RunTestSeries();
        return;
    case CommandState::TestSeries:
        RequestStop();
        return;
    case CommandState::AfterStartUp:
    case CommandState::Stepping:  // a full run inside a single step is not started
        return;
    }
}

void RunController::StartRun()
{
    Enter(CommandEvent::RunBegun);
    SetApplicationTitle(RunningTitle);
    frame_.SetStatusText(0, WorkingText);
    HideLineGraphSeriesWhenOffline();
    frame_.FrameWidget()->repaint();
    if (tessera::PopulacjaRec* populacja = UsablePopulation()) {
        DriveRun(*populacja, 0);
        ShowRunEnd(*populacja);
    }
    ShowLineGraphSeriesWhenOffline();
    Enter(CommandEvent::RunEnded);
}

// Panel 0 tells why the run stopped: a pause, which the next Start continues from, a Stop, or
// the stop condition. A run that has ended (not paused) leaves its summary in the log.
void RunController::ShowRunEnd(const tessera::PopulacjaRec& populacja)
{
    const QString at = Grouped(populacja.View().Pokolenie);
    if (populacja.czystop && !runStopped_) {
        SetApplicationTitle(QStringLiteral("paused"));
        frame_.SetStatusText(0, QStringLiteral("  Paused at generation ") + at);
        return;
    }
    const tessera::DaneRec& dane = run_->Dane;
    QString ending;
    if (populacja.czystop) {
        SetApplicationTitle(QStringLiteral("stopped"));
        frame_.SetStatusText(0, QStringLiteral("  Stopped at generation ") + at);
        ending = QStringLiteral("stopped at generation ") + at;
    } else {
        SetApplicationTitle(QStringLiteral("finished"));
        if (populacja.Converged())
            ending = QStringLiteral("the population converged at generation ") + at;
        else if (dane.Warwstrzymania == tessera::StopCondition::Generations)
            ending = QStringLiteral("%1 generations done").arg(at);
        else
            ending = QStringLiteral("no improvement for %1 generations at generation %2").arg(Grouped(dane.Ilepokolenbezpopr), at);
        frame_.SetStatusText(0, QStringLiteral("Finished: ") + ending);
    }
    if (TLogForm* log = LogWindow())
        for (const QString& line : RunSummaryReport(*run_, ending, GenerationOfBest(populacja)))
            log->AddLine(line);
}

// A run stopped for want of improvement has moved its mark of the last improvement to its end;
// that improvement lay the given number of generations before.
int64_t RunController::GenerationOfBest(const tessera::PopulacjaRec& populacja) const
{
    const tessera::GenerationView ended = populacja.View();
    const bool noImprovement = run_->Dane.Warwstrzymania == tessera::StopCondition::NoImprovement;
    return noImprovement && !populacja.czystop ? ended.Pokolenie - run_->Dane.Ilepokolenbezpopr : ended.Pokoleniepopr;
}

// The operators' work rows are taken before they change any tour, so a generation that cannot
// have its memory leaves the population whole: the run stops there, as after a Pause.
void RunController::DriveRun(tessera::PopulacjaRec& populacja, uint8_t step)
{
    // A single run shows its time and pace as it goes; a step is over at once, and a series
    // shows its trial there.
    const bool live = step == 0 && !run_->Dane.czytesty;
    if (live)
        host_->BeginLiveRun(populacja.View().Czas, populacja.View().Pokolenie);
    try {
        populacja.Run(step);
    } catch (const std::bad_alloc&) {
        populacja.czydziala = 0;
        populacja.czystop = 1;
        Dialogs().message(frame_.FrameWidget(), QMessageBox::Critical, QStringLiteral("Error"),
                          QStringLiteral("Not enough memory to go on with this run."), QMessageBox::Ok);
    }
    if (live)
        host_->EndLiveRun();
    host_->ShowPendingStatus();
}

void RunController::StopRun()
{
    if (state_ == CommandState::Running) {
        runStopped_ = true;
        Pause();
    } else if (state_ == CommandState::TestSeries) {
        RequestStop();
    }
}

void RunController::StopForExit()
{
    exitRequested_ = true;
    if (state_ == CommandState::Running)
        Pause();
    else
        RequestStop();
}

bool RunController::RunGoing() const
{
    return state_ == CommandState::Running || state_ == CommandState::Stepping || state_ == CommandState::TestSeries;
}

void RunController::Pause()
{
    Enter(CommandEvent::Paused);
    RequestStop();
}

void RunController::RequestStop()
{
    if (run_->Populacja)
        run_->Populacja->czystop = 1;
}

void RunController::Step()
{
    if (DriverBusy())
        return;
    Enter(CommandEvent::StepBegun);
    if (tessera::PopulacjaRec* populacja = UsablePopulation()) {
        DriveRun(*populacja, 1);
        // Panel 0 may still tell how an earlier run ended, at a generation the step has left.
        frame_.SetStatusText(0, QStringLiteral("  Stepped to generation ") + Grouped(populacja->View().Pokolenie));
    }
    Enter(CommandEvent::StepEnded);
}

void RunController::Reload()
{
    if (DriverBusy())
        return;
    SetUpRun(run_->Dane);
}

void RunController::SetUpRun(const tessera::DaneRec& dane)
{
    const tessera::DaneRec next = dane;  // dane may be Dane itself
    // The views read the run, and a long set-up serves the event loop: they go before the run.
    CloseViews();
    tessera::FreeRun(*run_);
    run_->Dane = next;
    if (!BuildSeededRun()) {
        SetUpFailed();
        return;
    }
    OpenViews(next);
    for (TRunView* view : Views())
        view->ShowSetUp(next);
    ResetStatusBar();
    SetUpSucceeded();
}

// The set-up starts the run's draws from one seed (trial k of a series from the fixed seed + k)
// and finds the length the views measure the gap to.
bool RunController::BuildSeededRun()
{
    const int trial = state_ == CommandState::TestSeries ? TrialIndex : 0;
    tessera::SetUpSeed seed(*run_, trial);
    QtHost::SetUpScope progress(*host_);
    if (!BuildRunSafely(*run_, frame_.FrameWidget()))
        return false;
    tessera::FindOptimum(*run_);
    DropOptimumBeatenAtSetUp();
    return true;
}

// A best known length longer than a tour the run has already made is no optimum: a gap to it
// would be negative. The run goes on without a gap, and the log's input data say why.
void RunController::DropOptimumBeatenAtSetUp()
{
    const std::optional<tessera::GenerationView> generation = tessera::CurrentGeneration(*run_);
    // Lengths of the engine are single precision: a tour equal to the optimum is no shorter.
    if (!generation || !(run_->optimum > 0.0) || !(generation->Bestlength < run_->optimum * (1.0 - 1e-6)))
        return;
    run_->optimumSource = tessera::Format("%.15g is longer than a tour of generation 0 (%.2f), so no gap is shown",
                                          run_->optimum, generation->Bestlength);
    run_->optimum = 0.0;
}

FormContext RunController::DataFormContext()
{
    return DataFormContext(run_->Dane);
}

FormContext RunController::DataFormContext(tessera::DaneRec& shown)
{
    return {shown, FormPageIndex, TileNextLayout, [this](const tessera::DaneRec& dane) { SetUpRun(dane); }};
}

void RunController::SetUpFailed()
{
    CloseViews();
    runLost_ = true;
    if (state_ != CommandState::TestSeries)
        SetApplicationTitle(NoRunTitle);
    frame_.CommandStateChanged();
    // A series reports its own end; after a fatal error the program only waits to close.
    if (host_->SetUpCancelled() && state_ != CommandState::TestSeries)
        frame_.SetStatusText(0, QStringLiteral("  Set-up cancelled"));
    else if (!host_->Ending() && state_ != CommandState::TestSeries)
        Dialogs().message(frame_.FrameWidget(), QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The run could not be set up, so its windows were closed. "
                                         "Start and Step wait for a run that can be set up."),
                          QMessageBox::Ok);
}

void RunController::SetUpSucceeded()
{
    runLost_ = false;
    runStopped_ = false;
    if (state_ != CommandState::TestSeries)
        SetApplicationTitle(ReadyTitle);
    frame_.CommandStateChanged();
}

void RunController::EndRun()
{
    // The views read the run while they live, so they go first.
    CloseViews();
    tessera::FreeRun(*run_);
}

void RunController::HideLineGraphSeriesWhenOffline()
{
    if (TLineGraphForm* graph = LineGraph(); graph != nullptr && !run_->Dane.czyonline)
        graph->HideAllSeries();
}

void RunController::ShowLineGraphSeriesWhenOffline()
{
    if (TLineGraphForm* graph = LineGraph(); graph != nullptr && !run_->Dane.czyonline)
        graph->ShowCheckedSeries();
}

// ---- Test series ----------------------------------------------------------------------------

void RunController::RunTestSeries()
{
    Enter(CommandEvent::SeriesBegun);
    SetApplicationTitle(SeriesRunningTitle);
    frame_.SetStatusText(0, WorkingText);
    HideLineGraphSeriesWhenOffline();
    LastResults.reset();
    auto results = std::make_unique<TFormTest>(run_->Dane.Ileprob, frame_.FrameWidget());
    frame_.FrameWidget()->repaint();
    host_->BeginSeries();
    const bool completed = RunTrials(*results);
    host_->EndSeries();
    bool show = false;
    if (completed) {
        frame_.SetStatusText(0, QStringLiteral("Finished: %1 trials done").arg(Grouped(run_->Dane.Ileprob)));
        show = !exitRequested_;
    } else if (!host_->Ending() && !exitRequested_) {
        frame_.SetStatusText(0, QStringLiteral("  Tests stopped"));
        // Trials with nowhere to be stored cannot be offered.
        const int finished = std::min(TrialIndex, int(results->TrialResults.size()));
        show = OfferFinishedTrials(finished) && results->KeepFirstTrials(finished);
    }
    LastResults = std::move(results);
    frame_.SetStatusText(1, QStringLiteral("0"));
    frame_.SetStatusText(2, TrialZeroText);
    ShowLineGraphSeriesWhenOffline();
    SetApplicationTitle(completed ? QStringLiteral("test series finished") : QStringLiteral("test series stopped"));
    Enter(CommandEvent::SeriesEnded);
    // The results window leaves the program free: the menus, a new form or the next series
    // work while it is open (the next series replaces it).
    if (show) {
        LastResults->show();
        LastResults->raise();
        LastResults->activateWindow();
    }
}

// A stopped series shows no results of its own accord, but the trials that ran to their end
// before the stop need not be lost: the box offers them. True when the user wants to see them.
bool RunController::OfferFinishedTrials(int finished)
{
    if (finished <= 0) {
        Dialogs().message(frame_.FrameWidget(), QMessageBox::Information, QStringLiteral("Information"),
                          QStringLiteral("Testing has been canceled.\n None results shown"), QMessageBox::Ok);
        return false;
    }
    const QString stopped = QStringLiteral("Testing has been canceled: %1 of %2 trials finished.")
                                .arg(finished)
                                .arg(run_->Dane.Ileprob);
    const QString offer = finished == 1 ? QStringLiteral("Show the result of the finished trial?")
                                        : QStringLiteral("Show the results of the %1 finished trials?").arg(finished);
    return Dialogs().message(frame_.FrameWidget(), QMessageBox::Information, QStringLiteral("Information"),
                             stopped + QStringLiteral("\n\n") + offer, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// True when every trial ran to its stop condition; false when one was stopped or could not
// be set up, and then no result counts.
bool RunController::RunTrials(TFormTest& results)
{
    for (TrialIndex = 0; TrialIndex < run_->Dane.Ileprob; ++TrialIndex) {
        QElapsedTimer clock;
        clock.start();
        SetUpRun(run_->Dane);
        frame_.SetStatusText(2, QStringLiteral("Trial %1 of %2").arg(TrialIndex + 1).arg(run_->Dane.Ileprob));
        frame_.SetStatusText(0, WorkingText);
        tessera::PopulacjaRec* populacja = UsablePopulation();
        if (populacja == nullptr)
            return false;
        // Each trial opens a new line graph, which must stay hidden like the first one.
        HideLineGraphSeriesWhenOffline();
        DriveRun(*populacja, 0);
        if (populacja->czystop)
            return false;
        // A run stopped for want of improvement has moved its mark of the last improvement to
        // its end; that improvement lay the given number of generations before.
        const tessera::GenerationView ended = populacja->View();
        const bool noImprovement = run_->Dane.Warwstrzymania == tessera::StopCondition::NoImprovement;
        const int64_t bestGeneration =
            noImprovement ? ended.Pokolenie - run_->Dane.Ilepokolenbezpopr : ended.Pokoleniepopr;
        results.Optimum = run_->optimum;
        results.RecordTrial(TrialIndex, ended.Bestlength, ended.Pokolenie,
                            {run_->seed, bestGeneration, double(clock.nsecsElapsed()) / 1e9});
    }
    return true;
}

// ---- Views ----------------------------------------------------------------------------------

void RunController::CloseViews()
{
    const QList<QMdiSubWindow*> children = frame_.MdiArea()->subWindowList();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QPointer<QMdiSubWindow> child = children[i];
        child->close();
        delete child.data();
    }
    views_.clear();
}

ViewSlot& RunController::SlotOf(ViewKind kind)
{
    switch (kind) {
    case ViewKind::Log:
        return LogSlot;
    case ViewKind::LineGraph:
        return LineGraphSlot;
    case ViewKind::BarGraph:
        return BarGraphSlot;
    case ViewKind::Tour:
        break;
    }
    return TourSlot;
}

TRunView* RunController::AddView(ViewKind kind)
{
    TRunView* view = nullptr;
    switch (kind) {
    case ViewKind::Log:
        view = new TLogForm(*run_, Options, LogSlot);
        break;
    case ViewKind::LineGraph:
        view = new TLineGraphForm(*run_, LineGraphSlot);
        break;
    case ViewKind::BarGraph:
        view = new TBarGraphForm(*run_, BarGraphSlot);
        break;
    case ViewKind::Tour:
        view = new TTrasaForm(*run_, Options, TourSlot);
        break;
    }
    views_.emplace_back(view);
    frame_.MdiArea()->addSubWindow(view);
    view->show();
    return view;
}

void RunController::OpenViews(const tessera::DaneRec& dane)
{
    const std::pair<bool, ViewKind> choices[] = {
        {bool(dane.czylog), ViewKind::Log},
        {bool(dane.czywykline), ViewKind::LineGraph},
        {bool(dane.czywykbar), ViewKind::BarGraph},
        {bool(dane.czytrasa), ViewKind::Tour},
    };
    for (const auto& [chosen, kind] : choices)
        if (chosen && !SlotOf(kind).open)
            AddView(kind);
    // A view without a place of its own would land on top of the others: then the views are
    // tiled again, as after the first set-up.
    bool everyViewPlaced = !TileNextLayout;
    if (everyViewPlaced)
        for (TRunView* view : Views())
            everyViewPlaced = view->RestoreBounds() && everyViewPlaced;
    if (!everyViewPlaced)
        frame_.LayOutViews();
    TileNextLayout = false;
}

bool RunController::CanReopen(ViewKind kind) const
{
    if (!run_->Populacja || runLost_ || host_->Ending())
        return false;
    switch (kind) {
    case ViewKind::Log:
        return LogWindow() == nullptr;
    case ViewKind::LineGraph:
        return LineGraph() == nullptr;
    case ViewKind::BarGraph:
        return BarGraph() == nullptr;
    case ViewKind::Tour:
        break;
    }
    return TourWindow() == nullptr;
}

// The view is set up as for the run's set-up and then shows the population as it stands; a
// chart's history starts from here.
void RunController::Reopen(ViewKind kind)
{
    if (!CanReopen(kind))
        return;
    // A closed view still holds its slot; the new one takes it over, so the old one goes.
    for (QPointer<TRunView>& old : views_)
        if (old && !old->IsOpen())
            delete old.data();
    std::erase_if(views_, [](const QPointer<TRunView>& view) { return view.isNull(); });
    TRunView* view = AddView(kind);
    view->RestoreBounds();
    view->ShowSetUp(run_->Dane);
    view->Refresh();
    frame_.MdiArea()->setActiveSubWindow(view);
}

RunController::DialogWait::DialogWait(RunController& controller)
    : controller_(controller), waiting_(controller.DriverBusy() && !controller.host_->SettingUp())
{
    if (!waiting_)
        return;
    before_ = controller_.frame_.StatusText(0);
    controller_.frame_.SetStatusText(0, DialogWaitText);
}

RunController::DialogWait::~DialogWait()
{
    if (waiting_ && controller_.frame_.StatusText(0) == DialogWaitText)
        controller_.frame_.SetStatusText(0, before_);
}

void RunController::WhileDialogOpen(const std::function<void()>& showDialog)
{
    DialogWait wait(*this);
    showDialog();
}

void RunController::ResetStatusBar()
{
    if (!run_->Populacja)
        return;
    for (int panel = 0; panel < 3; ++panel)
        frame_.SetStatusText(panel, QString());
    frame_.SetStatusText(1, Grouped(run_->Populacja->View().Pokolenie));
}

std::vector<TRunView*> RunController::Views() const
{
    std::vector<TRunView*> open;
    for (const QPointer<TRunView>& view : views_)
        if (view && view->IsOpen())
            open.push_back(view.data());
    return open;
}

template <class View>
View* RunController::OpenView() const
{
    for (TRunView* view : Views())
        if (auto* wanted = qobject_cast<View*>(view))
            return wanted;
    return nullptr;
}

TLogForm* RunController::LogWindow() const
{
    return OpenView<TLogForm>();
}

TLineGraphForm* RunController::LineGraph() const
{
    return OpenView<TLineGraphForm>();
}

TBarGraphForm* RunController::BarGraph() const
{
    return OpenView<TBarGraphForm>();
}

TTrasaForm* RunController::TourWindow() const
{
    return OpenView<TTrasaForm>();
}
