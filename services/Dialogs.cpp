#include "services/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QUrl>

#include "services/ProgramFolders.h"

namespace {

class RealDialogs : public DialogService {
public:
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) override
    {
        QMessageBox box(icon, caption, text, buttons, parent);
        return QMessageBox::StandardButton(box.exec());
    }

    SaveAnswer saveFile(QWidget* parent, const SaveRequest& request) override
    {
        QFileDialog dialog(parent, request.title, request.folder);
        AddSamplesShortcut(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the callers ask themselves
        const QStringList filters = NameFilters(request.filter);
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex - 1));
        // A name typed without an extension gets the one of the type chosen in the dialog.
        dialog.setDefaultSuffix(request.defaultExt);
        if (!request.filter.isEmpty()) {
            const QString chosen = FilterExtension(request.filter, request.filterIndex);
            if (!chosen.isEmpty())
                dialog.setDefaultSuffix(chosen);
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& name) {
                const QString extension = FilterExtension(request.filter, int(filters.indexOf(name)) + 1);
                if (!extension.isEmpty())
                    dialog.setDefaultSuffix(extension);
            });
        }
        dialog.selectFile(request.defaultName);
        SaveAnswer answer;
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return answer;
        answer.accepted = true;
        answer.path = dialog.selectedFiles().first();
        answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (answer.filterIndex < 1)
            answer.filterIndex = 1;
        return answer;
    }

    QString openFile(QWidget* parent, const OpenRequest& request) override
    {
        QFileDialog dialog(parent, request.title, request.folder);
        AddSamplesShortcut(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(NameFilters(request.filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }

    void beep() override { QApplication::beep(); }
};

DialogService* installed = nullptr;

}  // namespace

void AddSamplesShortcut(QFileDialog& dialog)
{
    const QUrl samples = QUrl::fromLocalFile(SamplesFolder());
    QList<QUrl> places = dialog.sidebarUrls();
    if (!places.contains(samples))
        places.append(samples);
    dialog.setSidebarUrls(places);
}

DialogService& Dialogs()
{
    static RealDialogs real;
    return installed != nullptr ? *installed : real;
}

void SetDialogs(DialogService* service)
{
    installed = service;
}

QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << QStringLiteral("%1 (%2)").arg(parts[i].section(QLatin1Char('('), 0, 0).trimmed(), parts[i + 1]);
    return result;
}

QString FilterExtension(const QString& filter, int index)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    const int mask = 2 * index - 1;
    if (index < 1 || mask >= parts.size())
        return QString();
    const QString pattern = parts[mask].trimmed();
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern == QStringLiteral("*.*"))
        return QString();
    return pattern.mid(2);
}

DialogService::SaveAnswer SettleSaveType(DialogService::SaveAnswer answer, const QString& filter)
{
    if (!answer.accepted || answer.path.isEmpty())
        return answer;
    const QString suffix = QFileInfo(answer.path).suffix();
    const int entries = int(filter.split(QLatin1Char('|')).size() / 2);
    for (int index = 1; index <= entries && !suffix.isEmpty(); ++index) {
        if (suffix.compare(FilterExtension(filter, index), Qt::CaseInsensitive) == 0) {
            answer.filterIndex = index;
            return answer;
        }
    }
    const QString extension = FilterExtension(filter, answer.filterIndex);
    if (!extension.isEmpty())
        answer.path += QLatin1Char('.') + extension;
    return answer;
}

namespace {

QHash<QString, QString>& SaveFolders()
{
    static QHash<QString, QString> folders;  // kind of file -> folder
    return folders;
}

const QString kCitiesKind = QStringLiteral("cities");

}  // namespace

QString FileKind(const QString& extension)
{
    static const QStringList cities{QStringLiteral("mst"), QStringLiteral("tsp"), QStringLiteral("tour")};
    static const QStringList pictures{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("svg"),
                                      QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif")};
    const QString lower = extension.toLower();
    if (cities.contains(lower))
        return kCitiesKind;
    if (pictures.contains(lower))
        return QStringLiteral("picture");
    return lower;
}

QString LastSaveFolder(const QString& extension, const QString& fallback)
{
    return SaveFolders().value(FileKind(extension), fallback);
}

void RememberSaveFolder(const QString& path)
{
    const QFileInfo info(path);
    SaveFolders().insert(FileKind(info.suffix()), info.absolutePath());
}

QString StartFolder(const QString& extension)
{
    const bool cities = FileKind(extension) == kCitiesKind;
    return LastSaveFolder(extension, cities ? SamplesFolder() : QDir::homePath());
}

QString SaveStartFolder(const QString& extension)
{
    const QString last = LastSaveFolder(extension, QDir::homePath());
    // The samples come with the program (read-only once installed): a save after opening one
    // starts in the home folder instead.
    if (QDir(last) == QDir(SamplesFolder()) || !QFileInfo(last).isWritable())
        return QDir::homePath();
    return last;
}

void ForgetSaveFolders()
{
    SaveFolders().clear();
}

QProgressDialog* NewModalProgress(QWidget* parent, const QString& title, int maximum)
{
    auto* progress = new QProgressDialog(QString(), QStringLiteral("Cancel"), 0, maximum, parent);
    progress->setWindowTitle(title);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->show();
    return progress;
}
