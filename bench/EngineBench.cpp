// Engine speed: whole generations at several sizes, each operator, Evaluate, and the literal
// oracle beside the engine.
#include <benchmark/benchmark.h>

#include "engine/Breeding.h"
#include "engine/OperatorFunctions.h"
#include "random/Random.h"
#include "oracle/Oracle.h"
#include "run/RunSetup.h"

namespace {

using tessera::PopulacjaRec;

// Generations inside one driver call, as in a run: the first one of a call measures every row.
constexpr int GenerationsPerCall = 20;

// Reports the time of one generation.
void CountGenerations(benchmark::State& state)
{
    state.counters["per_generation"] = benchmark::Counter(
        GenerationsPerCall, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A run with the default operators (OX 0.6, inversion 0.1, scaling, elitism, roulette).
struct BenchRun {
    tessera::NullHost host;
    tessera::RunState run{host};

    BenchRun(int cities, int individuals, int kodowanie = 0)
    {
        run.Dane.Ilemiast = cities;
        run.Dane.Ileosobnikow = individuals;
        run.Dane.Kodowanie = tessera::Representation{kodowanie};
        run.Dane.Warwstrzymania = tessera::StopCondition::Generations;
        run.Dane.Ilepokolen = GenerationsPerCall;
        tessera::FixedSeed seed(12345u);
        tessera::BuildRun(run);
    }
    PopulacjaRec& population() { return *run.Populacja; }
    // The record changed after set-up: the run takes it as a new set-up would.
    void Resolve() { population().ResolveRecord(); }
    // One driver call of GenerationsPerCall generations: the limit counts the run's generations
    // from its set-up, so each call moves it on.
    void Call()
    {
        run.Dane.Ilepokolen = int32_t(population().View().Pokolenie) + GenerationsPerCall;
        Resolve();
        population().Run(0);
    }
};

void BM_Generation(benchmark::State& state)
{
    BenchRun bench(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        bench.Call();
    CountGenerations(state);
}
BENCHMARK(BM_Generation)
    ->ArgsProduct({{100, 1000, 10000}, {50, 100, 500}})
    ->Unit(benchmark::kMillisecond);

// Pairs that double n or N, to check that the cost grows linearly.
BENCHMARK(BM_Generation)
    ->Args({200, 100})->Args({2000, 100})->Args({2500, 100})->Args({3000, 100})->Args({4000, 100})
    ->Args({5000, 100})->Args({6000, 100})->Args({100, 200})->Args({1000, 200})
    ->Unit(benchmark::kMillisecond);

// One generation at n = 100, N = 100 with each selection scheme: 0 the roulette, 1 tournaments
// of 2, 2 linear ranking with pressure 1.5 (the defaults of their settings).
void BM_GenerationSelection(benchmark::State& state)
{
    BenchRun bench(100, 100);
    bench.run.Dane.selection = tessera::SelectionScheme{int32_t(state.range(0))};
    bench.Resolve();
    for (auto _ : state)
        bench.Call();
    CountGenerations(state);
}
BENCHMARK(BM_GenerationSelection)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GenerationOrdinal(benchmark::State& state)
{
    BenchRun bench(int(state.range(0)), 100, 1);
    for (auto _ : state)
        bench.Call();
    CountGenerations(state);
}
BENCHMARK(BM_GenerationOrdinal)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_OracleGeneration(benchmark::State& state)
{
    BenchRun bench(int(state.range(0)), int(state.range(1)));
    oracle::Population o(bench.run.Dane, bench.run.Miasta);
    tessera::FixedSeed seed(12345u);
    o.InitRandomTours();
    o.Evaluate();
    for (auto _ : state)
        o.Run(0);
    CountGenerations(state);
}
BENCHMARK(BM_OracleGeneration)->Args({100, 100})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

template <tessera::OperatorStep Operator>
void BM_Operator(benchmark::State& state)
{
    BenchRun bench(int(state.range(0)), 100, int(state.range(1)));
    bench.run.Dane.Prawmutacji = 0.5;
    bench.Resolve();
    tessera::Breeding breeding(bench.population());
    for (auto _ : state)
        Operator(breeding);
}

void BM_Evaluate(benchmark::State& state)
{
    BenchRun bench(int(state.range(0)), 100, int(state.range(1)));
    for (auto _ : state)
        bench.population().Evaluate();
}
BENCHMARK_TEMPLATE(BM_Operator, tessera::CrossoverOX)->Args({1000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Operator, tessera::CrossoverCX)->Args({1000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Operator, tessera::CrossoverPMX)->Args({1000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Operator, tessera::CrossoverHeuristic)->Args({1000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Operator, tessera::MutateInversion)->Args({1000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Operator, tessera::MutateTransposition)->Args({1000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Operator, tessera::CrossoverClassic)->Args({1000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Operator, tessera::MutateClassic)->Args({1000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Evaluate)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
