#include "services/SafeSave.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include "services/Dialogs.h"

namespace {

bool Fail(QWidget* parent, const QString& path, const QString& reason)
{
    Dialogs().message(parent, QMessageBox::Critical, QStringLiteral("Error"),
                      QStringLiteral("Cannot save the file %1\n%2").arg(path, reason), QMessageBox::Ok);
    return false;
}

}  // namespace

bool SaveBytes(QWidget* parent, const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(parent, path, file.errorString());
    if (file.write(bytes) != bytes.size())
        return Fail(parent, path, file.errorString());
    if (!file.commit())
        return Fail(parent, path, file.errorString());
    return true;
}

bool SaveImage(QWidget* parent, const QString& path, const QImage& image, const char* format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(parent, path, file.errorString());
    if (!image.save(&file, format))
        return Fail(parent, path, QStringLiteral("The picture could not be written."));
    if (!file.commit())
        return Fail(parent, path, file.errorString());
    return true;
}

bool ConfirmOverwrite(QWidget* parent, const QString& path, const QString& question)
{
    if (!QFileInfo::exists(path))
        return true;
    return Dialogs().message(parent, QMessageBox::Warning, QStringLiteral("Warning"), question,
                             QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Cancel;
}
