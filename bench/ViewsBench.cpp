// Time per generation of a run with the log, both graphs and the tour window open and drawing
// on-line, early in the run and late in it: the views' refresh must not grow with the run.
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QPointer>

#include <qcustomplot.h>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/Population.h"
#include "host/UiHost.h"
#include "run/RunSetup.h"
#include "run/RunState.h"
#include "views/Log.h"
#include "views/TrasaMiast.h"
#include "views/UnitWykres.h"

namespace {

constexpr int Generations = 20000;

// CPU time of this thread: the machine may be shared, and waiting for a core is not the
// views' cost. Everything the views do runs on this thread.
qint64 ThreadNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Refreshes the open views in the driver's order and lets the event loop run once, noting
// when each generation was done.
class ViewsHost : public tessera::NullHost {
public:
    void GenerationDone(int64_t) override
    {
        if (log)
            log->ShowPopulation(false, false, false, false);
        if (line)
            line->UpdateGraph();
        if (bar)
            bar->UpdateGraph();
        if (tour)
            tour->UpdateTour();
    }
    void ProcessPendingEvents() override
    {
        QCoreApplication::processEvents();
        doneAt.push_back(ThreadNanoseconds());
        wallDoneAt.push_back(wall.nsecsElapsed());
    }

    QPointer<TLogForm> log;
    QPointer<TLineGraphForm> line;
    QPointer<TBarGraphForm> bar;
    QPointer<TTrasaForm> tour;
    std::vector<qint64> doneAt;  // doneAt[g - 1]: when generation g was done, in CPU time
    QElapsedTimer wall;
    std::vector<qint64> wallDoneAt;  // the same on the wall clock, for information
};

// Milliseconds per generation from generation `from` to generation `to`.
double PerGeneration(const std::vector<qint64>& doneAt, int from, int to)
{
    return double(doneAt[size_t(to - 1)] - doneAt[size_t(from - 1)]) / 1e6 / double(to - from);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ViewsHost host;
    tessera::RunState run(host);
    run.Dane.Warwstrzymania = tessera::StopCondition::Generations;  // the default problem, stopped by a generation count
    run.Dane.Ilepokolen = Generations;
    run.Dane.czywykbar = true;
    if (!tessera::BuildRun(run))
        return 1;

    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    ViewOptions options;
    ViewSlot logSlot, lineSlot, barSlot, tourSlot;
    // Arguments may name the views to open (log line bar tour) to see what each costs.
    QStringList views = app.arguments().mid(1);
    if (views.isEmpty())
        views = {"log", "line", "bar", "tour"};
    if (views.contains("log"))
        host.log = new TLogForm(run, options, logSlot, &area);
    if (views.contains("line"))
        host.line = new TLineGraphForm(run, lineSlot, &area);
    if (views.contains("bar"))
        host.bar = new TBarGraphForm(run, barSlot, &area);
    if (views.contains("tour"))
        host.tour = new TTrasaForm(run, options, tourSlot, &area);
    area.tileSubWindows();
    if (host.log) {
        host.log->ShowInputData(run.Dane);
        host.log->ShowPopulation(false, false, false, false);
    }
    if (host.line)
        host.line->UpdateGraph();
    if (host.tour)
        host.tour->UpdateTour();
    QCoreApplication::processEvents();

    host.wall.start();
    run.Populacja->Run(0);
    if (int(host.doneAt.size()) < Generations) {
        std::fprintf(stderr, "the run stopped after %zu generations\n", host.doneAt.size());
        return 1;
    }
    const double early = PerGeneration(host.doneAt, 1000, 2000);
    const double late = PerGeneration(host.doneAt, 19000, 20000);
    std::printf("generations  1,000 to  2,000: %.4f ms per generation\n", early);
    std::printf("generations 19,000 to 20,000: %.4f ms per generation\n", late);
    std::printf("ratio late / early: %.3f (at most 1.5 wanted)\n", late / early);
    std::printf("wall clock, shared machine: %.4f and %.4f ms per generation\n",
                PerGeneration(host.wallDoneAt, 1000, 2000), PerGeneration(host.wallDoneAt, 19000, 20000));
    if (host.line) {
        const qint64 before = ThreadNanoseconds();
        for (int k = 0; k < 20; ++k) {
            host.line->Chart->replot();
            host.line->Chart->repaint();
        }
        std::printf("one line graph redraw with %d generations: %.3f ms\n", Generations,
                    double(ThreadNanoseconds() - before) / 1e6 / 20);
    }
    return late <= 1.5 * early ? 0 : 2;
}
