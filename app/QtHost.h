#pragma once
#include <functional>

#include "engine/UiHost.h"

class RunController;
class RunFrame;

// What the engine's events look like in the windows: message boxes through the dialog service
// with their captions, the main window's status panels and texts, the views, the event loop.
class QtHost : public tessera::UiHost {
public:
    QtHost(RunController& controller, RunFrame& frame);

    void ShowMessage(tessera::MessageKind kind, const std::string& text) override;
    void FatalError(const std::string& text) override;
    void PopulationConstructed() override;
    void GenerationDone(int64_t pokolenie) override;
    void RunTimeMeasured(double czas) override;
    void MutationProbabilityChanged(double prawmutacji) override;
    void ProcessPendingEvents() override;

    // Refreshes the open views in order: log, line graph, bar graph, tour window.
    void RefreshViews();

    // True once a fatal error was shown: the program is ending and the run must not be used.
    bool Ending() const { return ending_; }

    // Ends the application after a fatal error; tests replace it so they can go on.
    std::function<void(int exitCode)> Quit;

private:
    RunController& controller_;
    RunFrame& frame_;
    bool ending_ = false;
};
