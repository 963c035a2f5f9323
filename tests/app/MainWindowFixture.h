#pragma once
// The main window as the user finds it after start-up, with every dialog answered at once. Its
// tests are split by the class whose behaviour they check: MainWindowTest.cpp (TMainForm),
// RunCommandsTest.cpp (RunController driven through the window) and QtHostTest.cpp (QtHost).
//
// Everything here sits in an anonymous namespace, as AnsweringDialogs does: each test file has
// its own copy of the fixture, so each file names its suite after the class it tests rather
// than sharing one suite name across files.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "AnsweringDialogs.h"
#include "app/Main.h"
#include "forms/Formularz.h"

namespace {

using State = RunController::CommandState;

// Calls an action on every pass of the event loop: the driver makes one pass after each
// generation, so this is how a test acts from inside a run, as a user would.
class EveryPass {
public:
    explicit EveryPass(std::function<void()> action) : action_(std::move(action))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { action_(); });
        timer_.start(0);
    }

private:
    QTimer timer_;
    std::function<void()> action_;
};

// A city file whose line holds three numbers: the reader stops on a conversion error.
inline QString BadCityFile(const QTemporaryDir& folder)
{
    const QString path = folder.filePath("bad.mst");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("1 2 3\n") != 6)
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// What the commands look like at one moment.
struct Controls {
    State state;
    bool newOn;
    bool startOn;
    int startImage;
    bool stepOn;
    bool reloadOn;
    QString title;
    QString panel0;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TMainForm::SetApplicationTitle(QStringLiteral("no run yet"));
        ForgetSaveFolders();  // each test starts as the program does
        main = std::make_unique<TMainForm>();
        main->show();
        Dane().Warwstrzymania = tessera::StopCondition::Generations;
        Dane().Ilepokolen = 5;
    }
    void TearDown() override
    {
        main.reset();
    }

    tessera::DaneRec& Dane() { return main->Controller().Run().Dane; }
    tessera::PopulacjaRec* Populacja() { return main->Controller().Run().Populacja.get(); }

    // New Form, closed at once with Cancel: the commands become available without a run.
    void CancelDataForm()
    {
        QTimer::singleShot(0, [] {
            if (auto* form = qobject_cast<TFormularzForm*>(QApplication::activeModalWidget()))
                form->reject();
        });
        main->ToolButton9->trigger();
    }
    // The state after the user confirmed the data form as it is.
    void ReadyWithRun()
    {
        CancelDataForm();
        main->Controller().Reload();
        ASSERT_NE(Populacja(), nullptr);
    }

    Controls Look() const
    {
        return {main->Controller().State(),
                main->ToolButton9->isEnabled() && main->FileFormItem->isEnabled() && main->FileOpenParamsItem->isEnabled(),
                main->ToolButton4->isEnabled(),
                main->StartImage(),
                main->ToolButton1->isEnabled(),
                main->ToolButton2->isEnabled(),
                TMainForm::ApplicationTitle(),
                main->StatusText(0)};
    }

    AnsweringDialogs dialogs;
    std::unique_ptr<TMainForm> main;
};

}  // namespace
