// Time a frame of the tour window takes on a large instance, with the whole plane in view and
// zoomed in about its middle, and while a zoomed plane is dragged:
//   tessera_tour_zoom_bench [INSTANCE.tsp] [INDIVIDUALS]
// The run is an EAX GA set-up (first tours only), the window 1000 x 700 pixels, cities marked.
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>

#include <cstdio>
#include <cstdlib>

#include "host/UiHost.h"
#include "problem/CityFile.h"
#include "run/RunSetup.h"
#include "run/RunState.h"
#include "views/TrasaMiast.h"

namespace {

// Milliseconds a frame, over `frames` calls of `paint` (each paints one frame: a zoom or a drag
// paints at once, as the mouse does it).
template <typename Paint>
double PerFrame(int frames, Paint paint)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i)
        paint(i);
    return double(clock.nsecsElapsed()) / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString instance = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                      : QStringLiteral(TESSERA_TSPLIB_DIR "/pla85900.tsp");
    tessera::NullHost host;
    tessera::RunState run(host);
    run.Dane.Zrdanych = tessera::DataSource::File;
    run.Dane.Plikmiast = instance.toStdString();
    run.Dane.algorithm = tessera::Algorithm::Eax;
    run.Dane.Warwstrzymania = tessera::StopCondition::Converged;
    run.Dane.Ileosobnikow = argc > 2 ? std::atoi(argv[2]) : 2;
    run.Dane.Ilemiast = tessera::CountFileCities(run.Dane.Plikmiast).count;
    QElapsedTimer setUp;
    setUp.start();
    if (!tessera::BuildRun(run)) {
        std::fprintf(stderr, "%s was not set up\n", qPrintable(instance));
        return 1;
    }
    std::printf("%zu cities set up in %.1f s\n", run.Miasta.size(), double(setUp.elapsed()) / 1000.0);

    QMdiArea area;
    area.resize(1040, 760);
    area.show();
    ViewOptions options;
    ViewSlot slot;
    auto* window = new TTrasaForm(run, options, slot, &area);
    window->resize(window->size() - window->PlaneSize() + QSize(1000, 700));
    window->show();
    window->UpdateTour();
    QCoreApplication::processEvents();
    const QPointF middle(500, 350);

    const auto still = [window](int) { window->ClientImage(); };
    std::printf("whole plane:              %8.2f ms a frame\n", PerFrame(10, still));
    for (const double zoom : {8.0, 64.0}) {
        window->FitAll();
        window->ZoomAbout(middle, zoom);
        std::printf("zoomed %3.0fx:              %8.2f ms a frame\n", zoom, PerFrame(10, still));
        std::printf("zoomed %3.0fx, dragged:     %8.2f ms a frame\n", zoom,
                    PerFrame(20, [window](int i) { window->PanBy(QPointF(i % 2 ? 7 : -7, 3)); }));
    }
    window->FitAll();
    std::printf("wheel, 10 notches in, 10 out: %6.2f ms a frame\n",
                PerFrame(20, [window, middle](int i) { window->ZoomAbout(middle, i < 10 ? 1.25 : 0.8); }));
    return 0;
}
