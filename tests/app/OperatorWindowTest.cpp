// The operator window steps through the steps the engine's operator recorded.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ScriptedRandom.h"
#include "app/OperatorWindow.h"
#include "engine/TracedOperators.h"

namespace tessera {
namespace {

// OX on the eight-city example, cut at 3 and 6: a draw, then each child's segment and five cities.
OperatorTrace ExampleTrace()
{
    RandomSource source;
    ScriptedRandom script({3, 6}, source);
    OperatorTrace trace;
    TraceCrossoverOX(std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8}, std::vector<int16_t>{3, 7, 5, 1, 6, 8, 2, 4}, source,
                     trace);
    return trace;
}

std::vector<QPointF> EightCities()
{
    return {{10, 500}, {300, 80}, {620, 900}, {910, 130}, {450, 450}, {70, 880}, {800, 620}, {230, 260}};
}

TEST(OperatorWindow, StepsForwardAndBackWithTheCommandsThatApply)
{
    const OperatorTrace trace = ExampleTrace();
    OperatorWindow window(QStringLiteral("OX"), EightCities(), {{1, 2, 3, 4, 5, 6, 7, 8}, {3, 7, 5, 1, 6, 8, 2, 4}},
                          trace);
    ASSERT_EQ(window.StepCount(), 13);
    EXPECT_EQ(window.Counter->text(), QStringLiteral("Step 1 of 13"));
    EXPECT_FALSE(window.BackButton->isEnabled());
    EXPECT_FALSE(window.RestartButton->isEnabled());
    EXPECT_TRUE(window.NextButton->isEnabled());
    EXPECT_EQ(window.Sentence->text().toStdString(), trace.Steps()[0].text);

    window.NextButton->click();
    window.NextButton->click();
    EXPECT_EQ(window.Counter->text(), QStringLiteral("Step 3 of 13"));
    EXPECT_EQ(window.Sentence->text().toStdString(), trace.Steps()[2].text);
    // City 2 went to position 6: the child's string has it highlighted, and parent 2's (where it
    // stands at position 6) too.
    EXPECT_TRUE(window.GeneStrings[2]->text().contains(QStringLiteral("<b>2</b>")));
    EXPECT_TRUE(window.GeneStrings[1]->text().contains(QStringLiteral("<b>2</b>")));
    window.BackButton->click();
    EXPECT_EQ(window.Counter->text(), QStringLiteral("Step 2 of 13"));

    while (window.NextButton->isEnabled())
        window.NextButton->click();
    EXPECT_EQ(window.Step(), 12);
    EXPECT_FALSE(window.PlayButton->isEnabled());
    // The last step shows the second child as the operator finished it.
    EXPECT_TRUE(window.GeneStrings[2]->text().contains(QStringLiteral("3&nbsp;&nbsp;4&nbsp;&nbsp;<span")));

    window.RestartButton->click();
    EXPECT_EQ(window.Step(), 0);
    window.PlayButton->click();
    EXPECT_TRUE(window.Playing());
    EXPECT_EQ(window.PlayButton->text(), QStringLiteral("Pause"));
    window.PlayButton->click();
    EXPECT_FALSE(window.Playing());
}

TEST(OperatorWindow, ATraceWithoutStepsShowsNone)
{
    OperatorWindow window(QStringLiteral("OX"), EightCities(), {{1, 2, 3, 4, 5, 6, 7, 8}}, OperatorTrace());
    EXPECT_EQ(window.Counter->text(), QStringLiteral("No steps"));
    EXPECT_FALSE(window.NextButton->isEnabled());
    EXPECT_FALSE(window.PlayButton->isEnabled());
    window.PlayButton->click();
    EXPECT_FALSE(window.Playing());
}

}  // namespace
}  // namespace tessera
