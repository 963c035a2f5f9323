#pragma once
#include <cstdint>
#include <string>

namespace tessera {

// What a message is about; the host picks its box, icon and caption. Fault: the engine's own
// coded failures (out of memory, a division by zero); Error, Warning, Information: messages
// about the run's data.
enum class MessageKind { Fault, Error, Warning, Information };

// The engine says what happened through this interface and nothing else; the host decides what
// the user sees of it (panels, captions, texts). The application implements it with windows,
// tests with a recorder.
class UiHost {
public:
    virtual ~UiHost() = default;
    // A message box with one OK button.
    virtual void ShowMessage(MessageKind kind, const std::string& text) = 0;
    // Shows the text in an error box, then asks the application to end.
    virtual void FatalError(const std::string& text) = 0;
    // A population was constructed.
    virtual void PopulationConstructed() = 0;
    // A generation is complete and evaluated; pokolenie is its number.
    virtual void GenerationDone(int64_t pokolenie) = 0;
    // A run call ended outside a test series; czas is the population's whole running time in days.
    virtual void RunTimeMeasured(double czas) = 0;
    // Variable mutation stored a new mutation probability.
    virtual void MutationProbabilityChanged(double prawmutacji) = 0;
    // Lets the user interface handle its pending events once.
    virtual void ProcessPendingEvents() = 0;
    // A set-up is under way: done of its total steps are over. False asks the set-up to stop,
    // which then leaves no run behind. A host without a way to show it goes on.
    virtual bool SetUpProgress(int64_t done, int64_t total)
    {
        (void)done;
        (void)total;
        return true;
    }
};

// A host that shows nothing: for runs without windows.
class NullHost : public UiHost {
public:
    void ShowMessage(MessageKind, const std::string&) override {}
    void FatalError(const std::string&) override {}
    void PopulationConstructed() override {}
    void GenerationDone(int64_t) override {}
    void RunTimeMeasured(double) override {}
    void MutationProbabilityChanged(double) override {}
    void ProcessPendingEvents() override {}
};

}  // namespace tessera
