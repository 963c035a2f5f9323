#pragma once
#include <functional>

#include "engine/UiHost.h"

class TMainForm;

// The engine's way to the windows: message boxes through the dialog service, the main
// window's status bar and views, and the event loop.
class QtHost : public tessera::UiHost {
public:
    explicit QtHost(TMainForm& main);

    void ShowMessage(tessera::MessageKind kind, const std::string& caption, const std::string& text) override;
    void FatalError(const std::string& text) override;
    void SetStatusText(int panel, const std::string& text) override;
    void AddLogLine(const std::string& line) override;
    void ProcessPendingEvents() override;
    void RefreshViews() override;

    // True once a fatal error was shown: the program is ending and the run must not be used.
    bool Ending() const { return ending_; }

    // Ends the application after a fatal error; tests replace it so they can go on.
    std::function<void(int exitCode)> Quit;

private:
    TMainForm& main_;
    bool ending_ = false;
};
