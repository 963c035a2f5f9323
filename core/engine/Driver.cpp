#include <chrono>
#include <cmath>

#include "engine/Population.h"
#include "problem/Format.h"
#include "problem/RunState.h"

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

void PopulacjaRec::Run(uint8_t step)
{
    const DaneRec& dane = run_.Dane;
    UiHost& host = *run_.host;
    const auto start = std::chrono::steady_clock::now();
    int64_t callCount = 0;
    czystop = 0;
    czydziala = 1;
    // Rows may have been changed from outside since the last call: measure them all once.
    ForgetMeasures();
    for (;;) {
        ++Pokolenie;
        ++callCount;
        SaveElite();
        if (dane.czyselekcja)
            Reproduce();
        if (dane.Kodowanie == 0) {
            if (dane.czykrzyz) {
                switch (dane.Typkrzyz) {
                case 0: CrossoverOX(); break;
                case 1: CrossoverCX(); break;
                case 2: CrossoverPMX(); break;
                case 3: CrossoverHeuristic(); break;
                default: break;
                }
            }
            if (dane.czymutacja) {
                if (dane.Typmutacji == 0)
                    MutateInversion();
                else if (dane.Typmutacji == 1)
                    MutateTransposition();
            }
        } else if (dane.Kodowanie == 1 || dane.Kodowanie == 2) {
            if (dane.czykrzyz && dane.Typkrzyz == 0)
                CrossoverClassic();
            if (dane.czymutacja && dane.Typmutacji == 0)
                MutateClassic();
        }
        if (dane.czypodmiana)
            RestoreElite();
        EvaluateTracked();
        host.RefreshViews();
        host.SetStatusText(1, Format("%lld", static_cast<long long>(Pokolenie)));
        host.ProcessPendingEvents();
        if (dane.Warwstrzymania == 0 && dane.Ilepokolen <= callCount)
            break;
        if (dane.Warwstrzymania == 1 && Pokolenie - Pokoleniepopr >= dane.Ilepokolenbezpopr)
            break;
        if (czystop == 1 || step == 1)
            break;
    }
    czydziala = 0;
    if (dane.Warwstrzymania == 1 && czystop == 0)
        Pokoleniepopr = Pokolenie;
    Czas += DaysSince(start);
    if (!dane.czytesty)
        host.SetStatusText(2, "time: " + RunTimeText(Czas));
}

}  // namespace tessera
