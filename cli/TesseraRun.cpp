// tessera-run: builds a run from a city file or from random cities and runs it to its stop
// condition without any window, then prints what it reached.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "CompareReport.h"
#include "Experiment.h"
#include "OptionChecks.h"
#include "Outputs.h"
#include "ParameterArguments.h"
#include "Grid.h"
#include "GridSweep.h"
#include "Peers.h"
#include "random/Random.h"
#include "problem/Choices.h"
#include "problem/CityFile.h"
#include "problem/Format.h"
#include "problem/InputData.h"
#include "problem/ParameterFile.h"
#include "run/RunSetup.h"
#include "problem/SafeWrite.h"
#include "problem/Tsplib.h"

namespace {

using tessera::ChoiceCliNames;
using tessera::ChoiceKind;
using tessera::DaneRec;
using tessera::Index;

// The options' defaults are the record's own, named by the choice table.
const DaneRec DefaultRecord;

std::string CliNameOf(ChoiceKind kind, int32_t value)
{
    const tessera::ChoiceName* choice = tessera::FindChoice(kind, value);
    return choice ? choice->cliName : "";
}

std::string CliNameOf(tessera::OperatorKind kind, int32_t value)
{
    const tessera::OperatorName* op = tessera::FindOperator(kind, DefaultRecord.Kodowanie, value);
    return op ? op->cliName : "";
}

struct Options {
    DaneRec dane;
    std::string representation = tessera::NameOf(DefaultRecord.Kodowanie).cliName;
    std::string crossover;  // not given: the representation's first (ox, or classic for the codes)
    std::string mutation;   // not given: the representation's first (inversion, or classic)
    std::string fitness = CliNameOf(ChoiceKind::Fitness, Index(DefaultRecord.Typfitness));
    std::string optimization = CliNameOf(ChoiceKind::Optimisation, Index(DefaultRecord.Typoptymal));
    std::string init = CliNameOf(ChoiceKind::InitialTours, Index(DefaultRecord.Inittrasy));
    std::string stop;  // not given: no-improvement, or converged for the EAX GA
    bool individualsGiven = false;
    std::string algorithm = CliNameOf(ChoiceKind::Algorithm, Index(DefaultRecord.algorithm));
    std::string eaxSelection = CliNameOf(ChoiceKind::EaxSelection, Index(DefaultRecord.eaxSelection));
    bool stopAtOptimum = false;
    std::string convergencePath;
    std::string selection = CliNameOf(tessera::OperatorKind::Selection, Index(DefaultRecord.selection));
    bool noSelection = false, noCrossover = false, noMutation = false;
    bool noElitism = false, noScaling = false;
    uint32_t seed = 0;
    bool seeded = false;
    bool citiesGiven = false;
    // Experiments.
    std::optional<uint32_t> citySeed;
    double optimum = 0.0;
    int32_t trials = 1;
    std::string csvPath, tracePath, tourOutPath, citiesOutPath;
    int32_t traceEvery = 1;
    double timeLimit = 0.0;
    int64_t evaluations = 0;
    bool quiet = false;
    int32_t jobs = 0;  // 0: not given, the cores decide
    // Sweeps.
    std::string grid;
    std::string configPath;  // read before the parse, see AddParameterFile
    bool resume = false;
    // Comparisons of methods.
    std::vector<std::string> compare;  // parameters files, one per method
    int32_t seeds = 0;                 // 0: not given
    std::string outPath, reportPath;
    double targetGap = 1.0;
    // Made while resolving: the instance of a TSPLIB file, read once for every trial.
    std::optional<tessera::TsplibInstance> instance;
    std::string optimumSource;
    std::vector<int32_t> optimalTour;  // the tour of NAME.opt.tour, when it gave the optimum
};

std::vector<std::string> RepresentationCliNames()
{
    std::vector<std::string> names;
    for (const tessera::RepresentationName& r : tessera::Representations())
        names.push_back(r.cliName);
    return names;
}

// The value of a choice named on the command line (its option allows only the table's names).
int32_t ChoiceValue(ChoiceKind kind, const std::string& cliName)
{
    const tessera::ChoiceName* choice = tessera::FindChoice(kind, cliName);
    return choice ? choice->value : 0;
}

std::vector<std::string> OperatorCliNames(tessera::OperatorKind kind)
{
    std::vector<std::string> names;
    for (const tessera::OperatorName& op : tessera::Operators())
        if (op.kind == kind && std::find(names.begin(), names.end(), op.cliName) == names.end())
            names.push_back(op.cliName);
    return names;
}

// "ox, cx, pmx (path) or classic (ordinal, rcd)": the operators of a kind, from the table.
std::string OperatorHelp(const std::string& what, tessera::OperatorKind kind)
{
    std::string path;
    std::string codes;
    for (const tessera::OperatorName& op : tessera::Operators()) {
        if (op.kind != kind)
            continue;
        std::string& list = op.path ? path : codes;
        list += (list.empty() ? "" : ", ") + std::string(op.cliName);
    }
    return what + ": " + path + " (path) or " + codes + " (ordinal, rcd); by default the representation's first";
}

// The operator named on the command line, or when none was, the representation's first, which
// stores 0.
const tessera::OperatorName* ChosenOperator(tessera::OperatorKind kind, tessera::Representation representation,
                                            const std::string& cliName)
{
    return cliName.empty() ? FindOperator(kind, representation, 0) : FindOperator(kind, representation, cliName);
}

void AddOptions(CLI::App& app, Options& o)
{
    DaneRec& d = o.dane;
    app.add_option("-n,--cities", d.Ilemiast, "Number of random cities (not with --file, whose cities are counted)")
        ->check(tessera::cli::WholeNumber(2, tessera::MaxCities))
        ->each([&o](const std::string&) { o.citiesGiven = true; });
    app.add_option("-N,--individuals", d.Ileosobnikow, "Number of individuals")
        ->check(tessera::cli::WholeNumber(2, tessera::MaxIndividuals))
        ->each([&o](const std::string&) { o.individualsGiven = true; });
    app.add_option("-f,--file", d.Plikmiast, "City file (.mst) or TSPLIB instance (.tsp), told apart by content");
    app.add_option("-r,--representation", o.representation, "Representation of tours")
        ->check(CLI::IsMember(RepresentationCliNames()));
    app.add_option("-c,--crossover", o.crossover, OperatorHelp("Crossover", tessera::OperatorKind::Crossover))
        ->check(CLI::IsMember(OperatorCliNames(tessera::OperatorKind::Crossover)));
    app.add_option("--crossover-prob", d.Prawkrzyz, "Crossover probability")->check(tessera::cli::Probability());
    app.add_option("-m,--mutation", o.mutation, OperatorHelp("Mutation", tessera::OperatorKind::Mutation))
        ->check(CLI::IsMember(OperatorCliNames(tessera::OperatorKind::Mutation)));
    app.add_option("--mutation-prob", d.Prawmutacji, "Mutation probability")->check(tessera::cli::Probability());
    app.add_flag("--variable-mutation", d.czyzmiennamutacja,
                 "Derive the mutation probability from the population's diversity");
    app.add_option("--fitness", o.fitness, "Fitness function")
        ->check(CLI::IsMember(ChoiceCliNames(ChoiceKind::Fitness)));
    app.add_flag("--no-scaling", o.noScaling, "Switch linear fitness scaling off");
    app.add_option("--optimization", o.optimization,
                   "Optimization of crossover children: local keeps the two shortest of children and parents, "
                   "2opt takes every child to a 2-opt and Or-opt optimum (a memetic GA)")
        ->check(CLI::IsMember(ChoiceCliNames(ChoiceKind::Optimisation)));
    app.add_option("--init", o.init, "Initial tours, random or closest neighbour, each also improved by 2-opt and Or-opt")
        ->check(CLI::IsMember(ChoiceCliNames(ChoiceKind::InitialTours)));
    app.add_option("--selection", o.selection,
                   "Selection: roulette (by fitness), tournament (of --tournament-size tours) or ranking (linear, "
                   "--selection-pressure); --fitness and scaling steer the roulette only")
        ->check(CLI::IsMember(OperatorCliNames(tessera::OperatorKind::Selection)));
    app.add_option("--tournament-size", d.tournamentSize, "Tours in each tournament of --selection tournament")
        ->check(tessera::cli::WholeNumber(tessera::MinTournamentSize, tessera::MaxTournamentSize));
    app.add_option("--selection-pressure", d.selectionPressure,
                   "Expected copies of the best tour under --selection ranking (the worst gets 2 minus this)")
        ->check(tessera::cli::NumberFrom(tessera::MinSelectionPressure, tessera::MaxSelectionPressure));
    app.add_flag("--no-selection", o.noSelection, "Switch the selection step off");
    app.add_flag("--no-crossover", o.noCrossover, "Switch the crossover step off");
    app.add_flag("--no-mutation", o.noMutation, "Switch the mutation step off");
    app.add_flag("--no-elitism", o.noElitism, "Switch the elitist policy off");
    app.add_option("--stop", o.stop,
                   "Stop condition: after --generations generations, or after --without-improvement "
                   "generations without a shorter tour, or (EAX GA) once the population has converged")
        ->check(CLI::IsMember(ChoiceCliNames(ChoiceKind::Stop)))
        ->default_str("no-improvement; converged with --algorithm eax");
    app.add_option("-g,--generations", d.Ilepokolen, "Generations for --stop generations")
        ->check(tessera::cli::WholeNumber(1, INT32_MAX));
    app.add_option("-w,--without-improvement", d.Ilepokolenbezpopr,
                   "Generations without improvement for --stop no-improvement")
        ->check(tessera::cli::WholeNumber(1, INT32_MAX));
    app.add_option("--algorithm", o.algorithm,
                   "classic: the GA of selection, crossover and mutation; eax: the GA on the edge assembly crossover "
                   "(path tours; -N is its population, 100 when not given)")
        ->check(CLI::IsMember(ChoiceCliNames(ChoiceKind::Algorithm)));
    app.add_option("--children", d.eaxChildren, "EAX GA: children made from each pair in a generation")
        ->check(tessera::cli::WholeNumber(1, tessera::MaxEaxChildren));
    app.add_option("--eax-selection", o.eaxSelection,
                   "EAX GA: entropy keeps the child that saves most length per edge diversity lost, greedy the shortest")
        ->check(CLI::IsMember(ChoiceCliNames(ChoiceKind::EaxSelection)));
    app.add_option("-s,--seed", o.seed, "Seed of the first trial; trial k uses seed + k - 1 (default: from the clock)")
        ->check(tessera::cli::WholeNumber(0, UINT32_MAX))
        ->each([&o](const std::string&) { o.seeded = true; })
        ->default_str("from the clock");
}

void AddExperimentOptions(CLI::App& app, Options& o)
{
    app.add_option("--city-seed", o.citySeed, "Seed of the random cities, kept for every trial")
        ->check(tessera::cli::WholeNumber(0, UINT32_MAX))
        ->default_str("each trial's seed");
    app.add_option("--optimum", o.optimum, "Known optimal length, for the gap in percent (default: NAME.opt.tour next to a .tsp)")
        ->check(tessera::cli::RealNumber(0.0, tessera::MaxOptimum, false, "a length above 0"))
        ->default_str("none");
    app.add_option("-k,--trials", o.trials, "Number of trials")->check(tessera::cli::WholeNumber(1, tessera::MaxTrials));
    app.add_option("--csv", o.csvPath, "Write one row per trial and the summary statistics to this CSV file");
    app.add_option("--trace", o.tracePath, "Write one row per traced generation to this CSV file");
    app.add_option("--trace-every", o.traceEvery, "Trace every N-th generation")->check(tessera::cli::WholeNumber(1, 1000000000));
    app.add_option("--tour-out", o.tourOutPath, "Write the best tour of all trials as a TSPLIB tour file");
    app.add_option("--cities-out", o.citiesOutPath, "Write the random cities (of the first trial) as a city file (.mst)");
    app.add_option("--time-limit", o.timeLimit, "Stop a trial after this many seconds (0: no limit)")
        ->check(tessera::cli::RealNumber(0.0, 1e9, true, "a number of seconds from 0 to 1e9"));
    app.add_option("--evaluations", o.evaluations, "Stop a trial before it evaluates more tours than this, the --individuals tours of generation 0 "
                   "included (0: no limit)")
        ->check(tessera::cli::WholeNumber(0, int64_t(1) << 60));
    app.add_flag("--stop-at-optimum", o.stopAtOptimum, "End a trial as soon as its best tour reaches the optimum");
    app.add_option("--convergence", o.convergencePath,
                   "Write a row each time a trial's best tour got shorter (trial, seconds, best length) to this CSV file");
    app.add_option("--config", o.configPath,
                   "Read the run from a parameters file (key = value lines, the keys being these long "
                   "option names, as the data form saves them); options given here override its lines, and "
                   "--file or --cities the file's choice of cities");
    app.add_flag("-q,--quiet", o.quiet, "No progress line on standard error");
    app.add_option("-j,--jobs", o.jobs,
                   "Threads running trials (or a sweep's runs) side by side; with --algorithm eax, threads crossing "
                   "the pairs of each generation while the trials run one after another; the results are those of one thread")
        ->check(tessera::cli::WholeNumber(1, tessera::cli::MaxJobs))
        ->default_str(tessera::Format("all cores it may use (%d here); under mpirun shared by the processes on each machine",
                                      tessera::cli::Cores()));
}

void AddSweepOptions(CLI::App& app, Options& o)
{
    app.add_option("--grid", o.grid,
                   "Sweep: every combination of option values, \"KEY=V1,V2;KEY=V1,...\" with long option "
                   "names, each run --trials times; run r has seed --seed + r - 1; rows go to --csv "
                   "(shared over the processes when started by mpirun); config=A,B sweeps over parameters files, "
                   "each run reading its own under the other options given here");
    app.add_flag("--resume", o.resume, "Go on with the sweep whose first rows are in --csv: only the missing runs are made");
}

void AddCompareOptions(CLI::App& app, Options& o)
{
    app.add_option("--compare", o.compare,
                   "Compare methods: each parameters file is one method, run --seeds times on the cities given here; "
                   "the runs go to --out FOLDER/runs.csv (started again, only the missing runs are made), and the "
                   "table, the pairwise tests and the figures to --out (or --report)")
        ->expected(1, 64);
    app.add_option("--seeds", o.seeds, "Runs of each method in --compare, with seeds from --seed on")
        ->check(tessera::cli::WholeNumber(1, tessera::MaxTrials));
    app.add_option("--out", o.outPath, "Folder of a comparison's runs and report (made when missing)");
    app.add_option("--report", o.reportPath, "Folder for a comparison's table and figures, when not --out");
    app.add_option("--target", o.targetGap, "Gap in percent that a comparison's time to target measures")
        ->check(tessera::cli::RealNumber(0.0, 1e6, true, "a gap in percent from 0"));
}

void AddAllOptions(CLI::App& app, Options& o)
{
    AddOptions(app, o);
    AddExperimentOptions(app, o);
    AddSweepOptions(app, o);
    AddCompareOptions(app, o);
}

// Without --optimum, the optimal tour next to the instance gives it, when there is one.
std::string ResolveOptimum(Options& o)
{
    if (o.optimum > 0.0) {
        o.optimumSource = "--optimum";
        return {};
    }
    tessera::TsplibRead<std::vector<int32_t>> optimal = tessera::OptimalTour(o.dane.Plikmiast, o.instance->points.size());
    if (!optimal.ok() || optimal.value.empty())
        return optimal.error;
    const double length = double(tessera::TsplibTourLength(o.instance->metric, o.instance->points, optimal.value));
    if (length == 0.0)
        return {};
    o.optimum = length;
    o.optimumSource = tessera::OptimalTourPath(o.dane.Plikmiast);
    // Kept for its edges, which the report sets against each trial's best tour.
    o.optimalTour = std::move(optimal.value);
    return {};
}

// The cities of --file: a TSPLIB instance (read once here, with its optimal tour when one lies
// next to it) or a city file, counted here and read by each set-up.
std::string ResolveFile(Options& o)
{
    DaneRec& d = o.dane;
    d.Zrdanych = tessera::DataSource::File;
    if (!o.citiesOutPath.empty())
        return "--cities-out writes random cities; it does not go with --file";
    if (o.citySeed)
        return "--city-seed draws random cities; it does not go with --file";
    if (o.citiesGiven)
        return "--cities sets the number of random cities; it does not go with --file, whose cities are counted";
    const std::string unreadable = tessera::UnreadableFileReason(d.Plikmiast);
    if (!unreadable.empty())
        return unreadable;
    const tessera::FileContent content = tessera::ReadRegularFile(d.Plikmiast);
    if (!content.ok())
        return content.error;
    if (tessera::LooksLikeTsplib(content.value)) {
        tessera::TsplibRead<tessera::TsplibInstance> read = tessera::ReadTsplibText(content.value, d.Plikmiast);
        if (!read.ok())
            return read.error;
        o.instance = std::move(read.value);
        d.Ilemiast = int32_t(o.instance->points.size());
        return ResolveOptimum(o);
    }
    const tessera::CityFileResult counted = tessera::ReadCityText(content.value, nullptr);
    if (!counted.conversionError.empty())
        return d.Plikmiast + ": " + counted.conversionError;
    if (counted.count == 0)
        return d.Plikmiast + ": Wrong File Format *.mst";
    if (counted.count < 2 || counted.count > tessera::MaxCities)
        return d.Plikmiast + ": the file must hold from 2 to 32767 cities";
    d.Ilemiast = counted.count;
    return {};
}

// Turns the named choices into the record's values and checks the record as the data form
// does; an empty result means the run can be set up.
std::string Resolve(Options& o)
{
    DaneRec& d = o.dane;
    for (const tessera::RepresentationName& r : tessera::Representations())
        if (o.representation == r.cliName)
            d.Kodowanie = r.value;
    const auto* crossover = ChosenOperator(tessera::OperatorKind::Crossover, d.Kodowanie, o.crossover);
    if (!crossover)
        return "--crossover " + o.crossover + " does not go with --representation " + o.representation;
    const auto* mutation = ChosenOperator(tessera::OperatorKind::Mutation, d.Kodowanie, o.mutation);
    if (!mutation)
        return "--mutation " + o.mutation + " does not go with --representation " + o.representation;
    d.selection = tessera::SelectionScheme{FindOperator(tessera::OperatorKind::Selection, d.Kodowanie, o.selection)->value};
    d.Typkrzyz = tessera::CrossoverType{crossover->value};
    d.Typmutacji = tessera::MutationType{mutation->value};
    d.Typfitness = tessera::FitnessType{ChoiceValue(ChoiceKind::Fitness, o.fitness)};
    d.Typoptymal = tessera::Optimisation{ChoiceValue(ChoiceKind::Optimisation, o.optimization)};
    d.Inittrasy = tessera::InitialTours{ChoiceValue(ChoiceKind::InitialTours, o.init)};
    d.algorithm = tessera::Algorithm{ChoiceValue(ChoiceKind::Algorithm, o.algorithm)};
    d.eaxSelection = tessera::EaxSelection{ChoiceValue(ChoiceKind::EaxSelection, o.eaxSelection)};
    const bool eax = d.algorithm == tessera::Algorithm::Eax;
    d.Warwstrzymania = !o.stop.empty() ? tessera::StopCondition{ChoiceValue(ChoiceKind::Stop, o.stop)}
                                       : tessera::DefaultStop(d.algorithm);
    if (eax && !o.individualsGiven)
        d.Ileosobnikow = 100;
    if (eax)
        d.threads = o.jobs > 0 ? o.jobs : tessera::cli::Cores();
    d.czyselekcja = !o.noSelection;
    d.czykrzyz = !o.noCrossover;
    d.czymutacja = !o.noMutation;
    d.czypodmiana = !o.noElitism;
    d.czyscalefitness = !o.noScaling;
    if (!d.Plikmiast.empty()) {
        if (std::string error = ResolveFile(o); !error.empty())
            return error;
    }
    // The file, city file or instance, was read and counted above; the rest of the record is
    // checked by the data form's rules.
    // Generation 0 is evaluated whatever the budget; a budget below it could not be kept.
    if (o.evaluations > 0 && o.evaluations < d.Ileosobnikow)
        return tessera::Format("--evaluations %lld is fewer than the %d tours that generation 0 evaluates (--individuals)",
                               (long long)o.evaluations, d.Ileosobnikow);
    DaneRec checked = d;
    checked.Zrdanych = tessera::DataSource::Random;
    const tessera::DaneProblem problem = tessera::CheckDane(checked);
    return problem.ok() ? std::string() : problem.message;
}

std::vector<std::string> ExperimentLines(const Options& o, const tessera::cli::ExperimentSettings& e)
{
    using tessera::Format;
    const DaneRec& d = o.dane;
    std::vector<std::string> lines;
    if (!d.Plikmiast.empty())
        lines.push_back("file: " + d.Plikmiast);
    if (o.instance)
        lines.push_back(Format("metric: %s", tessera::MetricName(o.instance->metric)));
    switch (d.Warwstrzymania) {
    case tessera::StopCondition::Generations:
        lines.push_back(Format("stop: after %d generations", d.Ilepokolen));
        break;
    case tessera::StopCondition::Converged:
        lines.push_back("stop: once the population has converged");
        break;
    default:
        lines.push_back(Format("stop: after %d generations without improvement", d.Ilepokolenbezpopr));
        break;
    }
    if (e.timeLimit > 0.0)
        lines.push_back(Format("time limit: %.15g s", e.timeLimit));
    if (e.evaluations > 0)
        lines.push_back(Format("evaluations: %lld", (long long)e.evaluations));
    lines.push_back(Format("trials: %d", e.trials));
    // The EAX GA's jobs are the threads of each trial's generations.
    const bool eax = d.algorithm == tessera::Algorithm::Eax;
    lines.push_back(Format("jobs: %d", eax ? d.threads : std::min(e.jobs, e.trials)));
    lines.push_back(Format("seed: %u", e.seed));
    if (o.citySeed)
        lines.push_back(Format("city seed: %u", *o.citySeed));
    if (o.optimum > 0.0)
        lines.push_back(Format("optimum: %.15g (%s)", o.optimum, o.optimumSource.c_str()));
    return lines;
}

// Settings of the trials: the seed (from the clock when none is given, and then reported so
// the run can be repeated) and the cities made once.
tessera::cli::ExperimentSettings Settings(const Options& o)
{
    tessera::cli::ExperimentSettings e;
    e.trials = o.trials;
    e.seed = o.seeded ? o.seed : tessera::FreshClockSeed();
    if (o.instance)
        e.cities = tessera::PresetFromInstance(*o.instance);
    else if (o.citySeed) {
        tessera::RandomSource source;
        source.FixClockSeed(*o.citySeed);
        tessera::PresetCities preset;
        preset.miasta.assign(size_t(o.dane.Ilemiast), tessera::City{});
        tessera::RandomCities(preset.miasta, o.dane.Ilemiast, source);
        tessera::CheckDuplicates(preset.miasta, o.dane.Ilemiast, true, source);
        e.cities = std::move(preset);
    }
    e.optimum = o.optimum;
    e.timeLimit = o.timeLimit;
    e.evaluations = o.evaluations;
    e.traceEvery = o.traceEvery;
    e.progress = !o.quiet && ::isatty(STDERR_FILENO);
    e.jobs = o.jobs > 0 ? o.jobs : tessera::cli::Cores();
    e.stopAtOptimum = o.stopAtOptimum;
    // The EAX GA's threads work inside each trial.
    if (o.dane.algorithm == tessera::Algorithm::Eax)
        e.jobs = 1;
    return e;
}

void PrintSummary(const Options& o, const tessera::cli::ExperimentSettings& e, const tessera::cli::ExperimentResult& r)
{
    for (const std::string& line : InputDataLines(o.dane))
        std::printf("%s\n", line.c_str());
    for (const std::string& line : ExperimentLines(o, e))
        std::printf("%s\n", line.c_str());
    const tessera::cli::TrialResult& first = r.trials.front();
    std::printf("cities: %d\nindividuals: %d\n", o.dane.Ilemiast, o.dane.Ileosobnikow);
    if (r.trials.size() == 1) {
        const double runSeconds = first.seconds - first.setUpSeconds;
        std::printf("start length: %.2f\nbest length: %.2f\n", first.startLength, first.bestLength);
        if (o.optimum > 0.0)
            std::printf("gap: %.4f %%\n", tessera::cli::GapPercent(first.bestLength, o.optimum));
        if (!o.optimalTour.empty())
            std::printf("edges not in the optimal tour: %lld\n",
                        static_cast<long long>(tessera::EdgesNotInTour(first.bestTour, o.optimalTour)));
        std::printf("generations: %lld\n", static_cast<long long>(first.generations));
        std::printf("set-up time: %.3f s\nrun time: %.3f s\n", first.setUpSeconds, runSeconds);
        std::printf("generations per second: %.1f\n", runSeconds > 0 ? first.generations / runSeconds : 0.0);
        return;
    }
    for (const tessera::cli::TrialResult& t : r.trials) {
        std::printf("trial %d: seed %u, best length %.2f", t.trial, t.seed, t.bestLength);
        if (o.optimum > 0.0)
            std::printf(", gap %.4f %%", tessera::cli::GapPercent(t.bestLength, o.optimum));
        if (!o.optimalTour.empty())
            std::printf(", %lld edges differ", static_cast<long long>(tessera::EdgesNotInTour(t.bestTour, o.optimalTour)));
        std::printf(", generations %lld, %.3f s\n", static_cast<long long>(t.generations), t.seconds);
    }
}

// Every file goes through the safe writer; the first failure ends the program with an error.
// The trace was written as the trials ended: here it takes the place of the file named.
bool WriteOutputs(const Options& o, const tessera::cli::ExperimentSettings& e, const tessera::cli::ExperimentResult& r)
{
    using tessera::WriteFileSafely;
    std::vector<std::function<std::string()>> writes;
    if (!o.csvPath.empty())
        writes.push_back([&] { return WriteFileSafely(o.csvPath, tessera::cli::TrialsCsv(r.trials, e.optimum)); });
    if (e.trace != nullptr)
        writes.push_back([&] { return e.trace->Commit(); });
    if (!o.tourOutPath.empty()) {
        writes.push_back([&] {
            const auto best = std::min_element(r.trials.begin(), r.trials.end(),
                                               [](const auto& a, const auto& b) { return a.bestLength < b.bestLength; });
            const std::string name = o.instance && !o.instance->name.empty() ? o.instance->name : "tessera";
            return WriteFileSafely(o.tourOutPath, tessera::TsplibTourText(name, tessera::Format("length %.15g, trial %d, seed %u", best->bestLength, best->trial, best->seed), best->bestTour));
        });
    }
    if (!o.citiesOutPath.empty())
        writes.push_back([&] { return WriteFileSafely(o.citiesOutPath, tessera::TourCityFileText(r.trials.front().cities)); });
    if (!o.convergencePath.empty())
        writes.push_back([&] { return WriteFileSafely(o.convergencePath, tessera::cli::ConvergenceCsv(r.trials, e.optimum)); });
    for (const auto& write : writes) {
        if (const std::string error = write(); !error.empty()) {
            std::fprintf(stderr, "Error: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// A grid varies the settings of a run; the options of the sweep itself stay as given once.
std::string CheckGridKey(const CLI::App& app, const std::string& key)
{
    static const std::set<std::string> sweepOptions = {"grid", "resume", "csv", "trace", "trace-every", "tour-out",
                                                       "cities-out", "trials", "seed", "quiet", "jobs", "help",
                                                       "convergence"};
    const CLI::Option* option = app.get_option_no_throw("--" + key);
    if (option == nullptr)
        return "tessera-run has no option --" + key;
    if (sweepOptions.count(key) != 0)
        return "--" + key + " is an option of the sweep, not a setting of its runs";
    if (option->count() > 0)
        return "--" + key + " is given both in the grid and on its own";
    return {};
}

// The keys of a grid as written, for telling a parameters file which keys it may not set; a
// grid that does not read is refused later, by the sweep.
std::set<std::string> GridKeys(const std::string& text)
{
    tessera::cli::Grid grid;
    std::set<std::string> keys;
    if (tessera::cli::ParseGrid(text, grid).empty())
        for (const tessera::cli::GridAxis& axis : grid.axes)
            keys.insert(axis.key);
    return keys;
}

std::string VariedByTheGrid(const std::set<std::string>& gridKeys, const std::string& key)
{
    return gridKeys.count(key) != 0 ? key + " is varied by --grid too; take the line out of the file or " + key +
                                          " out of the grid"
                                    : std::string();
}

// The settings of --config FILE join the command line after its own options, for the options
// it does not give; a file the command line cannot be told apart from is left to the parse. A
// key the grid varies may not be set by the file as well. `swept` is set when the file is one
// --grid sweeps over: the trials and the seeds are then the whole sweep's.
std::string AddParameterFile(std::vector<std::string>& arguments, bool swept)
{
    std::string path;
    if (std::string error = tessera::cli::ConfigPath(arguments, path); !error.empty() || path.empty())
        return error;
    CLI::App probe;
    Options given;
    AddAllOptions(probe, given);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    try {
        probe.parse(int(pointers.size()), pointers.data());
    } catch (const CLI::ParseError&) {
        return {};  // the parse proper reports it
    }
    std::set<std::string> gridKeys = GridKeys(given.grid);
    tessera::cli::CommandLineKeys keys;
    keys.given = [&probe](const std::string& key) {
        const CLI::Option* option = probe.get_option_no_throw("--" + key);
        return option == nullptr ? -1 : int(option->count());
    };
    keys.refused = [&gridKeys, swept](const std::string& key) {
        if (swept && (key == "trials" || key == "seed"))
            return key + " is set once for the whole sweep (--" + key + " on the command line); a file that --grid "
                         "sweeps over cannot set it";
        return VariedByTheGrid(gridKeys, key);
    };
    return tessera::cli::AppendParameterSettings(path, keys, arguments);
}

// The command line with a combination's options after it, read as one run of its own.
std::string ResolveCombination(int argc, char** argv, const std::vector<std::string>& extra,
                               tessera::cli::SweepSetting& setting)
{
    CLI::App app;
    Options o;
    AddAllOptions(app, o);
    std::vector<std::string> words(argv, argv + argc);
    words.insert(words.end(), extra.begin(), extra.end());
    // A grid over parameters files: each combination reads its own, under the command line.
    const bool sweepsFiles = std::any_of(extra.begin(), extra.end(),
                                         [](const std::string& argument) { return argument.rfind("--config=", 0) == 0; });
    if (sweepsFiles)
        if (const std::string error = AddParameterFile(words, true); !error.empty())
            return error;
    std::vector<const char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(word.c_str());
    try {
        app.parse(int(arguments.size()), arguments.data());
    } catch (const CLI::ParseError& e) {
        return e.what();
    }
    if (const std::string error = Resolve(o); !error.empty())
        return error;
    setting.dane = o.dane;
    setting.settings = Settings(o);
    setting.parameterFile = o.configPath;
    return {};
}

// The first line of a sweep's CSV: every option given that sets the runs, as read, so --resume
// can tell whether it is given the same sweep. Where the rows go, how many threads make them and
// the seed (which the rows hold) may change between the two.
std::string SweepSettingsLine(const CLI::App& app)
{
    static const std::set<std::string> notSettings = {"--csv", "--resume", "--jobs", "--quiet", "--seed", "--help",
                                                      "--out", "--report", "--target"};
    std::string line = "# tessera-run sweep:";
    for (const CLI::Option* option : app.get_options()) {
        const std::string name = option->get_name();
        if (option->count() == 0 || name.rfind("--", 0) != 0 || notSettings.count(name) != 0)
            continue;
        std::string value;
        for (const std::string& result : option->results())
            value += (value.empty() ? "" : ",") + result;
        for (size_t at = 0; (at = value.find_first_of("\r\n", at)) != std::string::npos;)
            value.replace(at, 1, value[at] == '\n' ? "\\n" : "\\r");
        line += " " + name + "=" + value;
    }
    return line + "\n";
}

int RunGrid(const CLI::App& app, int argc, char** argv, const Options& o, tessera::cli::Peers& peers)
{
    tessera::cli::SweepRequest request;
    request.grid = o.grid;
    request.csvPath = o.csvPath;
    request.settings = SweepSettingsLine(app);
    request.resume = o.resume;
    request.trials = o.trials;
    request.jobs = o.jobs > 0 ? o.jobs : std::max(1, tessera::cli::Cores() / peers.ProcessesOnThisMachine());
    if (o.seeded)
        request.seed = o.seed;
    for (const std::string& path : {o.tracePath, o.tourOutPath, o.citiesOutPath, o.convergencePath})
        if (!path.empty()) {
            if (peers.Rank() == 0)
                std::fprintf(stderr, "Error: a sweep writes only --csv (not --trace, --tour-out, --cities-out or --convergence)\n");
            return 2;
        }
    return tessera::cli::RunGridSweep(
        peers, request, [&app](const std::string& key) { return CheckGridKey(app, key); },
        [argc, argv](const std::vector<std::string>& extra, tessera::cli::SweepSetting& setting) {
            return ResolveCombination(argc, argv, extra, setting);
        });
}

// The checks of a comparison before anything runs; fills the methods' names (their files' stems).
std::string CheckCompare(const Options& o, std::vector<std::string>& names)
{
    if (!o.grid.empty())
        return "--compare does not go with --grid: each parameters file is a method";
    if (!o.csvPath.empty() || !o.tracePath.empty() || !o.tourOutPath.empty() || !o.citiesOutPath.empty() ||
        !o.convergencePath.empty())
        return "--compare writes its runs to --out FOLDER/runs.csv and its report beside them (not --csv, --trace, "
               "--tour-out, --cities-out or --convergence)";
    if (o.outPath.empty())
        return "--compare writes its runs and report to --out FOLDER";
    if (o.seeds > 0 && o.trials != 1)
        return "--seeds and --trials say the same for --compare: give one";
    for (const std::string& path : o.compare) {
        if (path.empty() || path.find_first_of(",;") != std::string::npos || path.front() == ' ' || path.back() == ' ')
            return "--compare " + path + ": a parameters file's name may not hold ',' or ';' or start or end with a blank";
        const std::string name = std::filesystem::path(path).stem().string();
        if (std::find(names.begin(), names.end(), name) != names.end())
            return "--compare: two methods are named " + name + "; give parameters files of different names";
        names.push_back(name);
    }
    return {};
}

std::string WriteCompareReport(const Options& o, const std::vector<std::string>& names, double optimum,
                               const std::string& runsPath)
{
    const tessera::FileContent content = tessera::ReadRegularFile(runsPath);
    if (!content.ok())
        return content.error;
    std::vector<tessera::CompareRun> runs;
    if (const std::string error = tessera::ReadCompareRuns(content.value, o.compare, runs); !error.empty())
        return runsPath + ": " + error;
    const std::filesystem::path folder = o.reportPath.empty() ? o.outPath : o.reportPath;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made)
        return folder.string() + ": the folder cannot be made: " + made.message();
    const tessera::CompareSettings settings{names, optimum, o.targetGap};
    for (const tessera::cli::ReportFile& file : tessera::cli::CompareReport(settings, runs)) {
        const std::string path = (folder / file.name).string();
        if (const std::string error = tessera::WriteFileSafely(path, file.text); !error.empty())
            return error;
        if (file.name == "summary.csv" || file.name == "pairs.csv")
            std::printf("%s:\n%s", file.name.c_str(), file.text.c_str());
    }
    std::printf("report: %s\n", folder.string().c_str());
    return {};
}

// A comparison is a sweep over its parameters files whose rows also hold each run's curve; the
// report is made from the rows, those of an earlier start included.
int RunCompare(const CLI::App& app, int argc, char** argv, Options& o, tessera::cli::Peers& peers)
{
    std::vector<std::string> names;
    const auto refuse = [&peers](const std::string& error) {
        if (peers.Rank() == 0)
            std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 2;
    };
    if (const std::string error = CheckCompare(o, names); !error.empty())
        return refuse(error);
    std::error_code made;
    std::filesystem::create_directories(o.outPath, made);
    if (made)
        return refuse(o.outPath + ": the folder cannot be made: " + made.message());
    // Each run on one thread of its own, so its processor seconds are all of its work.
    const auto resolve = [argc, argv](const std::vector<std::string>& extra, tessera::cli::SweepSetting& setting) {
        const std::string error = ResolveCombination(argc, argv, extra, setting);
        setting.dane.threads = 1;
        return error;
    };
    tessera::cli::SweepSetting first;
    if (const std::string error = resolve({"--config=" + o.compare.front()}, first); !error.empty())
        return refuse("--compare " + o.compare.front() + ": " + error);
    tessera::cli::SweepRequest request;
    request.grid = "config=";
    for (size_t m = 0; m < o.compare.size(); ++m)
        request.grid += (m > 0 ? "," : "") + o.compare[m];
    request.csvPath = (std::filesystem::path(o.outPath) / "runs.csv").string();
    request.settings = SweepSettingsLine(app);
    request.resume = ::access(request.csvPath.c_str(), F_OK) == 0;
    request.trials = o.seeds > 0 ? o.seeds : o.trials;
    request.curves = true;
    request.jobs = o.jobs > 0 ? o.jobs : std::max(1, tessera::cli::Cores() / peers.ProcessesOnThisMachine());
    if (o.seeded)
        request.seed = o.seed;
    const int status = tessera::cli::RunGridSweep(
        peers, request, [&app](const std::string& key) { return CheckGridKey(app, key); }, resolve);
    if (status != 0 || peers.Rank() != 0)
        return status;
    if (const std::string error = WriteCompareReport(o, names, first.settings.optimum, request.csvPath); !error.empty()) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

std::vector<tessera::cli::OutputFile> OutputFiles(const Options& o)
{
    return {{"--csv", o.csvPath}, {"--trace", o.tracePath}, {"--tour-out", o.tourOutPath}, {"--cities-out", o.citiesOutPath},
            {"--convergence", o.convergencePath}};
}

// The files a run reads: its parameters file, its city file or instance, and the optimal tour
// beside an instance.
std::vector<std::string> InputFiles(const Options& o)
{
    const DaneRec& d = o.dane;
    std::vector<std::string> inputs;
    if (!o.configPath.empty())
        inputs.push_back(o.configPath);
    if (!d.Plikmiast.empty()) {
        inputs.push_back(d.Plikmiast);
        if (::access(tessera::OptimalTourPath(d.Plikmiast).c_str(), F_OK) == 0)
            inputs.push_back(tessera::OptimalTourPath(d.Plikmiast));
    }
    return inputs;
}

// Every output checked and locked before the first trial, so no trial runs for a file that
// cannot be written.
std::string TakeOutputs(const Options& o, tessera::cli::OutputLocks& locks)
{
    const std::vector<tessera::cli::OutputFile> outputs = OutputFiles(o);
    if (std::string error = tessera::cli::CheckOutputs(outputs, InputFiles(o)); !error.empty())
        return error;
    for (const tessera::cli::OutputFile& output : outputs)
        if (!output.path.empty())
            if (std::string error = locks.Take(output.path); !error.empty())
                return error;
    return {};
}

int Experiment(const Options& options)
{
    tessera::cli::OutputLocks locks;
    if (const std::string error = TakeOutputs(options, locks); !error.empty()) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 2;
    }
    tessera::cli::ExperimentSettings settings = Settings(options);
    std::optional<tessera::SafeFileWriter> trace;
    if (!options.tracePath.empty()) {
        trace.emplace(options.tracePath);
        if (const std::string error = trace->Open(); !error.empty()) {
            std::fprintf(stderr, "Error: %s\n", error.c_str());
            return 1;
        }
        settings.trace = &*trace;
    }
    const tessera::cli::ExperimentResult result = tessera::cli::RunExperiment(options.dane, settings);
    if (!result.error.empty()) {
        std::fprintf(stderr, "Error: %s\n", result.error.c_str());
        return 1;
    }
    PrintSummary(options, settings, result);
    return WriteOutputs(options, settings, result) ? 0 : 1;
}

}  // namespace

int main(int commandArgc, char** commandArgv)
{
    std::vector<std::string> arguments(commandArgv, commandArgv + commandArgc);
    if (const std::string error = AddParameterFile(arguments, false); !error.empty()) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 2;
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    int argc = int(pointers.size());
    char** argv = pointers.data();

    // Started by mpirun, the processes share the runs of a sweep.
    const std::unique_ptr<tessera::cli::Peers> peers = tessera::cli::MakePeers(argc, argv);
    // Ctrl-C or kill leaves neither temporary files nor locks.
    tessera::RemoveFilesOnSignals();
    CLI::App app{"Runs Tessera's genetic algorithm for the travelling salesman problem without windows."};
    app.option_defaults()->always_capture_default();
    app.set_version_flag("--version", std::string("tessera-run ") + TESSERA_VERSION, "Print the version and exit");
    Options options;
    AddAllOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream quiet;  // one process says it
        return peers->Rank() == 0 ? app.exit(e) : app.exit(e, quiet, quiet);
    }
    if (!options.compare.empty())
        return RunCompare(app, argc, argv, options, *peers);
    if (!options.grid.empty())
        return RunGrid(app, argc, argv, options, *peers);
    if (options.resume) {
        std::fprintf(stderr, "Error: --resume goes on with a sweep (--grid)\n");
        return 2;
    }
    // A single experiment runs on process 0; more processes have nothing to share.
    if (peers->Rank() != 0)
        return 0;
    if (const std::string error = Resolve(options); !error.empty()) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 2;
    }
    return Experiment(options);
}
