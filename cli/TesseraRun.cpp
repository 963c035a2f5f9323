// tessera-run: builds a run from a city file or from random cities and runs it to its stop
// condition without any window, then prints what it reached.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <vector>

#include "random/Random.h"
#include "problem/Choices.h"
#include "run/RunSetup.h"

namespace {

using tessera::DaneRec;

// Messages go to the terminal; a fatal error ends the program with a failure.
class ConsoleHost : public tessera::NullHost {
public:
    void ShowMessage(tessera::MessageKind kind, const std::string& text) override
    {
        std::fprintf(stderr, "%s: %s\n", Caption(kind), text.c_str());
    }
    static const char* Caption(tessera::MessageKind kind)
    {
        switch (kind) {
        case tessera::MessageKind::Fault: return "BLAD";
        case tessera::MessageKind::Error: return "Error";
        case tessera::MessageKind::Warning: return "Warning";
        case tessera::MessageKind::Information: break;
        }
        return "Information";
    }
    void FatalError(const std::string& text) override
    {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
        failed = true;
    }
    bool failed = false;
};

struct Options {
    DaneRec dane;
    std::string representation = "path";
    std::string crossover = "ox";
    std::string mutation = "inversion";
    std::string fitness = "1/length";
    std::string optimization = "none";
    std::string init = "random";
    std::string stop = "no-improvement";
    bool noSelection = false, noCrossover = false, noMutation = false;
    bool noElitism = false, noScaling = false;
    uint32_t seed = 0;
    bool seeded = false;
};

std::vector<std::string> CliNames(tessera::OperatorKind kind)
{
    std::vector<std::string> names;
    for (const tessera::OperatorName& op : tessera::Operators())
        if (op.kind == kind && std::find(names.begin(), names.end(), op.cliName) == names.end())
            names.push_back(op.cliName);
    return names;
}

void AddOptions(CLI::App& app, Options& o)
{
    DaneRec& d = o.dane;
    app.add_option("-n,--cities", d.Ilemiast, "Number of random cities (ignored with --file)");
    app.add_option("-N,--individuals", d.Ileosobnikow, "Number of individuals");
    app.add_option("-f,--file", d.Plikmiast, "City file (.mst) to read the cities from")
        ->check(CLI::ExistingFile);
    std::vector<std::string> representations;
    for (const tessera::RepresentationName& r : tessera::Representations())
        representations.push_back(r.cliName);
    app.add_option("-r,--representation", o.representation, "Representation of tours")
        ->check(CLI::IsMember(representations));
    app.add_option("-c,--crossover", o.crossover,
                   "Crossover: ox, cx, pmx, heuristic (path) or classic (ordinal, rcd)")
        ->check(CLI::IsMember(CliNames(tessera::OperatorKind::Crossover)));
    app.add_option("--crossover-prob", d.Prawkrzyz, "Crossover probability");
    app.add_option("-m,--mutation", o.mutation,
                   "Mutation: inversion, transposition (path) or classic (ordinal, rcd)")
        ->check(CLI::IsMember(CliNames(tessera::OperatorKind::Mutation)));
    app.add_option("--mutation-prob", d.Prawmutacji, "Mutation probability");
    app.add_flag("--variable-mutation", d.czyzmiennamutacja,
                 "Derive the mutation probability from the population's diversity");
    app.add_option("--fitness", o.fitness, "Fitness function")
        ->check(CLI::IsMember({"1/length", "maxlength-length"}));
    app.add_flag("--no-scaling", o.noScaling, "Switch linear fitness scaling off");
    app.add_option("--optimization", o.optimization, "Optimization of crossover children")
        ->check(CLI::IsMember({"none", "local"}));
    app.add_option("--init", o.init, "Initial tours")->check(CLI::IsMember({"random", "closest"}));
    app.add_flag("--no-selection", o.noSelection, "Switch the selection step off");
    app.add_flag("--no-crossover", o.noCrossover, "Switch the crossover step off");
    app.add_flag("--no-mutation", o.noMutation, "Switch the mutation step off");
    app.add_flag("--no-elitism", o.noElitism, "Switch the elitist policy off");
    app.add_option("--stop", o.stop,
                   "Stop condition: after --generations generations, or after --without-improvement "
                   "generations without a shorter tour")
        ->check(CLI::IsMember({"generations", "no-improvement"}));
    app.add_option("-g,--generations", d.Ilepokolen, "Generations for --stop generations");
    app.add_option("-w,--without-improvement", d.Ilepokolenbezpopr,
                   "Generations without improvement for --stop no-improvement");
    app.add_option("-s,--seed", o.seed, "Fixed seed for every random draw (default: the clock)")
        ->each([&o](const std::string&) { o.seeded = true; });
}

// Turns the named choices into the record's values and checks the record as the data form
// does; an empty result means the run can be set up.
std::string Resolve(Options& o)
{
    DaneRec& d = o.dane;
    for (const tessera::RepresentationName& r : tessera::Representations())
        if (o.representation == r.cliName)
            d.Kodowanie = r.value;
    const bool path = d.Kodowanie == tessera::Representation::Path;
    // The default operators of the path stand for the classic ones of the codes.
    if (!path && o.crossover == "ox")
        o.crossover = "classic";
    if (!path && o.mutation == "inversion")
        o.mutation = "classic";
    const auto* crossover = FindOperator(tessera::OperatorKind::Crossover, d.Kodowanie, o.crossover);
    if (!crossover)
        return "--crossover " + o.crossover + " does not go with --representation " + o.representation;
    const auto* mutation = FindOperator(tessera::OperatorKind::Mutation, d.Kodowanie, o.mutation);
    if (!mutation)
        return "--mutation " + o.mutation + " does not go with --representation " + o.representation;
    d.Typkrzyz = tessera::CrossoverType{crossover->value};
    d.Typmutacji = tessera::MutationType{mutation->value};
    d.Typfitness = o.fitness == "1/length" ? tessera::FitnessType::InverseLength
                                           : tessera::FitnessType::MaxLengthMinusLength;
    d.Typoptymal = o.optimization == "local" ? tessera::Optimisation::Local : tessera::Optimisation::None;
    d.Inittrasy = o.init == "closest" ? tessera::InitialTours::ClosestNeighbour : tessera::InitialTours::Random;
    d.Warwstrzymania = o.stop == "generations" ? tessera::StopCondition::Generations
                                               : tessera::StopCondition::NoImprovement;
    d.czyselekcja = !o.noSelection;
    d.czykrzyz = !o.noCrossover;
    d.czymutacja = !o.noMutation;
    d.czypodmiana = !o.noElitism;
    d.czyscalefitness = !o.noScaling;
    if (!d.Plikmiast.empty())
        d.Zrdanych = tessera::DataSource::File;
    const tessera::DaneProblem problem = tessera::CheckDane(d);
    if (problem.ok())
        return {};
    if (problem.field == tessera::DaneField::Plikmiast)
        return d.Plikmiast + ": " + problem.message;
    return problem.message;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Runs Tessera's genetic algorithm for the travelling salesman problem without windows."};
    Options options;
    AddOptions(app, options);
    CLI11_PARSE(app, argc, argv);
    if (const std::string error = Resolve(options); !error.empty()) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 2;
    }

    ConsoleHost host;
    // A seeded run owns its random source, fixed to the seed; otherwise the clock seeds it.
    tessera::RunState run(host);
    if (options.seeded)
        run.UseOwnRandom(options.seed);
    run.Dane = options.dane;
    const auto start = std::chrono::steady_clock::now();
    if (!tessera::BuildRun(run) || host.failed)
        return 1;
    const auto built = std::chrono::steady_clock::now();
    run.Populacja->Run(0);
    const auto finished = std::chrono::steady_clock::now();

    const double setUp = std::chrono::duration<double>(built - start).count();
    const double seconds = std::chrono::duration<double>(finished - built).count();
    const tessera::PopulacjaRec& p = *run.Populacja;
    std::printf("cities: %d\nindividuals: %d\n", p.Ilemiast, p.Ileosobnikow);
    std::printf("start length: %.2f\nbest length: %.2f\n", p.Startlength, p.Bestlength);
    std::printf("generations: %d\n", p.Pokolenie);
    std::printf("set-up time: %.3f s\nrun time: %.3f s\n", setUp, seconds);
    std::printf("generations per second: %.1f\n", seconds > 0 ? p.Pokolenie / seconds : 0.0);
    return 0;
}
