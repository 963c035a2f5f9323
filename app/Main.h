#pragma once
#include <QMainWindow>
#include <QMdiArea>
#include <QString>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>

#include "app/BuildInfo.h"
#include "app/RunController.h"

class QAction;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class SaveNamePrompt;
class StartPage;

// The frame of the program: the MDI area holding the views, the menu, the tool bar and the
// status bar, and the arrangement of the windows. The run and its commands belong to the
// controller.
// How the Window commands and a set-up tile the views: stacked, side by side, or where each
// reads best.
enum class TileDirection { Horizontal, Vertical, Reading };

class TMainForm : public QMainWindow, private RunFrame {
    Q_OBJECT

public:
    // The places of `count` windows tiled in an area of that size, in the windows' order.
    static QList<QRect> TileGeometry(TileDirection direction, int count, QSize area);
    // A first start's size on a screen with this much room: most of the screen, so four views
    // each get a readable share, and never less than the program's own 775 x 506 where it fits.
    static QSize DefaultSize(QSize available);

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    RunController& Controller() { return *controller_; }
    const RunController& Controller() const { return *controller_; }

    QString VersionText = QStringLiteral("    ") + ProgramVersion();

    void SetStatusText(int panel, const QString& text) override;
    QString StatusText(int panel) const override;
    QMdiArea* MdiArea() const override { return mdiArea_; }

    // The window's size and place as the user left it at the last exit (the first start keeps
    // the ones it is built with).
    void RestorePlace();
    // The text of the task bar button; the main window shows it after its own caption.
    static QString ApplicationTitle();
    static void SetApplicationTitle(const QString& title);

    // The parameters of the run set up last before the program was closed become Dane, so
    // New Form starts from them; the defaults when none were kept.
    void StartFromLastRun();

    // Commands.
    void NewForm();
    // A parameters file shown in the data form; its OK sets up the run. A file that does not
    // read is refused naming the line at fault.
    void OpenParameters();
    void OpenParametersFile(const QString& path);
    // The run parameters in force (Dane) written as a parameters file.
    void SaveParameters();
    // A city file or instance from the recent files, shown in the data form as its data source.
    void OpenCityFileInForm(const QString& path);
    // A city file or TSPLIB instance chosen in a file dialog, shown in the data form.
    void OpenInstance();
    // The sample instance with the EAX GA, set up and started at once.
    void SampleRun();
    static QString SampleInstancePath();
    void SaveActiveWindowAs();
    // The run in force as a tessera-run command, on the clipboard; a run set up with a seed from
    // the clock is copied with that seed, so the command repeats it.
    void CopyCommandLine();
    void ShowHelp(int context);
    void ShowAbout();
    void Cascade();
    void TileHorizontally();  // one above the other
    void TileVertically();  // side by side
    // The layout of a set-up: where each view reads best (four views two by two).
    void LayOutViews() override;
    void MinimizeAll();
    void ArrangeIcons();

    int StartImage() const { return startImage_; }

    // The controls, by the names the program knows them by.
    QToolBar* ToolBar = nullptr;
    QAction* ToolButton9 = nullptr;  // New
    QAction* ToolButton4 = nullptr;  // Start, Pause or Stop
    QAction* RunStopItem = nullptr;  // Stop: ends a single run (or a test series)
    QAction* RunCompareItem = nullptr;  // a new Compare Methods window
    QAction* RunStepOperatorItem = nullptr;  // one operator's work, step by step
    QAction* ToolButton1 = nullptr;  // Step
    QAction* ToolButton2 = nullptr;  // Reload
    QAction* RunCopyCommandItem = nullptr;  // the run in force as a tessera-run command line
    QAction* ToolButton8 = nullptr;  // Help
    QMenu* FileMenu = nullptr;
    QMenu* RunMenu = nullptr;
    QAction* FileFormItem = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* FileOpenParamsItem = nullptr;
    QAction* FileSaveParamsItem = nullptr;
    QMenu* FileRecentMenu = nullptr;  // the last parameters, city and instance files
    QAction* FileExitItem = nullptr;
    QMenu* WindowMenu = nullptr;
    QAction* WindowCascadeItem = nullptr;
    QAction* WindowTileItem = nullptr;
    QAction* WindowTileItem2 = nullptr;
    QAction* WindowMinimizeItem = nullptr;
    QAction* WindowArrangeItem = nullptr;
    // Bring a closed view back on the current run: log, line graph, bar graph, tour window.
    QAction* WindowShowItems[4] = {};
    QAction* WindowResultsItem = nullptr;  // the last series' results, until the next series
    // Shown in the empty area while no run is set up and no view is open.
    StartPage* StartPanel = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* HelpTEHelpItem = nullptr;
    QAction* HelpAboutItem = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:

    QWidget* FrameWidget() override { return this; }
    void CommandStateChanged() override;

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateStartPage();
    // The start page shows while there is nothing else to show; checked once the event that
    // may have changed it is over (a set-up closes and opens the views in one go).
    void UpdateStartPage();
    void PlaceStartPage();
    void UpdateWindowMenu();
    void UpdateRecentMenu();
    // The data form on the record shown; the run is set up only by its OK.
    void ShowForm(tessera::DaneRec& shown);
    void ShowLastResults();
    void OpenCompareWindow();
    void OpenOperatorWindow();
    void RememberRunInForce();

    void ApplyCommandState();
    void SetStartImage(int image);

    void Tile(TileDirection direction);
    void TileAgainAfterResize();
    QList<QMdiSubWindow*> TiledWindows() const;

    std::unique_ptr<RunController> controller_;
    QMdiArea* mdiArea_ = nullptr;
    QLabel* panels_[3] = {};
    QString runStatus_;  // panel 0's own text, shown again when a hint ends
    int startImage_ = 1;
    // Exit was asked for while a run went: the window closes as soon as the run has stopped.
    bool exitAfterRun_ = false;
    std::unique_ptr<SaveNamePrompt> savePrompt_;
    QTimer* startPageCheck_ = nullptr;
    // The last tiling and the places it gave, while the windows keep them.
    struct Placed {
        QPointer<QMdiSubWindow> window;
        QRect place;
    };
    struct Tiling {
        std::optional<TileDirection> direction;
        QList<Placed> windows;
    };
    Tiling tiled_;  // keeps the file type chosen last time
};
