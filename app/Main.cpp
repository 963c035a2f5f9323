#include "app/Main.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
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
#include <QTimer>
#include <QInputDialog>
#include <numeric>
#include <QToolBar>

#include "app/About.h"
#include "app/CompareWindow.h"
#include "app/OperatorWindow.h"
#include "engine/TracedOperators.h"
#include "app/StartPage.h"
#include "app/UnitTest.h"
#include "services/Dialogs.h"
#include "services/HelpTopics.h"
#include "services/ProgramFolders.h"
#include "services/FormHelp.h"
#include "services/StatusPanel.h"
#include "forms/Formularz.h"
#include "forms/LastRun.h"
#include "forms/MiastaIn.h"
#include "forms/RecentFiles.h"
#include "problem/ParameterFile.h"
#include "problem/CityFile.h"
#include "problem/Tsplib.h"
#include "services/SafeSave.h"
#include "views/RunView.h"

// Resources of a static library must be registered by name from the global namespace.
static void InitMainResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

const QString PlaceKey = QStringLiteral("mainWindow/geometry");

// A hint is "short|long": the short part is the tooltip, the long part goes to status panel 0.
// Without "|" both are the whole hint. A command with a key shows the key in its tooltip.
void SetHint(QAction* action, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    QString tip = bar < 0 ? hint : hint.left(bar);
    if (!action->shortcut().isEmpty())
        tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    action->setToolTip(tip);
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void SetKey(QAction* action, const QKeySequence& key, const QString& hint)
{
    action->setShortcut(key);
    SetHint(action, hint);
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

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    InitMainResources();
    controller_ = std::make_unique<RunController>(static_cast<RunFrame&>(*this));
    savePrompt_ = std::make_unique<SaveNamePrompt>(this);

    setWindowTitle(QStringLiteral("Tessera - TSP"));
    setProperty(ShowsApplicationTitle, true);
    setMinimumSize(200, 100);
    resize(775, 506);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        resize(DefaultSize(screen->availableGeometry().size()));
        move(screen->availableGeometry().center() - rect().center());
    }

    mdiArea_ = new QMdiArea(this);
    // Views that reach past a main window made small stay within reach by scrolling.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateStartPage();
    InstallHelpKey(this, HelpContext::Contents);
    ApplyCommandState();
}

TMainForm::~TMainForm()
{
    // The views refer to the controller's slots and run, which go before the QObject children do.
    qDeleteAll(mdiArea_->subWindowList());
}

// ---- Controls -------------------------------------------------------------------------------

void TMainForm::CreateActions()
{
    auto make = [this](const QString& text, const QString& hint, auto command) {
        auto* action = new QAction(text, this);
        SetHint(action, hint);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    FileFormItem = make(QStringLiteral("&New Form"), QStringLiteral("New Form|Fill a new Form"), &TMainForm::NewForm);
    FileFormItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileSaveAsItem = make(QStringLiteral("Save &As..."), QStringLiteral("Save As|Save current file with different name"),
                          &TMainForm::SaveActiveWindowAs);
    FileOpenParamsItem = make(QStringLiteral("&Open parameters..."),
                              QStringLiteral("Open parameters|Show the run of a parameters file in the data form"),
                              &TMainForm::OpenParameters);
    FileSaveParamsItem = make(QStringLiteral("Sa&ve parameters..."),
                              QStringLiteral("Save parameters|Save the run's parameters for tessera-run --config or a later start"),
                              &TMainForm::SaveParameters);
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
    const QString showTexts[] = {QStringLiteral("Show &Log Window"), QStringLiteral("Show Li&ne Graph"),
                                 QStringLiteral("Show &Bar Graph"), QStringLiteral("Show &Tour Window")};
    for (int i = 0; i < 4; ++i) {
        const auto kind = RunController::ViewKind(i);
        const QString hint = QString(showTexts[i]).remove(QLatin1Char('&')) + QStringLiteral(" of the current run");
        WindowShowItems[i] = make(showTexts[i], hint, [this, kind] { controller_->Reopen(kind); });
    }
    RunCompareItem = make(QStringLiteral("Co&mpare Methods..."),
                          QStringLiteral("Compare Methods|Run several methods with the same seeds and compare them"),
                          &TMainForm::OpenCompareWindow);
    RunStepOperatorItem = make(QStringLiteral("Step Through an &Operator..."),
                               QStringLiteral("Step Through an Operator|One crossover or mutation on ten cities, step by step"),
                               &TMainForm::OpenOperatorWindow);
    WindowResultsItem = make(QStringLiteral("Show Test &Results"), QStringLiteral("Show the results of the last test series"),
                             [this] { ShowLastResults(); });

    HelpTEHelpItem = new QAction(QStringLiteral("TE Help"), this);
    // F1 itself is read by each window's help key, which opens the help on that window's own
    // topic; the item only shows the key, so it must not take F1 from the windows.
    HelpTEHelpItem->setShortcutContext(Qt::WidgetShortcut);
    SetKey(HelpTEHelpItem, QKeySequence(Qt::Key_F1), QStringLiteral("Show help files"));
    connect(HelpTEHelpItem, &QAction::triggered, this, [this] { ShowHelp(0); });
    HelpAboutItem = make(QStringLiteral("&About..."), QStringLiteral("About|Displays program information"),
                         &TMainForm::ShowAbout);

    ToolButton9 = make(QStringLiteral("New"), QStringLiteral("Show Form|Show Form"), &TMainForm::NewForm);
    ToolButton9->setIcon(QIcon(IconPath(0)));
    // New Form's key opens the form from the tool bar too; only the menu item holds it (two
    // actions on one key would take it from each other), so the button's hint just names it.
    ToolButton9->setToolTip(QStringLiteral("Show Form (%1)").arg(FileFormItem->shortcut().toString(QKeySequence::NativeText)));
    ToolButton4 = make(QStringLiteral("Start"), StartHint(1), [this] { controller_->StartClick(); });
    ToolButton4->setShortcut(QKeySequence(Qt::Key_F5));  // its hint follows its image
    RunStopItem = make(QStringLiteral("Stop"), QStringLiteral("Stop|Stop the run"), [this] { controller_->StopRun(); });
    SetKey(RunStopItem, QKeySequence(Qt::SHIFT | Qt::Key_F5), QStringLiteral("Stop|Stop the run"));
    RunStopItem->setIcon(QIcon(IconPath(6)));
    ToolButton1 = make(QStringLiteral("Step"), QStringLiteral("Step|One generation"), [this] { controller_->Step(); });
    SetKey(ToolButton1, QKeySequence(Qt::Key_F10), QStringLiteral("Step|One generation"));
    ToolButton1->setIcon(QIcon(IconPath(2)));
    ToolButton2 = make(QStringLiteral("Reload"), QStringLiteral("Reload|Start with base population"),
                       [this] { controller_->Reload(); });
    SetKey(ToolButton2, QKeySequence(Qt::CTRL | Qt::Key_R), QStringLiteral("Reload|Start with base population"));
    ToolButton2->setIcon(QIcon(IconPath(3)));
    RunCopyCommandItem = make(QStringLiteral("Copy as &Command Line"),
                              QStringLiteral("Copy as Command Line|Copy the run's parameters as a tessera-run command"),
                              &TMainForm::CopyCommandLine);
    ToolButton8 = new QAction(QStringLiteral("Help"), this);
    ToolButton8->setShortcutContext(Qt::WidgetShortcut);
    SetKey(ToolButton8, QKeySequence(Qt::Key_F1), QStringLiteral("Help|Show help files"));
    ToolButton8->setIcon(QIcon(IconPath(5)));
    connect(ToolButton8, &QAction::triggered, this, [this] { ShowHelp(0); });
    SetStartImage(1);
}

void TMainForm::CreateMenus()
{
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FileMenu->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    FileMenu->addAction(FileFormItem);
    FileMenu->addAction(FileOpenParamsItem);
    FileMenu->addAction(FileSaveParamsItem);
    FileRecentMenu = FileMenu->addMenu(QStringLiteral("&Recent files"));
    FileRecentMenu->menuAction()->setStatusTip(QStringLiteral("The last parameters, city and instance files"));
    // Filled when the File menu opens, so the item is enabled as soon as there is a file to list.
    connect(FileMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateRecentMenu);
    connect(FileRecentMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateRecentMenu);
    UpdateRecentMenu();
    FileMenu->addSeparator();
    FileMenu->addAction(FileSaveAsItem);
    FileMenu->addSeparator();
    FileMenu->addAction(FileExitItem);

    // The run commands of the tool bar, with their keys shown.
    RunMenu = menuBar()->addMenu(QStringLiteral("&Run"));
    RunMenu->menuAction()->setStatusTip(QStringLiteral("Run related commands"));
    RunMenu->addAction(ToolButton4);
    RunMenu->addAction(RunStopItem);
    RunMenu->addAction(ToolButton1);
    RunMenu->addAction(ToolButton2);
    RunMenu->addSeparator();
    RunMenu->addAction(RunCopyCommandItem);
    RunMenu->addAction(RunCompareItem);
    RunMenu->addAction(RunStepOperatorItem);

    WindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    WindowMenu->menuAction()->setStatusTip(QStringLiteral("Window related commands"));
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateWindowMenu);
    UpdateWindowMenu();

    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpMenu->menuAction()->setStatusTip(QStringLiteral("Help topics"));
    HelpMenu->addAction(HelpTEHelpItem);
    HelpMenu->addAction(HelpAboutItem);

    // A menu that closes leaves no hint of its items behind: panel 0 tells the run's state again.
    for (QMenu* menu : {FileMenu, FileRecentMenu, RunMenu, WindowMenu, HelpMenu})
        connect(menu, &QMenu::aboutToHide, this, [this] { panels_[0]->setText(runStatus_); });
}

// Each window is an experiment of its own, open beside the run and the others.
void TMainForm::OpenCompareWindow()
{
    auto* window = new CompareWindow(this, [this]() -> std::optional<tessera::DaneRec> { return controller_->Run().Dane; });
    window->show();
}

// The operator chosen, on ten random cities and two random tours of them: the steps are the
// engine's own operator at work, recorded as it builds the children.
void TMainForm::OpenOperatorWindow()
{
    using Trace = void (*)(std::span<const int16_t>, std::span<const int16_t>, tessera::RandomSource&, tessera::OperatorTrace&);
    using Mutation = void (*)(std::span<const int16_t>, tessera::RandomSource&, tessera::OperatorTrace&);
    const std::vector<std::pair<QString, Trace>> crossovers = {
        {QStringLiteral("OX"), tessera::TraceCrossoverOX},
        {QStringLiteral("PMX"), tessera::TraceCrossoverPMX},
        {QStringLiteral("CX"), tessera::TraceCrossoverCX},
        {QStringLiteral("ERX"), tessera::TraceCrossoverERX}};
    const std::vector<std::pair<QString, Mutation>> mutations = {
        {QStringLiteral("Inversion"), tessera::TraceMutateInversion},
        {QStringLiteral("Transposition"), tessera::TraceMutateTransposition},
        {QStringLiteral("Insertion"), tessera::TraceMutateInsertion}};
    QStringList names;
    for (const auto& [name, trace] : crossovers)
        names << name;
    for (const auto& [name, trace] : mutations)
        names << name;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Step Through an Operator"),
                                                 QStringLiteral("Operator (on ten random cities):"), names, 0, false, &ok);
    if (!ok)
        return;
    tessera::RandomSource random;
    random.SeedFromClock();
    constexpr int Cities = 10;
    std::vector<QPointF> cities;
    for (int i = 0; i < Cities; ++i)
        cities.emplace_back(random.Int(1000), random.Int(1000));
    const auto randomTour = [&random] {
        std::vector<int16_t> tour(Cities);
        std::iota(tour.begin(), tour.end(), int16_t(1));
        for (int i = Cities - 1; i > 0; --i)
            std::swap(tour[size_t(i)], tour[size_t(random.Int(i + 1))]);
        return tour;
    };
    const std::vector<int16_t> first = randomTour(), second = randomTour();
    tessera::OperatorTrace trace;
    std::vector<std::vector<int32_t>> parents{{first.begin(), first.end()}};
    for (const auto& [name, traced] : crossovers)
        if (name == chosen) {
            traced(first, second, random, trace);
            parents.emplace_back(second.begin(), second.end());
        }
    for (const auto& [name, traced] : mutations)
        if (name == chosen)
            traced(first, random, trace);
    auto* window = new tessera::OperatorWindow(chosen, std::move(cities), std::move(parents), std::move(trace), this);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void TMainForm::UpdateRecentMenu()
{
    FileRecentMenu->clear();
    const QList<RecentFile> files = RecentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const RecentFile file = files[i];
        const QString kind = file.kind == RecentKind::Parameters ? QStringLiteral("parameters") : QStringLiteral("cities");
        QAction* item = FileRecentMenu->addAction(
            QStringLiteral("&%1 %2  (%3)").arg(i + 1).arg(QFileInfo(file.path).fileName(), kind));
        item->setStatusTip(file.path);
        item->setToolTip(file.path);
        connect(item, &QAction::triggered, this, [this, file] {
            if (file.kind == RecentKind::Parameters)
                OpenParametersFile(file.path);
            else
                OpenCityFileInForm(file.path);
        });
    }
    FileRecentMenu->setEnabled(!files.isEmpty() && FileFormItem->isEnabled());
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
    ToolBar->addAction(RunStopItem);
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
    // The given widths are the least ones. Panel 0 (run status and hints) takes the width of its
    // text while the window has room and gives way down to its least width in a narrow one, so a
    // long hint never widens the window; the number panels widen to their widest text for good
    // (SetPanelText), so a growing number is never cut.
    panels_[0]->setMinimumWidth(200);
    panels_[1]->setMinimumWidth(40);
    panels_[1]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    panels_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panels_[2]->setMinimumWidth(50);
    statusBar()->addWidget(panels_[0]);
    statusBar()->addWidget(panels_[1]);
    statusBar()->addWidget(panels_[2], 1);
}

void TMainForm::CreateStartPage()
{
    StartPanel = new StartPage(mdiArea_->viewport());
    StartPanel->ShowSample(SampleInstancePath());
    connect(StartPanel, &StartPage::NewRunChosen, this, &TMainForm::NewForm);
    connect(StartPanel, &StartPage::OpenInstanceChosen, this, &TMainForm::OpenInstance);
    connect(StartPanel, &StartPage::SampleRunChosen, this, &TMainForm::SampleRun);
    connect(StartPanel, &StartPage::RecentFileChosen, this, [this](const RecentFile& file) {
        if (file.kind == RecentKind::Parameters)
            OpenParametersFile(file.path);
        else
            OpenCityFileInForm(file.path);
    });
    connect(StartPanel, &StartPage::QuickStartChosen, this, [this] { ShowHelp(HelpContext::QuickStart); });
    startPageCheck_ = new QTimer(this);
    startPageCheck_->setSingleShot(true);
    startPageCheck_->setInterval(0);
    connect(startPageCheck_, &QTimer::timeout, this, &TMainForm::UpdateStartPage);
    // Views come and go as children of the area's viewport.
    mdiArea_->viewport()->installEventFilter(this);
    UpdateStartPage();
}

void TMainForm::UpdateStartPage()
{
    const bool nothingShown = mdiArea_->subWindowList().isEmpty() && !controller_->Run().Populacja &&
                              !controller_->RunGoing() && !controller_->DriverBusy();
    if (nothingShown) {
        StartPanel->ShowRecentFiles(RecentFiles());
        PlaceStartPage();
    }
    StartPanel->setVisible(nothingShown);
    // What opens the data form waits, as the menu's commands do, while the driver is busy.
    StartPanel->EnableCommands(FileFormItem->isEnabled());
}

// In the middle of the area at a width that reads well; a small window shows its top left part.
void TMainForm::PlaceStartPage()
{
    const QRect area = mdiArea_->viewport()->rect();
    const int width = std::clamp(area.width() - 16, 280, 560);
    const int forWidth = StartPanel->heightForWidth(width);
    const int height = forWidth > 0 ? forWidth : StartPanel->sizeHint().height();
    StartPanel->setGeometry(std::max((area.width() - width) / 2, 0), std::max((area.height() - height) / 2, 0), width, height);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mdiArea_->viewport()) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
            startPageCheck_->start();
        else if (event->type() == QEvent::Resize) {
            if (!StartPanel->isHidden())
                PlaceStartPage();
            TileAgainAfterResize();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::UpdateWindowMenu()
{
    WindowMenu->clear();
    WindowMenu->addAction(WindowCascadeItem);
    WindowMenu->addAction(WindowTileItem);
    WindowMenu->addAction(WindowTileItem2);
    WindowMenu->addAction(WindowMinimizeItem);
    WindowMenu->addAction(WindowArrangeItem);
    WindowMenu->addSeparator();
    for (int i = 0; i < 4; ++i) {
        WindowShowItems[i]->setEnabled(controller_->CanReopen(RunController::ViewKind(i)));
        WindowMenu->addAction(WindowShowItems[i]);
    }
    const TFormTest* results = controller_->LastResults.get();
    WindowResultsItem->setEnabled(results && results->WasShown());
    WindowMenu->addAction(WindowResultsItem);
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
            if (!child)
                return;
            if (child->isMinimized())
                child->showNormal();
            mdiArea_->setActiveSubWindow(child);
        });
    }
}

void TMainForm::ShowLastResults()
{
    TFormTest* results = controller_->LastResults.get();
    if (!results || !results->WasShown())
        return;
    results->show();
    results->raise();
    results->activateWindow();
}

bool TMainForm::event(QEvent* event)
{
    // Hints go to panel 0 and leave the other panels in place; when the hint ends, panel 0 says
    // again what the run is doing.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        panels_[0]->setText(tip.isEmpty() ? runStatus_ : tip);
        return true;
    }
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange)
        ShowApplicationTitle(*this);
    return handled;
}

void TMainForm::SetStatusText(int panel, const QString& text)
{
    if (panel == 0)
        runStatus_ = text;
    if (panel >= 0 && panel < 3)
        panel == 0 ? panels_[0]->setText(text) : SetPanelText(panels_[panel], text);
}

QString TMainForm::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

QString TMainForm::ApplicationTitle()
{
    return ::ApplicationTitle();
}

void TMainForm::SetApplicationTitle(const QString& title)
{
    ::SetApplicationTitle(title);
}

// ---- Command states -------------------------------------------------------------------------

void TMainForm::CommandStateChanged()
{
    ApplyCommandState();
    startPageCheck_->start();
    // The run asked to stop for Exit has stopped: the exit goes on from the event loop, once the
    // command that drove the run has returned.
    if (exitAfterRun_ && !controller_->RunGoing() && !controller_->DriverBusy())
        QTimer::singleShot(0, this, &QWidget::close);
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
    const Look& look = looks[int(controller_->State())];
    // What opens the data form is off while the run's driver is busy (the form would not open).
    ToolButton9->setEnabled(look.newOn);
    FileFormItem->setEnabled(look.newOn);
    FileOpenParamsItem->setEnabled(look.newOn);
    UpdateRecentMenu();
    const bool noRun = controller_->RunLost() || controller_->NoRunYet() || controller_->RunStopped();
    ToolButton1->setEnabled(look.stepOn && !noRun);
    ToolButton2->setEnabled(look.reloadOn && !controller_->NoRunYet());
    RunStopItem->setEnabled(controller_->State() == RunController::CommandState::Running ||
                            controller_->State() == RunController::CommandState::TestSeries);
    if (look.startImage != 0) {
        ToolButton4->setEnabled(look.startOn && !noRun);
        SetStartImage(look.startImage);
    }
}

void TMainForm::SetStartImage(int image)
{
    startImage_ = image;
    ToolButton4->setIcon(QIcon(IconPath(image)));
    SetHint(ToolButton4, StartHint(image));
    ToolButton4->setText(StartHint(image).section(QLatin1Char('|'), 0, 0));
}

// ---- Run commands ---------------------------------------------------------------------------

void TMainForm::NewForm()
{
    ShowForm(controller_->Run().Dane);
}

void TMainForm::ShowForm(tessera::DaneRec& shown)
{
    if (controller_->DriverBusy())
        return;
    tessera::DaneRec defaults;
    tessera::DaneRec* record = &shown;
    for (;;) {
        int result = QDialog::Rejected;
        {
            TFormularzForm form(controller_->DataFormContext(*record), this);
            result = form.exec();
        }
        if (result == TFormularzForm::DefaultsChosen) {
            defaults = tessera::DaneRec{};
            record = &defaults;
            continue;
        }
        if (result == QDialog::Accepted)
            RememberRunInForce();
        break;
    }
    controller_->FormClosed();
}

// The next start's New Form begins from a run that could be set up.
void TMainForm::RememberRunInForce()
{
    if (controller_->Run().Populacja)
        RememberLastRun(this, controller_->Run().Dane);
}

void TMainForm::StartFromLastRun()
{
    if (const std::optional<tessera::DaneRec> last = LastRun())
        controller_->Run().Dane = *last;
}

void TMainForm::OpenParameters()
{
    if (controller_->DriverBusy())
        return;
    DialogService::OpenRequest request;
    request.title = QStringLiteral("Open parameters");
    request.filter = ParametersFilter();
    request.folder = LastSaveFolder(QStringLiteral("tessera"), QDir::homePath());
    const QString chosen = Dialogs().openFile(this, request);
    if (!chosen.isEmpty())
        OpenParametersFile(chosen);
}

// The file describes the run; which windows show it stays as the user chose last.
void TMainForm::OpenParametersFile(const QString& path)
{
    if (controller_->DriverBusy())
        return;
    const tessera::ParameterRead read = tessera::ReadParameterFile(path.toStdString());
    if (!read.ok()) {
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The parameters file was not opened:\n") + QString::fromStdString(read.error),
                          QMessageBox::Ok);
        if (!QFileInfo::exists(path))
            ForgetRecentFile(path);
        return;
    }
    RememberSaveFolder(path);
    NoteRecentFile(RecentKind::Parameters, path);
    const tessera::DaneRec& dane = controller_->Run().Dane;
    tessera::DaneRec shown = read.dane;
    shown.czylog = dane.czylog;
    shown.czytrasa = dane.czytrasa;
    shown.czywykline = dane.czywykline;
    shown.czywykbar = dane.czywykbar;
    shown.czyonline = dane.czyonline;
    if (shown.Zrdanych == tessera::DataSource::File) {
        // The form shows the file's count, as after Open File.
        const tessera::CityFileResult counted = tessera::CountFileCities(shown.Plikmiast);
        if (!counted.failed())
            shown.Ilemiast = counted.count;
    }
    ShowForm(shown);
}

void TMainForm::OpenCityFileInForm(const QString& path)
{
    if (controller_->DriverBusy())
        return;
    const tessera::CityFileResult counted = tessera::CountFileCities(path.toStdString());
    if (counted.failed()) {
        const QString why = !counted.readError.empty() ? QString::fromStdString(counted.readError)
                            : !counted.conversionError.empty() ? QString::fromStdString(counted.conversionError)
                                                               : QStringLiteral("Wrong file format *.mst");
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"), why, QMessageBox::Ok);
        if (!QFileInfo::exists(path))
            ForgetRecentFile(path);
        return;
    }
    NoteRecentFile(RecentKind::Cities, path);
    tessera::DaneRec shown = controller_->Run().Dane;
    shown.Zrdanych = tessera::DataSource::File;
    shown.Plikmiast = path.toStdString();
    shown.Ilemiast = counted.count;
    shown.bestKnownLength = 0.0;  // the instance's own optimal tour, if it has one, is found at set-up
    ShowForm(shown);
}

void TMainForm::OpenInstance()
{
    if (controller_->DriverBusy())
        return;
    DialogService::OpenRequest request;
    request.title = QStringLiteral("Open an instance");
    request.filter = QStringLiteral("cities and TSPLIB instances (*.mst *.tsp)|*.mst *.tsp|cities (*.mst)|*.mst|"
                                    "TSPLIB instances (*.tsp)|*.tsp|all files (*)|*");
    request.folder = StartFolder(QStringLiteral("mst"));
    const QString chosen = Dialogs().openFile(this, request);
    if (chosen.isEmpty())
        return;
    RememberSaveFolder(chosen);
    OpenCityFileInForm(QFileInfo(chosen).absoluteFilePath());
}

QString TMainForm::SampleInstancePath()
{
    return QDir(SamplesFolder()).filePath(QStringLiteral("tsplib/pr1002.tsp"));
}

// The EAX GA's own settings (a population of a hundred, its stop on convergence) on the
// sample; the windows are the defaults', so the run is watched as a first run is.
void TMainForm::SampleRun()
{
    if (controller_->DriverBusy() || controller_->RunGoing())
        return;
    const QString path = SampleInstancePath();
    const tessera::CityFileResult counted = tessera::CountFileCities(path.toStdString());
    if (counted.failed()) {
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The sample run needs the instance %1, which cannot be read.").arg(path),
                          QMessageBox::Ok);
        return;
    }
    tessera::DaneRec sample;
    sample.Zrdanych = tessera::DataSource::File;
    sample.Plikmiast = path.toStdString();
    sample.Ilemiast = counted.count;
    sample.algorithm = tessera::Algorithm::Eax;
    sample.Ileosobnikow = 100;
    sample.Warwstrzymania = tessera::DefaultStop(sample.algorithm);
    controller_->SetUpRun(sample);
    controller_->FormClosed();
    RememberRunInForce();
    // Started from the event loop, once the set-up's windows have been drawn.
    if (controller_->Run().Populacja)
        QTimer::singleShot(0, this, [this] { controller_->StartClick(); });
}

void TMainForm::CopyCommandLine()
{
    const tessera::RunState& run = controller_->Run();
    tessera::DaneRec record = run.Dane;
    // A series' trials draw from seeds of their own; a single run's seed repeats it.
    if (run.Populacja && !record.czytesty && !record.fixedSeed) {
        record.fixedSeed = true;
        record.seed = run.seed;
    }
    const QString line = QString::fromStdString(tessera::CommandLineText(record));
    QGuiApplication::clipboard()->setText(line);
    SetStatusText(0, QStringLiteral("  Copied: ") + line);
}

void TMainForm::SaveParameters()
{
    const DialogService::SaveRequest request = ParametersSaveRequest();
    const DialogService::SaveAnswer answer = SettleSaveType(Dialogs().saveFile(this, request), request.filter);
    if (!answer.accepted || !ConfirmOverwrite(this, answer.path, OverwriteQuestion(answer.path)))
        return;
    const std::string text = tessera::ParameterFileText(controller_->Run().Dane);
    if (SaveBytes(this, answer.path, QByteArray::fromStdString(text))) {
        RememberSaveFolder(answer.path);
        NoteRecentFile(RecentKind::Parameters, answer.path);
    }
}

// ---- Window commands ------------------------------------------------------------------------

void TMainForm::Cascade()
{
    tiled_ = {};
    mdiArea_->cascadeSubWindows();
}

QSize TMainForm::DefaultSize(QSize available)
{
    const QSize most(available.width() * 9 / 10, available.height() * 9 / 10);
    return most.boundedTo(QSize(1600, 1000)).expandedTo(QSize(775, 506)).boundedTo(available);
}

void TMainForm::TileHorizontally()
{
    Tile(TileDirection::Horizontal);
}

void TMainForm::TileVertically()
{
    Tile(TileDirection::Vertical);
}

void TMainForm::LayOutViews()
{
    Tile(TileDirection::Reading);
}

namespace {

constexpr int LeastWidth = 200;
constexpr int LeastHeight = 150;

// How many windows go into one line of a tiling (a row when stacked, a column otherwise).
// The Window commands keep the windows readable: when the strips would be too thin (under 150
// pixels high, or 200 wide), the windows go into a grid instead, as many lines as fit at that
// size. The layout of a set-up puts them where they read best: each window as wide and as
// high as can be, a height counting half as much again as a width (a log, a chart or a
// tour reads best somewhat wider than high), so four views share the area two by two and two
// views stand side by side.
int WindowsPerLine(TileDirection direction, int count, QSize area)
{
    if (direction == TileDirection::Reading) {
        int best = 1;
        double bestScore = -1.0;
        for (int perColumn = 1; perColumn <= count; ++perColumn) {
            const int columns = (count + perColumn - 1) / perColumn;
            const double score = std::min(double(area.width()) / columns, 1.5 * area.height() / perColumn);
            if (score > bestScore + 0.5) {
                best = perColumn;
                bestScore = score;
            }
        }
        return best;
    }
    const bool stacked = direction == TileDirection::Horizontal;
    const int room = stacked ? area.height() / LeastHeight : area.width() / LeastWidth;
    const int fit = std::clamp(room, 1, count);
    return (count + fit - 1) / fit;
}

}  // namespace

// Horizontal tiling stacks the windows one above the other, vertical tiling (and the layout for
// reading) puts them side by side, in columns; minimized windows keep their icons.
QList<QRect> TMainForm::TileGeometry(TileDirection direction, int count, QSize area)
{
    QList<QRect> places;
    const int perLine = WindowsPerLine(direction, count, area);
    const bool stacked = direction == TileDirection::Horizontal;
    // As many lines as the windows fill: four windows two to a line take two lines of three
    // that would fit, and share the whole area.
    const int lines = (count + perLine - 1) / perLine;
    const int rows = stacked ? lines : perLine;
    const int columns = stacked ? perLine : lines;
    for (int i = 0; i < count; ++i) {
        const int line = i / perLine;
        const int place = i % perLine;
        const int row = stacked ? line : place;
        const int column = stacked ? place : line;
        // The last of a line, and the last line, take what the division leaves over.
        const int inLine = std::min(perLine, count - line * perLine);
        const int across = stacked ? inLine : columns;
        const int down = stacked ? rows : inLine;
        const int left = column * (area.width() / across);
        const int top = row * (area.height() / down);
        const int right = column == across - 1 ? area.width() : left + area.width() / across;
        const int bottom = row == down - 1 ? area.height() : top + area.height() / down;
        places << QRect(left, top, right - left, bottom - top);
    }
    return places;
}

QList<QMdiSubWindow*> TMainForm::TiledWindows() const
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* child : mdiArea_->subWindowList())
        if (!child->isHidden() && !child->isMinimized())
            windows << child;
    return windows;
}

void TMainForm::Tile(TileDirection direction)
{
    tiled_ = {};
    const QList<QMdiSubWindow*> windows = TiledWindows();
    if (windows.isEmpty())
        return;
    const QList<QRect> places = TileGeometry(direction, int(windows.size()), mdiArea_->viewport()->size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(places[i]);
        // As placed: a window's least size may have made it larger than its share.
        tiled_.windows << Placed{windows[i], windows[i]->geometry()};
    }
    tiled_.direction = direction;
}

// A tiling follows the main window's size (maximised, restored, resized) until the user
// arranges the windows otherwise: moves or resizes one, opens, closes, minimises or maximises
// one, or cascades them. An area too small for every window at its least size keeps the
// windows as they are, to be scrolled to.
void TMainForm::TileAgainAfterResize()
{
    if (!tiled_.direction)
        return;
    const QList<QMdiSubWindow*> windows = TiledWindows();
    if (windows.size() != tiled_.windows.size())
        return;
    for (qsizetype i = 0; i < windows.size(); ++i)
        if (windows[i] != tiled_.windows[i].window || windows[i]->isMaximized() ||
            windows[i]->geometry() != tiled_.windows[i].place)
            return;
    const QList<QRect> places = TileGeometry(*tiled_.direction, int(windows.size()), mdiArea_->viewport()->size());
    for (const QRect& place : places)
        if (place.width() < LeastWidth || place.height() < LeastHeight)
            return;
    Tile(*tiled_.direction);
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
    RunController::DialogWait wait(*controller_);
    TAboutBox box(VersionText, this);
    box.exec();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A run going is stopped first, when the user agrees; the window closes once it has stopped
    // (CommandStateChanged). A driver finishing its generation after a Pause, or a set-up, is
    // waited for without a question.
    if (controller_->RunGoing() || controller_->DriverBusy()) {
        event->ignore();
        if (exitAfterRun_)
            return;
        if (controller_->RunGoing() &&
            Dialogs().message(this, QMessageBox::Question, QStringLiteral("Confirm"),
                              QStringLiteral("A run is going. Stop the run and exit?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        exitAfterRun_ = true;
        controller_->StopForExit();
        return;
    }
    // A city editor still open with cities not saved asks first; Cancel keeps the program.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* editor = qobject_cast<TFormMiastaIn*>(window);
        if (editor != nullptr && editor->isVisible() && !editor->CloseAsking()) {
            event->ignore();
            return;
        }
    }
    controller_->EndRun();
    ProgramSettings().setValue(PlaceKey, saveGeometry());
    event->accept();
}

void TMainForm::RestorePlace()
{
    const QByteArray place = ProgramSettings().value(PlaceKey).toByteArray();
    if (!place.isEmpty())
        restoreGeometry(place);
}

// ---- Save As --------------------------------------------------------------------------------

void TMainForm::SaveActiveWindowAs()
{
    if (auto* view = qobject_cast<TRunView*>(mdiArea_->currentSubWindow())) {
        RunController::DialogWait wait(*controller_);
        view->SaveAs(*savePrompt_);
    }
}
