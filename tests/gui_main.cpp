#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "views/PictureFiles.h"

// GUI tests need one application object for the whole run.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Without a session's runtime folder Qt makes one in the temporary folder and leaves it there.
    const QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Settings the program keeps between starts (the recent files) stay in the test's own folder.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // A picture's size is answered with the size offered: no test waits for a person.
    SetPictureSizeAnswer([](QSize offered) { return std::optional<QSize>(offered); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
