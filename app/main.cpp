#include <QApplication>
#include <clocale>

#include "app/Main.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt takes the user's locale for the C library too; reports and exports write numbers
    // with a decimal point whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    TMainForm::SetApplicationTitle(QStringLiteral("TE"));
    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
