#include <cstdio>
#include <cstdlib>

#include "Peers.h"

namespace tessera::cli {
namespace {

// No worker ever speaks, so process 0 runs every row itself.
class LonePeers : public Peers {
public:
    int32_t Rank() const override { return 0; }
    int32_t Size() const override { return 1; }
    int32_t ProcessesOnThisMachine() const override { return 1; }
    std::optional<WorkerMessage> Receive(bool) override { return std::nullopt; }
    void Send(int32_t, const std::optional<SweepTask>&) override { std::abort(); }
    void Report(const WorkerMessage&) override { std::abort(); }
    std::optional<TaskAnswer> NextTask(bool) override { std::abort(); }
    // Threads may still be making runs: end at once, with what was printed sent out.
    [[noreturn]] void Abort(int status) override
    {
        std::fflush(nullptr);
        std::_Exit(status);
    }
};

}  // namespace

std::unique_ptr<Peers> MakeLonePeers() { return std::make_unique<LonePeers>(); }

#ifndef TESSERA_WITH_MPI
// Started by mpirun without MPI built in, every process would make the whole sweep and write
// the same files at once.
std::unique_ptr<Peers> MakePeers(int&, char**&)
{
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"}) {
        const char* size = std::getenv(name);
        if (size != nullptr && std::atoi(size) > 1) {
            std::fprintf(stderr, "Error: this tessera-run is built without MPI; run it without mpirun\n");
            std::exit(2);
        }
    }
    return MakeLonePeers();
}
#endif

}  // namespace tessera::cli
