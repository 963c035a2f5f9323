#include "Experiment.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ConsoleHost.h"
#include "app/TrialStatistics.h"
#include "engine/Population.h"
#include "random/Random.h"
#include "problem/Format.h"

namespace tessera::cli {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The progress line on standard error: trials done, best so far, time left. Shown once the
// experiment has run for a second, at most four times a second, ended with a line feed.
class Progress {
public:
    Progress(bool enabled, int32_t trials) : enabled_(enabled), trials_(trials) {}
    ~Progress()
    {
        if (shown_)
            std::fprintf(stderr, "\n");
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Generation(double trialBest, double trialSeconds, double timeLimit)
    {
        const double elapsed = SecondsSince(start_);
        if (!enabled_ || elapsed < 1.0 || SecondsSince(lastShown_) < 0.25)
            return;
        lastShown_ = Clock::now();
        const double best = std::min(best_, trialBest);
        std::string left;
        if (done_ > 0) {
            const double perTrial = (elapsed - trialSeconds) / done_;
            left = Format(", about %.0f s left", std::max(0.0, perTrial * (trials_ - done_) - trialSeconds));
        } else if (timeLimit > 0.0) {
            left = Format(", at most %.0f s left", std::max(0.0, timeLimit * trials_ - elapsed));
        }
        std::fprintf(stderr, "\r%d of %d trials done, best so far %.2f%s   ", done_, trials_, best, left.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    void TrialDone(double best)
    {
        ++done_;
        best_ = std::min(best_, best);
    }

private:
    bool enabled_;
    int32_t trials_;
    int32_t done_ = 0;
    double best_ = std::numeric_limits<double>::max();
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastShown_{};
    bool shown_ = false;
};

// Messages go to the terminal; an error shown marks the trial failed. Once a generation it
// follows the run: the best so far, the trace, the budgets and the progress line.
class TrialHost : public ConsoleHost {
public:
    TrialHost(const ExperimentSettings& settings, int32_t trial, std::string& trace, Progress& progress)
        : settings_(settings), trial_(trial), trace_(trace), progress_(progress)
    {
    }

    void ProcessPendingEvents() override
    {
        if (run == nullptr || !run->Populacja)
            return;
        PopulacjaRec& p = *run->Populacja;
        NoteBest(p);
        if (!settings_.tracePath.empty() && p.Pokolenie % settings_.traceEvery == 0)
            Trace(p);
        if (OverBudget(p))
            p.czystop = 1;
        progress_.Generation(p.Bestlength, SecondsSince(start), settings_.timeLimit);
        if (settings_.eachGeneration)
            settings_.eachGeneration();
    }

    // Called once the set-up has evaluated generation 0.
    void Started(PopulacjaRec& p)
    {
        NoteBest(p);
        if (!settings_.tracePath.empty())
            Trace(p);
    }

    RunState* run = nullptr;
    Clock::time_point start = Clock::now();
    double bestLength = std::numeric_limits<double>::max();
    int64_t bestGeneration = 0;

private:
    void NoteBest(const PopulacjaRec& p)
    {
        if (p.Bestlength < bestLength) {
            bestLength = p.Bestlength;
            bestGeneration = p.Pokolenie;
        }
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
        const int64_t perGeneration = p.Ileosobnikow;
        if (settings_.evaluations > 0 && (int64_t(p.Pokolenie) + 2) * perGeneration > settings_.evaluations)
            return true;
        return settings_.timeLimit > 0.0 && SecondsSince(start) >= settings_.timeLimit;
    }

    const ExperimentSettings& settings_;
    int32_t trial_;
    std::string& trace_;
    Progress& progress_;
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
                                    std::string& trace, Progress& progress)
{
    TrialHost host(settings, trial, trace, progress);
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
    result.seconds = SecondsSince(host.start);
    return result;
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
    if (!settings.tracePath.empty())
        result.traceText = TraceCsvHeader();
    Progress progress(settings.progress, settings.trials);
    for (int32_t trial = 0; trial < settings.trials; ++trial) {
        std::optional<TrialResult> done = RunTrial(dane, settings, trial, result.traceText, progress);
        if (!done) {
            result.error = Format("trial %d failed: its set-up or its run reported an error", trial + 1);
            return result;
        }
        progress.TrialDone(done->bestLength);
        result.trials.push_back(std::move(*done));
    }
    return result;
}

std::string TraceCsvHeader()
{
    return "trial,generation,best length (generation),average length,worst length,diversity,mutation probability\n";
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
