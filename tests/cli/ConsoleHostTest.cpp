#include <gtest/gtest.h>

#include "cli/ConsoleHost.h"

namespace {

using tessera::MessageKind;

// A run that showed an error (an allocation that failed, a fitness sum of zero) went on, but
// what it prints cannot be trusted: the runner must not exit as if it succeeded.
TEST(ConsoleHost, AnErrorShownDuringTheRunMakesTheExitAFailure)
{
    struct Case {
        const char* name;
        MessageKind kind;
        bool fatal;
        int status;
    };
    const Case cases[] = {
        {"warning only", MessageKind::Warning, false, 0},
        {"memory error", MessageKind::Fault, false, 1},
        {"error", MessageKind::Error, false, 1},
        {"fatal error", MessageKind::Warning, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tessera::cli::ConsoleHost host;
        host.ShowMessage(c.kind, "Memory Error 9r74");
        if (c.fatal)
            host.FatalError("File Error *.mst");
        EXPECT_EQ(host.ExitStatus(), c.status);
    }
}

}  // namespace
