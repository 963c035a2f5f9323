#include "Sweep.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "problem/Format.h"

namespace tessera::cli {
namespace {

// Test support: TESSERA_TEST_ABORT_AFTER=RANK:K makes process RANK die (killed, as by a lost
// machine) once it has finished its K-th run, before that run's row is sent or written, so tests
// can end a process mid-sweep at a known point.
void DieIfAsked(int32_t rank, int64_t runsDone)
{
    const char* asked = std::getenv("TESSERA_TEST_ABORT_AFTER");
    long long askedRank = -1, askedRuns = -1;
    if (asked == nullptr || std::sscanf(asked, "%lld:%lld", &askedRank, &askedRuns) != 2)
        return;
    if (askedRank == rank && askedRuns == runsDone) {
        std::fprintf(stderr, "process %d is killed after %lld runs (TESSERA_TEST_ABORT_AFTER)\n", rank, askedRuns);
        std::fflush(stderr);
        ::kill(::getpid(), SIGKILL);
    }
}

class Server {
public:
    Server(Peers& peers, SweepCsv& csv, int64_t runs, uint32_t baseSeed)
        : runsByProcess(size_t(peers.Size()), 0), peers_(peers), csv_(csv), runs_(runs), baseSeed_(baseSeed),
          next_(csv.Done())
    {
    }

    std::vector<int64_t> runsByProcess;

    int Run(const SweepRunner& runner)
    {
        int64_t ownRuns = 0;
        while (const std::optional<SweepTask> task = Take()) {
            const RunOutcome outcome = runner(*task, [this] { ServeNowAndThen(); });
            DieIfAsked(0, ++ownRuns);
            if (!outcome.error.empty())
                Fail(Format("run %lld: %s", (long long)(task->run + 1), outcome.error.c_str()));
            Record(task->run, outcome.row);
            ++runsByProcess[0];
            ServeWaiting();
        }
        while (stopped_ < peers_.Size() - 1)
            Handle(*peers_.Receive(true));
        return 0;
    }

private:
    std::optional<SweepTask> Take()
    {
        if (next_ >= runs_)
            return std::nullopt;
        const SweepTask task{next_, uint32_t(baseSeed_ + uint32_t(next_))};
        ++next_;
        return task;
    }

    // A look for messages costs MPI a good part of a short generation: once a millisecond is
    // soon enough for a worker waiting for its next run.
    void ServeNowAndThen()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < nextLook_)
            return;
        nextLook_ = now + std::chrono::milliseconds(1);
        ServeWaiting();
    }

    void ServeWaiting()
    {
        while (const std::optional<WorkerMessage> message = peers_.Receive(false))
            Handle(*message);
    }

    void Handle(const WorkerMessage& message)
    {
        if (message.kind == WorkerMessage::Kind::Failed)
            Fail(Format("run %lld on process %d: %s", (long long)(message.run + 1), message.worker, message.text.c_str()));
        if (message.kind == WorkerMessage::Kind::Row) {
            Record(message.run, message.text);
            ++runsByProcess[size_t(message.worker)];
        }
        const std::optional<SweepTask> task = Take();
        peers_.Send(message.worker, task);
        if (!task)
            ++stopped_;
    }

    void Record(int64_t run, const std::string& row)
    {
        if (const std::string error = csv_.Add(run, row); !error.empty())
            Fail(error);
    }

    // The rows in order so far are already in the file.
    [[noreturn]] void Fail(const std::string& text)
    {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
        std::fflush(stderr);
        peers_.Abort(1);
        std::exit(1);  // not reached
    }

    Peers& peers_;
    SweepCsv& csv_;
    int64_t runs_;
    uint32_t baseSeed_;
    int64_t next_;
    int32_t stopped_ = 0;
    std::chrono::steady_clock::time_point nextLook_{};
};

}  // namespace

int ServeSweep(Peers& peers, SweepCsv& csv, int64_t runs, uint32_t baseSeed, const SweepRunner& runner,
               std::vector<int64_t>& runsByProcess)
{
    Server server(peers, csv, runs, baseSeed);
    const int status = server.Run(runner);
    runsByProcess = server.runsByProcess;
    return status;
}

int WorkOnSweep(Peers& peers, const SweepRunner& runner)
{
    const int32_t rank = peers.Rank();
    peers.Report({rank, WorkerMessage::Kind::Ready, 0, {}});
    int64_t done = 0;
    while (const std::optional<SweepTask> task = peers.NextTask()) {
        const RunOutcome outcome = runner(*task, {});
        DieIfAsked(rank, ++done);
        if (outcome.error.empty())
            peers.Report({rank, WorkerMessage::Kind::Row, task->run, outcome.row});
        else
            peers.Report({rank, WorkerMessage::Kind::Failed, task->run, outcome.error});
    }
    return 0;
}

}  // namespace tessera::cli
