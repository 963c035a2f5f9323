#include "services/Dialogs.h"

#include <QApplication>
#include <QFileDialog>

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
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the callers ask themselves
        const QStringList filters = NameFilters(request.filter);
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex - 1));
        dialog.setDefaultSuffix(request.defaultExt);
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
        return QFileDialog::getOpenFileName(parent, request.title, request.folder,
                                            NameFilters(request.filter).join(QStringLiteral(";;")));
    }

    void beep() override { QApplication::beep(); }
};

DialogService* installed = nullptr;

}  // namespace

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
