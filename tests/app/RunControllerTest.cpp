#include <QApplication>
#include <QMdiArea>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

#include "AnsweringDialogs.h"
#include "app/RunController.h"
#include "app/UnitTest.h"

namespace {

using State = RunController::CommandState;
using Event = RunController::CommandEvent;

constexpr State AllStates[] = {State::AfterStartUp, State::ReadySingle, State::ReadyTest,
                               State::Running,      State::Stepping,    State::TestSeries};

// The window a controller works in, reduced to what it asks of one: panels that keep their
// texts and an area for the views.
class RecordingFrame : public RunFrame {
public:
    RecordingFrame() : area_(new QMdiArea(&window_)) {}
    QWidget* FrameWidget() override { return &window_; }
    QMdiArea* MdiArea() const override { return area_; }
    void SetStatusText(int panel, const QString& text) override { panels_[size_t(panel)] = text; }
    QString StatusText(int panel) const override { return panels_[size_t(panel)]; }
    void LayOutViews() override {}
    void CommandStateChanged() override {}

private:
    QWidget window_;
    QMdiArea* area_;
    std::array<QString, 3> panels_;
};

// Runs an action on the first pass of the event loop, which the driver makes after each
// generation: how a test clicks from inside a run, as a user would.
void OnFirstPass(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

class RunControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessera::DaneRec& dane = Dane();
        // No views: the controller's own states and commands are under test.
        dane.czylog = dane.czywykline = dane.czywykbar = dane.czytrasa = false;
        dane.Ilemiast = 12;
        dane.Ileosobnikow = 10;
        dane.Warwstrzymania = tessera::StopCondition::Generations;
        dane.Ilepokolen = 5;
        dane.Ileprob = 2;
    }

    tessera::DaneRec& Dane() { return controller.Run().Dane; }
    tessera::PopulacjaRec* Populacja() { return controller.Run().Populacja.get(); }

    // The data form's OK: a run set up, then the form closed.
    void ConfirmForm(bool tests)
    {
        Dane().czytesty = tests;
        controller.SetUpRun(Dane());
        controller.FormClosed();
    }

    AnsweringDialogs dialogs;
    RecordingFrame frame;
    RunController controller{frame};
};

// ---- The state machine ----------------------------------------------------------------------

// Each event moves exactly one state (FormClosed excepted): from `from` to `to`. In any other
// state the event changes nothing, so a click that arrives late cannot start a second run.
struct Move {
    Event event;
    State from;
    State to;
};

void PrintTo(const Move& move, std::ostream* out)
{
    *out << "event " << int(move.event) << " from state " << int(move.from) << " to " << int(move.to);
}

class CommandStateMove : public ::testing::TestWithParam<Move> {};

TEST_P(CommandStateMove, MovesOneStateAndLeavesTheOthers)
{
    const Move move = GetParam();
    for (const bool tests : {false, true})
        for (const State state : AllStates)
            EXPECT_EQ(RunController::NextState(state, move.event, tests), state == move.from ? move.to : state)
                << "from state " << int(state) << (tests ? " in test mode" : "");
}

INSTANTIATE_TEST_SUITE_P(Events, CommandStateMove,
                         ::testing::Values(Move{Event::RunBegun, State::ReadySingle, State::Running},
                                           Move{Event::Paused, State::Running, State::ReadySingle},
                                           Move{Event::RunEnded, State::Running, State::ReadySingle},
                                           Move{Event::StepBegun, State::ReadySingle, State::Stepping},
                                           Move{Event::StepEnded, State::Stepping, State::ReadySingle},
                                           Move{Event::SeriesBegun, State::ReadyTest, State::TestSeries},
                                           Move{Event::SeriesEnded, State::TestSeries, State::ReadyTest}));

TEST(CommandStateMachine, ClosingTheFormChoosesTheModeFromTheRecord)
{
    for (const State state : AllStates) {
        EXPECT_EQ(RunController::NextState(state, Event::FormClosed, false), State::ReadySingle);
        EXPECT_EQ(RunController::NextState(state, Event::FormClosed, true), State::ReadyTest);
    }
}

// ---- The commands ---------------------------------------------------------------------------

TEST_F(RunControllerTest, BeforeAnyFormNothingCanBeDriven)
{
    EXPECT_EQ(controller.State(), State::AfterStartUp);
    EXPECT_TRUE(controller.NoRunYet());
    EXPECT_FALSE(controller.RunLost());
    controller.StartClick();
    controller.Step();
    EXPECT_EQ(controller.State(), State::AfterStartUp);
    EXPECT_EQ(Populacja(), nullptr);
}

TEST_F(RunControllerTest, ClosedFormReadiesTheModeTheRecordAsksFor)
{
    struct Case {
        bool tests;
        State ready;
        QString panel2;
    };
    for (const Case& c : {Case{false, State::ReadySingle, QString()}, Case{true, State::ReadyTest, "Trial : 0"}}) {
        frame.SetStatusText(2, QString());
        ConfirmForm(c.tests);
        EXPECT_EQ(controller.State(), c.ready);
        EXPECT_FALSE(controller.NoRunYet());
        EXPECT_EQ(frame.StatusText(2), c.panel2);
    }
}

TEST_F(RunControllerTest, StartRunsToTheStopConditionAndIsReadyAgain)
{
    ConfirmForm(false);
    State during = State::AfterStartUp;
    OnFirstPass([&] { during = controller.State(); });
    controller.StartClick();
    EXPECT_EQ(during, State::Running);
    EXPECT_EQ(controller.State(), State::ReadySingle);
    EXPECT_EQ(Populacja()->View().Pokolenie, 5);
    EXPECT_EQ(frame.StatusText(0), "Finished: 5 generations done");
}

TEST_F(RunControllerTest, StartDuringARunPausesItAndTheNextStartGoesOn)
{
    ConfirmForm(false);
    Dane().Ilepokolen = 1000000;
    OnFirstPass([&] { controller.StartClick(); });
    controller.StartClick();
    EXPECT_EQ(controller.State(), State::ReadySingle);
    const int64_t pausedAt = Populacja()->View().Pokolenie;
    EXPECT_LT(pausedAt, 1000);
    EXPECT_EQ(frame.StatusText(0), QStringLiteral("  Paused at generation %1").arg(pausedAt));

    // The next Start continues the same population from where it stopped.
    const tessera::PopulacjaRec* paused = Populacja();
    OnFirstPass([&] { controller.StartClick(); });
    controller.StartClick();
    EXPECT_EQ(Populacja(), paused);
    EXPECT_GT(Populacja()->View().Pokolenie, pausedAt);
}

// While the driver is inside a generation, the commands that would rebuild or re-enter the run
// do nothing: the run keeps its population and goes on.
TEST_F(RunControllerTest, StepAndReloadWaitWhileARunIsInProgress)
{
    ConfirmForm(false);
    Dane().Ilepokolen = 1000000;
    const tessera::PopulacjaRec* running = Populacja();
    State afterStep = State::AfterStartUp;
    OnFirstPass([&] {
        const int64_t before = Populacja()->View().Pokolenie;
        controller.Step();
        controller.Reload();
        afterStep = controller.State();
        EXPECT_EQ(Populacja(), running);
        EXPECT_EQ(Populacja()->View().Pokolenie, before);
        controller.StartClick();  // pause, so the run ends
    });
    controller.StartClick();
    EXPECT_EQ(afterStep, State::Running);
    EXPECT_EQ(Populacja(), running);
}

TEST_F(RunControllerTest, StepRunsOneGenerationAndSaysWhere)
{
    ConfirmForm(false);
    State during = State::AfterStartUp;
    OnFirstPass([&] {
        during = controller.State();
        controller.StartClick();  // a full run is not started inside a step
    });
    controller.Step();
    EXPECT_EQ(during, State::Stepping);
    EXPECT_EQ(controller.State(), State::ReadySingle);
    EXPECT_EQ(Populacja()->View().Pokolenie, 1);
    EXPECT_EQ(frame.StatusText(0), "  Stepped to generation 1");
    controller.Step();
    EXPECT_EQ(Populacja()->View().Pokolenie, 2);
}

TEST_F(RunControllerTest, ReloadSetsTheRunUpAgainFromGenerationZero)
{
    ConfirmForm(false);
    controller.StartClick();
    ASSERT_EQ(Populacja()->View().Pokolenie, 5);
    controller.Reload();
    ASSERT_NE(Populacja(), nullptr);
    EXPECT_EQ(Populacja()->View().Pokolenie, 0);
    EXPECT_EQ(frame.StatusText(1), "0");
    EXPECT_EQ(controller.State(), State::ReadySingle);
}

TEST_F(RunControllerTest, StartInTestModeRunsEveryTrialAndIsReadyAgain)
{
    ConfirmForm(true);
    State during = State::AfterStartUp;
    OnFirstPass([&] { during = controller.State(); });
    controller.StartClick();
    EXPECT_EQ(during, State::TestSeries);
    EXPECT_EQ(controller.State(), State::ReadyTest);
    EXPECT_EQ(controller.TrialIndex, 2);
    EXPECT_EQ(frame.StatusText(0), "Finished: 2 trials done");
    EXPECT_EQ(frame.StatusText(2), "Trial : 0");
    // The results window shows without holding the program: the series has ended under it.
    ASSERT_NE(controller.LastResults, nullptr);
    EXPECT_TRUE(controller.LastResults->isVisible());
    EXPECT_FALSE(controller.LastResults->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RunControllerTest, StartDuringASeriesStopsIt)
{
    ConfirmForm(true);
    Dane().Ilepokolen = 1000000;
    OnFirstPass([&] { controller.StartClick(); });
    controller.StartClick();
    EXPECT_EQ(controller.State(), State::ReadyTest);
    EXPECT_EQ(frame.StatusText(0), "  Tests stopped");
    EXPECT_TRUE(dialogs.Shown("Testing has been canceled.\n None results shown"));
}

}  // namespace
