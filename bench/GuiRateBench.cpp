// Generations per second of one run in the real main window, with the windows the data form opens
// by default drawing on-line, beside the same run without windows (what tessera-run does).
//
//   tessera_gui_rate_bench [cities] [individuals] [generations]     (1000 100 5000 by default)
//
// Both runs start from the same fixed seed, so they do the same work generation by generation.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/Main.h"
#include "app/RunController.h"
#include "engine/Population.h"
#include "engine/UiHost.h"
#include "run/RunSetup.h"
#include "run/RunState.h"
#include "views/TrasaMiast.h"

namespace {

struct Rate {
    double seconds = 0.0;
    int64_t generations = 0;
    double bestLength = 0.0;
    double PerSecond() const { return seconds > 0.0 ? double(generations) / seconds : 0.0; }
};

tessera::DaneRec Problem(int cities, int individuals, int generations)
{
    tessera::DaneRec dane;
    dane.Ilemiast = cities;
    dane.Ileosobnikow = individuals;
    dane.Warwstrzymania = tessera::StopCondition::Generations;
    dane.Ilepokolen = generations;
    dane.fixedSeed = true;
    dane.seed = 12345u;
    return dane;
}

Rate Headless(const tessera::DaneRec& dane)
{
    tessera::NullHost host;
    tessera::RunState run(host);
    run.Dane = dane;
    {
        tessera::SetUpSeed seed(run, 0);
        if (!tessera::BuildRun(run))
            std::exit(1);
    }
    QElapsedTimer clock;
    clock.start();
    run.Populacja->Run(0);
    return {double(clock.nsecsElapsed()) / 1e9, run.Populacja->Pokolenie, run.Populacja->Bestlength};
}

Rate InWindows(const tessera::DaneRec& dane, int64_t& framesPainted)
{
    TMainForm main;
    main.resize(1280, 800);
    main.show();
    main.Controller().Run().Dane = dane;
    main.Controller().Reload();
    main.Controller().FormClosed();  // as when the data form is confirmed
    QCoreApplication::processEvents();
    TTrasaForm* tour = main.Controller().TourWindow();
    const int64_t framesBefore = tour ? tour->FramesPainted() : 0;
    QElapsedTimer clock;
    clock.start();
    main.Controller().StartClick();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    framesPainted = tour ? tour->FramesPainted() - framesBefore : 0;
    const tessera::PopulacjaRec& p = *main.Controller().Run().Populacja;
    return {seconds, p.Pokolenie, p.Bestlength};
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int cities = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int individuals = argc > 2 ? std::atoi(argv[2]) : 100;
    const int generations = argc > 3 ? std::atoi(argv[3]) : 5000;
    const tessera::DaneRec dane = Problem(cities, individuals, generations);

    const Rate headless = Headless(dane);
    int64_t frames = 0;
    const Rate windows = InWindows(dane, frames);
    if (windows.generations != headless.generations || windows.bestLength != headless.bestLength) {
        std::fprintf(stderr, "the two runs differ: %lld generations, best %.3f against %lld, best %.3f\n",
                     (long long)windows.generations, windows.bestLength, (long long)headless.generations,
                     headless.bestLength);
        return 1;
    }
    std::printf("%d cities, %d individuals, %d generations, fixed seed\n", cities, individuals, generations);
    std::printf("without windows:      %9.0f generations/s (%.3f s)\n", headless.PerSecond(), headless.seconds);
    std::printf("log, line graph, tour: %9.0f generations/s (%.3f s), tour painted %lld times (%.0f/s)\n",
                windows.PerSecond(), windows.seconds, (long long)frames, double(frames) / windows.seconds);
    const double ratio = windows.PerSecond() / headless.PerSecond();
    std::printf("windows / without: %.2f (at least 0.5 wanted)\n", ratio);
    return ratio >= 0.5 ? 0 : 2;
}
