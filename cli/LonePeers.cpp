#include <cstdlib>

#include "Peers.h"

namespace tessera::cli {
namespace {

// No worker ever speaks, so process 0 runs every row itself.
class LonePeers : public Peers {
public:
    int32_t Rank() const override { return 0; }
    int32_t Size() const override { return 1; }
    std::optional<WorkerMessage> Receive(bool) override { return std::nullopt; }
    void Send(int32_t, const std::optional<SweepTask>&) override { std::abort(); }
    void Report(const WorkerMessage&) override { std::abort(); }
    std::optional<SweepTask> NextTask() override { return std::nullopt; }
    [[noreturn]] void Abort(int status) override { std::exit(status); }
};

}  // namespace

std::unique_ptr<Peers> MakeLonePeers() { return std::make_unique<LonePeers>(); }

#ifndef TESSERA_WITH_MPI
std::unique_ptr<Peers> MakePeers(int&, char**&) { return MakeLonePeers(); }
#endif

}  // namespace tessera::cli
