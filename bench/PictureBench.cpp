// Wall time and peak memory of saving a picture at one side length: a chart (QCustomPlot's own
// renderer, as the graph windows draw it) and a tour plane of 2,000 cities drawn with a painter,
// as PNG, SVG and PDF. Run once per size, since the peak is the process's:
//   tessera_picture_bench SIDE
// The largest side the size box offers is set from what this measures (see PictureFiles.h).
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <qcustomplot.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "views/PictureFiles.h"

namespace {

double PeakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int side = argc > 1 ? std::atoi(argv[1]) : 4000;
    const QSize size(side, side);

    QCustomPlot chart;
    chart.resize(800, 600);
    QVector<double> x, y;
    for (int g = 0; g < 20000; ++g) {
        x.push_back(g);
        y.push_back(10000.0 / (1.0 + g / 100.0) + QRandomGenerator::global()->bounded(50.0));
    }
    chart.addGraph()->setData(x, y);
    chart.rescaleAxes();
    const PictureDrawing drawChart = [&chart](QCPPainter& painter, QSize at) { DrawChart(&chart, painter, at); };

    QPolygonF tour;
    for (int c = 0; c < 2000; ++c)
        tour << QPointF(QRandomGenerator::global()->bounded(1.0), QRandomGenerator::global()->bounded(1.0));
    const PictureDrawing drawTour = [&tour](QCPPainter& painter, QSize at) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(at.width(), at.height());
        painter.setPen(QPen(Qt::blue, 0));
        painter.drawPolygon(tour);
        painter.setBrush(Qt::red);
        for (const QPointF& city : tour)
            painter.drawEllipse(city, 0.002, 0.002);
    };

    std::printf("side %d\n", side);
    for (const auto& [name, draw] : {std::pair{"chart", drawChart}, std::pair{"tour", drawTour}})
        for (const auto& [typeName, type] : {std::pair{"png", PictureType::Png}, std::pair{"svg", PictureType::Svg},
                                             std::pair{"pdf", PictureType::Pdf}}) {
            QElapsedTimer clock;
            clock.start();
            const QByteArray bytes = PictureBytes(type, size, draw, QStringLiteral("bench"));
            std::printf("%s %s: %.2f s, %.1f MB file, peak %.0f MB\n", name, typeName, clock.elapsed() / 1000.0,
                        bytes.size() / 1e6, PeakMegabytes());
            std::fflush(stdout);
        }
    return 0;
}
