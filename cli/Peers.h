#pragma once
// The processes a sweep is shared over. Process 0 serves the work queue and writes the CSV; the
// others ask it for a run, do it, send its row back and ask again, so a slow process takes
// fewer runs instead of holding the others back. A process running several runs at once asks
// once for each of its threads. Without MPI there is process 0 alone.
//
// Every call is made from the thread that serves or asks, never from the threads making runs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessera::cli {

struct SweepTask {
    int64_t run = 0;
    uint32_t seed = 0;
};

// What a worker tells process 0. Every message but Failed also asks for the next run. A worker
// starts with one Ready for each of its threads, each naming how many threads it has.
struct WorkerMessage {
    enum class Kind { Ready, Row, Failed };
    int32_t worker = 0;
    Kind kind = Kind::Ready;
    int64_t run = 0;
    std::string text;  // the CSV row, what failed, or the number of threads
};

// Process 0's answer to a request: the next run, or none when the sweep is over.
struct TaskAnswer {
    std::optional<SweepTask> task;
};

class Peers {
public:
    virtual ~Peers() = default;
    virtual int32_t Rank() const = 0;
    virtual int32_t Size() const = 0;
    // Processes of the job on this machine (this one among them), which share its cores.
    virtual int32_t ProcessesOnThisMachine() const = 0;

    // Process 0: the next message from a worker; without wait, only one that is already there.
    virtual std::optional<WorkerMessage> Receive(bool wait) = 0;
    // Process 0: hands a worker its next run, or none to tell it the sweep is over.
    virtual void Send(int32_t worker, const std::optional<SweepTask>& task) = 0;

    // Workers: a message to process 0, and the answers to them in turn; without wait, only an
    // answer that is already there.
    virtual void Report(const WorkerMessage& message) = 0;
    virtual std::optional<TaskAnswer> NextTask(bool wait) = 0;

    // Ends every process of the job with this status.
    [[noreturn]] virtual void Abort(int status) = 0;
};

// Process 0 alone.
std::unique_ptr<Peers> MakeLonePeers();

// The processes started together by mpirun when the program runs under it and is built with
// MPI, else process 0 alone. Made first thing in main: MPI may take its own arguments.
std::unique_ptr<Peers> MakePeers(int& argc, char**& argv);

}  // namespace tessera::cli
