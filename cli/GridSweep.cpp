#include "GridSweep.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <set>

#include "Grid.h"
#include "Outputs.h"
#include "Sweep.h"
#include "SweepCsv.h"
#include "problem/Format.h"
#include "problem/SafeWrite.h"
#include "problem/Tsplib.h"
#include "random/Random.h"

namespace tessera::cli {
namespace {

// A process that refuses ends the whole job: the others would wait for it for ever (process 0
// for a request that never comes, a worker for a run that is never handed out).
int Refuse(Peers& peers, const std::string& text)
{
    if (peers.Rank() == 0)
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    else
        std::fprintf(stderr, "process %d: Error: %s\n", peers.Rank(), text.c_str());
    std::fflush(stderr);
    if (peers.Size() > 1) {
        RemoveRegisteredFiles();  // the abort ends this process without the locks' destructors
        peers.Abort(2);
    }
    return 2;
}

std::string Describe(const Grid& grid, int64_t combination)
{
    const std::vector<std::string> values = grid.Values(combination);
    std::string text;
    for (size_t a = 0; a < values.size(); ++a)
        text += (a > 0 ? ";" : "") + grid.axes[a].key + "=" + values[a];
    return text;
}

// What a combination's settings hold in memory, its cities included.
size_t KeptBytes(const SweepSetting& setting)
{
    size_t bytes = sizeof setting + setting.dane.Plikmiast.capacity();
    if (setting.settings.cities)
        bytes += setting.settings.cities->miasta.capacity() * sizeof(City) +
                 setting.settings.cities->points.capacity() * sizeof(Point);
    return bytes;
}

// Half the machine's memory: the settings must leave room for the runs.
size_t SettingsBudget()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) / 2 : size_t(1) << 30;
}

// Every combination parsed and resolved, so a bad value stops the sweep before it starts. The
// grid's size was bounded when it was read; the cities each combination keeps are counted as
// they come.
std::string ResolveAll(const Grid& grid, const CombinationResolver& resolve, std::vector<SweepSetting>& settings)
{
    const size_t budget = SettingsBudget();
    size_t kept = 0;
    settings.reserve(size_t(grid.Combinations()));
    for (int64_t c = 0; c < grid.Combinations(); ++c) {
        SweepSetting& setting = settings.emplace_back();
        if (const std::string error = resolve(grid.Arguments(c), setting); !error.empty())
            return "--grid: " + Describe(grid, c) + ": " + error;
        kept += KeptBytes(setting);
        if (kept > budget)
            return Format("--grid: the settings of its first %lld combinations take %.1f GB, more than half of this "
                          "machine's memory; make the sweep in parts",
                          (long long)(c + 1), double(kept) / 1e9);
    }
    return {};
}

// The files the runs read: no output may be one of them.
std::vector<std::string> InputFiles(const std::vector<SweepSetting>& settings)
{
    std::set<std::string> files;
    for (const SweepSetting& setting : settings) {
        if (!setting.parameterFile.empty())
            files.insert(setting.parameterFile);
        if (!setting.dane.Plikmiast.empty()) {
            files.insert(setting.dane.Plikmiast);
            if (::access(OptimalTourPath(setting.dane.Plikmiast).c_str(), F_OK) == 0)
                files.insert(OptimalTourPath(setting.dane.Plikmiast));
        }
    }
    return {files.begin(), files.end()};
}

RunOutcome RunOne(const Grid& grid, const std::vector<SweepSetting>& settings, const SweepTask& task)
{
    const SweepSetting& setting = settings[size_t(task.run / grid.trials)];
    ExperimentSettings one = setting.settings;
    one.trials = 1;
    one.seed = task.seed;
    one.progress = false;
    one.trace = nullptr;
    one.jobs = 1;
    const ExperimentResult result = RunExperiment(setting.dane, one);
    if (!result.error.empty())
        return {{}, result.error};
    return {GridCsvRow(grid, task.run, result.trials.front(), one.optimum), {}};
}

// When another process dies, mpirun ends the others with SIGTERM. Process 0 says then where the
// finished rows are; the file is whole, whatever moment the signal comes at.
char stoppedMessage[1024];

void SayStopped(int)
{
    RemoveRegisteredFiles();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, stoppedMessage, std::strlen(stoppedMessage));
    ::_exit(1);
}

void SayWhereTheRowsAreWhenStopped(const std::string& csvPath)
{
    std::snprintf(stoppedMessage, sizeof stoppedMessage,
                  "Error: the sweep was stopped (a process of the job ended); the rows finished in run order are "
                  "in %s, and --resume runs the rest\n",
                  csvPath.c_str());
    struct sigaction action {};
    action.sa_handler = SayStopped;
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int RunGridSweep(Peers& peers, const SweepRequest& request, const GridKeyCheck& checkKey,
                 const CombinationResolver& resolve)
{
    Grid grid;
    grid.trials = request.trials;
    grid.curves = request.curves;
    if (const std::string error = ParseGrid(request.grid, grid); !error.empty())
        return Refuse(peers, error);
    for (const GridAxis& axis : grid.axes)
        if (const std::string error = checkKey(axis.key); !error.empty())
            return Refuse(peers, "--grid: " + error);
    if (request.csvPath.empty())
        return Refuse(peers, "--grid writes its rows to --csv FILE");
    std::vector<SweepSetting> settings;
    if (const std::string error = ResolveAll(grid, resolve, settings); !error.empty())
        return Refuse(peers, error);
    const SweepRunner runner = [&](const SweepTask& task) { return RunOne(grid, settings, task); };
    if (peers.Rank() != 0)
        return WorkOnSweep(peers, request.jobs, runner);

    if (const std::string error = CheckOutputs({{"--csv", request.csvPath}}, InputFiles(settings)); !error.empty())
        return Refuse(peers, error);
    OutputLocks locks;
    if (const std::string error = locks.Take(request.csvPath); !error.empty())
        return Refuse(peers, error);
    SweepCsv csv(request.csvPath, request.settings, GridCsvHeader(grid), grid.Runs());
    std::optional<uint32_t> seed = request.seed;
    if (request.resume) {
        const auto checkRow = [&grid, &settings](int64_t run, const std::string& line, uint32_t& rowSeed) {
            const double optimum = settings[size_t(run / grid.trials)].settings.optimum;
            return CheckGridRow(grid, run, line, optimum, rowSeed);
        };
        if (const std::string error = csv.Resume(checkRow, seed); !error.empty())
            return Refuse(peers, error);
    }
    if (!seed)
        seed = tessera::FreshClockSeed();
    if (const std::string error = csv.Write(); !error.empty())
        return Refuse(peers, error);
    const int64_t before = csv.Done();
    if (peers.Size() > 1)
        SayWhereTheRowsAreWhenStopped(request.csvPath);
    const auto start = std::chrono::steady_clock::now();
    std::vector<int64_t> runsByProcess;
    int status = ServeSweep(peers, csv, grid.Runs(), *seed, request.jobs, runner, runsByProcess);
    if (const std::string error = csv.Close(); !error.empty()) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        status = 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("grid: %s\ncombinations: %lld\ntrials: %d\nruns: %lld (%lld run now, %lld found in the CSV)\n",
                request.grid.c_str(), (long long)grid.Combinations(), grid.trials, (long long)grid.Runs(),
                (long long)(grid.Runs() - before), (long long)before);
    std::string byProcess;
    for (const int64_t count : runsByProcess)
        byProcess += Format(" %lld", (long long)count);
    std::printf("runs by process:%s\n", byProcess.c_str());
    std::printf("processes: %d\nthreads of process 0: %d\nseed: %u\ncsv: %s\nsweep time: %.2f s\n", peers.Size(), request.jobs, *seed, request.csvPath.c_str(), seconds);
    return status;
}

}  // namespace tessera::cli
