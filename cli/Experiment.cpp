#include "Experiment.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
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
    TrialHost(const ExperimentSettings& settings, int32_t trial, std::string& trace, Progress& progress,
              const std::atomic<bool>& abandoned)
        : settings_(settings), trial_(trial), trace_(trace), progress_(progress), abandoned_(abandoned)
    {
    }

    void ProcessPendingEvents() override
    {
        if (run == nullptr || !run->Populacja)
            return;
        PopulacjaRec& p = *run->Populacja;
        NoteBest(p);
        if (settings_.trace != nullptr && p.Pokolenie % settings_.traceEvery == 0)
            Trace(p);
        if (OverBudget(p) || abandoned_ || OptimumReached())
            p.czystop = 1;
        progress_.Generation(p.Bestlength, SecondsSince(start), settings_.timeLimit);
    }

    // Called once the set-up has evaluated generation 0.
    void Started(PopulacjaRec& p)
    {
        NoteBest(p);
        if (settings_.trace != nullptr)
            Trace(p);
    }

    RunState* run = nullptr;
    Clock::time_point start = Clock::now();
    double bestLength = std::numeric_limits<double>::max();
    int64_t bestGeneration = 0;
    std::vector<Improvement> improvements;

private:
    void NoteBest(const PopulacjaRec& p)
    {
        if (p.Bestlength < bestLength) {
            bestLength = p.Bestlength;
            bestGeneration = p.Pokolenie;
            improvements.push_back({SecondsSince(start), bestLength});
        }
    }

    bool OptimumReached() const
    {
        return settings_.stopAtOptimum && settings_.optimum > 0.0 && bestLength <= settings_.optimum;
    }

    void Trace(PopulacjaRec& p)
    {
        // Diversity is kept up to date only with variable mutation; the trace wants it always.
        if (!run->Dane.czyzmiennamutacja)
            p.ComputeDiversity();
        trace_ += Format("%d,%lld,%.15g,%.15g,%.15g,%.15g,%.15g\n", trial_ + 1, static_cast<long long>(p.Pokolenie), p.Length[size_t(p.thebest)],
                         p.Meanlength, p.Length[size_t(p.theworst)], p.Diversity, run->Dane.Prawmutacji);
    }

    // A generation is made only while its evaluations still fit in the budget (the first one
    // always is); the time limit counts from the start of the set-up.
    bool OverBudget(const PopulacjaRec& p) const
    {
        // The EAX GA measures every child it makes.
        const bool eax = run->Dane.algorithm == Algorithm::Eax;
        const int64_t perGeneration = int64_t(p.Ileosobnikow) * (eax ? run->Dane.eaxChildren : 1);
        if (settings_.evaluations > 0 && (int64_t(p.Pokolenie) + 2) * perGeneration > settings_.evaluations)
            return true;
        return settings_.timeLimit > 0.0 && SecondsSince(start) >= settings_.timeLimit;
    }

    const ExperimentSettings& settings_;
    int32_t trial_;
    std::string& trace_;
    Progress& progress_;
    const std::atomic<bool>& abandoned_;
};

// The best row in path form, whatever the representation.
std::vector<int32_t> PathOf(std::vector<int16_t> row, Representation kodowanie)
{
    if (kodowanie == Representation::Ordinal)
        DecodeOrdinal(row.data(), int32_t(row.size()));
    else if (kodowanie == Representation::Rcd)
        DecodeRcd(row.data(), int32_t(row.size()));
    return std::vector<int32_t>(row.begin(), row.end());
}

std::optional<TrialResult> RunTrial(const DaneRec& dane, const ExperimentSettings& settings, int32_t trial,
                                    std::string& trace, Progress& progress, const std::atomic<bool>& abandoned)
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
    if (!BuildRun(run, preset) || host.ExitStatus() != 0)
        return std::nullopt;
    host.Started(*run.Populacja);
    const double setUpSeconds = SecondsSince(host.start);
    run.Populacja->Run(0);
    // An error shown while the run went on (running out of memory, say) leaves figures that
    // cannot be trusted: the trial fails.
    if (host.ExitStatus() != 0)
        return std::nullopt;
    const PopulacjaRec& p = *run.Populacja;
    TrialResult result;
    result.trial = trial + 1;
    result.seed = seed;
    result.bestTour = PathOf(p.Bestsofar, dane.Kodowanie);
    result.bestLength = run.metric == Metric::Plane ? p.Bestlength
                                                    : double(TsplibTourLength(run.metric, run.points, result.bestTour));
    result.startLength = p.Startlength;
    result.setUpSeconds = setUpSeconds;
    result.cities = run.Miasta;
    result.generations = p.Pokolenie;
    result.bestGeneration = host.bestGeneration;
    result.improvements = std::move(host.improvements);
    result.seconds = SecondsSince(host.start);
    return result;
}

// The trials' records gathered as they finish: a trial's trace goes to the file once every
// trial before it is in, so the file keeps trial order and only the traces of trials that
// finished early wait in memory.
class InTrialOrder {
public:
    InTrialOrder(int32_t trials, SafeFileWriter* trace)
        : results(size_t(std::max(trials, 0))), finished_(results.size(), false), traces_(results.size()), trace_(trace)
    {
    }

    // Returns an error text when the trace could not be written.
    std::string Finish(int32_t trial, std::optional<TrialResult> result, std::string trace)
    {
        const std::lock_guard lock(mutex_);
        results[size_t(trial)] = std::move(result);
        traces_[size_t(trial)] = std::move(trace);
        finished_[size_t(trial)] = true;
        std::string error;
        for (; written_ < finished_.size() && finished_[written_]; ++written_) {
            if (trace_ != nullptr && error.empty())
                error = trace_->Append(traces_[written_]);
            std::string().swap(traces_[written_]);
        }
        return error;
    }

    std::vector<std::optional<TrialResult>> results;  // read once every thread has ended

private:
    std::mutex mutex_;
    std::vector<bool> finished_;
    std::vector<std::string> traces_;
    SafeFileWriter* trace_;
    size_t written_ = 0;
};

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

std::string Number(double value) { return std::isnan(value) ? std::string() : Format("%.15g", value); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string SummaryRow(const char* name, double (*pick)(const TrialStatistics&, const std::vector<double>&),
                       const std::vector<double>& lengths, const std::vector<double>& generations)
{
    const TrialStatistics l = ComputeTrialStatistics(lengths);
    const TrialStatistics g = ComputeTrialStatistics(generations);
    return Format("%s,,%s,,%s,,\n", name, Number(pick(l, lengths)).c_str(), Number(pick(g, generations)).c_str());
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
    InTrialOrder gathered(settings.trials, settings.trace);
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex writeErrorMutex;
    std::string writeError;
    RunOnThreads(threads, [&] {
        for (int32_t trial; !failed && (trial = next++) < settings.trials;) {
            std::string trace;
            std::optional<TrialResult> done = RunTrial(dane, settings, trial, trace, progress, failed);
            if (done)
                progress.TrialDone(done->bestLength, done->seconds);
            else
                failed = true;
            if (std::string error = gathered.Finish(trial, std::move(done), std::move(trace)); !error.empty()) {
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
    // The first trial that failed is the one reported, as when they run one after the other.
    for (int32_t trial = 0; trial < settings.trials; ++trial) {
        std::optional<TrialResult>& done = gathered.results[size_t(trial)];
        if (!done) {
            result.error = Format("trial %d failed: its set-up or its run reported an error", trial + 1);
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
    std::string text = "trial,seconds,best length,gap (%)\n";
    for (const TrialResult& t : trials)
        for (const Improvement& i : t.improvements)
            text += Format("%d,%.4f,%s,%s\n", t.trial, i.seconds, Number(i.bestLength).c_str(),
                           Number(GapPercent(i.bestLength, optimum)).c_str());
    return text;
}

std::string TrialsCsv(const std::vector<TrialResult>& trials, double optimum)
{
    std::string text = "trial,seed,best length,gap (%),generations,generation of the best,time (s)\n";
    std::vector<double> lengths, generations;
    for (const TrialResult& t : trials) {
        text += Format("%d,%u,%s,%s,%lld,%lld,%.3f\n", t.trial, t.seed, Number(t.bestLength).c_str(),
                       Number(GapPercent(t.bestLength, optimum)).c_str(), static_cast<long long>(t.generations),
                       static_cast<long long>(t.bestGeneration), t.seconds);
        lengths.push_back(t.bestLength);
        generations.push_back(double(t.generations));
    }
    if (trials.empty())
        return text;
    // Summary rows: the statistic in the trial column, figures under best length and generations.
    text += SummaryRow("mean", [](const TrialStatistics& s, const std::vector<double>&) { return s.mean; }, lengths, generations);
    text += SummaryRow("standard deviation", [](const TrialStatistics& s, const std::vector<double>&) { return s.stdDev; },
                       lengths, generations);
    text += SummaryRow("min", [](const TrialStatistics&, const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); },
                       lengths, generations);
    text += SummaryRow("median", [](const TrialStatistics&, const std::vector<double>& v) { return Median(v); }, lengths, generations);
    text += SummaryRow("max", [](const TrialStatistics&, const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); },
                       lengths, generations);
    return text;
}

}  // namespace tessera::cli
