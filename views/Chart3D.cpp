/*
 * Switches a chart between its flat drawing and a 3D one painted by one extra layerable in the
 * plot. SetChart3D creates that view and calls TakeOver, which moves the series to an invisible
 * layer, hides the grid layer and widens the margins. On a replot, draw reads axes, ticks and data
 * from the series themselves and paints walls, grid and then the series. Switching off calls
 * GiveBack before deleting the view, because the saved state lives only there. No flag is kept: 3D
 * is on while such a view is among the plot's children.
 */
#include "views/Chart3D.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "views/ColouredBars.h"

namespace {

const QString ViewLayerName = QStringLiteral("chart3d");
const QString HiddenLayerName = QStringLiteral("chart3dHidden");

struct Wall {
    QColor colour;
    bool transparent;
};
const Wall BackWall{QColor(255, 255, 255), true};
const Wall LeftWall{QColor(173, 173, 173), true};
const Wall BottomWall{QColor(164, 164, 164), false};
const QColor WallEdge(128, 128, 128);
const QColor GridColour(175, 175, 175);

// Pixel y grows downwards, so depth goes up and to the right: 10 becomes (10, -10).
QPointF Depth(double z) { return QPointF(z, -z); }

// Drawn where the chart's series and grid would be: walls, grid on the walls, and every
// visible graph or bars series with depth. Remembers what it changed so switching back
// restores the chart.
class Chart3DView : public QCPLayerable {
public:
    Chart3DView(QCustomPlot* plot, const QString& layer) : QCPLayerable(plot, layer) {}

    void TakeOver();
    void GiveBack();
    QPointF SeriesOffset(const QCPAbstractPlottable* series) const;

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
        applyAntialiasingHint(painter, false, QCP::aeOther);
    }
    QRect clipRect() const override;
    void draw(QCPPainter* painter) override;

private:
    QCPAxisRect* Rect() const { return parentPlot()->axisRect(); }
    QList<QCPAbstractPlottable*> DrawnSeries() const;
    void DrawWalls(QCPPainter* painter) const;
    void DrawGrid(QCPPainter* painter) const;
    void DrawBars(QCPPainter* painter, const QCPBars& bars, double z0, double z1) const;
    void DrawRibbon(QCPPainter* painter, const QCPGraph& graph, double z0, double z1) const;
    QVector<QPointF> RibbonPoints(const QCPGraph& graph) const;

    int depth_ = 0;
    QMargins savedMargins_;
    bool gridWasVisible_ = true;
    // Every layer a series was taken from, with all its layerables in their order then.
    QList<QPair<QPointer<QCPLayer>, QList<QPointer<QCPLayerable>>>> savedLayers_;
};

QCPLayer* EnsureLayer(QCustomPlot* plot, const QString& name, const QString& below)
{
    if (!plot->layer(name))
        plot->addLayer(name, plot->layer(below), QCustomPlot::limBelow);
    return plot->layer(name);
}

Chart3DView* ViewOf(const QCustomPlot* plot)
{
    if (!plot)
        return nullptr;
    for (QObject* child : plot->children())
        if (auto* view = dynamic_cast<Chart3DView*>(child))
            return view;
    return nullptr;
}

void Chart3DView::TakeOver()
{
    QCustomPlot* plot = parentPlot();
    QCPLayer* hidden = EnsureLayer(plot, HiddenLayerName, QStringLiteral("main"));
    // Hiding the layer leaves each series' own visible() flag alone, and DrawnSeries relies on
    // that flag to choose what to draw.
    hidden->setVisible(false);
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPLayer* layer = plot->plottable(i)->layer();
        // A layer shared by several series is saved once, and a series already on the hidden layer
        // has no place to save. Recording ends before the first move below, since a move changes
        // the order being recorded.
        if (layer == hidden || std::any_of(savedLayers_.begin(), savedLayers_.end(),
                                           [layer](const auto& saved) { return saved.first == layer; }))
            continue;
        QList<QPointer<QCPLayerable>> order;
        for (QCPLayerable* child : layer->children())
            order << child;
        savedLayers_ << qMakePair(QPointer<QCPLayer>(layer), order);
    }
    for (int i = 0; i < plot->plottableCount(); ++i)
        plot->plottable(i)->setLayer(hidden);
    if (QCPLayer* grid = plot->layer(QStringLiteral("grid"))) {
        gridWasVisible_ = grid->visible();
        grid->setVisible(false);
    }
    const QRect viewport = plot->viewport();
    // A tenth of the shorter side, held between 8 and 30 pixels: 400 by 250 gives 25, while 900 by
    // 600 would give 60 and is cut to 30.
    depth_ = std::clamp(int(std::min(viewport.width(), viewport.height()) * 0.1), 8, 30);
    savedMargins_ = Rect()->minimumMargins();
    Rect()->setMinimumMargins(savedMargins_ + QMargins(0, depth_, depth_, 0));
}

// Puts every layerable of the layers the series came from back in its old order (layerables
// added meanwhile follow them).
void Chart3DView::GiveBack()
{
    QCustomPlot* plot = parentPlot();
    QCPLayer* hidden = plot->layer(HiddenLayerName);
    for (const auto& [layer, order] : savedLayers_) {
        if (!layer)
            continue;
        QList<QCPLayerable*> restored;
        for (const auto& child : order)
            if (child)
                restored << child;
        for (QCPLayerable* child : layer->children())
            if (!restored.contains(child))
                restored << child;
        // setLayer appends to the target layer, so emptying the layer and refilling it in list
        // order rebuilds the drawing order.
        for (QCPLayerable* child : restored)
            child->setLayer(hidden);
        for (QCPLayerable* child : restored)
            child->setLayer(layer);
    }
    if (QCPLayer* grid = plot->layer(QStringLiteral("grid")))
        grid->setVisible(gridWasVisible_);
    Rect()->setMinimumMargins(savedMargins_);
}

// Grown up and right by the depth, or the parts of walls and series shifted beyond the axis
// rectangle would be cut off.
QRect Chart3DView::clipRect() const { return Rect()->rect().adjusted(0, -depth_, depth_, 0); }

// The plot's own order sets the depth order, index 0 in front. Both draw and SeriesOffset use this
// list, so they agree on positions; hidden series take up no depth.
QList<QCPAbstractPlottable*> Chart3DView::DrawnSeries() const
{
    QList<QCPAbstractPlottable*> drawn;
    for (int i = 0; i < parentPlot()->plottableCount(); ++i) {
        QCPAbstractPlottable* series = parentPlot()->plottable(i);
        if (series->visible() && (qobject_cast<QCPGraph*>(series) || qobject_cast<QCPBars*>(series)))
            drawn << series;
    }
    return drawn;
}

// Gives where the series' slice begins: with depth 30 and three drawn series the second gets 30 *
// 1 / 3 = 10, so (10, -10). A series that is not drawn gets zero.
QPointF Chart3DView::SeriesOffset(const QCPAbstractPlottable* series) const
{
    const QList<QCPAbstractPlottable*> drawn = DrawnSeries();
    const qsizetype index = drawn.indexOf(const_cast<QCPAbstractPlottable*>(series));
    if (index < 0)
        return {};
    return Depth(depth_ * double(index) / double(drawn.size()));
}

void Chart3DView::draw(QCPPainter* painter)
{
    // The bottom wall is filled, so the grid has to come after the walls to show on it.
    DrawWalls(painter);
    DrawGrid(painter);
    const QList<QCPAbstractPlottable*> drawn = DrawnSeries();
    const double slice = double(depth_) / std::max<qsizetype>(1, drawn.size());
    // The first series stands in front; draw from the back so nearer ones cover farther ones.
    for (qsizetype s = drawn.size() - 1; s >= 0; --s) {
        // One pixel stays free at both ends of a slice: depth 30 with three series gives 1 to 9,
        // 11 to 19 and 21 to 29. In slices thinner than two pixels z1 would fall before z0, so the
        // max below flattens the body to zero thickness.
        const double z0 = slice * double(s) + 1;
        const double z1 = slice * double(s + 1) - 1;
        if (auto* bars = qobject_cast<QCPBars*>(drawn[s]))
            DrawBars(painter, *bars, z0, std::max(z0, z1));
        else if (auto* graph = qobject_cast<QCPGraph*>(drawn[s]))
            DrawRibbon(painter, *graph, z0, std::max(z0, z1));
    }
}

void Chart3DView::DrawWalls(QCPPainter* painter) const
{
    const QRectF front = Rect()->rect();
    const QPointF d = Depth(depth_);
    const QPolygonF back{front.topLeft() + d, front.topRight() + d, front.bottomRight() + d, front.bottomLeft() + d};
    const QPolygonF left{front.bottomLeft(), front.topLeft(), front.topLeft() + d, front.bottomLeft() + d};
    const QPolygonF bottom{front.bottomLeft(), front.bottomRight(), front.bottomRight() + d, front.bottomLeft() + d};
    const QList<QPair<QPolygonF, Wall>> walls{{back, BackWall}, {left, LeftWall}, {bottom, BottomWall}};
    for (const auto& [shape, wall] : walls) {
        painter->setPen(QPen(WallEdge, 1));
        painter->setBrush(wall.transparent ? QBrush(Qt::NoBrush) : QBrush(wall.colour));
        painter->drawPolygon(shape);
    }
}

void Chart3DView::DrawGrid(QCPPainter* painter) const
{
    // The grid layer is hidden by now, so its earlier state decides; each axis grid's own
    // visible() flag is still checked below.
    if (!gridWasVisible_)
        return;
    const QRectF front = Rect()->rect();
    const QPointF d = Depth(depth_);
    painter->setPen(QPen(GridColour, 1));
    QCPAxis* x = Rect()->axis(QCPAxis::atBottom);
    QCPAxis* y = Rect()->axis(QCPAxis::atLeft);
    if (y && y->grid()->visible())
        for (double tick : y->tickVector()) {
            const double py = y->coordToPixel(tick);
            if (py < front.top() || py > front.bottom())
                continue;
            painter->drawLine(QPointF(front.left(), py), QPointF(front.left(), py) + d);
            painter->drawLine(QPointF(front.left(), py) + d, QPointF(front.right(), py) + d);
        }
    if (x && x->grid()->visible())
        for (double tick : x->tickVector()) {
            const double px = x->coordToPixel(tick);
            if (px < front.left() || px > front.right())
                continue;
            painter->drawLine(QPointF(px, front.bottom()), QPointF(px, front.bottom()) + d);
            painter->drawLine(QPointF(px, front.bottom()) + d, QPointF(px, front.top()) + d);
        }
}

// The bar's left and right edge in pixels, whatever the bars' width type.
QPair<double, double> BarEdges(const QCPBars& bars, double key)
{
    const double centre = bars.keyAxis()->coordToPixel(key);
    switch (bars.widthType()) {
    case QCPBars::wtAbsolute:
        return {centre - bars.width() / 2, centre + bars.width() / 2};
    case QCPBars::wtAxisRectRatio: {
        const double half = bars.width() * bars.keyAxis()->axisRect()->width() / 2;
        return {centre - half, centre + half};
    }
    case QCPBars::wtPlotCoords:
    default: {
        // The edges are converted separately because on a logarithmic axis they are not equally
        // far from the centre; min and max put them in order on a reversed axis.
        const double a = bars.keyAxis()->coordToPixel(key - bars.width() / 2);
        const double b = bars.keyAxis()->coordToPixel(key + bars.width() / 2);
        return {std::min(a, b), std::max(a, b)};
    }
    }
}

void Chart3DView::DrawBars(QCPPainter* painter, const QCPBars& bars, double z0, double z1) const
{
    auto* coloured = dynamic_cast<const ColouredBars*>(&bars);
    const QPointF near = Depth(z0), far = Depth(z1);
    const double base = bars.valueAxis()->coordToPixel(bars.baseValue());
    const QCPRange keys = bars.keyAxis()->range();
    int index = 0;
    for (auto it = bars.data()->constBegin(); it != bars.data()->constEnd(); ++it, ++index) {
        // A bar centred outside the range can still reach into it: with range end 10 and width
        // 0.8, key 10.4 is drawn and 11 is skipped. Skipped bars still advance index, which must
        // stay the data position PointColour expects.
        if (it->key < keys.lower - bars.width() || it->key > keys.upper + bars.width())
            continue;
        const auto [left, right] = BarEdges(bars, it->key);
        const double top = bars.valueAxis()->coordToPixel(it->value);
        // A value below the base puts top under base on screen; normalizing swaps them, so the
        // corners used for the top and side faces are the real ones.
        const QRectF face = QRectF(QPointF(left, top), QPointF(right, base)).normalized();
        const QColor own = coloured ? coloured->PointColour(index) : QColor();
        const QColor colour = own.isValid() ? own : bars.brush().color();
        painter->setPen(QPen(colour.darker(150), 1));
        painter->setBrush(colour.lighter(125));
        painter->drawPolygon(QPolygonF{face.topLeft() + near, face.topRight() + near, face.topRight() + far,
                                       face.topLeft() + far});
        painter->setBrush(colour.darker(125));
        painter->drawPolygon(QPolygonF{face.topRight() + near, face.bottomRight() + near,
                                       face.bottomRight() + far, face.topRight() + far});
        painter->setBrush(colour);
        // The front comes last as the nearest face. Data is sorted by key, so on an axis running
        // left to right it also covers the side of the bar to its left where they overlap.
        painter->drawRect(face.translated(near));
    }
}

// The graph's points in pixels, thinned to the first, lowest, highest and last point of each
// pixel column so long series cost what the chart's width costs.
QVector<QPointF> Chart3DView::RibbonPoints(const QCPGraph& graph) const
{
    const QCPRange keys = graph.keyAxis()->range();
    // By default findBegin and findEnd take in one point beyond each end of the range, if there is
    // one, so the ribbon runs on to the chart's edge.
    auto it = graph.data()->findBegin(keys.lower);
    const auto end = graph.data()->findEnd(keys.upper);
    QVector<QPointF> points;
    int column = INT_MIN;
    QPointF first, low, high, last;
    // Writes out the finished column without immediate repeats; INT_MIN means none has begun.
    // Pixel y values 80, 90, 95, 60, 70 in one column leave 80, 95, 60, 70.
    auto flush = [&] {
        if (column == INT_MIN)
            return;
        for (const QPointF& p : {first, low, high, last})
            if (points.isEmpty() || points.back() != p)
                points << p;
    };
    for (; it != end; ++it) {
        const QPointF p(graph.keyAxis()->coordToPixel(it->key), graph.valueAxis()->coordToPixel(it->value));
        if (int(p.x()) != column) {
            flush();
            column = int(p.x());
            first = low = high = p;
        }
        if (p.y() > low.y())
            low = p;
        if (p.y() < high.y())
            high = p;
        last = p;
    }
    flush();
    return points;
}

void Chart3DView::DrawRibbon(QCPPainter* painter, const QCPGraph& graph, double z0, double z1) const
{
    const QVector<QPointF> points = RibbonPoints(graph);
    const QColor colour = graph.pen().color();
    const QPointF near = Depth(z0), far = Depth(z1);
    painter->setPen(QPen(colour.darker(150), 1));
    painter->setBrush(colour);
    for (qsizetype i = 1; i < points.size(); ++i)
        painter->drawPolygon(QPolygonF{points[i - 1] + near, points[i] + near, points[i] + far, points[i - 1] + far});
    // A single point makes no quad, so it is shown as a line across the ribbon's thickness.
    if (points.size() == 1)
        painter->drawLine(points[0] + near, points[0] + far);
}

}  // namespace

void SetChart3D(QCustomPlot* plot, bool on)
{
    // Past this check a view exists exactly when switching off, so ViewOf finds one below and no
    // second view is created.
    if (!plot || on == IsChart3D(plot))
        return;
    if (on) {
        // The plot owns the view as its QObject parent. The layer has to exist before the
        // constructor looks it up by name.
        auto* view = new Chart3DView(plot, EnsureLayer(plot, ViewLayerName, QStringLiteral("main"))->name());
        view->TakeOver();
    } else {
        Chart3DView* view = ViewOf(plot);
        view->GiveBack();
        delete view;
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
}

bool IsChart3D(const QCustomPlot* plot) { return ViewOf(plot) != nullptr; }

QPointF Chart3DOffset(const QCustomPlot* plot, const QCPAbstractPlottable* series)
{
    const Chart3DView* view = ViewOf(plot);
    return view ? view->SeriesOffset(series) : QPointF();
}
