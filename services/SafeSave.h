#pragma once
#include <QByteArray>
#include <QString>

class QImage;
class QWidget;

// Writes through a temporary file in the same folder that replaces the target only when
// complete, so a failed save never destroys an existing file. A failure is shown to the user
// in an error box naming the file; the result says whether the file was written.
bool SaveBytes(QWidget* parent, const QString& path, const QByteArray& bytes);
bool SaveImage(QWidget* parent, const QString& path, const QImage& image, const char* format = "BMP");

// True when the path may be written: it does not exist, or the user answered the overwrite
// question with anything but Cancel.
bool ConfirmOverwrite(QWidget* parent, const QString& path, const QString& question);
