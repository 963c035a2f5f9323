#include "app/Main.h"

#include <new>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include "app/About.h"
#include "app/QtHost.h"
#include "services/SafeSave.h"
#include "app/UnitTest.h"
#include "services/HelpTopics.h"
#include "services/FormHelp.h"
#include "forms/Formularz.h"
#include "problem/CityFile.h"
#include "problem/Tsplib.h"
#include "run/RunSetup.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

// Resources of a static library must be registered by name from the global namespace.
static void InitMainResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

const QString WorkingText = QStringLiteral("  Working...");
const QString TrialZeroText = QStringLiteral("Trial : 0");

// A hint is "short|long": the short part is the tooltip, the long part goes to status panel 0.
// Without "|" both are the whole hint.
void SetHint(QAction* action, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QString IconPath(int image)
{
    static const char* const names[] = {"form", "start", "step", "reload", "pause", "help", "stop"};
    return QStringLiteral(":/icons/%1.png").arg(QLatin1String(names[image]));
}

QString StartHint(int image)
{
    switch (image) {
    case 4:
        return QStringLiteral("Pause|Pause evolution");
    case 6:
        return QStringLiteral("Stop|Stop tests");
    default:
        return QStringLiteral("Start|Start evolution");
    }
}

// The name with its last extension replaced, or the extension appended when it has none.
QString WithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + extension);
}

QString OverwriteQuestion(const QString& target)
{
    return QStringLiteral("File ") + target + QStringLiteral(" has already exist \n Replace it?");
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    InitMainResources();
    host_ = std::make_unique<QtHost>(*this);
    run_ = std::make_unique<tessera::RunState>(*host_);

    setWindowTitle(QStringLiteral("Tessera - TSP"));
    setMinimumSize(200, 100);
    resize(775, 506);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    InstallHelpKey(this, HelpContext::Contents);
    ApplyCommandState();
}

TMainForm::~TMainForm()
{
    // The views refer to the slots and the run, which go before the QObject children do.
    qDeleteAll(mdiArea_->subWindowList());
}

// ---- Controls -------------------------------------------------------------------------------

void TMainForm::CreateActions()
{
    auto make = [this](const QString& text, const QString& hint, void (TMainForm::*command)()) {
        auto* action = new QAction(text, this);
        SetHint(action, hint);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    FileFormItem = make(QStringLiteral("&New Form"), QStringLiteral("New Form|Fill a new Form"), &TMainForm::NewForm);
    FileFormItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileSaveAsItem = make(QStringLiteral("Save &As..."), QStringLiteral("Save As|Save current file with different name"),
                          &TMainForm::SaveActiveWindowAs);
    FileExitItem = new QAction(QStringLiteral("E&xit"), this);
    SetHint(FileExitItem, QStringLiteral("Exit|Exit application"));
    connect(FileExitItem, &QAction::triggered, this, &QWidget::close);

    WindowCascadeItem = make(QStringLiteral("&Cascade"), QStringLiteral("Cascade"), &TMainForm::Cascade);
    WindowTileItem = make(QStringLiteral("Tile &Horizontally"), QStringLiteral("Tile Horizontally"),
                          &TMainForm::TileHorizontally);
    WindowTileItem2 = make(QStringLiteral("Tile &Vertically"), QStringLiteral("Tile Vertically"),
                           &TMainForm::TileVertically);
    WindowMinimizeItem = make(QStringLiteral("&Minimize All"), QStringLiteral("Minimize All"), &TMainForm::MinimizeAll);
    WindowArrangeItem = make(QStringLiteral("&Arrange All"), QStringLiteral("Arrange All"), &TMainForm::ArrangeIcons);

    HelpTEHelpItem = new QAction(QStringLiteral("TE Help"), this);
    SetHint(HelpTEHelpItem, QStringLiteral("Show help files"));
    connect(HelpTEHelpItem, &QAction::triggered, this, [this] { ShowHelp(0); });
    HelpAboutItem = make(QStringLiteral("&About..."), QStringLiteral("About|Displays program information"),
                         &TMainForm::ShowAbout);

    ToolButton9 = make(QStringLiteral("New"), QStringLiteral("Show Form|Show Form"), &TMainForm::NewForm);
    ToolButton9->setIcon(QIcon(IconPath(0)));
    ToolButton4 = make(QStringLiteral("Start"), StartHint(1), &TMainForm::StartClick);
    ToolButton1 = make(QStringLiteral("Step"), QStringLiteral("Step|One generation"), &TMainForm::Step);
    ToolButton1->setIcon(QIcon(IconPath(2)));
    ToolButton2 = make(QStringLiteral("Reload"), QStringLiteral("Reload|Start with base population"), &TMainForm::Reload);
    ToolButton2->setIcon(QIcon(IconPath(3)));
    ToolButton8 = new QAction(QStringLiteral("Help"), this);
    SetHint(ToolButton8, QStringLiteral("Help|Show help files"));
    ToolButton8->setIcon(QIcon(IconPath(5)));
    connect(ToolButton8, &QAction::triggered, this, [this] { ShowHelp(0); });
    SetStartImage(1);
}

void TMainForm::CreateMenus()
{
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    FileMenu->addAction(FileFormItem);
    FileMenu->addAction(FileSaveAsItem);
    FileMenu->addSeparator();
    FileMenu->addAction(FileExitItem);

    WindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    WindowMenu->menuAction()->setStatusTip(QStringLiteral("Window related commands"));
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateWindowMenu);
    UpdateWindowMenu();

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpMenu->menuAction()->setStatusTip(QStringLiteral("Help topics"));
    HelpMenu->addAction(HelpTEHelpItem);
    HelpMenu->addAction(HelpAboutItem);
}

void TMainForm::CreateToolBar()
{
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setFixedHeight(30);
    ToolBar->setContentsMargins(5, 0, 0, 0);
    ToolBar->addAction(ToolButton9);
    ToolBar->addSeparator();  // ToolButton3
    ToolBar->addAction(ToolButton4);
    ToolBar->addAction(ToolButton1);
    ToolBar->addAction(ToolButton2);
    ToolBar->addSeparator();  // ToolButton5
    ToolBar->addSeparator();  // ToolButton6
    ToolBar->addSeparator();  // ToolButton7
    ToolBar->addAction(ToolButton8);
}

void TMainForm::CreateStatusBar()
{
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    panels_[0]->setFixedWidth(200);
    panels_[1]->setFixedWidth(40);
    panels_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panels_[2]->setMinimumWidth(50);
    statusBar()->addWidget(panels_[0]);
    statusBar()->addWidget(panels_[1]);
    statusBar()->addWidget(panels_[2], 1);
}

void TMainForm::UpdateWindowMenu()
{
    WindowMenu->clear();
    WindowMenu->addAction(WindowCascadeItem);
    WindowMenu->addAction(WindowTileItem);
    WindowMenu->addAction(WindowTileItem2);
    WindowMenu->addAction(WindowMinimizeItem);
    WindowMenu->addAction(WindowArrangeItem);
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList();
    if (children.isEmpty())
        return;
    WindowMenu->addSeparator();
    for (qsizetype i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children[i];
        QAction* item = WindowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(child->windowTitle()));
        item->setCheckable(true);
        item->setChecked(child == mdiArea_->currentSubWindow());
        connect(item, &QAction::triggered, this, [this, child = QPointer<QMdiSubWindow>(child)] {
            if (child)
                mdiArea_->setActiveSubWindow(child);
        });
    }
}

bool TMainForm::event(QEvent* event)
{
    // Hints go to panel 0 and leave the other panels in place.
    if (event->type() == QEvent::StatusTip) {
        panels_[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::SetStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3)
        panels_[panel]->setText(text);
}

QString TMainForm::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

QString TMainForm::ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

void TMainForm::SetApplicationTitle(const QString& title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

void TMainForm::AppendWorkingToTitle()
{
    SetApplicationTitle(ApplicationTitle() + QStringLiteral(" working..."));
}

// ---- Command states -------------------------------------------------------------------------

void TMainForm::Enter(CommandEvent event)
{
    state_ = NextState(state_, event, run_->Dane.czytesty);
    ApplyCommandState();
}

TMainForm::CommandState TMainForm::NextState(CommandState from, CommandEvent event, bool czytesty)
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

void TMainForm::ApplyCommandState()
{
    struct Look {
        bool newOn;
        bool startOn;
        int startImage;  // 0: unchanged
        bool stepOn;
        bool reloadOn;
    };
    static const Look looks[] = {
        {true, false, 1, false, false},  // after start-up
        {true, true, 1, true, true},     // ready, single-run mode
        {true, true, 1, false, false},   // ready, test mode
        {false, true, 4, false, false},  // run in progress
        {false, true, 0, false, false},  // one-generation step in progress
        {false, true, 6, false, false},  // test series in progress
    };
    const Look& look = looks[int(state_)];
    ToolButton9->setEnabled(look.newOn);
    FileFormItem->setEnabled(look.newOn);
    // Without a run nothing can be driven; a test series sets up its own trials.
    const bool runLost = runLost_ && state_ != CommandState::ReadyTest && state_ != CommandState::TestSeries;
    ToolButton1->setEnabled(look.stepOn && !runLost);
    ToolButton2->setEnabled(look.reloadOn);
    if (look.startImage != 0) {
        ToolButton4->setEnabled(look.startOn && !runLost);
        SetStartImage(look.startImage);
    }
}

void TMainForm::SetStartImage(int image)
{
    startImage_ = image;
    ToolButton4->setIcon(QIcon(IconPath(image)));
    SetHint(ToolButton4, StartHint(image));
}

// ---- Run commands ---------------------------------------------------------------------------

// While the driver is inside a generation it hands control to the event loop, and a click
// queued just behind Pause would reach a command that rebuilds or re-enters the run under the
// driver's feet. Such commands wait until the driver has returned.
bool TMainForm::DriverBusy() const
{
    return run_->Populacja && run_->Populacja->czydziala;
}

// After a fatal error the program only waits to end; a run set up halfway must not be driven.
tessera::PopulacjaRec* TMainForm::UsablePopulation() const
{
    return host_->Ending() ? nullptr : run_->Populacja.get();
}

void TMainForm::NewForm()
{
    if (DriverBusy())
        return;
    {
        TFormularzForm form(DataFormContext(), this);
        form.exec();
    }
    Enter(CommandEvent::FormClosed);
    if (run_->Dane.czytesty)
        SetStatusText(2, TrialZeroText);
}

void TMainForm::StartClick()
{
    switch (state_) {
    case CommandState::ReadySingle:
        if (!DriverBusy())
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

void TMainForm::StartRun()
{
    Enter(CommandEvent::RunBegun);
    AppendWorkingToTitle();
    SetStatusText(0, WorkingText);
    HideLineGraphSeriesWhenOffline();
    repaint();
    if (tessera::PopulacjaRec* populacja = UsablePopulation())
        DriveRun(*populacja, 0);
    ShowLineGraphSeriesWhenOffline();
    SetApplicationTitle(QStringLiteral("Te"));
    Enter(CommandEvent::RunEnded);
}

// The operators' work rows are taken before they change any tour, so a generation that cannot
// have its memory leaves the population whole: the run stops there, as after a Pause.
void TMainForm::DriveRun(tessera::PopulacjaRec& populacja, uint8_t step)
{
    try {
        populacja.Run(step);
    } catch (const std::bad_alloc&) {
        populacja.czydziala = 0;
        populacja.czystop = 1;
        Dialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"),
                          QStringLiteral("Not enough memory to go on with this run."), QMessageBox::Ok);
    }
}

void TMainForm::Pause()
{
    Enter(CommandEvent::Paused);
    RequestStop();
}

void TMainForm::RequestStop()
{
    if (run_->Populacja)
        run_->Populacja->czystop = 1;
}

void TMainForm::Step()
{
    if (DriverBusy())
        return;
    Enter(CommandEvent::StepBegun);
    if (tessera::PopulacjaRec* populacja = UsablePopulation())
        DriveRun(*populacja, 1);
    Enter(CommandEvent::StepEnded);
}

void TMainForm::Reload()
{
    if (DriverBusy())
        return;
    SetUpRun(run_->Dane);
}

namespace {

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

}  // namespace

void TMainForm::SetUpRun(const tessera::DaneRec& dane)
{
    const tessera::DaneRec next = dane;  // dane may be Dane itself
    tessera::FreeRun(*run_);
    run_->Dane = next;
    if (!BuildSeededRun()) {
        SetUpFailed();
        return;
    }
    CloseViews();
    OpenViews(next);
    NotifyViewsAfterSetUp(next);
    ResetStatusBar();
    SetUpSucceeded();
}

// The set-up starts the run's draws from one seed (trial k of a series from the fixed seed + k)
// and finds the length the views measure the gap to.
bool TMainForm::BuildSeededRun()
{
    const int trial = state_ == CommandState::TestSeries ? TrialIndex : 0;
    tessera::SetUpSeed seed(*run_, trial);
    if (!BuildRunSafely(*run_, this))
        return false;
    tessera::FindOptimum(*run_);
    return true;
}

FormContext TMainForm::DataFormContext()
{
    return {run_->Dane, FormPageIndex, TileNextLayout, [this](const tessera::DaneRec& dane) { SetUpRun(dane); }};
}

void TMainForm::SetUpFailed()
{
    CloseViews();
    runLost_ = true;
    ApplyCommandState();
    // A series reports its own end; after a fatal error the program only waits to close.
    if (!host_->Ending() && state_ != CommandState::TestSeries)
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The run could not be set up, so its windows were closed. "
                                         "Start and Step wait for a run that can be set up."),
                          QMessageBox::Ok);
}

void TMainForm::SetUpSucceeded()
{
    runLost_ = false;
    ApplyCommandState();
}

void TMainForm::HideLineGraphSeriesWhenOffline()
{
    if (TWykresForm* graph = LineGraph(); graph != nullptr && !run_->Dane.czyonline)
        graph->HideAllSeries();
}

void TMainForm::ShowLineGraphSeriesWhenOffline()
{
    if (TWykresForm* graph = LineGraph(); graph != nullptr && !run_->Dane.czyonline)
        graph->ShowCheckedSeries();
}

// ---- Test series ----------------------------------------------------------------------------

void TMainForm::RunTestSeries()
{
    Enter(CommandEvent::SeriesBegun);
    AppendWorkingToTitle();
    SetStatusText(0, WorkingText);
    HideLineGraphSeriesWhenOffline();
    auto results = std::make_unique<TFormTest>(run_->Dane.Ileprob, this);
    repaint();
    if (RunTrials(*results)) {
        SetApplicationTitle(QStringLiteral("Te"));
        results->exec();
    } else if (!host_->Ending()) {
        Dialogs().message(this, QMessageBox::Information, QStringLiteral("Information"),
                          QStringLiteral("Testing has been canceled.\n None results shown"), QMessageBox::Ok);
    }
    results.reset();
    SetStatusText(1, QStringLiteral("0"));
    SetStatusText(2, TrialZeroText);
    ShowLineGraphSeriesWhenOffline();
    SetApplicationTitle(QStringLiteral("Te"));
    Enter(CommandEvent::SeriesEnded);
}

// True when every trial ran to its stop condition; false when one was stopped or could not
// be set up, and then no result counts.
bool TMainForm::RunTrials(TFormTest& results)
{
    for (TrialIndex = 0; TrialIndex < run_->Dane.Ileprob; ++TrialIndex) {
        SetUpRun(run_->Dane);
        SetStatusText(2, QStringLiteral("Trial : %1").arg(TrialIndex + 1));
        SetStatusText(0, WorkingText);
        tessera::PopulacjaRec* populacja = UsablePopulation();
        if (populacja == nullptr)
            return false;
        // Each trial opens a new line graph, which must stay hidden like the first one.
        HideLineGraphSeriesWhenOffline();
        DriveRun(*populacja, 0);
        if (populacja->czystop)
            return false;
        results.RecordTrial(TrialIndex, populacja->Bestlength, populacja->Pokolenie);
    }
    return true;
}

// ---- Views ----------------------------------------------------------------------------------

void TMainForm::CloseViews()
{
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QPointer<QMdiSubWindow> child = children[i];
        child->close();
        delete child.data();
    }
}

void TMainForm::OpenViews(const tessera::DaneRec& dane)
{
    auto add = [this](QMdiSubWindow* view) {
        mdiArea_->addSubWindow(view);
        view->show();
    };
    if (dane.czylog && !LogSlot.open)
        add(log_ = new TLogForm(*run_, Options, LogSlot));
    if (dane.czywykline && !LineGraphSlot.open)
        add(lineGraph_ = new TWykresForm(1, QStringLiteral("11111"), *run_, LineGraphSlot));
    if (dane.czywykbar && !BarGraphSlot.open)
        add(barGraph_ = new TWykresForm(2, QStringLiteral("11111"), *run_, BarGraphSlot));
    if (dane.czytrasa && !TourSlot.open)
        add(tour_ = new TTrasaForm(*run_, Options, TourSlot));
    if (TileNextLayout) {
        TileVertically();
        TileNextLayout = false;
        return;
    }
    PlaceView(LogWindow(), LogSlot);
    PlaceView(LineGraph(), LineGraphSlot);
    PlaceView(BarGraph(), BarGraphSlot);
    PlaceView(TourWindow(), TourSlot);
}

// A view that never closed in the normal state has no rectangle yet; it keeps the place the
// MDI area gave it rather than shrinking to nothing.
void TMainForm::PlaceView(QMdiSubWindow* view, const ViewSlot& slot)
{
    if (view != nullptr && slot.rect.isValid())
        view->setGeometry(slot.rect);
}

void TMainForm::NotifyViewsAfterSetUp(const tessera::DaneRec& dane)
{
    if (TLogForm* log = LogWindow()) {
        log->ShowInputData(dane);
        log->ShowPopulation(false, false, false, false);
    }
    if (TWykresForm* graph = LineGraph())
        graph->UpdateGraph();
    if (TTrasaForm* tour = TourWindow())
        tour->UpdateTour();
}

void TMainForm::ResetStatusBar()
{
    if (!run_->Populacja)
        return;
    for (int panel = 0; panel < 3; ++panel)
        SetStatusText(panel, QString());
    SetStatusText(1, QString::number(run_->Populacja->Pokolenie));
}

TLogForm* TMainForm::LogWindow() const
{
    return LogSlot.open ? log_.data() : nullptr;
}

TWykresForm* TMainForm::LineGraph() const
{
    return LineGraphSlot.open ? lineGraph_.data() : nullptr;
}

TWykresForm* TMainForm::BarGraph() const
{
    return BarGraphSlot.open ? barGraph_.data() : nullptr;
}

TTrasaForm* TMainForm::TourWindow() const
{
    return TourSlot.open ? tour_.data() : nullptr;
}

// ---- Window commands ------------------------------------------------------------------------

void TMainForm::Cascade()
{
    mdiArea_->cascadeSubWindows();
}

void TMainForm::TileHorizontally()
{
    Tile(TileDirection::Horizontal);
}

void TMainForm::TileVertically()
{
    Tile(TileDirection::Vertical);
}

// Horizontal tiling stacks the windows one above the other, vertical tiling puts them side by
// side; minimized windows keep their icons.
void TMainForm::Tile(TileDirection direction)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* child : mdiArea_->subWindowList())
        if (!child->isHidden() && !child->isMinimized())
            windows << child;
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea_->viewport()->rect();
    const int count = int(windows.size());
    const bool stacked = direction == TileDirection::Horizontal;
    const int step = (stacked ? area.height() : area.width()) / count;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* child = windows[i];
        if (child->isMaximized())
            child->showNormal();
        const int start = i * step;
        const int extent = i == count - 1 ? (stacked ? area.height() : area.width()) - start : step;
        child->setGeometry(stacked ? QRect(0, start, area.width(), extent) : QRect(start, 0, extent, area.height()));
    }
}

void TMainForm::MinimizeAll()
{
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList();
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        children[i]->showMinimized();
}

// Minimized windows in rows along the bottom edge, from the left.
void TMainForm::ArrangeIcons()
{
    const QRect area = mdiArea_->viewport()->rect();
    int x = 0;
    int bottom = area.height();
    for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
        if (child->isHidden() || !child->isMinimized())
            continue;
        if (x > 0 && x + child->width() > area.width()) {
            x = 0;
            bottom -= child->height();
        }
        child->move(x, bottom - child->height());
        x += child->width();
    }
}

// ---- Help, about, shut-down -----------------------------------------------------------------

// The help file is the application's "helpFile" setting, by default the compiled help
// "tessera.qhc" beside the program.
void TMainForm::ShowHelp(int context)
{
    ShowHelpTopic(this, context);
}

void TMainForm::ShowAbout()
{
    TAboutBox box(VersionText, this);
    box.exec();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (DriverBusy()) {
        Dialogs().beep();
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Stop algorithm first"),
                          QMessageBox::Ok);
        event->ignore();
        return;
    }
    // The views read the run while they live, so they go first.
    CloseViews();
    tessera::FreeRun(*run_);
    event->accept();
}

// ---- Save As --------------------------------------------------------------------------------

void TMainForm::SaveActiveWindowAs()
{
    QMdiSubWindow* child = mdiArea_->currentSubWindow();
    if (child == nullptr)
        return;
    if (auto* log = qobject_cast<TLogForm*>(child))
        SaveLogAs(*log);
    else if (auto* tour = qobject_cast<TTrasaForm*>(child))
        SaveTourAs(*tour);
    else if (auto* graph = qobject_cast<TWykresForm*>(child))
        SaveGraphAs(*graph);
}

bool TMainForm::AskSaveName(const QString& title, const QString& filter, const QString& defaultExt,
                            const QString& defaultName, DialogService::SaveAnswer& answer)
{
    DialogService::SaveRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.defaultName = defaultName;
    request.folder = QCoreApplication::applicationDirPath();
    request.filterIndex = saveFilterIndex_;
    answer = Dialogs().saveFile(this, request);
    if (!answer.accepted)
        return false;
    saveFilterIndex_ = answer.filterIndex;
    return true;
}

void TMainForm::SaveLogAs(TLogForm& log)
{
    DialogService::SaveAnswer answer;
    if (!AskSaveName(QStringLiteral("Save LogWindow  as *.txt"), QStringLiteral("txt (*.txt)|*.*"),
                     QStringLiteral("txt"), QStringLiteral("log1"), answer))
        return;
    if (ConfirmOverwrite(this, answer.path, QStringLiteral("File has already exist \n Replace it?")))
        log.SaveLogText(answer.path);
}

void TMainForm::SaveTourAs(TTrasaForm& tour)
{
    DialogService::SaveAnswer answer;
    if (!AskSaveName(QStringLiteral("Save Tour as ..."), QStringLiteral("bitmap (*.bmp)|*.*|text (*.mst)|*.*"),
                     QStringLiteral("bmp"), QStringLiteral("tour1"), answer))
        return;
    if (answer.filterIndex == 2) {
        const QString target = WithExtension(answer.path, QStringLiteral(".mst"));
        if (run_->Miasta.empty()) {
            Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                              QStringLiteral("There are no cities to save: no run is set up."), QMessageBox::Ok);
            return;
        }
        const std::optional<tessera::CityTable> cities = CitiesForCityFile();
        if (!cities)
            return;
        if (ConfirmOverwrite(this, target, OverwriteQuestion(target)))
            SaveBytes(this, target, QByteArray::fromStdString(tessera::TourCityFileText(*cities)));
        return;
    }
    if (ConfirmOverwrite(this, answer.path, OverwriteQuestion(answer.path)))
        SaveImage(this, answer.path, tour.ClientImage());
}

// The cities exactly as the run has them. The tour window draws a TSPLIB instance scaled onto
// the plane; a city file gets the instance's own co-ordinates, or nothing when it cannot hold them.
std::optional<tessera::CityTable> TMainForm::CitiesForCityFile()
{
    if (run_->metric == tessera::Metric::Plane)
        return run_->Miasta;
    std::optional<tessera::CityTable> exact = tessera::CityFileCities(run_->points);
    if (!exact)
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The cities of %1 cannot be saved as a city file: it holds whole co-ordinates "
                                         "from 0 to 999 only, and this instance's lie beyond them.")
                              .arg(QString::fromStdString(run_->Dane.Plikmiast)),
                          QMessageBox::Ok);
    return exact;
}

void TMainForm::SaveGraphAs(TWykresForm& graph)
{
    DialogService::SaveAnswer answer;
    const QString name = graph.Kind() == 1 ? QStringLiteral("l_graph1") : QStringLiteral("b_graph1");
    if (!AskSaveName(QStringLiteral("Save Graph as ..."), QStringLiteral("bitmap (*.bmp)|*.*|text (*.txt)|*.*"),
                     QStringLiteral("bmp"), name, answer))
        return;
    if (answer.filterIndex == 2) {
        const QString target = WithExtension(answer.path, QStringLiteral(".txt"));
        if (ConfirmOverwrite(this, target, OverwriteQuestion(target)))
            graph.SaveGraphText(target);
        return;
    }
    if (ConfirmOverwrite(this, answer.path, OverwriteQuestion(answer.path)))
        SaveImage(this, answer.path, graph.ChartImage());
}
