#pragma once
// tessera-run's host: messages go to the terminal; a fatal error, or any error the run showed
// while it went on, ends the program with a failure.
#include <cstdio>
#include <string>

#include "host/UiHost.h"

namespace tessera::cli {

// The caption a message of that kind has in the windows.
inline const char* CaptionOf(tessera::MessageKind kind)
{
    switch (kind) {
    case tessera::MessageKind::Fault: return "BLAD";
    case tessera::MessageKind::Error: return "Error";
    case tessera::MessageKind::Warning: return "Warning";
    case tessera::MessageKind::Information: break;
    }
    return "Information";
}

class ConsoleHost : public tessera::NullHost {
public:
    void ShowMessage(tessera::MessageKind kind, const std::string& text) override
    {
        std::fprintf(stderr, "%s: %s\n", CaptionOf(kind), text.c_str());
        if (kind == tessera::MessageKind::Error || kind == tessera::MessageKind::Fault)
            errorShown = true;
    }
    void FatalError(const std::string& text) override
    {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
        failed = true;
    }
    // The exit status of a run that went to its end.
    int ExitStatus() const { return failed || errorShown ? 1 : 0; }

    bool failed = false;
    bool errorShown = false;  // the run went on, but what it printed cannot be trusted
};

}  // namespace tessera::cli
