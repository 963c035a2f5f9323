#include <chrono>
#include <cmath>

#include "engine/Breeding.h"
#include "engine/Population.h"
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

// One generation of the classic GA: select, cross, mutate, keep the elite, evaluate (which ends
// with the draws of the selection scheme).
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
    EvaluateTracked();
}

void PopulacjaRec::Run(uint8_t step)
{
    UiHost& host = *run_.host;
    const auto start = std::chrono::steady_clock::now();
    const bool eax = steps_.algorithm == Algorithm::Eax && eax_;
    const StopRule& stop = steps_.stop;
    // A second generation model plugs in here beside the two.
    const auto generation = [&] {
        if (eax)
            EaxGeneration();
        else
            ClassicGeneration(steps_.classic);
    };
    czystop = 0;
    czydziala = 1;
    // Rows may have been changed from outside since the last call: measure them all once.
    ForgetMeasures();
    // A converged EAX run, or one that has done its generations, has nothing left to do: another
    // Start ends at once (a Step still makes its one generation). The generation limit counts the
    // run's generations from its set-up, so a run paused and started again ends where one left
    // alone would.
    const bool finished = step != 1 && stop.LimitReached(Pokolenie);
    while (!finished && !(eax && Converged())) {
        ++Pokolenie;
        generation();
        host.GenerationDone(Pokolenie);
        host.ProcessPendingEvents();
        if (stop.LimitReached(Pokolenie) || stop.Stagnated(Pokolenie, Pokoleniepopr))
            break;
        if (czystop == 1 || step == 1)
            break;
    }
    czydziala = 0;
    if (stop.CountsStagnation() && czystop == 0)
        Pokoleniepopr = Pokolenie;
    Czas += DaysSince(start);
    if (!steps_.quiet)
        host.RunTimeMeasured(Czas);
}

}  // namespace tessera
