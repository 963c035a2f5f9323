#include "Experiment.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <new>
#include <system_error>
#include <thread>

#include "ConsoleHost.h"
#include "run/TrialStatistics.h"
#include "engine/Population.h"
#include "random/Random.h"
#include "problem/Format.h"

namespace tessera::cli {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of the calling thread: a trial's own work, whatever the trials beside it do.
double ThreadProcessorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The trace in trial order while trials run side by side. The earliest trial not finished
// writes its rows straight to the trace; a later one keeps them in an unnamed file of its own
// beside the trace until every trial before it has finished. No trace is held in memory, and
// the unnamed files vanish with the process however it ends.
class TraceInOrder {
public:
    TraceInOrder(int32_t trials, SafeFileWriter* trace)
        : finished_(size_t(std::max(trials, 0)), false), held_(finished_.size(), -1), trace_(trace)
    {
    }
    ~TraceInOrder()
    {
        for (const int fd : held_)
            if (fd >= 0)
                ::close(fd);
    }
    TraceInOrder(const TraceInOrder&) = delete;
    TraceInOrder& operator=(const TraceInOrder&) = delete;

    // Returns an error text when the rows could not be kept; the trace has then failed.
    std::string Append(int32_t trial, const std::string& rows)
    {
        const std::lock_guard lock(mutex_);
        if (trace_ == nullptr || !error_.empty())
            return error_;
        if (size_t(trial) == next_)
            return error_ = trace_->Append(rows);
        int& fd = held_[size_t(trial)];
        if (fd < 0 && (fd = UnnamedFile()) < 0)
            return error_ = Format("%s: a trial's trace could not be held beside it: %s", trace_->Path().c_str(), std::strerror(errno));
        if (!WriteAll(fd, rows))
            return error_ = Format("%s: a trial's trace could not be held beside it: %s", trace_->Path().c_str(), std::strerror(errno));
        return {};
    }

    // The trial has handed on its last rows.
    std::string Finish(int32_t trial)
    {
        const std::lock_guard lock(mutex_);
        finished_[size_t(trial)] = true;
        while (next_ < finished_.size() && finished_[next_])
            PassOn(next_++);
        if (next_ < finished_.size())
            PassOn(next_);  // from now on it writes straight to the trace
        return error_;
    }

private:
    int UnnamedFile() const
    {
        const std::string& path = trace_->Path();
        const size_t slash = path.find_last_of('/');
        std::string pattern = (slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1)) + ".tessera-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0)
            ::unlink(pattern.c_str());
        return fd;
    }

    // The rows a trial held go to the trace, and its file is closed.
    void PassOn(size_t trial)
    {
        int& fd = held_[trial];
        if (fd < 0)
            return;
        std::string piece(1 << 20, '\0');
        for (off_t at = 0; error_.empty();) {
            const ssize_t got = ::pread(fd, piece.data(), piece.size(), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error_ = Format("%s: a trial's trace could not be read back: %s", trace_->Path().c_str(), std::strerror(errno));
            if (got <= 0)
                break;
            error_ = trace_->Append(piece.substr(0, size_t(got)));
            at += got;
        }
        ::close(fd);
        fd = -1;
    }

    std::mutex mutex_;
    std::vector<bool> finished_;
    std::vector<int> held_;  // by trial: the unnamed file of its rows, -1 for none
    SafeFileWriter* trace_;
    size_t next_ = 0;        // the earliest trial not finished
    std::string error_;
};

// The progress line on standard error: trials done, best so far, time left. Shown once the
// experiment has run for a second, at most four times a second, ended with a line feed. The
// threads running trials all report to it.
class Progress {
public:
    Progress(bool enabled, int32_t trials, int32_t threads) : enabled_(enabled), trials_(trials), threads_(threads) {}
    ~Progress()
    {
        if (shown_)
            std::fprintf(stderr, "\n");
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Generation(double trialBest, double trialSeconds, double timeLimit)
    {
        if (!enabled_)
            return;
        const std::lock_guard lock(mutex_);
        best_ = std::min(best_, trialBest);
        const double elapsed = SecondsSince(start_);
        if (elapsed < 1.0 || SecondsSince(lastShown_) < 0.25)
            return;
        lastShown_ = Clock::now();
        const int32_t left = trials_ - done_;
        // The trials left share the threads; the one reporting has run for trialSeconds.
        std::string time;
        if (done_ > 0) {
            const double perTrial = spent_ / done_;
            time = Format(", about %.0f s left", std::max(0.0, perTrial * left / std::min(threads_, left) - trialSeconds));
        } else if (timeLimit > 0.0) {
            const int32_t rounds = (trials_ + threads_ - 1) / threads_;
            time = Format(", at most %.0f s left", std::max(0.0, timeLimit * rounds - elapsed));
        }
        std::fprintf(stderr, "\r%d of %d trials done, best so far %.2f%s   ", done_, trials_, best_, time.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    void TrialDone(double best, double seconds)
    {
        const std::lock_guard lock(mutex_);
        ++done_;
        best_ = std::min(best_, best);
        spent_ += seconds;
    }

private:
    const bool enabled_;
    const int32_t trials_;
    const int32_t threads_;
    std::mutex mutex_;
    int32_t done_ = 0;
    double spent_ = 0.0;  // seconds of the trials done
    double best_ = std::numeric_limits<double>::max();
    const Clock::time_point start_ = Clock::now();
    Clock::time_point lastShown_{};
    bool shown_ = false;
};

// Messages go to the terminal; an error shown marks the trial failed. Once a generation it
// follows the run: the best so far, the trace, the budgets and the progress line; a trial that
// failed on another thread stops it, since the experiment has failed.
class TrialHost : public ConsoleHost {
public:
    TrialHost(const ExperimentSettings& settings, int32_t trial, TraceInOrder& trace, Progress& progress,
              const std::atomic<bool>& abandoned)
        : settings_(settings), trial_(trial), trace_(trace), progress_(progress), abandoned_(abandoned),
          noMemoryAt_(NoMemoryAsked(trial))
    {
    }

    void ProcessPendingEvents() override
    {
        if (run == nullptr || !run->Populacja)
            return;
        PopulacjaRec& p = *run->Populacja;
        const GenerationView generation = p.View();
        if (noMemoryAt_ == generation.Pokolenie)
            throw std::bad_alloc();
        NoteBest(generation);
        if (settings_.trace != nullptr && generation.Pokolenie % settings_.traceEvery == 0)
            Trace(p);
        if (OverBudget(generation) || abandoned_ || !traceError.empty() || OptimumReached())
            p.czystop = 1;
        progress_.Generation(generation.Bestlength, SecondsSince(start), settings_.timeLimit);
    }

    // The time limit counts from the start of the set-up, and a set-up of many long tours can
    // take longer than the limit: it is stopped between two tours.
    bool SetUpProgress(int64_t done, int64_t total) override
    {
        if (OutOfTime() && !setUpOutOfTime) {
            setUpOutOfTime = true;
            toursMade = done;
            toursWanted = total;
        }
        return !setUpOutOfTime && !abandoned_;
    }

    // Called once the set-up has evaluated generation 0.
    void Started(PopulacjaRec& p)
    {
        NoteBest(p.View());
        if (settings_.trace != nullptr)
            Trace(p);
    }

    // The rows not yet handed on go to the trace.
    void FlushTrace()
    {
        if (!traceRows_.empty() && traceError.empty())
            traceError = trace_.Append(trial_, traceRows_);
        traceRows_.clear();
    }

    // Before the first generation: a budget that generation 0 has used up leaves none for more.
    bool OverBudgetAlready(const PopulacjaRec& p) const { return OverBudget(p.View()); }

    // The processor time of the trial so far; the host lives on the trial's thread.
    double ProcessorSeconds() const { return ThreadProcessorSeconds() - processorStart_; }

    RunState* run = nullptr;
    Clock::time_point start = Clock::now();
    bool setUpOutOfTime = false;
    int64_t toursMade = 0, toursWanted = 0;
    std::string traceError;
    double bestLength = std::numeric_limits<double>::max();
    int64_t bestGeneration = 0;
    std::vector<Improvement> improvements;

private:
    void NoteBest(const GenerationView& p)
    {
        if (p.Bestlength < bestLength) {
            bestLength = p.Bestlength;
            bestGeneration = p.Pokolenie;
            improvements.push_back({SecondsSince(start), bestLength, p.Pokolenie, ProcessorSeconds()});
        }
    }

    bool OptimumReached() const
    {
        return settings_.stopAtOptimum && settings_.optimum > 0.0 && bestLength <= settings_.optimum;
    }

    void Trace(PopulacjaRec& population)
    {
        // Diversity is kept up to date only with variable mutation; the trace wants it always.
        if (!run->Dane.czyzmiennamutacja)
            population.ComputeDiversity();
        const GenerationView p = population.View();
        traceRows_ += Format("%d,%lld,%.15g,%.15g,%.15g,%.15g,%.15g\n", trial_ + 1, static_cast<long long>(p.Pokolenie), p.LengthOfBest(),
                             p.Meanlength, p.LengthOfWorst(), p.Diversity, run->Dane.Prawmutacji);
        // Handed on in pieces: a trial of millions of generations never holds its trace.
        if (traceRows_.size() >= TracePiece)
            FlushTrace();
    }

    bool OutOfTime() const { return settings_.timeLimit > 0.0 && SecondsSince(start) >= settings_.timeLimit; }

    // Test support: TESSERA_TEST_NO_MEMORY_AT=TRIAL:GENERATION makes that trial's run meet an
    // allocation that fails once it has made that generation, as when memory runs out mid-run.
    // Read once a trial, not once a generation.
    static std::optional<int64_t> NoMemoryAsked(int32_t trial)
    {
        const char* asked = std::getenv("TESSERA_TEST_NO_MEMORY_AT");
        long long askedTrial = -1, askedGeneration = -1;
        if (asked != nullptr && std::sscanf(asked, "%lld:%lld", &askedTrial, &askedGeneration) == 2 && askedTrial == trial + 1)
            return askedGeneration;
        return std::nullopt;
    }

    static constexpr size_t TracePiece = 64 * 1024;

    // A generation is made only while its evaluations still fit in the budget: generation 0
    // evaluates N tours, and each generation after it N more.
    bool OverBudget(const GenerationView& p) const
    {
        // Generation 0 measures every tour once; a generation of the EAX GA measures every child it makes.
        const bool eax = run->Dane.algorithm == Algorithm::Eax;
        const int64_t perGeneration = int64_t(p.Ileosobnikow) * (eax ? run->Dane.eaxChildren : 1);
        const int64_t next = int64_t(p.Ileosobnikow) + (int64_t(p.Pokolenie) + 1) * perGeneration;
        if (settings_.evaluations > 0 && next > settings_.evaluations)
            return true;
        return OutOfTime();
    }

    const ExperimentSettings& settings_;
    int32_t trial_;
    TraceInOrder& trace_;
    std::string traceRows_;
    Progress& progress_;
    const std::atomic<bool>& abandoned_;
    const std::optional<int64_t> noMemoryAt_;
    const double processorStart_ = ThreadProcessorSeconds();
};

// The failure of a trial whose set-up was stopped because another trial had failed.
const std::string AbandonedTrial = "abandoned";

std::optional<TrialResult> RunTrial(const DaneRec& dane, const ExperimentSettings& settings, int32_t trial,
                                    TraceInOrder& trace, Progress& progress, const std::atomic<bool>& abandoned,
                                    std::string& failure)
{
    TrialHost host(settings, trial, trace, progress, abandoned);
    RunState run(host);
    host.run = &run;
    run.Dane = dane;
    const uint32_t seed = settings.seed + uint32_t(trial);
    // Each trial draws from a source of its own fixed to its seed. Preset cities draw nothing:
    // start the stream at the seed all the same, so closest-neighbour tours (which do not seed)
    // repeat too.
    run.UseOwnRandom(seed);
    run.random->SeedFromClock();
    const PresetCities* preset = settings.cities ? &*settings.cities : nullptr;
    // Memory that runs out where the engine has no coded message of its own ends the trial with
    // a message rather than the program (on a thread of --jobs, an escaping exception would).
    bool built = false;
    try {
        built = BuildRun(run, preset);
    } catch (const std::bad_alloc&) {
        FreeRun(run);
        failure = "there was not enough memory to set it up";
        return std::nullopt;
    }
    if (!built || host.ExitStatus() != 0) {
        // A set-up stopped because another trial failed is no failure of its own.
        if (abandoned && !host.setUpOutOfTime && host.ExitStatus() == 0)
            failure = AbandonedTrial;
        if (host.setUpOutOfTime)
            failure = Format("the time limit of %.15g s ran out during the set-up, after %lld of its %lld first tours",
                             settings.timeLimit, (long long)host.toursMade, (long long)host.toursWanted);
        return std::nullopt;
    }
    host.Started(*run.Populacja);
    const double setUpSeconds = SecondsSince(host.start);
    try {
        if (!host.OverBudgetAlready(*run.Populacja))
            run.Populacja->Run(0);
    } catch (const std::bad_alloc&) {
        failure = Format("there was not enough memory to go on after generation %lld",
                         static_cast<long long>(run.Populacja->View().Pokolenie));
        return std::nullopt;
    }
    host.FlushTrace();
    if (!host.traceError.empty()) {
        failure = host.traceError;
        return std::nullopt;
    }
    // An error shown while the run went on (running out of memory, say) leaves figures that
    // cannot be trusted: the trial fails.
    if (host.ExitStatus() != 0)
        return std::nullopt;
    const GenerationView p = run.Populacja->View();
    TrialResult result;
    result.trial = trial + 1;
    result.seed = seed;
    result.bestTour = BestPathSoFar(p, dane.Kodowanie);
    result.bestLength = run.metric == Metric::Plane ? p.Bestlength
                                                    : double(TsplibTourLength(run.metric, run.points, result.bestTour));
    result.startLength = p.Startlength;
    result.setUpSeconds = setUpSeconds;
    result.cities = run.Miasta;
    result.generations = p.Pokolenie;
    result.bestGeneration = host.bestGeneration;
    result.improvements = std::move(host.improvements);
    result.seconds = SecondsSince(host.start);
    result.processorSeconds = host.ProcessorSeconds();
    return result;
}

// Runs work on the calling thread and on threads - 1 more, and waits for them all. When the
// system refuses a thread, the work goes on with those it gave.
void RunOnThreads(int32_t threads, const std::function<void()>& work)
{
    std::vector<std::jthread> helpers;
    for (int32_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error& e) {
            std::fprintf(stderr, "Warning: %d threads of %d run the trials (%s)\n", t, threads, e.what());
            break;
        }
    }
    work();
}

}  // namespace

ExperimentResult RunExperiment(const DaneRec& dane, const ExperimentSettings& settings)
{
    ExperimentResult result;
    if (settings.trace != nullptr) {
        if (std::string error = settings.trace->Append(TraceCsvHeader()); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    const int32_t threads = std::clamp(settings.jobs, 1, std::max(settings.trials, 1));
    Progress progress(settings.progress, settings.trials, threads);
    TraceInOrder trace(settings.trials, settings.trace);
    std::vector<std::optional<TrialResult>> results(size_t(std::max(settings.trials, 0)));
    std::vector<std::string> failures(results.size());
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex writeErrorMutex;
    std::string writeError;
    RunOnThreads(threads, [&] {
        for (int32_t trial; !failed && (trial = next++) < settings.trials;) {
            std::optional<TrialResult> done = RunTrial(dane, settings, trial, trace, progress, failed, failures[size_t(trial)]);
            if (done)
                progress.TrialDone(done->bestLength, done->seconds);
            else
                failed = true;
            results[size_t(trial)] = std::move(done);
            if (std::string error = trace.Finish(trial); !error.empty()) {
                const std::lock_guard lock(writeErrorMutex);
                writeError = error;
                failed = true;
            }
        }
    });
    if (!writeError.empty()) {
        result.error = writeError;
        return result;
    }
    // The first trial that failed is the one reported, as when they run one after the other;
    // a trial stopped in its set-up because another one failed is passed over.
    for (int32_t trial = 0; trial < settings.trials; ++trial) {
        if (!results[size_t(trial)] && failures[size_t(trial)] == AbandonedTrial)
            continue;
        std::optional<TrialResult>& done = results[size_t(trial)];
        if (!done) {
            const std::string& why = failures[size_t(trial)];
            result.error = why.empty() ? Format("trial %d failed: its set-up or its run reported an error", trial + 1)
                                       : Format("trial %d failed: %s", trial + 1, why.c_str());
            return result;
        }
        result.trials.push_back(std::move(*done));
    }
    return result;
}

std::string TraceCsvHeader()
{
    return "trial,generation,best length (generation),average length,worst length,diversity,mutation probability\n";
}

std::string ConvergenceCsv(const std::vector<TrialResult>& trials, double optimum)
{
    const auto Number = [](double value) { return std::isnan(value) ? std::string() : Format("%.15g", value); };
    std::string text = "trial,seconds,best length,gap (%)\n";
    for (const TrialResult& t : trials)
        for (const Improvement& i : t.improvements)
            text += Format("%d,%.4f,%s,%s\n", t.trial, i.seconds, Number(i.bestLength).c_str(),
                           Number(GapPercent(i.bestLength, optimum)).c_str());
    return text;
}

std::string TrialsCsv(const std::vector<TrialResult>& trials, double optimum)
{
    std::vector<TrialRow> rows;
    for (const TrialResult& t : trials)
        rows.push_back({t.trial, t.seed, t.bestLength, t.generations, t.bestGeneration, t.seconds});
    return TrialsCsvText(rows, optimum);
}

}  // namespace tessera::cli
