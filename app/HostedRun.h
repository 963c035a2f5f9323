#pragma once
#include <functional>
#include <vector>

class TLogForm;
class TRunView;

// What the Qt host needs of the run it serves, and no more: the run's open views, and a way to
// show a dialog while the run waits for it. The run controller implements it, so the host knows
// nothing of the controller that owns it.
class HostedRun {
public:
    // The open views in the order they are refreshed: log, line graph, bar graph, tour window.
    virtual std::vector<TRunView*> Views() const = 0;
    // The open log window; null when closed.
    virtual TLogForm* LogWindow() const = 0;
    // Calls showDialog, which shows a modal dialog; a run in progress waits for it and says so.
    virtual void WhileDialogOpen(const std::function<void()>& showDialog) = 0;

protected:
    ~HostedRun() = default;
};
