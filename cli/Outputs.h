#pragma once
// The files tessera-run writes, checked before any run starts and locked while it runs, so a
// mistyped name is found at once and two runs never write the same file.
#include <string>
#include <vector>

namespace tessera::cli {

struct OutputFile {
    std::string option;  // "--csv", "--trace"...
    std::string path;
};

// Refuses an output that cannot be written (no folder, no right to make a file there), that is
// a device, FIFO or folder, that is one of the run's input files, or that is another output's
// file (through links too). Returns an error text naming the option and the file.
std::string CheckOutputs(const std::vector<OutputFile>& outputs, const std::vector<std::string>& inputs);

// Locks on the files a run writes: a lock file beside each ("NAME.lock", or a short name of its
// own when NAME is already as long as the folder allows), holding the process number, removed
// when the run ends or a signal ends it. A lock another run holds is refused, naming it.
class OutputLocks {
public:
    OutputLocks() = default;
    ~OutputLocks();
    OutputLocks(const OutputLocks&) = delete;
    OutputLocks& operator=(const OutputLocks&) = delete;

    std::string Take(const std::string& path);

private:
    struct Held {
        int fd;
        std::string lockPath;
        int cleanupSlot;
    };
    std::vector<Held> held_;
};

}  // namespace tessera::cli
