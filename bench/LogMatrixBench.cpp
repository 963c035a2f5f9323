// How long the log window keeps the event loop waiting while it shows the Matrix of Distances
// of a large set-up: a 1 ms timer notes the longest interval between two of its ticks while the
// report fills the real log window, and for half a second after it while the text is drawn
// again. Prints the largest gap, the time the report took and the rows shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/UiHost.h"
#include "run/RunSetup.h"
#include "run/RunState.h"
#include "views/Log.h"
#include "views/ViewOptions.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int32_t cities = argc > 1 ? int32_t(std::atoi(argv[1])) : 2000;

    tessera::NullHost host;
    tessera::RunState run(host);
    run.Dane.Ilemiast = cities;
    run.Dane.Ileosobnikow = 2;
    if (!tessera::BuildRun(run))
        return 1;

    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    ViewOptions options;
    ViewSlot slot;
    auto* log = new TLogForm(run, options, slot, &area);
    log->resize(800, 500);
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 largestGap = 0;
    qint64 largestGapEnd = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - lastTick > largestGap) {
            largestGap = now - lastTick;
            largestGapEnd = now;
        }
        lastTick = now;
    });
    qint64 total = 0;
    QTimer::singleShot(0, [&] {
        clock.start();
        lastTick = 0;
        log->ShowDistances();
        const qint64 now = clock.nsecsElapsed();
        total = now;
        // The text is drawn again once the report is done: that wait counts too.
        QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
    });
    ticks.start();
    app.exec();

    const int rows = log->RichEdit->document()->blockCount() - 1;
    std::printf("%d cities: largest gap %.3f s (ending %.3f s after the start), report %.3f s, rows %d, %lld characters\n",
                int(cities), double(largestGap) / 1e9, double(largestGapEnd) / 1e9, double(total) / 1e9, rows,
                static_cast<long long>(log->RichEdit->document()->characterCount()));
    delete log;
    return largestGap <= 200000000 ? 0 : 2;
}
