// Wall time of a large set-up in the main window: the core's build of the run alone, then the
// whole set-up as the data form's OK does it (the run, the views opened and shown), then the
// first paint of the views. Random cities, default form otherwise; random and closest-neighbour
// first tours.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "app/Main.h"
#include "host/UiHost.h"
#include "run/RunSetup.h"
#include "run/RunState.h"

namespace {

double Seconds(QElapsedTimer& timer)
{
    const double s = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return s;
}

void Measure(TMainForm& main, int32_t cities, int32_t individuals, tessera::InitialTours tours, const char* name)
{
    tessera::DaneRec dane = main.Controller().Run().Dane;
    dane.Ilemiast = cities;
    dane.Ileosobnikow = individuals;
    dane.Inittrasy = tours;
    QElapsedTimer timer;

    tessera::NullHost host;
    tessera::RunState alone(host);
    alone.Dane = dane;
    timer.start();
    tessera::BuildRun(alone);
    const double core = Seconds(timer);
    tessera::FreeRun(alone);

    timer.restart();
    main.Controller().SetUpRun(dane);
    const double setUp = Seconds(timer);
    QCoreApplication::processEvents();
    const double paint = Seconds(timer);
    std::printf("%6d cities, %4d individuals, %-17s core build %7.3f s, whole set-up %7.3f s, first paint %7.3f s\n", int(cities), int(individuals), name,
                core, setUp, paint);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int32_t cities = argc > 1 ? int32_t(std::atoi(argv[1])) : 20000;
    const int32_t individuals = argc > 2 ? int32_t(std::atoi(argv[2])) : 10;
    TMainForm main;
    main.show();
    QCoreApplication::processEvents();
    Measure(main, cities, individuals, tessera::InitialTours::Random, "random tours");
    Measure(main, cities, individuals, tessera::InitialTours::ClosestNeighbour, "closest neighbour");
    main.Controller().EndRun();
    return 0;
}
