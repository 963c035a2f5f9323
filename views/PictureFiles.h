#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QCustomPlot;
class QCPPainter;
class QWidget;

// The picture files the windows save besides their bitmaps: PNG, SVG and PDF at a size the
// user chooses. A window hands over a drawing function; the file is written through SaveBytes,
// so a failed save leaves an existing file as it was and names the file.
enum class PictureType { Bmp, Png, Svg, Pdf };

// Draws a window's picture onto a painter at a size in pixels (points for PDF). The painter is
// QCustomPlot's, so charts draw with their own renderer on any of the devices.
using PictureDrawing = std::function<void(QCPPainter& painter, QSize size)>;

// The filter entries of the three picture types, "label|mask|label|mask|label|mask", to append
// to a window's own entries.
QString PictureTypesFilter();
// The type of a saved name's filter entry: `first` is the 1-based entry of PNG in the filter.
std::optional<PictureType> PictureTypeOfEntry(int filterIndex, int first);

// The encoded picture; empty when it could not be made.
QByteArray PictureBytes(PictureType type, QSize size, const PictureDrawing& draw, const QString& title);

// Asks the size of the picture, offering `suggested`; nothing when the user cancelled. With
// `captionBox` the box also offers to draw the caption (PictureCaptionsOn).
std::optional<QSize> AskPictureSize(QWidget* parent, QSize suggested, bool captionBox = false);
// Tests answer the question instead of a person; an empty function restores the dialog.
void SetPictureSizeAnswer(std::function<std::optional<QSize>(QSize suggested)> answer);
// The largest side a picture may have, in pixels: a 5000 x 5000 PNG of a chart or a tour of
// 2,000 cities is drawn and encoded in 2 to 5 s on a busy two-core machine, and the window
// waits for it (bench/PictureBench.cpp); 20000 took some 80 s and 1.6 GB.
constexpr int MaximumPictureSide = 5000;

// Whether pictures that can carry a caption get it: on until the user unticks it in the size
// box, then as last chosen while the program runs.
bool PictureCaptionsOn();
void SetPictureCaptionsOn(bool on);

// The drawing with a caption under it: the picture's own drawing takes the height above a band
// that holds the caption's lines, in a font that follows the picture's width.
PictureDrawing WithCaption(const PictureDrawing& draw, const QString& caption);
// The height of the caption band of a picture of this width; 0 for an empty caption.
int CaptionHeight(const QString& caption, int width);

// Asks the size (and, for a picture with a caption, whether to draw it), draws and writes the
// file; false when cancelled or not written.
bool SavePicture(QWidget* parent, const QString& path, PictureType type, QSize suggested, const PictureDrawing& draw,
                 const QString& title, const QString& caption = QString());

// A chart drawn by QCustomPlot's own renderer at the given size, on a white background.
void DrawChart(QCustomPlot* chart, QCPPainter& painter, QSize size);
