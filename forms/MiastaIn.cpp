#include "forms/MiastaIn.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUndoStack>

#include "services/Dialogs.h"
#include "services/SafeSave.h"
#include "random/Random.h"
#include "services/HelpTopics.h"
#include "services/FormHelp.h"
#include "problem/CityFile.h"
#include "problem/Format.h"

namespace {

constexpr int StatusBarHeight = 20;
constexpr int StatusPanelWidth = 100;
constexpr int NumberColumnWidth = 22;
constexpr int DefaultColumnWidth = 35;
constexpr int RowHeight = 15;
constexpr int GridLineWidth = 1;
constexpr int ScrollBarRoom = 15;
constexpr int LargestCoordinate = tessera::CoordRange - 1;

const QColor LightGridColour(225, 225, 225);
const QColor DarkGridColour(200, 200, 200);
const QColor SelectionColour(0, 0, 255);
// A press this close to a city (in pixels, from its centre) takes that city rather than adding one.
constexpr int PickRadius = 5;
constexpr int UndoLimit = 200;

bool SameCities(const std::vector<tessera::City>& a, const std::vector<tessera::City>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const tessera::City& p, const tessera::City& q) { return p.x == q.x && p.y == q.y; });
}

bool CellEditorOpen(const QTableWidget* grid)
{
    for (const QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return true;
    return false;
}

bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Only digits, Backspace and Enter may be typed into the table. Keys that type nothing
// (arrows, Tab, Delete) keep moving and editing as usual.
bool KeyDiscarded(const QKeyEvent* key)
{
    if (IsEnter(key) || key->key() == Qt::Key_Backspace)
        return false;
    const QString text = key->text();
    return !text.isEmpty() && text[0].isPrint() && !text[0].isDigit();
}

}  // namespace

// The table's cell editor: it discards the keys the table does not take, and Enter stores the
// whole table into the cities once the cell has taken the typed value.
class CoordinateDelegate : public QStyledItemDelegate {
public:
    explicit CoordinateDelegate(TFormMiastaIn* form) : QStyledItemDelegate(form), form_(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // Pasted text obeys the same rule as typed keys.
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editor));
        return editor;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor != nullptr && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (KeyDiscarded(key))
                return true;
            if (IsEnter(key)) {
                FinishWithEnter(editor);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    void FinishWithEnter(QWidget* editor)
    {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        form_->StringGridEnter();
        // The table stays in editing mode: the cell opens again, showing what was stored.
        QTableWidget* grid = form_->StringGrid;
        QMetaObject::invokeMethod(grid, [grid] {
            if (grid->currentIndex().isValid() && !CellEditorOpen(grid))
                grid->edit(grid->currentIndex());
        }, Qt::QueuedConnection);
    }

    TFormMiastaIn* form_;
};

// One change of the cities, kept whole: the cities before and after it.
class CitiesCommand : public QUndoCommand {
public:
    CitiesCommand(TFormMiastaIn* editor, const QString& text, std::vector<tessera::City> before,
                  std::vector<tessera::City> after)
        : QUndoCommand(text), editor_(editor), before_(std::move(before)), after_(std::move(after))
    {
    }
    void undo() override { editor_->SetCities(before_); }
    void redo() override { editor_->SetCities(after_); }

private:
    TFormMiastaIn* editor_;
    std::vector<tessera::City> before_;
    std::vector<tessera::City> after_;
};

PlaneScale PlaneScale::ForArea(QSize area)
{
    PlaneScale scale;
    const double range = tessera::CoordRange;
    scale.sx = area.width() / range;
    scale.sy = area.height() / range;
    scale.ux = area.width() > 0 ? range / area.width() : 0.0;
    scale.uy = area.height() > 0 ? range / area.height() : 0.0;
    return scale;
}

QPoint PlaneScale::ToPixel(tessera::City city) const
{
    return QPoint(int(city.x * sx), int(city.y * sy));
}

tessera::City PlaneScale::ToCity(QPoint pixel) const
{
    return tessera::City{int16_t(int(pixel.x() * ux)), int16_t(int(pixel.y() * uy))};
}

TFormMiastaIn::TFormMiastaIn(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Input co-ordinates ..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setMinimumSize(100, 100);
    setMouseTracking(true);
    undo_ = new QUndoStack(this);
    undo_->setUndoLimit(UndoLimit);
    createStatusBar();
    createTable();
    createPopupMenu();
    resize(431, 356);
    InstallHelpKey(this, HelpContext::CityEditor);
    CitiesChanged();
}

void TFormMiastaIn::createStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    for (QLabel*& panel : panels_) {
        panel = new QLabel(StatusBar);
        panel->setFixedWidth(StatusPanelWidth);
        panel->setMouseTracking(true);
        panel->installEventFilter(this);
        StatusBar->addWidget(panel);
    }
    panels_[2]->setText(QStringLiteral("Range: 0-%1").arg(LargestCoordinate));
    StatusBar->setMouseTracking(true);
    StatusBar->installEventFilter(this);
}

void TFormMiastaIn::createTable()
{
    StringGrid = new QTableWidget(1, 3, this);
    StringGrid->setItemDelegate(new CoordinateDelegate(this));
    // Rows of 15 pixels and a number column of 22 need a small font; long numbers are cut,
    // not replaced by dots.
    QFont small = StringGrid->font();
    small.setPixelSize(11);
    StringGrid->setFont(small);
    StringGrid->horizontalHeader()->setFont(small);
    StringGrid->setTextElideMode(Qt::ElideNone);
    StringGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("X"), QStringLiteral("Y")});
    StringGrid->verticalHeader()->setVisible(false);
    StringGrid->verticalHeader()->setMinimumSectionSize(RowHeight);
    StringGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid->horizontalHeader()->setMinimumSectionSize(NumberColumnWidth);
    StringGrid->horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    StringGrid->horizontalHeader()->setFixedHeight(RowHeight + GridLineWidth);
    StringGrid->setColumnWidth(0, NumberColumnWidth);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    StringGrid->setMouseTracking(true);
    StringGrid->viewport()->setMouseTracking(true);
    StringGrid->installEventFilter(this);
    StringGrid->viewport()->installEventFilter(this);
}

void TFormMiastaIn::createPopupMenu()
{
    PopupMenu = new QMenu(this);
    PopItemClear = PopupMenu->addAction(QStringLiteral("clear all"));
    PopItemNumbers = PopupMenu->addAction(QStringLiteral("show numbers"));
    PopItemNumbers->setCheckable(true);
    QMenu* random = PopupMenu->addMenu(QStringLiteral("add random"));
    PopItemRandom10 = random->addAction(QStringLiteral("10"));
    PopItemRandom20 = random->addAction(QStringLiteral("20"));
    PopItemRandom50 = random->addAction(QStringLiteral("50"));
    PopItemRandom100 = random->addAction(QStringLiteral("100"));
    PopItemDelete = PopupMenu->addAction(QStringLiteral("delete city"));
    PopItemDelete->setShortcut(QKeySequence::Delete);
    PopupMenu->addSeparator();
    PopItemUndo = undo_->createUndoAction(this, QStringLiteral("undo"));
    PopItemUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopItemRedo = undo_->createRedoAction(this, QStringLiteral("redo"));
    PopItemRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    PopupMenu->addAction(PopItemUndo);
    PopupMenu->addAction(PopItemRedo);
    PopupMenu->addSeparator();
    PopItemOpen = PopupMenu->addAction(QStringLiteral("Open..."));
    PopItemSave = PopupMenu->addAction(QStringLiteral("Save as"));
    // The keys work without the menu; a cell being edited keeps Delete and Ctrl+Z for its text.
    for (QAction* keyed : {PopItemDelete, PopItemUndo, PopItemRedo}) {
        keyed->setShortcutContext(Qt::WindowShortcut);
        addAction(keyed);
    }
    connect(PopupMenu, &QMenu::triggered, this, &TFormMiastaIn::PopItemClick);
    connect(PopItemDelete, &QAction::triggered, this, &TFormMiastaIn::DeleteSelected);
}

QString TFormMiastaIn::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

// Room for the number column and the two co-ordinate columns, and for the scroll bar once the
// rows no longer fit.
int TFormMiastaIn::TableWidth() const
{
    int width = NumberColumnWidth + (DefaultColumnWidth + GridLineWidth) * 2 + 5;
    const int gridRows = StringGrid->rowCount() + 1;  // the header row counts
    if (height() - StatusBarHeight < (RowHeight + GridLineWidth) * (gridRows + 1) + 5)
        width += ScrollBarRoom;
    return width;
}

void TFormMiastaIn::FormResize()
{
    const int tableWidth = TableWidth();
    const int areaHeight = std::max(0, height() - StatusBarHeight);
    area_ = QSize(std::max(0, width() - tableWidth), areaHeight);
    scale_ = PlaneScale::ForArea(area_);
    StringGrid->setGeometry(width() - tableWidth, 0, tableWidth, areaHeight);
    StatusBar->setGeometry(0, areaHeight, width(), StatusBarHeight);
}

void TFormMiastaIn::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
    update();
}

// Everything that shows the cities follows a change at once.
void TFormMiastaIn::CitiesChanged()
{
    // Every change of the selection comes here too: "delete city" is on only with a city to delete.
    PopItemDelete->setEnabled(selected_ >= 0 && size_t(selected_) < cities_.size());
    FillTable();
    FormResize();
    panels_[0]->setText(QStringLiteral("Cities: %1").arg(cities_.size()));
    repaint();
}

void TFormMiastaIn::FillTable()
{
    const int count = int(cities_.size());
    StringGrid->setRowCount(std::max(1, count));
    auto setCell = [this](int row, int column, const QString& text, bool editable) {
        QTableWidgetItem* item = StringGrid->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            if (!editable) {
                item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsSelectable));
                item->setBackground(palette().button());
            }
            StringGrid->setItem(row, column, item);
        }
        item->setText(text);
    };
    for (int row = 0; row < StringGrid->rowCount(); ++row)
        setCell(row, 0, QString::number(row + 1), false);
    for (int k = 0; k < count; ++k) {
        setCell(k, 1, QString::number(cities_[size_t(k)].x), true);
        setCell(k, 2, QString::number(cities_[size_t(k)].y), true);
    }
}

QImage TFormMiastaIn::RenderDrawing() const
{
    if (area_.isEmpty())
        return QImage();
    QImage picture(area_, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const int w = area_.width();
    const int h = area_.height();
    for (int v = 0; v < tessera::CoordRange; v += 10) {
        painter.setPen(v % 100 == 0 ? DarkGridColour : LightGridColour);
        painter.drawLine(int(v * scale_.sx), 0, int(v * scale_.sx), h);
    }
    for (int v = 0; v < tessera::CoordRange; v += 10) {
        painter.setPen(v % 100 == 0 ? DarkGridColour : LightGridColour);
        painter.drawLine(0, int(v * scale_.sy), w, int(v * scale_.sy));
    }
    painter.setPen(LightGridColour);
    painter.setBrush(Qt::red);
    for (const tessera::City& city : cities_) {
        const QPoint p = scale_.ToPixel(city);
        painter.drawEllipse(QRect(p.x() - 3, p.y() - 3, 6, 6));
    }
    if (selected_ >= 0 && size_t(selected_) < cities_.size()) {
        const QPoint p = scale_.ToPixel(cities_[size_t(selected_)]);
        painter.setPen(QPen(SelectionColour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(p.x() - 6, p.y() - 6, 12, 12));
    }
    if (showNumbers_) {
        QFont italic = painter.font();
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(Qt::red);
        for (size_t k = 0; k < cities_.size(); ++k) {
            const QPoint p = scale_.ToPixel(cities_[k]);
            painter.drawText(QRect(p, QSize(w, h)), Qt::AlignLeft | Qt::AlignTop, QString::number(k + 1));
        }
    }
    return picture;
}

void TFormMiastaIn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, RenderDrawing());
}

void TFormMiastaIn::ShowMousePosition(QPoint pixel)
{
    const bool inArea = pixel.x() >= 0 && pixel.y() >= 0 && pixel.x() < area_.width() && pixel.y() < area_.height();
    if (!inArea) {
        panels_[1]->clear();
        return;
    }
    const tessera::City at = scale_.ToCity(pixel);
    panels_[1]->setText(QStringLiteral("%1 %2").arg(at.x).arg(at.y));
}

// A city being dragged follows the pointer, kept on the plane.
void TFormMiastaIn::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pixel = event->position().toPoint();
    ShowMousePosition(pixel);
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || area_.isEmpty())
        return;
    const QPoint onPlane(std::clamp(pixel.x(), 0, area_.width() - 1), std::clamp(pixel.y(), 0, area_.height() - 1));
    cities_[size_t(selected_)] = scale_.ToCity(onPlane);
    CitiesChanged();
}

// Clicks that reach the window outside the drawing area (on the status bar) would give
// co-ordinates off the plane; only the drawing area takes cities. A press on a city selects it
// (and a drag moves it) rather than adding another on the same spot.
void TFormMiastaIn::mousePressEvent(QMouseEvent* event)
{
    FinishDrag();
    const QPoint pixel = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !QRect(QPoint(0, 0), area_).contains(pixel))
        return;
    setFocus(Qt::MouseFocusReason);  // Delete now goes to the drawing, not to a table cell
    if (const int city = CityAt(pixel); city >= 0) {
        selected_ = city;
        dragging_ = true;
        beforeDrag_ = cities_;
        CitiesChanged();
        return;
    }
    std::vector<tessera::City> before = cities_;
    cities_.push_back(scale_.ToCity(pixel));
    selected_ = int(cities_.size()) - 1;
    RecordChange(QStringLiteral("add city"), std::move(before));
}

void TFormMiastaIn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FinishDrag();
}

// A drag is one step of the undo stack, and only when it moved the city.
void TFormMiastaIn::FinishDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    if (!SameCities(beforeDrag_, cities_))
        RecordChange(QStringLiteral("move city"), std::move(beforeDrag_));
    beforeDrag_.clear();
}

int TFormMiastaIn::CityAt(QPoint pixel) const
{
    for (int k = int(cities_.size()) - 1; k >= 0; --k) {
        const QPoint centre = scale_.ToPixel(cities_[size_t(k)]);
        const QPoint offset = pixel - centre;
        if (offset.x() * offset.x() + offset.y() * offset.y() <= PickRadius * PickRadius)
            return k;
    }
    return -1;
}

void TFormMiastaIn::DeleteSelected()
{
    FinishDrag();
    if (selected_ < 0 || size_t(selected_) >= cities_.size())
        return;
    std::vector<tessera::City> before = cities_;
    cities_.erase(cities_.begin() + selected_);
    selected_ = -1;
    RecordChange(QStringLiteral("delete city"), std::move(before));
}

void TFormMiastaIn::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->exec(event->globalPos());
}

bool TFormMiastaIn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        panels_[1]->clear();
        return false;
    }
    if (watched == StringGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyDiscarded(key))
            return true;
        if (IsEnter(key)) {
            StringGridEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// The cell's value as a co-ordinate: empty reads as 0, anything above the plane as its edge.
// False (with the cell untouched) when the text is no 32-bit integer.
bool ReadCoordinateCell(QTableWidgetItem* item, int16_t& value)
{
    QString text = item->text();
    if (text.isEmpty())
        text = QStringLiteral("0");
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok) {
        Dialogs().message(item->tableWidget(), QMessageBox::Critical, QStringLiteral("Error"),
                          QString::fromStdString(tessera::Format("'%s' is not a valid integer value",
                                                                 text.toStdString().c_str())),
                          QMessageBox::Ok);
        return false;
    }
    const int clamped = std::clamp(number, 0, LargestCoordinate);
    if (clamped != number || text != item->text())
        item->setText(QString::number(clamped));
    value = int16_t(clamped);
    return true;
}

}  // namespace

// Only rows of existing cities are read: the table corrects cities, it never adds them.
void TFormMiastaIn::StringGridEnter()
{
    std::vector<tessera::City> before = cities_;
    for (size_t k = 0; k < cities_.size(); ++k) {
        const int row = int(k);
        for (int column : {1, 2}) {
            if (StringGrid->item(row, column) == nullptr)
                StringGrid->setItem(row, column, new QTableWidgetItem);
        }
        int16_t x = 0;
        int16_t y = 0;
        if (!ReadCoordinateCell(StringGrid->item(row, 1), x) || !ReadCoordinateCell(StringGrid->item(row, 2), y))
            break;
        cities_[k] = tessera::City{x, y};
    }
    if (!SameCities(cities_, before))
        RecordChange(QStringLiteral("correct cities"), std::move(before));
    else
        CitiesChanged();
}

void TFormMiastaIn::PopItemClick(QAction* item)
{
    if (item == PopItemClear) {
        std::vector<tessera::City> before = cities_;
        cities_.clear();
        selected_ = -1;
        for (int column : {1, 2})
            if (QTableWidgetItem* cell = StringGrid->item(0, column))
                cell->setText(QString());
        if (!before.empty())
            RecordChange(QStringLiteral("clear all"), std::move(before));
    } else if (item == PopItemNumbers) {
        showNumbers_ = PopItemNumbers->isChecked();
    } else if (item == PopItemRandom10 || item == PopItemRandom20 || item == PopItemRandom50
               || item == PopItemRandom100) {
        AddRandomCities(item->text().toInt());
    } else if (item == PopItemSave) {
        SaveAs();
        if (result() == QDialog::Accepted)
            return;
    } else if (item == PopItemOpen) {
        OpenClick();
    } else if (item == PopItemDelete || item == PopItemUndo || item == PopItemRedo) {
        return;  // their own handlers did the work
    }
    CitiesChanged();
}

// Drawn from the shared source as it stands: the editor never reseeds it.
void TFormMiastaIn::AddRandomCities(int howMany)
{
    std::vector<tessera::City> before = cities_;
    for (int i = 0; i < howMany; ++i) {
        const int16_t x = int16_t(tessera::RandomInt(tessera::CoordRange));
        const int16_t y = int16_t(tessera::RandomInt(tessera::CoordRange));
        cities_.push_back(tessera::City{x, y});
    }
    RecordChange(QStringLiteral("add random cities"), std::move(before));
}

// A save that fails keeps the editor open with its cities, so nothing drawn is lost.
void TFormMiastaIn::SaveAs()
{
    DialogService::SaveRequest request;
    request.defaultExt = QStringLiteral("mst");
    request.filter = QStringLiteral("cities (*.mst)|*.mst|all files (*)|*");
    request.folder = SaveStartFolder(QStringLiteral("mst"));
    request.defaultName = QDir(request.folder).filePath(QStringLiteral("default.mst"));
    const DialogService::SaveAnswer answer = Dialogs().saveFile(this, request);
    if (!answer.accepted || answer.path.isEmpty())
        return;
    RememberSaveFolder(answer.path);
    const QString question = QStringLiteral("File %1 has already exist.  Replace it?").arg(QFileInfo(answer.path).fileName());
    if (!ConfirmOverwrite(this, answer.path, question))
        return;
#ifdef Q_OS_WIN
    const std::string lineEnd = "\r\n";
#else
    const std::string lineEnd = "\n";
#endif
    const std::string text = tessera::EditorCityFileText(cities_, lineEnd);
    if (SaveBytes(this, answer.path, QByteArray::fromStdString(text))) {
        undo_->setClean();
        savedPath_ = QFileInfo(answer.path).absoluteFilePath();
        accept();
    }
}

bool TFormMiastaIn::HasUnsavedCities() const
{
    return !undo_->isClean() && !cities_.empty();
}

// The change is already made; pushing the command runs its redo, which sets the same cities.
void TFormMiastaIn::RecordChange(const QString& text, std::vector<tessera::City> before)
{
    const int selected = selected_;
    undo_->push(new CitiesCommand(this, text, std::move(before), cities_));
    selected_ = selected;
    CitiesChanged();
}

void TFormMiastaIn::SetCities(const std::vector<tessera::City>& cities)
{
    dragging_ = false;
    cities_ = cities;
    if (size_t(selected_) >= cities_.size())
        selected_ = -1;
    CitiesChanged();
}

void TFormMiastaIn::OpenClick()
{
    DialogService::OpenRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("cities (*.mst)|*.mst|all files (*)|*");
    request.folder = StartFolder(QStringLiteral("mst"));
    const QString chosen = Dialogs().openFile(this, request);
    if (!chosen.isEmpty())
        OpenCityFile(chosen);
}

// Opening is a step of the undo stack too, so the cities it replaces are not lost.
bool TFormMiastaIn::OpenCityFile(const QString& path)
{
    const std::string name = path.toStdString();
    const tessera::CityFileResult counted = tessera::ReadCityFile(name, nullptr);
    if (!counted.conversionError.empty()) {
        Dialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"),
                          QString::fromStdString(counted.conversionError), QMessageBox::Ok);
        return false;
    }
    tessera::CityTable table(size_t(std::max(0, counted.count)), tessera::City{});
    if (counted.count == 0 || tessera::ReadCityFile(name, &table).count != counted.count) {
        const QString text = counted.readError.empty() ? QStringLiteral("Wrong file format *.mst")
                                                       : QString::fromStdString(counted.readError);
        Dialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
        return false;
    }
    std::vector<tessera::City> before = cities_;
    cities_.assign(table.begin(), table.end());
    selected_ = -1;
    RecordChange(QStringLiteral("open ") + QFileInfo(path).fileName(), std::move(before));
    return true;
}

bool TFormMiastaIn::CloseAsking()
{
    if (HasUnsavedCities()) {
        const QMessageBox::StandardButton answer = Dialogs().message(
            this, QMessageBox::Warning, windowTitle(),
            QStringLiteral("The cities placed here (%1) have not been saved.\nSave them to a city file?")
                .arg(cities_.size()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Save) {
            SaveAs();  // closes the editor when the file is written
            return !isVisible();
        }
        if (answer != QMessageBox::Discard)
            return false;
    }
    QDialog::reject();
    return true;
}

void TFormMiastaIn::reject()
{
    CloseAsking();
}
