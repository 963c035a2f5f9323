// Generations per second of one run in the real main window, with the windows the data form opens
// by default drawing on-line, beside the same run without windows (what tessera-run does).
//
//   tessera_gui_rate_bench [cities] [individuals] [generations] [views]
// (100 individuals, 5000 generations and the data form's default views, log,line,tour; any of
// log, line, bar, tour, or none, joined by commas, to see what each costs; with eax among them
// both runs are of the EAX GA). Without arguments it
// compares the default views at 1,000 cities (5000 generations) and at 10,000 (1000 generations).
//
// Both runs start from the same fixed seed, so they do the same work generation by generation.
// Rates are given on the wall clock and on this thread's processor time (everything both runs
// do, windows included, runs on it): on a shared machine the second is the one to compare.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/Main.h"
#include "app/RunController.h"
#include "engine/Population.h"
#include "host/UiHost.h"
#include "run/RunSetup.h"
#include "run/RunState.h"
#include "views/TrasaMiast.h"

namespace {

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Rate {
    double seconds = 0.0;     // wall clock
    double cpuSeconds = 0.0;  // this thread's processor time
    int64_t generations = 0;
    double bestLength = 0.0;
    double PerSecond() const { return seconds > 0.0 ? double(generations) / seconds : 0.0; }
    double PerCpuSecond() const { return cpuSeconds > 0.0 ? double(generations) / cpuSeconds : 0.0; }
};

// Measures one call of a run to its stop.
template <typename Drive>
Rate Measure(Drive drive)
{
    QElapsedTimer clock;
    clock.start();
    const double cpu = ThreadSeconds();
    const tessera::PopulacjaRec& p = drive();
    const tessera::GenerationView ended = p.View();
    return {double(clock.nsecsElapsed()) / 1e9, ThreadSeconds() - cpu, ended.Pokolenie, ended.Bestlength};
}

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
    return Measure([&]() -> const tessera::PopulacjaRec& {
        run.Populacja->Run(0);
        return *run.Populacja;
    });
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
    const Rate rate = Measure([&]() -> const tessera::PopulacjaRec& {
        main.Controller().StartClick();
        return *main.Controller().Run().Populacja;
    });
    framesPainted = tour ? tour->FramesPainted() - framesBefore : 0;
    return rate;
}

// One comparison; the exit status says whether the windows kept half the rate.
int Compare(int cities, int individuals, int generations, const QString& viewNames)
{
    tessera::DaneRec dane = Problem(cities, individuals, generations);
    const QStringList views = viewNames.split(QLatin1Char(','));
    dane.czylog = views.contains(QStringLiteral("log"));
    dane.czywykline = views.contains(QStringLiteral("line"));
    dane.czywykbar = views.contains(QStringLiteral("bar"));
    dane.czytrasa = views.contains(QStringLiteral("tour"));
    // "eax" among the names runs the EAX GA (on every core, both runs) instead of the classic GA.
    if (views.contains(QStringLiteral("eax")))
        dane.algorithm = tessera::Algorithm::Eax;
    const QByteArray shown = viewNames.toLocal8Bit();

    int64_t frames = 0;
    const Rate windows = InWindows(dane, frames);
    const Rate headless = Headless(dane);
    if (windows.generations != headless.generations || windows.bestLength != headless.bestLength) {
        std::fprintf(stderr, "the two runs differ: %lld generations, best %.3f against %lld, best %.3f\n",
                     (long long)windows.generations, windows.bestLength, (long long)headless.generations,
                     headless.bestLength);
        return 1;
    }
    std::printf("%d cities, %d individuals, %d generations, fixed seed\n", cities, individuals, generations);
    std::printf("%-22s %12s %16s\n", "views", "wall clock", "processor time");
    std::printf("%-22s %8.0f g/s %12.0f g/s\n", "without windows", headless.PerSecond(), headless.PerCpuSecond());
    std::printf("%-22s %8.0f g/s %12.0f g/s\n", shown.constData(), windows.PerSecond(), windows.PerCpuSecond());
    const double ratio = windows.PerCpuSecond() / headless.PerCpuSecond();
    std::printf("%-22s %12.2f %16.2f   (at least 0.5 wanted)\n", "windows / without",
                windows.PerSecond() / headless.PerSecond(), ratio);
    std::printf("tour window painted %lld times, %.0f a second\n\n", (long long)frames,
                double(frames) / windows.seconds);
    std::fflush(stdout);
    return ratio >= 0.5 ? 0 : 2;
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
    const QString defaultViews = QStringLiteral("log,line,tour");
    if (argc > 1) {
        const int cities = std::atoi(argv[1]);
        const int individuals = argc > 2 ? std::atoi(argv[2]) : 100;
        const int generations = argc > 3 ? std::atoi(argv[3]) : 5000;
        return Compare(cities, individuals, generations,
                       argc > 4 ? QString::fromLocal8Bit(argv[4]) : defaultViews);
    }
    // Without arguments: the data form's default views at 1,000 and at 10,000 cities.
    const int small = Compare(1000, 100, 5000, defaultViews);
    const int large = Compare(10000, 100, 1000, defaultViews);
    return std::max(small, large);
}
