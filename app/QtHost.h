#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <array>
#include <string>
#include <set>
#include <optional>
#include <functional>

#include <QElapsedTimer>
#include <QPointer>

#include "host/UiHost.h"

class HostedRun;

// Status panel 2 while a run goes: the time it has taken so far (its earlier calls included)
// and how many generations it makes a second; without a pace measured yet, the time alone.
QString LiveRunText(double days, std::optional<double> generationsPerSecond);
class QProgressDialog;
class RunFrame;

// What the engine's events look like in the windows: message boxes through the dialog service
// with their captions, the main window's status panels and texts, the views, the event loop.
class QtHost : public tessera::UiHost {
public:
    QtHost(HostedRun& run, RunFrame& frame);

    void ShowMessage(tessera::MessageKind kind, const std::string& text) override;
    void FatalError(const std::string& text) override;
    void PopulationConstructed() override;
    void GenerationDone(int64_t pokolenie) override;
    void RunTimeMeasured(double czas) override;
    void MutationProbabilityChanged(double prawmutacji) override;
    void ProcessPendingEvents() override;
    bool SetUpProgress(int64_t done, int64_t total) override;

    // Refreshes the open views in order: log, line graph, bar graph, tour window.
    void RefreshViews();

    // The generation and the mutation probability change every generation, far faster than a
    // screen shows them: their panels take a new text at most once a frame, the newest one.
    // A run that stops shows its last texts at once.
    void ShowPendingStatus();
    void SetFrameInterval(int milliseconds) { frameInterval_ = milliseconds; }

    // While a single run goes (not a step, not a series), panel 2 shows its time and pace live
    // instead of the time the last run call ended with. czas is the run's time before this call.
    void BeginLiveRun(double czas, int64_t pokolenie);
    void EndLiveRun();

    // During a test series each warning is shown once: every trial sets the same problem up
    // again, and the same warning on every trial would only hold the series up.
    void BeginSeries() { seriesWarnings_.emplace(); }
    void EndSeries() { seriesWarnings_.reset(); }

    // A set-up that takes longer than SetUpProgressDelay shows a modal progress dialog whose
    // Cancel stops it, and serves the event loop from then on; a shorter one serves nothing, so
    // no command can reach a run being built.
    class SetUpScope {
    public:
        explicit SetUpScope(QtHost& host);
        ~SetUpScope();
        SetUpScope(const SetUpScope&) = delete;
        SetUpScope& operator=(const SetUpScope&) = delete;

    private:
        QtHost& host_;
    };
    bool SettingUp() const { return settingUp_; }
    // The last set-up was stopped with Cancel.
    bool SetUpCancelled() const { return setUpCancelled_; }
    int SetUpProgressDelay = 500;  // milliseconds

    // True once a fatal error was shown: the program is ending and the run must not be used.
    bool Ending() const { return ending_; }

    // Ends the application after a fatal error; tests replace it so they can go on.
    std::function<void(int exitCode)> Quit;

private:
    void SetPacedText(int panel, const QString& text);
    void ShowLive(int64_t pokolenie);
    QString RunPanelText() const;

    HostedRun& run_;
    RunFrame& frame_;
    bool ending_ = false;
    bool settingUp_ = false;
    bool setUpCancelled_ = false;
    QElapsedTimer setUpClock_;
    QPointer<QProgressDialog> setUpProgress_;
    std::optional<std::set<std::string>> seriesWarnings_;  // the warnings shown in this series
    struct PacedPanel {
        QString text;
        bool pending = false;
    };
    std::array<PacedPanel, 3> paced_;
    int frameInterval_ = 16;  // about one frame at 60 Hz
    QElapsedTimer sincePacedShown_;
    QTimer pacedShow_;
    // The live run: when it began, the time it had before, and the last pace measured over
    // about a second (a rate over the whole call would hide a run slowing down).
    struct LiveRun {
        bool on = false;
        double czas = 0.0;
        QElapsedTimer clock;
        qint64 sampledAt = 0;
        int64_t sampledGeneration = 0;
        qint64 shownAt = -1;
        std::optional<double> pace;
    };
    LiveRun live_;
    QString mutationText_;  // the variable mutation's probability, shown beside the live time
};
