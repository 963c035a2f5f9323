// tessera-run: builds a run from a city file or from random cities and runs it to its stop
// condition without any window, then prints what it reached.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>

#include "ConsoleHost.h"
#include "OptionChecks.h"
#include "engine/Random.h"
#include "problem/CityFile.h"
#include "problem/RunSetup.h"

namespace {

using tessera::DaneRec;

using tessera::cli::ConsoleHost;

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

void AddOptions(CLI::App& app, Options& o)
{
    DaneRec& d = o.dane;
    app.add_option("-n,--cities", d.Ilemiast, "Number of random cities (ignored with --file)")
        ->check(tessera::cli::WholeNumber(2, tessera::MaxCities));
    app.add_option("-N,--individuals", d.Ileosobnikow, "Number of individuals")
        ->check(tessera::cli::WholeNumber(2, tessera::MaxIndividuals));
    app.add_option("-f,--file", d.Plikmiast, "City file (.mst) to read the cities from");
    app.add_option("-r,--representation", o.representation, "Representation of tours")
        ->check(CLI::IsMember({"path", "ordinal", "rcd"}));
    app.add_option("-c,--crossover", o.crossover,
                   "Crossover: ox, cx, pmx, heuristic (path) or classic (ordinal, rcd)")
        ->check(CLI::IsMember({"ox", "cx", "pmx", "heuristic", "classic"}));
    app.add_option("--crossover-prob", d.Prawkrzyz, "Crossover probability")->check(tessera::cli::Probability());
    app.add_option("-m,--mutation", o.mutation,
                   "Mutation: inversion, transposition (path) or classic (ordinal, rcd)")
        ->check(CLI::IsMember({"inversion", "transposition", "classic"}));
    app.add_option("--mutation-prob", d.Prawmutacji, "Mutation probability")->check(tessera::cli::Probability());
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
    app.add_option("-g,--generations", d.Ilepokolen, "Generations for --stop generations")
        ->check(tessera::cli::WholeNumber(1, INT32_MAX));
    app.add_option("-w,--without-improvement", d.Ilepokolenbezpopr,
                   "Generations without improvement for --stop no-improvement")
        ->check(tessera::cli::WholeNumber(1, INT32_MAX));
    app.add_option("-s,--seed", o.seed, "Fixed seed for every random draw (default: the clock)")
        ->check(tessera::cli::WholeNumber(0, UINT32_MAX))
        ->each([&o](const std::string&) { o.seeded = true; });
}

// Turns the named choices into the record's numbers; an empty result means they fit together.
std::string Resolve(Options& o)
{
    DaneRec& d = o.dane;
    d.Kodowanie = std::map<std::string, int>{{"path", 0}, {"ordinal", 1}, {"rcd", 2}}.at(o.representation);
    const bool path = d.Kodowanie == 0;
    if (!path && o.crossover == "ox")
        o.crossover = "classic";
    if (!path && o.mutation == "inversion")
        o.mutation = "classic";
    if (path == (o.crossover == "classic"))
        return "--crossover " + o.crossover + " does not go with --representation " + o.representation;
    if (path == (o.mutation == "classic"))
        return "--mutation " + o.mutation + " does not go with --representation " + o.representation;
    d.Typkrzyz = std::map<std::string, int>{{"ox", 0}, {"cx", 1}, {"pmx", 2}, {"heuristic", 3}, {"classic", 0}}.at(o.crossover);
    d.Typmutacji = o.mutation == "transposition" ? 1 : 0;
    d.Typfitness = o.fitness == "1/length" ? 0 : 1;
    d.Typoptymal = o.optimization == "local" ? 1 : 0;
    d.Inittrasy = o.init == "closest" ? 1 : 0;
    d.Warwstrzymania = o.stop == "generations" ? 0 : 1;
    d.czyselekcja = !o.noSelection;
    d.czykrzyz = !o.noCrossover;
    d.czymutacja = !o.noMutation;
    d.czypodmiana = !o.noElitism;
    d.czyscalefitness = !o.noScaling;
    if (!d.Plikmiast.empty()) {
        d.Zrdanych = 1;
        const tessera::CityFileResult counted = tessera::ReadCityFile(d.Plikmiast, nullptr);
        if (!counted.readError.empty())
            return counted.readError;
        if (!counted.conversionError.empty())
            return d.Plikmiast + ": " + counted.conversionError;
        if (counted.count == 0)
            return d.Plikmiast + ": Wrong File Format *.mst";
        if (counted.count < 2 || counted.count > tessera::MaxCities)
            return d.Plikmiast + ": the file must hold from 2 to 32767 cities";
        d.Ilemiast = counted.count;
    }
    return {};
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
    tessera::RunState run(host);
    run.Dane = options.dane;
    std::optional<tessera::FixedSeed> fixed;
    if (options.seeded)
        fixed.emplace(options.seed);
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
    std::printf("generations: %lld\n", static_cast<long long>(p.Pokolenie));
    std::printf("set-up time: %.3f s\nrun time: %.3f s\n", setUp, seconds);
    std::printf("generations per second: %.1f\n", seconds > 0 ? double(p.Pokolenie) / seconds : 0.0);
    if (host.ExitStatus() != 0)
        std::fprintf(stderr, "Error: the run reported an error; its figures are not to be trusted.\n");
    return host.ExitStatus();
}
