#pragma once
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <vector>

#include "problem/Cities.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTableWidget;
class QUndoStack;

// How the 1000 x 1000 plane is stretched over a drawing area, each axis by itself.
struct PlaneScale {
    double sx = 0.0, sy = 0.0;  // pixels per co-ordinate unit
    double ux = 0.0, uy = 0.0;  // co-ordinate units per pixel

    static PlaneScale ForArea(QSize area);
    // Both directions truncate toward zero.
    QPoint ToPixel(tessera::City city) const;
    tessera::City ToCity(QPoint pixel) const;
};

// The city editor: cities placed by hand, corrected in the table, saved as a city file.
class TFormMiastaIn : public QDialog {
    Q_OBJECT
public:
    explicit TFormMiastaIn(QWidget* parent = nullptr);

    const std::vector<tessera::City>& Cities() const { return cities_; }
    QSize DrawingArea() const { return area_; }
    QString StatusText(int panel) const;
    // The picture of the drawing area as it is painted now.
    QImage RenderDrawing() const;
    // True while cities placed or changed here have not been written to a file.
    bool HasUnsavedCities() const;
    // The city pressed on last (drawn ringed), -1 when none; Delete removes it.
    int SelectedCity() const { return selected_; }
    // The file the editor last wrote, empty before a save.
    QString SavedPath() const { return savedPath_; }
    // Replaces the cities by those of a city file; false (after the message) when it does not read.
    bool OpenCityFile(const QString& path);
    // Closes the editor, first asking whether unsaved cities are to be saved, discarded or kept
    // open (Cancel). False when the editor stays open.
    bool CloseAsking();

    QTableWidget* StringGrid = nullptr;
    QStatusBar* StatusBar = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PopItemClear = nullptr;
    QAction* PopItemNumbers = nullptr;
    QAction* PopItemRandom10 = nullptr;
    QAction* PopItemRandom20 = nullptr;
    QAction* PopItemRandom50 = nullptr;
    QAction* PopItemRandom100 = nullptr;
    QAction* PopItemSave = nullptr;
    QAction* PopItemOpen = nullptr;
    QAction* PopItemDelete = nullptr;  // removes the selected city (Delete)
    QAction* PopItemUndo = nullptr;
    QAction* PopItemRedo = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close box and Escape end here: unsaved cities are asked about first.
    void reject() override;

private:
    friend class CoordinateDelegate;
    friend class CitiesCommand;

    void createStatusBar();
    void createTable();
    void createPopupMenu();
    int TableWidth() const;
    void FormResize();
    void CitiesChanged();
    // A change of the cities as one step of the undo stack, taken from `before` to the cities now.
    void RecordChange(const QString& text, std::vector<tessera::City> before);
    // The undo stack puts the cities back.
    void SetCities(const std::vector<tessera::City>& cities);
    // The topmost city drawn under the pixel, or -1.
    int CityAt(QPoint pixel) const;
    void FinishDrag();
    void DeleteSelected();
    void OpenClick();
    void FillTable();
    void StringGridEnter();
    void PopItemClick(QAction* item);
    void AddRandomCities(int howMany);
    void SaveAs();
    void ShowMousePosition(QPoint pixel);

    std::vector<tessera::City> cities_;
    bool showNumbers_ = false;
    QUndoStack* undo_ = nullptr;  // its clean state: what the last save wrote (or nothing)
    int selected_ = -1;
    bool dragging_ = false;
    std::vector<tessera::City> beforeDrag_;
    QString savedPath_;
    QSize area_;
    PlaneScale scale_;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
};
