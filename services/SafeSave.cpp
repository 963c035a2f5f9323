#include "services/SafeSave.h"

#include <QBuffer>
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

// Every byte must have reached the file system before the temporary file may replace the
// target: QSaveFile::commit() can report success after its own final flush failed (a full
// disk), and would then put an empty file in place of the old one.
bool WriteAll(QSaveFile& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return file.flush() && file.error() == QFileDevice::NoError;
}

}  // namespace

bool SaveBytes(QWidget* parent, const QString& path, const QByteArray& bytes)
{
    // The save replaces the file it names (through a link, the file linked to): a device, a
    // pipe or a folder would be replaced by a plain file, so none is written over.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return Fail(parent, path, QStringLiteral("It is not a regular file."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(parent, path, file.errorString());
    if (!WriteAll(file, bytes)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(parent, path, reason);
    }
    if (!file.commit())
        return Fail(parent, path, file.errorString());
    return true;
}

bool SaveImage(QWidget* parent, const QString& path, const QImage& image, const char* format)
{
    // Encoded in memory first, so the file itself is written by the one checked path above.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return Fail(parent, path, QStringLiteral("The picture could not be written."));
    return SaveBytes(parent, path, bytes);
}

bool ConfirmOverwrite(QWidget* parent, const QString& path, const QString& question)
{
    if (!QFileInfo::exists(path))
        return true;
    return Dialogs().message(parent, QMessageBox::Warning, QStringLiteral("Warning"), question,
                             QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Cancel;
}
