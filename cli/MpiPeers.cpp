// The processes of an mpirun job. Every call is made from the main thread, the one that serves
// or asks; the threads making runs never call MPI.
#include <mpi.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Peers.h"

namespace tessera::cli {
namespace {

enum Tag : int { TagReady = 1, TagRow = 2, TagFailed = 3, TagTask = 10, TagStop = 11 };

// Waiting by probing with a short sleep: a blocking receive spins on the core the runs need.
MPI_Status WaitForMessage(int source, int tag)
{
    MPI_Status status;
    int flag = 0;
    while (MPI_Iprobe(source, tag, MPI_COMM_WORLD, &flag, &status), !flag)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return status;
}

class MpiPeers : public Peers {
public:
    MpiPeers(int& argc, char**& argv)
    {
        int provided = 0;
        MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
        // A process that dies must end the job rather than leave the others waiting for it:
        // errors are fatal (the default, made explicit), and mpirun ends every process when one
        // of them exits without finishing.
        MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_ARE_FATAL);
        MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
        MPI_Comm_size(MPI_COMM_WORLD, &size_);
        MPI_Comm here;
        MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &here);
        MPI_Comm_size(here, &sizeHere_);
        MPI_Comm_free(&here);
    }
    ~MpiPeers() override { MPI_Finalize(); }
    MpiPeers(const MpiPeers&) = delete;
    MpiPeers& operator=(const MpiPeers&) = delete;

    int32_t Rank() const override { return rank_; }
    int32_t Size() const override { return size_; }
    int32_t ProcessesOnThisMachine() const override { return sizeHere_; }

    std::optional<WorkerMessage> Receive(bool wait) override
    {
        MPI_Status status;
        if (wait) {
            status = WaitForMessage(MPI_ANY_SOURCE, MPI_ANY_TAG);
        } else {
            int flag = 0;
            MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
            if (!flag)
                return std::nullopt;
        }
        int count = 0;
        MPI_Get_count(&status, MPI_CHAR, &count);
        std::vector<char> bytes(size_t(count) + 1);
        MPI_Recv(bytes.data(), count, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        WorkerMessage message;
        message.worker = status.MPI_SOURCE;
        message.kind = status.MPI_TAG == TagRow ? WorkerMessage::Kind::Row
                     : status.MPI_TAG == TagFailed ? WorkerMessage::Kind::Failed
                                                   : WorkerMessage::Kind::Ready;
        // "RUN\nTEXT"
        char* end = nullptr;
        message.run = std::strtoll(bytes.data(), &end, 10);
        if (end < bytes.data() + count)
            message.text.assign(end + 1, bytes.data() + count);
        return message;
    }

    void Send(int32_t worker, const std::optional<SweepTask>& task) override
    {
        if (!task) {
            MPI_Send(nullptr, 0, MPI_LONG_LONG, worker, TagStop, MPI_COMM_WORLD);
            return;
        }
        const long long fields[2] = {task->run, (long long)task->seed};
        MPI_Send(fields, 2, MPI_LONG_LONG, worker, TagTask, MPI_COMM_WORLD);
    }

    void Report(const WorkerMessage& message) override
    {
        const int tag = message.kind == WorkerMessage::Kind::Row ? TagRow
                      : message.kind == WorkerMessage::Kind::Failed ? TagFailed
                                                                    : TagReady;
        const std::string bytes = std::to_string(message.run) + "\n" + message.text;
        MPI_Send(bytes.data(), int(bytes.size()), MPI_CHAR, 0, tag, MPI_COMM_WORLD);
    }

    std::optional<TaskAnswer> NextTask(bool wait) override
    {
        MPI_Status status;
        if (wait) {
            status = WaitForMessage(0, MPI_ANY_TAG);
        } else {
            int flag = 0;
            MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
            if (!flag)
                return std::nullopt;
        }
        long long fields[2] = {0, 0};
        MPI_Recv(fields, 2, MPI_LONG_LONG, 0, status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (status.MPI_TAG == TagStop)
            return TaskAnswer{};
        return TaskAnswer{SweepTask{fields[0], uint32_t(fields[1])}};
    }

    [[noreturn]] void Abort(int status) override
    {
        MPI_Abort(MPI_COMM_WORLD, status);
        std::exit(status);
    }

private:
    int rank_ = 0;
    int size_ = 1;
    int sizeHere_ = 1;
};

// mpirun (Open MPI's, or a PMI launcher's) tells its processes so in the environment.
bool StartedByMpirun()
{
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
        if (std::getenv(name) != nullptr)
            return true;
    return false;
}

}  // namespace

std::unique_ptr<Peers> MakePeers(int& argc, char**& argv)
{
    if (!StartedByMpirun())
        return MakeLonePeers();
    return std::make_unique<MpiPeers>(argc, argv);
}

}  // namespace tessera::cli
