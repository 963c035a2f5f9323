// A long session in the real main window: one run at 1,000 cities (by default) with the log, both
// graphs and the tour window open and drawing on-line, for a given number of minutes. Each
// minute it notes the generations done, the processor time this thread used, and the resident
// memory; at the end it compares the last minute with minute 2 (the first minute is set-up and
// warm-up): memory at most 120 % of minute 2's, and at least 80 % of minute 2's generations a
// second, on the wall clock and on this thread's processor time (on a shared machine the second
// is the one to trust). Exit status 2 when a limit is passed.
//
//   tessera_long_session_bench [minutes] [cities] [individuals]     (30 1000 100)
//
// Runs on the display in DISPLAY (scripts/long-session.sh -b gives it an Xvfb of its own), or
// offscreen when there is none.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/Main.h"
#include "app/RunController.h"
#include "engine/Population.h"
#include "run/RunState.h"

namespace {

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

struct Sample {
    double wall = 0;  // seconds since the run started
    double cpu = 0;
    int64_t generation = 0;
    long residentKb = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    const int cities = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int individuals = argc > 3 ? std::atoi(argv[3]) : 100;
    if (minutes < 3) {
        std::fprintf(stderr, "at least 3 minutes: minute 2 is the reference\n");
        return 1;
    }

    TMainForm main;
    main.resize(1280, 800);
    main.show();
    tessera::DaneRec& dane = main.Controller().Run().Dane;
    dane.Ilemiast = cities;
    dane.Ileosobnikow = individuals;
    dane.czylog = dane.czywykline = dane.czywykbar = dane.czytrasa = true;
    dane.Warwstrzymania = tessera::StopCondition::Generations;
    dane.Ilepokolen = INT_MAX;  // beyond the session: the session stops the run
    dane.fixedSeed = true;
    dane.seed = 12345u;
    main.Controller().Reload();
    main.Controller().FormClosed();
    QCoreApplication::processEvents();
    if (!main.Controller().Run().Populacja) {
        std::fprintf(stderr, "the run could not be set up\n");
        return 1;
    }

    std::vector<Sample> samples;
    QElapsedTimer clock;
    auto sample = [&] {
        const tessera::PopulacjaRec* p = main.Controller().Run().Populacja.get();
        samples.push_back({double(clock.nsecsElapsed()) / 1e9, ThreadSeconds(), p ? p->View().Pokolenie : 0,
                           ResidentKilobytes()});
    };
    // The run is one long call that serves the event loop once a generation: the timer fires
    // from inside it.
    QTimer minute;
    QObject::connect(&minute, &QTimer::timeout, [&] {
        sample();
        const Sample& now = samples.back();
        const Sample& before = samples[samples.size() - 2];
        std::printf("minute %3zu  %9.0f g/s  %9.0f g/s processor  resident %8ld kB  generation %lld\n",
                    samples.size() - 1, double(now.generation - before.generation) / (now.wall - before.wall),
                    double(now.generation - before.generation) / (now.cpu - before.cpu), now.residentKb,
                    static_cast<long long>(now.generation));
        std::fflush(stdout);
        if (int(samples.size()) > minutes)
            main.Controller().Run().Populacja->czystop = 1;
    });
    std::printf("%d cities, %d individuals, all four views, %d minutes\n", cities, individuals, minutes);
    clock.start();
    sample();
    minute.start(60000);
    main.Controller().StartClick();
    minute.stop();
    if (int(samples.size()) <= minutes) {
        std::fprintf(stderr, "the run ended before the session did\n");
        return 1;
    }

    auto rate = [&](size_t m, bool cpu) {
        const Sample& a = samples[m - 1];
        const Sample& b = samples[m];
        return double(b.generation - a.generation) / (cpu ? b.cpu - a.cpu : b.wall - a.wall);
    };
    const size_t last = samples.size() - 1;
    const double memory = double(samples[last].residentKb) / double(samples[2].residentKb);
    const double wallRatio = rate(last, false) / rate(2, false);
    const double cpuRatio = rate(last, true) / rate(2, true);
    std::printf("resident memory: minute 2 %ld kB, end %ld kB: %.0f %% (at most 120 %% wanted)\n",
                samples[2].residentKb, samples[last].residentKb, memory * 100);
    std::printf("last minute against minute 2: %.0f %% on the wall clock, %.0f %% on processor time "
                "(at least 80 %% wanted)\n",
                wallRatio * 100, cpuRatio * 100);
    return memory <= 1.2 && cpuRatio >= 0.8 ? 0 : 2;
}
