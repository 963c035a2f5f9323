#pragma once
#include <string>

namespace tessera {

enum class MessageKind { Error, Warning, Information };

// The engine's only way to the user interface. The application implements it with windows;
// tests implement it with a recorder.
class UiHost {
public:
    virtual ~UiHost() = default;
    // A message box with one OK button.
    virtual void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) = 0;
    // Shows the text in an error box, then asks the application to end.
    virtual void FatalError(const std::string& text) = 0;
    // Text of a main window status panel (0, 1 or 2).
    virtual void SetStatusText(int panel, const std::string& text) = 0;
    // A line for the log window, written only while it is open.
    virtual void AddLogLine(const std::string& line) = 0;
    // Lets the user interface handle its pending events once.
    virtual void ProcessPendingEvents() = 0;
    // Refreshes the open views after a generation: log, line graph, bar graph, tour window.
    virtual void RefreshViews() = 0;
};

// A host that shows nothing: for runs without windows.
class NullHost : public UiHost {
public:
    void ShowMessage(MessageKind, const std::string&, const std::string&) override {}
    void FatalError(const std::string&) override {}
    void SetStatusText(int, const std::string&) override {}
    void AddLogLine(const std::string&) override {}
    void ProcessPendingEvents() override {}
    void RefreshViews() override {}
};

}  // namespace tessera
