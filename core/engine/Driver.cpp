#include <chrono>
#include <cmath>

#include "engine/Breeding.h"
#include "engine/Operators.h"
#include "engine/Population.h"
#include "problem/Choices.h"
#include "problem/Format.h"

namespace tessera {
namespace {

double DaysSince(std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / 86400.0;
}

}  // namespace

std::string RunTimeText(double days)
{
    const double dayPart = days - std::floor(days);
    const long long totalSeconds = std::llround(dayPart * 86400.0) % 86400;
    return Format("%lld:%02lld:%02lld", totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60);
}

namespace {

// The classic GA's steps as the record chooses them; the record may change between driver
// calls (the benches and tests change it after set-up), never within one.
ClassicSteps ResolveClassicSteps(const DaneRec& dane)
{
    return {
        .select = dane.czyselekcja,
        .cross = dane.czykrzyz ? CrossoverStep(dane) : &NoOperator,
        .mutate = dane.czymutacja ? MutationStep(dane) : &NoOperator,
        .keepElite = dane.czypodmiana,
        .draw = SelectionStep(dane),
    };
}

}  // namespace

// One generation of the classic GA: select, cross, mutate, keep the elite, evaluate.
void PopulacjaRec::ClassicGeneration(const ClassicSteps& steps)
{
    SaveElite();
    if (steps.select)
        Reproduce();
    Breeding breeding(*this);
    steps.cross(breeding);
    steps.mutate(breeding);
    if (steps.keepElite)
        RestoreElite();
    EvaluateTracked(steps.draw);
}

void PopulacjaRec::Run(uint8_t step)
{
    const DaneRec& dane = run_.Dane;
    UiHost& host = *run_.host;
    const auto start = std::chrono::steady_clock::now();
    const bool eax = dane.algorithm == Algorithm::Eax && eax_;
    // The generation model and its steps, resolved once for the call. A second model plugs in
    // here beside the two.
    const ClassicSteps classic = ResolveClassicSteps(dane);
    const auto generation = [&] {
        if (eax)
            EaxGeneration();
        else
            ClassicGeneration(classic);
    };
    // The generation limit counts the run's generations from its set-up, so a run paused and
    // started again ends where one left alone would.
    const auto limitReached = [&] {
        return dane.Warwstrzymania == StopCondition::Generations && Pokolenie >= dane.Ilepokolen;
    };
    czystop = 0;
    czydziala = 1;
    // Rows may have been changed from outside since the last call: measure them all once.
    ForgetMeasures();
    // A converged EAX run, or one that has done its generations, has nothing left to do: another
    // Start ends at once (a Step still makes its one generation).
    const bool finished = step != 1 && limitReached();
    while (!finished && !(eax && Converged())) {
        ++Pokolenie;
        generation();
        host.GenerationDone(Pokolenie);
        host.ProcessPendingEvents();
        if (limitReached())
            break;
        if (dane.Warwstrzymania == StopCondition::NoImprovement && Pokolenie - Pokoleniepopr >= dane.Ilepokolenbezpopr)
            break;
        if (czystop == 1 || step == 1)
            break;
    }
    czydziala = 0;
    if (dane.Warwstrzymania == StopCondition::NoImprovement && czystop == 0)
        Pokoleniepopr = Pokolenie;
    Czas += DaysSince(start);
    if (!dane.czytesty)
        host.RunTimeMeasured(Czas);
}

}  // namespace tessera
