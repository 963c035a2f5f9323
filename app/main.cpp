#include <QApplication>

#include "app/Main.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TMainForm::SetApplicationTitle(QStringLiteral("TE"));
    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
