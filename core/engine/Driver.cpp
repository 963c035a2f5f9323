#include <chrono>
#include <cmath>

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

// The crossover operator the record names for its representation; a number the
// representation does not offer runs none.
void PopulacjaRec::ApplyCrossover(const DaneRec& dane)
{
    const OperatorName* op = CrossoverOf(dane);
    if (!op)
        return;
    if (op->codes) {
        CrossoverClassic();
        return;
    }
    switch (dane.Typkrzyz) {
    case CrossoverType::OX: CrossoverOX(); break;
    case CrossoverType::CX: CrossoverCX(); break;
    case CrossoverType::PMX: CrossoverPMX(); break;
    case CrossoverType::Heuristic: CrossoverHeuristic(); break;
    case CrossoverType::ERX: CrossoverERX(); break;
    }
}

void PopulacjaRec::ApplyMutation(const DaneRec& dane)
{
    const OperatorName* op = MutationOf(dane);
    if (!op)
        return;
    if (op->codes)
        MutateClassic();
    else if (dane.Typmutacji == MutationType::Inversion)
        MutateInversion();
    else
        MutateTransposition();
}

// One generation of the classic GA: select, cross, mutate, keep the elite, evaluate.
void PopulacjaRec::ClassicGeneration(const DaneRec& dane)
{
    SaveElite();
    if (dane.czyselekcja)
        Reproduce();
    if (dane.czykrzyz)
        ApplyCrossover(dane);
    if (dane.czymutacja)
        ApplyMutation(dane);
    if (dane.czypodmiana)
        RestoreElite();
    EvaluateTracked();
}

void PopulacjaRec::Run(uint8_t step)
{
    const DaneRec& dane = run_.Dane;
    UiHost& host = *run_.host;
    const auto start = std::chrono::steady_clock::now();
    const bool eax = dane.algorithm == Algorithm::Eax && eax_;
    int64_t callCount = 0;
    czystop = 0;
    czydziala = 1;
    // Rows may have been changed from outside since the last call: measure them all once.
    ForgetMeasures();
    // A converged EAX run has nothing left to do: another Start ends at once.
    while (!(eax && Converged())) {
        ++Pokolenie;
        ++callCount;
        if (eax)
            EaxGeneration();
        else
            ClassicGeneration(dane);
        host.GenerationDone(Pokolenie);
        host.ProcessPendingEvents();
        if (dane.Warwstrzymania == StopCondition::Generations && dane.Ilepokolen <= callCount)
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
