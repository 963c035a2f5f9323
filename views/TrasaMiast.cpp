#include "views/TrasaMiast.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QKeySequence>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <qcustomplot.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "services/Dialogs.h"
#include "services/NumberText.h"
#include "problem/Choices.h"
#include "services/HelpTopics.h"
#include "problem/Tsplib.h"
#include "services/StatusPanel.h"
#include "services/FormHelp.h"
#include "services/SafeSave.h"
#include "views/PictureFiles.h"
#include "problem/CityFile.h"
#include "problem/Format.h"
#include "engine/Population.h"
#include "run/RunState.h"

namespace {

const QColor kGridColour(225, 225, 225);
const QColor kGridMajorColour(200, 200, 200);
const QColor kTourColour(0, 0, 255);
const QColor kDifferingEdgeColour(255, 140, 0);
const QColor kCityColour(255, 0, 0);
const QColor kBackground(255, 255, 255);
constexpr int kGridStep = 100;
constexpr int kGridMajorStep = 500;
constexpr int kMarkRadius = 3;
constexpr int kStatusHeight = 18;
constexpr int kPanelWidths[3] = {60, 50, 50};
constexpr int kPanelSpace = 8;  // pixels after each panel's text
constexpr double PaintShare = 4.0;  // the wait between paints, in paint times

int Truncate(double value)
{
    return int(value);  // toward zero, as every co-ordinate conversion of the plane
}

// The part of a line inside a rectangle (Liang and Barsky), its ends rounded to pixels; none
// when the line misses it.
std::optional<QLine> ClipLine(const QLine& line, const QRect& rect)
{
    const double x0 = line.x1(), y0 = line.y1();
    const double dx = double(line.x2()) - x0, dy = double(line.y2()) - y0;
    double enter = 0.0, leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - rect.left(), rect.right() - x0, y0 - rect.top(), rect.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return std::nullopt;
    auto at = [&](double t) {
        return QPoint(std::clamp(int(std::lround(x0 + t * dx)), rect.left(), rect.right()),
                      std::clamp(int(std::lround(y0 + t * dy)), rect.top(), rect.bottom()));
    };
    return QLine(at(enter), at(leave));
}

// Lines one pixel wide in one opaque colour, both ends included, written straight into a 32-bit
// picture. A painter costs about 10 ns a pixel for them, and a tour of a thousand cities early
// in a run is half a million pixels long; this costs about a tenth of that.
void DrawThinLines(QImage& picture, const std::vector<QLine>& lines, QRgb colour)
{
    const int width = picture.width();
    const int height = picture.height();
    if (width == 0 || height == 0)
        return;
    const qsizetype stride = picture.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const pixels = reinterpret_cast<QRgb*>(picture.bits());
    const QRect inside(0, 0, width, height);
    for (const QLine& whole : lines) {
        // A zoomed tour runs mostly outside the picture: only the visible part is walked.
        QLine line = whole;
        if (!inside.contains(whole.p1()) || !inside.contains(whole.p2())) {
            const std::optional<QLine> part = ClipLine(whole, inside);
            if (!part)
                continue;
            line = *part;
        }
        int x = line.x1();
        int y = line.y1();
        const int dx = std::abs(line.x2() - x);
        const int dy = -std::abs(line.y2() - y);
        const int stepX = x < line.x2() ? 1 : -1;
        const int stepY = y < line.y2() ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            if (unsigned(x) < unsigned(width) && unsigned(y) < unsigned(height))
                pixels[qsizetype(y) * stride + x] = colour;
            if (x == line.x2() && y == line.y2())
                break;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += stepX;
            }
            if (twice <= dx) {
                error += dx;
                y += stepY;
            }
        }
    }
}

// A row of genes in the run's representation as the path of city numbers it codes.
std::vector<int32_t> PathOfRow(std::span<const int16_t> genes, tessera::Representation kodowanie)
{
    std::vector<int16_t> row(genes.begin(), genes.end());
    if (kodowanie == tessera::Representation::Ordinal)
        tessera::DecodeOrdinal(row.data(), int32_t(row.size()));
    else if (kodowanie == tessera::Representation::Rcd)
        tessera::DecodeRcd(row.data(), int32_t(row.size()));
    return {row.begin(), row.end()};
}

}  // namespace

// The drawing area above the status bar: it shows the frames the window paints.
class TTrasaForm::Plane : public QWidget {
public:
    explicit Plane(TTrasaForm& form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(1, 1);
        setFocusPolicy(Qt::ClickFocus);  // Home fits the plane again once it was clicked
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter screen(this);
        form_.FormPaint(screen);
    }
    void resizeEvent(QResizeEvent*) override { form_.FormResize(); }
    void contextMenuEvent(QContextMenuEvent* event) override { form_.PopupMenu->exec(event->globalPos()); }
    // The wheel zooms about the pointer, a notch a quarter in or out; a drag with the left
    // button moves the plane; a double click fits it to the window again.
    void wheelEvent(QWheelEvent* event) override
    {
        const double notches = event->angleDelta().y() / 120.0;
        if (notches != 0.0)
            form_.ZoomAbout(event->position(), std::pow(1.25, notches));
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        dragFrom_ = event->position();
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!dragging_)
            return QWidget::mouseMoveEvent(event);
        form_.PanBy(event->position() - dragFrom_);
        dragFrom_ = event->position();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && dragging_) {
            dragging_ = false;
            unsetCursor();
        }
        QWidget::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            form_.FitAll();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier)
            form_.FitAll();
        else
            QWidget::keyPressEvent(event);
    }

private:
    TTrasaForm& form_;
    QPointF dragFrom_;
    bool dragging_ = false;
};

TTrasaForm::TTrasaForm(tessera::RunState& run, ViewOptions& options, ViewSlot& slot, QWidget* parent)
    : TRunView(run, slot, parent), options_(options),
      tour_(size_t(std::max(run.Dane.Ilemiast, 0)), 1), lastPen_(Qt::black)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tour Window"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    plane_ = new Plane(*this, client);
    layout->addWidget(plane_, 1);
    CreateStatusBar(client);
    layout->addWidget(StatusBar);
    setWidget(client);
    CreatePopupMenu();

    plane_->setToolTip(QStringLiteral("Best tour of the population on the 1000 x 1000 plane; wheel: zoom, drag: move, "
                                      "double click or Home: whole plane; right-click for Grid, Cities, Numbers"));
    plane_->setStatusTip(QStringLiteral("Tour Window: the shortest tour of the present generation (F1: help)"));
    InstallHelpKey(this, HelpContext::TourWindow);
    slot_.open = true;
    resize(536, 328);
    ComputeScales();
    improvementPaint_.setSingleShot(true);
    connect(&improvementPaint_, &QTimer::timeout, this, [this] {
        sinceImprovementPaint_.start();
        PaintNow();
    });
}

TTrasaForm::~TTrasaForm() = default;

void TTrasaForm::CreateStatusBar(QWidget* client)
{
    StatusBar = new QStatusBar(client);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setFixedHeight(kStatusHeight);
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(StatusBar);
        // The given widths are the least ones: a panel widens to its widest text (SetPanelText),
        // and keeps a space after it so that two texts never run together ("Cities: 1002" "0.00%").
        panels_[i]->setContentsMargins(0, 0, kPanelSpace, 0);
        panels_[i]->setMinimumWidth(kPanelWidths[i]);
        if (i < 2)
            panels_[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        if (i == 1)
            panels_[i]->setToolTip(QStringLiteral("How much shorter the tour shown is than the best of generation 0"));
        // The last panel takes the rest of the bar so a long length is not cut off.
        StatusBar->addWidget(panels_[i], i == 2 && run_.optimum <= 0.0 ? 1 : 0);
    }
    if (run_.optimum > 0.0) {
        panels_[3] = new QLabel(StatusBar);
        panels_[3]->setMinimumWidth(1);  // in a narrow window the gap gives way, not the length
        panels_[3]->setToolTip(QStringLiteral("Gap of the length shown to the best known length %1")
                                   .arg(QString::fromStdString(tessera::Format("%.15g", run_.optimum))));
        StatusBar->addWidget(panels_[3], 1);
    }
}

void TTrasaForm::CreatePopupMenu()
{
    PopupMenu = new QMenu(this);
    PopItemSiatka = PopupMenu->addAction(QStringLiteral("Grid"));
    PopItemMiasta = PopupMenu->addAction(QStringLiteral("Cities"));
    PopItemNumery = PopupMenu->addAction(QStringLiteral("Numbers"));
    PopupMenu->addSeparator();
    PopItemStretch = PopupMenu->addAction(QStringLiteral("Stretch to window"));
    for (QAction* item : {PopItemSiatka, PopItemMiasta, PopItemNumery, PopItemStretch})
        item->setCheckable(true);
    PopItemFitAll = PopupMenu->addAction(QStringLiteral("Fit all"));
    PopItemFitAll->setShortcut(QKeySequence(Qt::Key_Home));
    PopItemFitAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    PopItemFitAll->setToolTip(QStringLiteral("The whole plane in the window again (Home, or a double click)"));
    addAction(PopItemFitAll);
    PopupMenu->addSeparator();
    PopItemOptimalEdges = PopupMenu->addAction(QStringLiteral("Edges Not in the Optimal Tour"));
    PopItemOptimalEdges->setCheckable(true);
    PopItemOptimalEdges->setEnabled(!run_.optimalTour.empty());
    PopItemOptimalEdges->setToolTip(run_.optimalTour.empty()
                                        ? QStringLiteral("No optimal tour (NAME.opt.tour beside the instance) is known")
                                        : QStringLiteral("Marks the best tour's edges that the optimal tour does not hold"));
    PopItemSiatka->setChecked(options_.TourShowGrid);
    PopItemMiasta->setChecked(options_.TourShowCities);
    PopItemNumery->setChecked(options_.TourShowNumbers);
    PopItemStretch->setChecked(options_.TourStretch);
    connect(PopupMenu, &QMenu::triggered, this, &TTrasaForm::PopMenuClick);
}

QPoint TTrasaForm::CityPoint(int x, int y) const
{
    return QPoint(Truncate(offsetX_ + x * scaleX_), Truncate(offsetY_ + y * scaleY_));
}

QSize TTrasaForm::PlaneSize() const
{
    return plane_->size();
}

QString TTrasaForm::PanelText(int panel) const
{
    return panel >= 0 && panel < 4 && panels_[panel] != nullptr ? panels_[panel]->text() : QString();
}

void TTrasaForm::SetPixelRatio(double ratio)
{
    fixedRatio_ = ratio;
    FormResize();
}

double TTrasaForm::PixelRatio() const { return fixedRatio_ > 0 ? fixedRatio_ : plane_->devicePixelRatioF(); }

// The picture has a pixel for each of the screen's, so a high-density screen shows it sharp.
QSize TTrasaForm::PicturePixels() const
{
    const double ratio = PixelRatio();
    return QSize(std::max(1, int(std::lround(plane_->width() * ratio))),
                 std::max(1, int(std::lround(plane_->height() * ratio))));
}

void TTrasaForm::ComputeScales()
{
    ComputeScales(PicturePixels(), PixelRatio(), QRectF(0, 0, tessera::CoordRange, tessera::CoordRange), true);
}

// The extent of the plane (the whole 1000 x 1000 plane in the window, the cities' part in a
// picture), a city's radius in from every side so no mark is cut: square and centred, or
// stretched to the picture's shape when the user asks for it. In the window the zoom and the
// pan go on top.
void TTrasaForm::ComputeScales(QSize pixels, double ratio, const QRectF& extent, bool view)
{
    ratio_ = ratio;
    drawSize_ = pixels;
    const double margin = kMarkRadius * ratio;
    const double width = std::max(1.0, pixels.width() - 2 * margin);
    const double height = std::max(1.0, pixels.height() - 2 * margin);
    scaleX_ = width / extent.width();
    scaleY_ = height / extent.height();
    if (!options_.TourStretch)
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
    offsetX_ = margin + (width - scaleX_ * extent.width()) / 2 - scaleX_ * extent.left();
    offsetY_ = margin + (height - scaleY_ * extent.height()) / 2 - scaleY_ * extent.top();
    if (view) {
        scaleX_ *= zoom_;
        scaleY_ *= zoom_;
        offsetX_ = offsetX_ * zoom_ + pan_.x();
        offsetY_ = offsetY_ * zoom_ + pan_.y();
    }
}

void TTrasaForm::ZoomAbout(QPointF at, double factor)
{
    const double zoom = std::min(zoom_ * factor, MaximumZoom);
    if (zoom <= 1.0) {
        FitAll();
        return;
    }
    // The pixel under the pointer shows the same point of the plane before and after.
    const QPointF pixel = at * PixelRatio();
    const double grow = zoom / zoom_;
    pan_ = pixel - grow * (pixel - pan_);
    zoom_ = zoom;
    ComputeScales();
    PaintNow();
}

void TTrasaForm::PanBy(QPointF pixels)
{
    if (zoom_ <= 1.0)
        return;  // the whole plane is in view: nothing to move to
    pan_ += pixels * PixelRatio();
    ComputeScales();
    PaintNow();
}

void TTrasaForm::FitAll()
{
    zoom_ = 1.0;
    pan_ = QPointF();
    ComputeScales();
    PaintNow();
}

void TTrasaForm::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    FormShow();
}

void TTrasaForm::FormShow()
{
    SetPanelText(panels_[0], QStringLiteral("Cities: ") + QString::number(run_.Dane.Ilemiast));
}


void TTrasaForm::FormResize()
{
    picture_ = QImage(PicturePixels(), QImage::Format_RGB32);
    picture_.fill(kBackground);
    ComputeScales();
    PaintNow();
    // A paint asked for inside an arrangement of the windows can be lost: one more follows
    // once the new size is in place, so the picture never stays squeezed.
    plane_->update();
}

// The time a paint takes is measured around the whole repaint, the copy to the screen included.
void TTrasaForm::PaintNow()
{
    if (!plane_->isVisible())
        return;
    QElapsedTimer paintClock;
    paintClock.start();
    plane_->repaint();
    lastPaintMs_ = double(paintClock.nsecsElapsed()) / 1e6;
}

void TTrasaForm::PopMenuClick(QAction* item)
{
    bool* option = item == PopItemSiatka   ? &options_.TourShowGrid
                   : item == PopItemMiasta ? &options_.TourShowCities
                   : item == PopItemNumery ? &options_.TourShowNumbers
                   : item == PopItemStretch ? &options_.TourStretch
                                           : nullptr;
    if (option != nullptr) {
        *option = !*option;
        item->setChecked(*option);
    }
    if (item == PopItemOptimalEdges) {
        PaintNow();
        return;
    }
    if (item == PopItemFitAll) {
        FitAll();
        return;
    }
    ComputeScales();
    PaintNow();
}

void TTrasaForm::UpdateTour()
{
    if (!run_.Populacja || !run_.Populacja->Valid())
        return;
    const tessera::GenerationView generation = run_.Populacja->View();
    if (!generation.HasBest())
        return;
    if (generation.rowsKept)
        tour_ = PathOfRow(generation.Row(generation.thebest), run_.Dane.Kodowanie);
    else
        tour_.assign(generation.BestTour.begin(), generation.BestTour.end());
    const double length = generation.LengthOfBest();
    if (length != shownLength_) {
        shownLength_ = length;
        PaintImprovement();
    }
}

void TTrasaForm::PaintImprovement()
{
    if (improvementPaint_.isActive())
        return;  // the frame's paint will show this tour
    // A picture that takes long to paint (ten thousand cities) is painted less often, so the
    // run keeps most of its time: painting takes at most a fifth of it.
    const qint64 interval = std::max<qint64>(frameInterval_, qint64(PaintShare * lastPaintMs_));
    const qint64 since = sinceImprovementPaint_.isValid() ? sinceImprovementPaint_.elapsed() : interval;
    if (since < interval) {
        improvementPaint_.start(int(interval - since));
        return;
    }
    sinceImprovementPaint_.start();
    PaintNow();
}

bool TTrasaForm::PaintPending() const { return improvementPaint_.isActive(); }

void TTrasaForm::FormPaint(QPainter& screen)
{
    SetStatusPanels();
    if (picture_.size() != PicturePixels()) {
        picture_ = QImage(PicturePixels(), QImage::Format_RGB32);
        picture_.fill(kBackground);
        ComputeScales();
    }
    {
        QPainter painter(&picture_);
        DrawPicture(painter);
    }
    // Device pixels onto the plane's area: one picture pixel per screen pixel.
    screen.drawImage(QRectF(QPointF(0, 0), QSizeF(plane_->size())), picture_);
    // The frame just shown is kept; the other buffer, cleared, takes the next one.
    std::swap(lastFrame_, picture_);
    ++framesPainted_;
    picture_.fill(kBackground);
}

void TTrasaForm::DrawPicture(QPainter& painter)
{
    painter.setPen(lastPen_);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(11 * ratio_))));
    painter.setFont(font);
    if (options_.TourShowGrid)
        DrawGrid(painter);
    DrawTour(painter);
    if (options_.TourShowCities)
        DrawCities(painter);
    if (options_.TourShowNumbers)
        DrawNumbers(painter);
    lastPen_ = painter.pen();
}

void TTrasaForm::DrawPlaneInto(QPainter& painter, QSize pixels)
{
    painter.fillRect(QRect(QPoint(0, 0), pixels), kBackground);
    painterOnly_ = true;
    ComputeScales(pixels, 1.0, CitiesExtent(), false);
    const QPen pen = lastPen_;
    DrawPicture(painter);
    lastPen_ = pen;
    painterOnly_ = false;
    ComputeScales();
}

void TTrasaForm::SetStatusPanels()
{
    const std::optional<tessera::GenerationView> generation = tessera::CurrentGeneration(run_);
    SetPanelText(panels_[1], generation ? QString::fromStdString(tessera::Format("%.2f%%", generation->Improvement))
                                        : QString());
    SetPanelText(panels_[2], QStringLiteral("length: ") + QString::fromStdString(tessera::Format("%.3f", shownLength_)));
    if (panels_[3] != nullptr) {
        QString gap = shownLength_ > 0.0 ? QString::fromStdString(tessera::Format(
                                               "gap: %.2f%%", tessera::GapPercent(shownLength_, run_.optimum)))
                                         : QString();
        if (ShowsDifferingEdges())
            gap += QStringLiteral(" · %1 edges differ").arg(tessera::EdgesNotInTour(tour_, run_.optimalTour));
        panels_[3]->setText(gap);
    }
}

void TTrasaForm::DrawGrid(QPainter& painter)
{
    // Over the plane only: the margins and the space beside a square plane stay blank.
    const QPoint topLeft = CityPoint(0, 0);
    const QPoint bottomRight = CityPoint(tessera::CoordRange, tessera::CoordRange);
    // Vertical lines first, then horizontal ones; every fifth line is darker.
    for (const bool vertical : {true, false}) {
        for (int v = 0; v < tessera::CoordRange; v += kGridStep) {
            painter.setPen(QPen(v % kGridMajorStep == 0 ? kGridMajorColour : kGridColour, 1, Qt::SolidLine));
            const QPoint at = CityPoint(v, v);
            if (vertical)
                painter.drawLine(at.x(), topLeft.y(), at.x(), bottomRight.y());
            else
                painter.drawLine(topLeft.x(), at.y(), bottomRight.x(), at.y());
        }
    }
    painter.setPen(QPen(kGridColour, 1, Qt::SolidLine));
}

bool TTrasaForm::HasCity(int number) const
{
    return number >= 1 && size_t(number) <= run_.Miasta.size();
}

void TTrasaForm::DrawTour(QPainter& painter)
{
    const std::optional<tessera::GenerationView> generation = tessera::CurrentGeneration(run_);
    if (run_.Miasta.empty() || tour_.empty() || !generation || generation->thebest < 0)
        return;
    // A tour naming a city the table does not hold (a table of another set-up) is not drawn.
    if (!std::all_of(tour_.begin(), tour_.end(), [this](int32_t city) { return HasCity(city); }))
        return;
    painter.setPen(QPen(kTourColour, 1, Qt::SolidLine));
    auto point = [this](int32_t city) {
        const tessera::City& c = run_.Miasta[size_t(city - 1)];
        return CityPoint(c.x, c.y);
    };
    lines_.clear();
    QPoint from = point(tour_.front());
    for (size_t i = 1; i < tour_.size(); ++i) {
        const QPoint to = point(tour_[i]);
        lines_.emplace_back(from, to);
        from = to;
    }
    lines_.emplace_back(from, point(tour_.front()));
    if (painterOnly_)
        painter.drawLines(lines_.data(), int(lines_.size()));
    else
        DrawThinLines(picture_, lines_, kTourColour.rgb());
    if (ShowsDifferingEdges())
        DrawDifferingEdges(painter);
}

bool TTrasaForm::ShowsDifferingEdges() const
{
    return PopItemOptimalEdges != nullptr && PopItemOptimalEdges->isChecked() && !run_.optimalTour.empty() &&
           run_.optimalTour.size() == tour_.size();
}

// Over the tour, thicker, in a colour of their own: each edge of the best tour that the optimal
// tour does not hold (lines_ holds the tour's edges in its order).
void TTrasaForm::DrawDifferingEdges(QPainter& painter)
{
    const std::vector<int32_t>& optimal = run_.optimalTour;
    std::vector<std::pair<int32_t, int32_t>> neighbours(optimal.size() + 1, {0, 0});
    for (size_t i = 0; i < optimal.size(); ++i) {
        const size_t city = size_t(optimal[i]);
        if (city >= neighbours.size())
            return;  // not a tour of these cities
        neighbours[city] = {optimal[(i + optimal.size() - 1) % optimal.size()], optimal[(i + 1) % optimal.size()]};
    }
    std::vector<QLine> differing;
    for (size_t i = 0; i < tour_.size(); ++i) {
        const int32_t from = tour_[i], to = tour_[(i + 1) % tour_.size()];
        if (neighbours[size_t(from)].first != to && neighbours[size_t(from)].second != to)
            differing.push_back(lines_[i]);
    }
    painter.save();
    painter.setPen(QPen(kDifferingEdgeColour, std::max(2.0, 2.0 * ratio_), Qt::SolidLine, Qt::RoundCap));
    painter.drawLines(differing.data(), int(differing.size()));
    painter.restore();
}

// The marks are drawn once into a layer of their own and laid over each frame in one copy: ten
// thousand ellipses a frame would cost more than the run.
void TTrasaForm::DrawCities(QPainter& painter)
{
    if (painterOnly_) {
        DrawCityMarks(painter);
        return;
    }
    // The cities' co-ordinates are part of the key: a table may be refilled in place.
    uint64_t fingerprint = 1469598103934665603ull;
    for (const tessera::City& c : run_.Miasta)
        fingerprint = (fingerprint ^ (uint64_t(uint16_t(c.x)) << 16 | uint16_t(c.y))) * 1099511628211ull;
    const CityLayerKey key{picture_.size(), scaleX_, scaleY_, offsetX_, offsetY_, ratio_, painter.pen().color().rgba(),
                           fingerprint, run_.Miasta.size()};
    if (!(key == cityLayerKey_) || cityLayer_.isNull()) {
        cityLayer_ = QImage(picture_.size(), QImage::Format_ARGB32_Premultiplied);
        cityLayer_.fill(Qt::transparent);
        QPainter layer(&cityLayer_);
        layer.setPen(painter.pen());
        DrawCityMarks(layer);
        cityLayerKey_ = key;
    }
    painter.drawImage(0, 0, cityLayer_);
    painter.setBrush(QBrush(kCityColour, Qt::SolidPattern));
}

void TTrasaForm::DrawCityMarks(QPainter& painter)
{
    painter.setBrush(QBrush(kCityColour, Qt::SolidPattern));
    const double radius = kMarkRadius * ratio_;
    // Zoomed in, most marks lie outside the picture: they cost no drawing.
    const QRectF seen = QRectF(QPointF(0, 0), QSizeF(drawSize_)).adjusted(-radius, -radius, radius, radius);
    for (const tessera::City& c : run_.Miasta) {
        const double x = offsetX_ + c.x * scaleX_;
        const double y = offsetY_ + c.y * scaleY_;
        if (!seen.contains(x, y))
            continue;
        const int left = Truncate(x - radius);
        const int top = Truncate(y - radius);
        const int right = Truncate(x + radius);
        const int bottom = Truncate(y + radius);
        // The box's right and bottom edges lie just outside the mark.
        painter.drawEllipse(left, top, right - left - 1, bottom - top - 1);
    }
}

void TTrasaForm::DrawNumbers(QPainter& painter)
{
    QFont font = painter.font();
    font.setItalic(true);
    painter.setFont(font);
    const QPen pen = painter.pen();
    painter.setPen(kCityColour);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    const QRect seen(QPoint(-painter.fontMetrics().horizontalAdvance(QStringLiteral("000000")), -painter.fontMetrics().height()),
                     drawSize_ + QSize(painter.fontMetrics().horizontalAdvance(QStringLiteral("000000")),
                                       painter.fontMetrics().height()));
    for (size_t i = 0; i < run_.Miasta.size(); ++i) {
        const tessera::City& c = run_.Miasta[i];
        const QPoint at = CityPoint(c.x, c.y);
        if (!seen.contains(at))
            continue;
        painter.drawText(QRect(at, QSize(1, 1)), flags, QString::number(i + 1));
    }
    painter.setPen(pen);  // the font colour is not the outline of later marks
}

QRectF TTrasaForm::CitiesExtent() const
{
    const QRectF plane(0, 0, tessera::CoordRange, tessera::CoordRange);
    if (run_.Miasta.empty())
        return plane;
    int left = run_.Miasta[0].x, right = left, top = run_.Miasta[0].y, bottom = top;
    for (const tessera::City& c : run_.Miasta) {
        left = std::min<int>(left, c.x);
        right = std::max<int>(right, c.x);
        top = std::min<int>(top, c.y);
        bottom = std::max<int>(bottom, c.y);
    }
    // Cities in a row (or a single one) still make a picture with some height and width.
    const double least = tessera::CoordRange / 100.0;
    QRectF extent(QPointF(left, top), QPointF(right, bottom));
    if (extent.width() < least)
        extent.adjust(-(least - extent.width()) / 2, 0, (least - extent.width()) / 2, 0);
    if (extent.height() < least)
        extent.adjust(0, -(least - extent.height()) / 2, 0, (least - extent.height()) / 2);
    return extent;
}

QSize TTrasaForm::SuggestedPictureSize() const
{
    constexpr int LongerSide = 1000;
    const QRectF extent = CitiesExtent();
    const double wide = extent.width() / extent.height();
    QSize size = wide >= 1.0 ? QSize(LongerSide, int(std::lround(LongerSide / wide)))
                             : QSize(int(std::lround(LongerSide * wide)), LongerSide);
    size = size.expandedTo(QSize(16, 16));
    if (PictureCaptionsOn())
        size.rheight() += CaptionHeight(PictureCaption(), size.width());
    return size.boundedTo(QSize(MaximumPictureSide, MaximumPictureSide));
}

QString TTrasaForm::PictureCaption() const
{
    const tessera::DaneRec& dane = run_.Dane;
    const QString instance = dane.Zrdanych == tessera::DataSource::File && !dane.Plikmiast.empty()
                                 ? QFileInfo(QString::fromStdString(dane.Plikmiast)).fileName()
                                 : QStringLiteral("Random cities");
    QString method = QStringLiteral("EAX GA");
    if (dane.algorithm == tessera::Algorithm::Classic) {
        method = QStringLiteral("Classic GA");
        if (const tessera::OperatorName* crossover = tessera::CrossoverOf(dane))
            method += QStringLiteral(", %1 crossover").arg(QString::fromUtf8(crossover->formName));
        if (const tessera::OperatorName* mutation = tessera::MutationOf(dane))
            method += QStringLiteral(", %1 mutation").arg(QString::fromUtf8(mutation->formName).toLower());
    }
    const QString first = QStringLiteral("%1 \u00b7 %2 cities \u00b7 %3")
                              .arg(instance, ChartValueText(double(run_.Miasta.size()), 0), method);
    QString second = QStringLiteral("length %1").arg(ChartValueText(shownLength_, 2));
    if (run_.optimum > 0.0 && shownLength_ > 0.0)
        second += QStringLiteral(" \u00b7 gap %1 to the best known %2")
                      .arg(QString::fromStdString(tessera::Format("%.2f%%", tessera::GapPercent(shownLength_, run_.optimum))),
                           ChartValueText(run_.optimum, 2));
    return first + QLatin1Char('\n') + second;
}

QImage TTrasaForm::ClientImage()
{
    return widget()->grab().toImage();
}

void TTrasaForm::Refresh()
{
    UpdateTour();
}

// The cities exactly as the run has them. The window draws a TSPLIB instance scaled onto the
// plane; a city file gets the instance's own co-ordinates, or nothing when it cannot hold them.
std::optional<tessera::CityTable> TTrasaForm::CitiesForCityFile(QWidget* parent) const
{
    if (run_.metric == tessera::Metric::Plane)
        return run_.Miasta;
    std::optional<tessera::CityTable> exact = tessera::CityFileCities(run_.points);
    if (!exact)
        Dialogs().message(parent, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The cities of %1 cannot be saved as a city file: it holds whole co-ordinates "
                                         "from 0 to 999 only, and this instance's lie beyond them.")
                              .arg(QString::fromStdString(run_.Dane.Plikmiast)),
                          QMessageBox::Ok);
    return exact;
}

std::vector<int32_t> TTrasaForm::BestTourPath() const
{
    const std::optional<tessera::GenerationView> generation = tessera::CurrentGeneration(run_);
    const int32_t n = int32_t(run_.Miasta.size());
    if (!generation || n == 0 || generation->Ilemiast != n)
        return {};
    std::vector<int32_t> path;
    if (generation->rowsKept) {
        if (int32_t(generation->Bestsofar.size()) < n)
            return {};
        path = PathOfRow(generation->Bestsofar.first(size_t(n)), run_.Dane.Kodowanie);
    } else {
        path.assign(generation->BestTour.begin(), generation->BestTour.end());
    }
    // Only a whole tour, every city once, is a tour file.
    std::vector<bool> seen(size_t(n) + 1, false);
    if (int32_t(path.size()) != n)
        return {};
    for (int32_t city : path) {
        if (!HasCity(city) || seen[size_t(city)])
            return {};
        seen[size_t(city)] = true;
    }
    return path;
}

bool TTrasaForm::SaveBestTour(QWidget* parent, const QString& path)
{
    const std::vector<int32_t> tour = BestTourPath();
    if (tour.empty()) {
        Dialogs().message(parent, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("There is no best tour to save: no generation has been evaluated yet."),
                          QMessageBox::Ok);
        return false;
    }
    const std::string name = QFileInfo(path).completeBaseName().toStdString();
    const std::string comment = tessera::Format("Best tour of %d cities found by Tessera, length %.15g",
                                                int(tour.size()), run_.Populacja->View().Bestlength);
    return SaveBytes(parent, path, QByteArray::fromStdString(tessera::TsplibTourText(name, comment, tour)));
}

void TTrasaForm::SaveAs(SaveNamePrompt& prompt)
{
    DialogService::SaveAnswer answer;
    const QString filter = QStringLiteral("Bitmap (*.bmp)|*.bmp|City file (*.mst)|*.mst|") + PictureTypesFilter() +
                           QStringLiteral("|TSPLIB tour (*.tour)|*.tour");
    if (!prompt.Ask(QStringLiteral("Save Tour as ..."), filter, QStringLiteral("bmp"), QStringLiteral("tour1"), answer))
        return;
    QWidget* parent = prompt.Parent();
    if (const std::optional<PictureType> type = PictureTypeOfEntry(answer.filterIndex, 3)) {
        if (ConfirmOverwrite(parent, answer.path, OverwriteQuestion(answer.path)))
            SavePicture(parent, answer.path, *type, SuggestedPictureSize(),
                        [this](QPainter& painter, QSize size) { DrawPlaneInto(painter, size); },
                        QStringLiteral("Tour Window"), PictureCaption());
        return;
    }
    if (answer.filterIndex == 6) {
        if (ConfirmOverwrite(parent, answer.path, OverwriteQuestion(answer.path)))
            SaveBestTour(parent, answer.path);
        return;
    }
    if (answer.filterIndex == 2) {
        const QString& target = answer.path;  // ends in .mst: the type settled it
        if (run_.Miasta.empty()) {
            Dialogs().message(parent, QMessageBox::Warning, QStringLiteral("Warning"),
                              QStringLiteral("There are no cities to save: no run is set up."), QMessageBox::Ok);
            return;
        }
        const std::optional<tessera::CityTable> cities = CitiesForCityFile(parent);
        if (!cities)
            return;
        if (ConfirmOverwrite(parent, target, OverwriteQuestion(target)))
            SaveBytes(parent, target, QByteArray::fromStdString(tessera::TourCityFileText(*cities)));
        return;
    }
    if (ConfirmOverwrite(parent, answer.path, OverwriteQuestion(answer.path)))
        SaveImage(parent, answer.path, ClientImage());
}
