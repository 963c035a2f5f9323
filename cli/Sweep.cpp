#include "Sweep.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "problem/Format.h"
#include "problem/SafeWrite.h"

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

struct Finished {
    SweepTask task;
    RunOutcome outcome;
};

// The threads of a process that make runs. The thread that owns the pool hands them runs and
// collects what they made; they never speak to the other processes themselves.
class RunPool {
public:
    RunPool(int32_t threads, const SweepRunner& runner, int32_t rank) : runner_(runner), rank_(rank)
    {
        for (int32_t t = 0; t < threads; ++t) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error& e) {
                std::fprintf(stderr, "Warning: process %d makes runs on %d threads of %d (%s)\n", rank, t, threads, e.what());
                break;
            }
        }
    }
    ~RunPool()
    {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        taskReady_.notify_all();
        threads_.clear();  // joins them
    }
    RunPool(const RunPool&) = delete;
    RunPool& operator=(const RunPool&) = delete;

    int32_t Threads() const { return int32_t(threads_.size()); }

    void Submit(const SweepTask& task)
    {
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(task);
        }
        taskReady_.notify_one();
    }

    // The runs finished since the last call; waits for one up to `wait`, or for ever without it.
    std::vector<Finished> Collect(std::optional<std::chrono::microseconds> wait)
    {
        std::unique_lock lock(mutex_);
        const auto any = [this] { return !finished_.empty(); };
        if (wait)
            runDone_.wait_for(lock, *wait, any);
        else
            runDone_.wait(lock, any);
        return std::exchange(finished_, {});
    }

private:
    void Work()
    {
        while (true) {
            std::unique_lock lock(mutex_);
            taskReady_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            const SweepTask task = tasks_.front();
            tasks_.pop_front();
            lock.unlock();
            RunOutcome outcome = runner_(task);
            lock.lock();
            // Under the lock, so no other thread can hand in a run finished after this one.
            DieIfAsked(rank_, ++runsDone_);
            finished_.push_back({task, std::move(outcome)});
            lock.unlock();
            runDone_.notify_one();
        }
    }

    const SweepRunner& runner_;
    const int32_t rank_;
    std::mutex mutex_;
    std::condition_variable taskReady_, runDone_;
    std::deque<SweepTask> tasks_;
    std::vector<Finished> finished_;
    bool closing_ = false;
    std::atomic<int64_t> runsDone_{0};
    std::vector<std::jthread> threads_;  // last: they go first, while the rest is still there
};

// A process without a thread to make runs cannot take part in the sweep.
[[noreturn]] void NoThreads(Peers& peers)
{
    std::fprintf(stderr, "Error: process %d could not start a thread to make its runs\n", peers.Rank());
    std::fflush(stderr);
    RemoveRegisteredFiles();
    peers.Abort(1);
    std::_Exit(1);  // not reached
}

class Server {
public:
    Server(Peers& peers, SweepCsv& csv, int64_t runs, uint32_t baseSeed)
        : runsByProcess(size_t(peers.Size()), 0), peers_(peers), csv_(csv), runs_(runs), baseSeed_(baseSeed),
          next_(csv.Done()), threads_(size_t(peers.Size()), 0), stops_(size_t(peers.Size()), 0)
    {
    }

    std::vector<int64_t> runsByProcess;

    // The main thread serves the queue; the pool makes the runs of process 0.
    int Run(int32_t jobs, const SweepRunner& runner)
    {
        RunPool pool(jobs, runner, 0);
        if (pool.Threads() == 0)
            NoThreads(peers_);
        int32_t busy = 0;
        for (int32_t t = 0; t < pool.Threads(); ++t)
            busy += HandOut(pool);
        while (busy > 0 || !WorkersStopped()) {
            if (busy == 0) {
                Handle(*peers_.Receive(true));
                continue;
            }
            // Alone, wait for the runs; with workers, look for their messages now and then. A
            // look costs MPI little, and once a millisecond is soon enough for a waiting worker.
            const auto wait = peers_.Size() > 1 ? std::optional(std::chrono::microseconds(1000)) : std::nullopt;
            for (Finished& finished : pool.Collect(wait)) {
                --busy;
                if (!finished.outcome.error.empty())
                    Fail(Format("run %lld: %s", (long long)(finished.task.run + 1), finished.outcome.error.c_str()));
                Record(finished.task.run, finished.outcome.row);
                ++runsByProcess[0];
                busy += HandOut(pool);
            }
            ServeWaiting();
        }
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

    // The next run to a free thread of process 0; 1 when there was one.
    int32_t HandOut(RunPool& pool)
    {
        const std::optional<SweepTask> task = Take();
        if (task)
            pool.Submit(*task);
        return task ? 1 : 0;
    }

    // Every worker has said how many threads it has, and each has been told the sweep is over.
    bool WorkersStopped() const
    {
        for (size_t w = 1; w < threads_.size(); ++w)
            if (threads_[w] == 0 || stops_[w] < threads_[w])
                return false;
        return true;
    }

    void ServeWaiting()
    {
        while (const std::optional<WorkerMessage> message = peers_.Receive(false))
            Handle(*message);
    }

    void Handle(const WorkerMessage& message)
    {
        const size_t worker = size_t(message.worker);
        if (message.kind == WorkerMessage::Kind::Failed)
            Fail(Format("run %lld on process %d: %s", (long long)(message.run + 1), message.worker, message.text.c_str()));
        if (message.kind == WorkerMessage::Kind::Ready && threads_[worker] == 0)
            threads_[worker] = std::max(1, std::atoi(message.text.c_str()));
        if (message.kind == WorkerMessage::Kind::Row) {
            Record(message.run, message.text);
            ++runsByProcess[worker];
        }
        const std::optional<SweepTask> task = Take();
        peers_.Send(message.worker, task);
        if (!task)
            ++stops_[worker];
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
        // Ended at once, without destructors: the lock and any temporary file go first.
        RemoveRegisteredFiles();
        peers_.Abort(1);
        std::_Exit(1);  // not reached
    }

    Peers& peers_;
    SweepCsv& csv_;
    int64_t runs_;
    uint32_t baseSeed_;
    int64_t next_;
    std::vector<int32_t> threads_;  // by worker: its threads, 0 until it has said
    std::vector<int32_t> stops_;    // by worker: how many of its threads were told the sweep is over
};

}  // namespace

int ServeSweep(Peers& peers, SweepCsv& csv, int64_t runs, uint32_t baseSeed, int32_t jobs, const SweepRunner& runner,
               std::vector<int64_t>& runsByProcess)
{
    Server server(peers, csv, runs, baseSeed);
    const int status = server.Run(jobs, runner);
    runsByProcess = server.runsByProcess;
    return status;
}

// The main thread asks for a run for each free thread and reports each run made; it is done
// when every thread has been told the sweep is over.
int WorkOnSweep(Peers& peers, int32_t jobs, const SweepRunner& runner)
{
    const int32_t rank = peers.Rank();
    RunPool pool(jobs, runner, rank);
    if (pool.Threads() == 0)
        NoThreads(peers);
    for (int32_t t = 0; t < pool.Threads(); ++t)
        peers.Report({rank, WorkerMessage::Kind::Ready, 0, std::to_string(pool.Threads())});
    int32_t asking = pool.Threads();   // requests not answered yet
    int32_t working = pool.Threads();  // threads not yet told the sweep is over
    while (working > 0) {
        while (const std::optional<TaskAnswer> answer = peers.NextTask(false)) {
            --asking;
            if (answer->task)
                pool.Submit(*answer->task);
            else
                --working;
        }
        if (working == 0)
            break;
        // With every thread busy only a finished run can change anything.
        const auto wait = asking > 0 ? std::optional(std::chrono::microseconds(200)) : std::nullopt;
        for (const Finished& finished : pool.Collect(wait)) {
            const bool made = finished.outcome.error.empty();
            peers.Report({rank, made ? WorkerMessage::Kind::Row : WorkerMessage::Kind::Failed, finished.task.run,
                          made ? finished.outcome.row : finished.outcome.error});
            ++asking;
        }
    }
    return 0;
}

}  // namespace tessera::cli
