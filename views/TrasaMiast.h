#pragma once
#include <QElapsedTimer>
#include <QImage>
#include <QLine>
#include <QTimer>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

#include "run/RunState.h"
#include "views/RunView.h"

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QStatusBar;

// The tour window: the cities on the plane and, over them, the best tour of the population,
// drawn whole into an off-screen picture and copied to the screen.
class TTrasaForm : public TRunView {
    Q_OBJECT
public:
    TTrasaForm(tessera::RunState& run, ViewOptions& options, ViewSlot& slot, QWidget* parent = nullptr);
    ~TTrasaForm() override;

    // Takes the best tour of the population (decoded to a path) and repaints when the best
    // length changed: at once, or, when the last such paint is less than a frame old, once that
    // frame is over, so improvements faster than the screen cost one paint a frame and the
    // newest always shows within one frame.
    void UpdateTour();
    // The shortest time between two paints of improvements (about one frame at 60 Hz).
    void SetFrameInterval(int milliseconds) { frameInterval_ = milliseconds; }
    bool PaintPending() const;
    void Refresh() override;
    // A bitmap of the window or the cities as a city file.
    void SaveAs(SaveNamePrompt& prompt) override;
    // The client area as drawn on screen, status bar included.
    QImage ClientImage();

    // Picture pixels per co-ordinate unit across and down (the screen's device pixels).
    double HorizontalScale() const { return scaleX_; }
    double VerticalScale() const { return scaleY_; }
    // Where a co-ordinate lands in the picture, truncated toward zero.
    QPoint CityPoint(int x, int y) const;
    // The size of the plane: the client area above the status bar.
    QSize PlaneSize() const;
    // Device pixels per pixel the pictures are drawn at; 0 (the default) follows the screen.
    void SetPixelRatio(double ratio);
    double PixelRatio() const;
    // The plane drawn by the painter alone (lines, not pixels written into a bitmap) at a
    // size, for the picture files, vector ones included.
    void DrawPlaneInto(QPainter& painter, QSize pixels);
    // The best tour found so far as a path of city numbers 1..n; empty without one.
    std::vector<int32_t> BestTourPath() const;
    // The part of the plane the cities take, at least a hundredth of the plane's side each way;
    // the whole plane without cities. A picture shows this part, so its shape is the instance's.
    QRectF CitiesExtent() const;
    // The size a picture is offered at: 1,000 pixels along the cities' longer side, the other
    // side in proportion, and the caption's band under it when captions are on.
    QSize SuggestedPictureSize() const;
    // What a picture says under the tour: the instance, its cities and the method, then the
    // length drawn and its gap to the best known length where that is known.
    QString PictureCaption() const;

    // Zoom and pan: the plane as fitted to the window, magnified `Zoom()` times and shifted.
    // ZoomAbout keeps the point under `at` (a pixel of the plane) where it is; zoom 1 is the
    // whole plane, and nothing zooms out further.
    void ZoomAbout(QPointF at, double factor);
    void PanBy(QPointF pixels);
    void FitAll();
    double Zoom() const { return zoom_; }
    static constexpr double MaximumZoom = 1000.0;

    // The best tour as a TSPLIB tour file; false (with a message) when there is none.
    bool SaveBestTour(QWidget* parent, const QString& path);
    const std::vector<int32_t>& TourBuffer() const { return tour_; }
    double ShownLength() const { return shownLength_; }
    // Panels 0 to 2, and 3 (the gap in percent) when the run knows its optimum.
    QString PanelText(int panel) const;
    // Frames painted so far and the last one copied to the screen.
    int FramesPainted() const { return framesPainted_; }
    const QImage& LastFrame() const { return lastFrame_; }

    QStatusBar* StatusBar = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PopItemSiatka = nullptr;
    QAction* PopItemMiasta = nullptr;
    QAction* PopItemNumery = nullptr;
    QAction* PopItemStretch = nullptr;
    QAction* PopItemFitAll = nullptr;
    QAction* PopItemOptimalEdges = nullptr;  // the best tour's edges the optimal tour lacks, marked

public slots:
    void PopMenuClick(QAction* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<tessera::CityTable> CitiesForCityFile(QWidget* parent) const;
    class Plane;
    friend class Plane;

    void CreateStatusBar(QWidget* client);
    void CreatePopupMenu();
    void ComputeScales();
    // Maps `extent` of the plane onto `pixels`; `view` adds the window's zoom and pan.
    void ComputeScales(QSize pixels, double ratio, const QRectF& extent, bool view);
    QSize PicturePixels() const;
    void DrawPicture(QPainter& painter);
    void FormShow();
    void FormResize();
    void FormPaint(QPainter& screen);
    void PaintNow();
    void PaintImprovement();
    void SetStatusPanels();
    void DrawGrid(QPainter& painter);
    void DrawTour(QPainter& painter);
    bool ShowsDifferingEdges() const;
    void DrawDifferingEdges(QPainter& painter);
    void DrawCities(QPainter& painter);
    void DrawCityMarks(QPainter& painter);
    void DrawNumbers(QPainter& painter);
    bool HasCity(int number) const;

    ViewOptions& options_;
    Plane* plane_ = nullptr;
    // Panel 3, the gap to the optimum, exists only when the run knows its optimum.
    QLabel* panels_[4] = {nullptr, nullptr, nullptr, nullptr};
    double scaleX_ = 0.0;
    double scaleY_ = 0.0;
    double offsetX_ = 0.0;  // where co-ordinate 0 lands: the margin, and the centring
    double offsetY_ = 0.0;
    double ratio_ = 1.0;     // device pixels per pixel of the picture being drawn
    double fixedRatio_ = 0;  // set by SetPixelRatio; 0 follows the screen
    double zoom_ = 1.0;
    QPointF pan_;            // device pixels the zoomed plane is shifted by
    QSize drawSize_;         // the pixels being drawn: what lies outside is not drawn
    bool painterOnly_ = false;  // DrawPlaneInto: the tour drawn with the painter
    double lastPaintMs_ = 0;    // how long the last frame took to paint
    // The city marks of the present size, scales and cities, drawn once.
    struct CityLayerKey {
        QSize size;
        double scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0, ratio = 0;
        QRgb outline = 0;
        uint64_t cities = 0;  // a fingerprint of the co-ordinates
        size_t count = 0;
        bool operator==(const CityLayerKey&) const = default;
    };
    CityLayerKey cityLayerKey_;
    QImage cityLayer_;
    std::vector<int32_t> tour_;
    double shownLength_ = 0.0;
    QImage picture_;
    // The picture keeps its pen from one paint to the next, so city marks drawn without a tour
    // take the outline of whatever was drawn last.
    QPen lastPen_;
    QImage lastFrame_;
    int framesPainted_ = 0;
    int frameInterval_ = 16;
    QElapsedTimer sinceImprovementPaint_;
    QTimer improvementPaint_;
    std::vector<QLine> lines_;  // the tour's segments, kept between paints
};
