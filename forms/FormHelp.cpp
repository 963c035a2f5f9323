#include "forms/FormHelp.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "services/Dialogs.h"

QString HelpFilePath()
{
    const QVariant configured = QCoreApplication::instance() != nullptr
                                    ? QCoreApplication::instance()->property("helpFile")
                                    : QVariant();
    if (configured.isValid() && !configured.toString().isEmpty())
        return configured.toString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Tehelp.hlp");
}

void ShowHelpTopic(QWidget* parent, int context)
{
    const QString path = HelpFilePath();
    if (!QFileInfo::exists(path)) {
        Dialogs().message(parent, QMessageBox::Information, QStringLiteral("Help"),
                          QStringLiteral("No help file %1 for help topic %2.").arg(path).arg(context),
                          QMessageBox::Ok);
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(QStringLiteral("topic%1").arg(context));
    QDesktopServices::openUrl(url);
}
