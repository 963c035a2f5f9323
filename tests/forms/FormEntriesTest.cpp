#include <gtest/gtest.h>

#include "forms/FormEntries.h"
#include "problem/OperatorTypes.h"

namespace {

// The entries of a freshly filled form.
FormEntries DefaultEntries()
{
    const tessera::DaneRec d;
    FormEntries e;
    e.zadanie = d.Zadanie;
    e.kodowanie = tessera::Index(d.Kodowanie);
    e.czytesty = d.czytesty;
    e.ileprob = IntegerText(d.Ileprob);
    e.ileosobnikow = IntegerText(d.Ileosobnikow);
    e.prawkrzyz = RealText(d.Prawkrzyz);
    e.prawmutacji = RealText(d.Prawmutacji);
    e.zrdanych = tessera::Index(d.Zrdanych);
    e.inittrasy = tessera::Index(d.Inittrasy);
    e.ilemiast = IntegerText(d.Ilemiast);
    e.czylog = d.czylog;
    e.czywykline = d.czywykline;
    e.czywykbar = d.czywykbar;
    e.czytrasa = d.czytrasa;
    e.czyonline = d.czyonline;
    e.stopChoice = tessera::Index(d.Warwstrzymania);
    e.ilepokolen = IntegerText(d.Ilepokolen);
    e.ilepokolenbezpopr = IntegerText(d.Ilepokolenbezpopr);
    e.typkrzyz = tessera::Index(d.Typkrzyz);
    e.typmutacji = tessera::Index(d.Typmutacji);
    e.typfitness = tessera::Index(d.Typfitness);
    e.typoptymal = tessera::Index(d.Typoptymal);
    e.czyselekcja = d.czyselekcja;
    e.czypodmiana = d.czypodmiana;
    e.czyscalefitness = d.czyscalefitness;
    e.czykrzyz = d.czykrzyz;
    e.czymutacja = d.czymutacja;
    e.czyzmiennamutacja = d.czyzmiennamutacja;
    e.selection = tessera::Index(d.selection);
    e.tournamentSize = IntegerText(d.tournamentSize);
    e.selectionPressure = RealText(d.selectionPressure);
    return e;
}

TEST(FormEntries, DefaultsReadBackUnchanged)
{
    tessera::DaneRec copy;
    copy.Ilemiast = 99;
    int page = 0;
    FormEntries e = DefaultEntries();
    e.pageIndex = 4;
    const FormVerdict verdict = ValidateEntries(e, copy, page);
    EXPECT_TRUE(verdict.accepted());
    EXPECT_EQ(copy.Ilemiast, 10);
    EXPECT_EQ(copy.Prawkrzyz, 0.6);
    EXPECT_EQ(copy.Prawmutacji, 0.1);
    EXPECT_EQ(page, 4);
}

TEST(FormEntries, NumbersConvertOrNameTheirText)
{
    struct Case {
        QString FormEntries::*field;
        QString text;
        QString error;
    };
    const Case cases[] = {
        {&FormEntries::ileprob, " 7 ", QString()},
        {&FormEntries::prawkrzyz, "0,25", QString()},  // a decimal comma is read as well
        {&FormEntries::prawkrzyz, "1", QString()},
        {&FormEntries::prawmutacji, "0", QString()},
        {&FormEntries::ilemiast, "", "'' is not a valid integer value"},
        {&FormEntries::ilemiast, "2.5", "'2.5' is not a valid integer value"},
        {&FormEntries::ileosobnikow, "99999999999", "'99999999999' is not a valid integer value"},
        {&FormEntries::prawmutacji, "abc", "'abc' is not a valid floating point value"},
        {&FormEntries::prawmutacji, "nan", "Mutation probability <0..1>"},
        {&FormEntries::ilepokolenbezpopr, "1e3", "'1e3' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        FormEntries e = DefaultEntries();
        e.*c.field = c.text;
        tessera::DaneRec copy;
        int page = 0;
        EXPECT_EQ(ValidateEntries(e, copy, page).error, c.error) << c.text.toStdString();
    }
}

// A number that is not a whole number in range is named as such, even when the value an
// earlier OK left in the copy breaks a rule.
TEST(FormEntries, AnEntryThatDoesNotConvertIsReportedOverTheCopysStaleValue)
{
    struct Case {
        QString FormEntries::*field;
        const char* text;
    };
    const Case cases[] = {
        {&FormEntries::ilemiast, "99999999999999999999"},
        {&FormEntries::ilemiast, "12.5"},
        {&FormEntries::ileosobnikow, "2147483648"},
        {&FormEntries::ilepokolen, "-"},
    };
    for (const Case& c : cases) {
        FormEntries e = DefaultEntries();
        e.*c.field = c.text;
        tessera::DaneRec copy;
        copy.Ilemiast = 1;  // what an OK with "1" cities left behind
        copy.Ileosobnikow = 1;
        int page = 0;
        const FormVerdict verdict = ValidateEntries(e, copy, page);
        EXPECT_EQ(verdict.error, QStringLiteral("'%1' is not a valid integer value").arg(c.text)) << c.text;
    }
}

TEST(FormEntries, SizeLimitsFollowTheSixteenBitRows)
{
    struct Case {
        const char* cities;
        const char* individuals;
        QString error;
    };
    const Case cases[] = {
        {"32767", "32767", QString()},
        {"32768", "10", "Cities number <= 32767 for the classic GA; the EAX GA takes up to 1000000 cities"},
        {"10", "32768", "Amount of individual <= 32767"},
        {"1", "40000", "Cities number > 1"},  // the later check is the one reported
    };
    for (const Case& c : cases) {
        FormEntries e = DefaultEntries();
        e.ilemiast = c.cities;
        e.ileosobnikow = c.individuals;
        tessera::DaneRec copy;
        int page = 0;
        EXPECT_EQ(ValidateEntries(e, copy, page).error, c.error) << c.cities << " " << c.individuals;
    }
}

// The results window keeps figures for every trial: an absurd count is refused, not allocated.
TEST(FormEntries, TrialsAreBoundedToAHundredThousand)
{
    const std::pair<const char*, QString> cases[] = {
        {"100000", QString()},
        {"100001", "Trial number <= 100000"},
        {"100000000", "Trial number <= 100000"},
    };
    for (const auto& [trials, error] : cases) {
        FormEntries e = DefaultEntries();
        e.ileprob = trials;
        tessera::DaneRec copy;
        int page = 0;
        EXPECT_EQ(ValidateEntries(e, copy, page).error, error) << trials;
    }
}

// A scheme's setting is read only when that scheme is chosen, so a stray text in the greyed
// edit of another scheme stops nothing.
TEST(FormEntries, TheChosenSchemesSettingIsReadAndChecked)
{
    struct Case {
        tessera::SelectionScheme scheme;
        const char* size;
        const char* pressure;
        QString error;
        FormField field;
    };
    const Case cases[] = {
        {tessera::SelectionScheme::Tournament, "3", "x", QString(), FormField::None},
        {tessera::SelectionScheme::Tournament, "11", "1.5", "Tournament size <2..10>", FormField::TournamentSize},
        {tessera::SelectionScheme::Tournament, "two", "1.5", "'two' is not a valid integer value", FormField::TournamentSize},
        {tessera::SelectionScheme::Ranking, "x", "1,75", QString(), FormField::None},
        {tessera::SelectionScheme::Ranking, "2", "2.5", "Selection pressure <1..2>", FormField::SelectionPressure},
        {tessera::SelectionScheme::Roulette, "", "", QString(), FormField::None},
    };
    for (const Case& c : cases) {
        FormEntries e = DefaultEntries();
        e.selection = tessera::Index(c.scheme);
        e.tournamentSize = c.size;
        e.selectionPressure = c.pressure;
        tessera::DaneRec copy;
        int page = 0;
        const FormVerdict verdict = ValidateEntries(e, copy, page);
        SCOPED_TRACE(std::string(c.size) + " " + c.pressure);
        EXPECT_EQ(verdict.error, c.error);
        EXPECT_EQ(verdict.field, c.field);
        EXPECT_EQ(copy.selection, c.scheme);
        if (c.error.isEmpty() && c.scheme == tessera::SelectionScheme::Tournament) {
            EXPECT_EQ(copy.tournamentSize, 3);
        }
        if (c.error.isEmpty() && c.scheme == tessera::SelectionScheme::Ranking) {
            EXPECT_EQ(copy.selectionPressure, 1.75);
        }
    }
}

TEST(FormEntries, ProbabilitiesAreShownInTheShortestForm)
{
    EXPECT_EQ(RealText(0.6), QStringLiteral("0.6"));
    EXPECT_EQ(RealText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(RealText(1.0), QStringLiteral("1"));
    EXPECT_EQ(RealText(0.123456789), QStringLiteral("0.123456789"));
}

}  // namespace
