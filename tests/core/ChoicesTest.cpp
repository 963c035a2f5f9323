#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "problem/Choices.h"

namespace tessera {
namespace {

struct RuleCase {
    const char* name;
    std::function<void(DaneRec&)> change;
    DaneField field;
    std::string message;
};

class CheckDaneRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CheckDaneRule, NamesTheBrokenRuleAndItsField)
{
    DaneRec d;
    GetParam().change(d);
    const DaneProblem problem = CheckDane(d);
    EXPECT_EQ(problem.field, GetParam().field);
    EXPECT_EQ(problem.message, GetParam().message);
    EXPECT_FALSE(problem.cityFileError);
}

const RuleCase kRules[] = {
    {"Defaults", [](DaneRec&) {}, DaneField::None, ""},
    {"OneIndividual", [](DaneRec& d) { d.Ileosobnikow = 1; }, DaneField::Ileosobnikow, "Amount of individual > 1"},
    {"TooManyIndividuals", [](DaneRec& d) { d.Ileosobnikow = 32768; }, DaneField::Ileosobnikow,
     "Amount of individual <= 32767"},
    {"OneCity", [](DaneRec& d) { d.Ilemiast = 1; }, DaneField::Ilemiast, "Cities number > 1"},
    {"TooManyCities", [](DaneRec& d) { d.Ilemiast = 32768; }, DaneField::Ilemiast, "Cities number <= 32767"},
    {"MutationAboveOne", [](DaneRec& d) { d.Prawmutacji = 1.5; }, DaneField::Prawmutacji, "Probability <0..1>"},
    {"CrossoverNotANumber", [](DaneRec& d) { d.Prawkrzyz = std::nan(""); }, DaneField::Prawkrzyz,
     "Probability <0..1>"},
    {"NoGenerations", [](DaneRec& d) { d.Ilepokolen = 0; }, DaneField::Ilepokolen, "Generation's number>0"},
    {"NoGenerationsWithoutImprovement", [](DaneRec& d) { d.Ilepokolenbezpopr = 0; },
     DaneField::Ilepokolenbezpopr, "Generation's number >0"},
    {"NoTrials", [](DaneRec& d) { d.Ileprob = 0; }, DaneField::Ileprob, "Trial number >0"},
    {"TooManyTrials", [](DaneRec& d) { d.Ileprob = 100001; }, DaneField::Ileprob, "Trial number <= 100000"},
    // Of several broken rules, the later one in the form's order is reported.
    {"OneIndividualAndOneCity", [](DaneRec& d) { d.Ileosobnikow = 1; d.Ilemiast = 1; }, DaneField::Ilemiast,
     "Cities number > 1"},
    {"OneCityAndNoTrials", [](DaneRec& d) { d.Ilemiast = 1; d.Ileprob = -3; }, DaneField::Ileprob,
     "Trial number >0"},
    {"PmxWithOrdinal", [](DaneRec& d) { d.Kodowanie = Representation::Ordinal; d.Typkrzyz = CrossoverType::PMX; },
     DaneField::Typkrzyz, "Crossover type does not go with the representation"},
    {"TranspositionWithRcd",
     [](DaneRec& d) { d.Kodowanie = Representation::Rcd; d.Typmutacji = MutationType::Transposition; },
     DaneField::Typmutacji, "Mutation type does not go with the representation"},
    {"MissingCityFile", [](DaneRec& d) { d.Zrdanych = DataSource::File; d.Plikmiast = "/nonexistent/x.mst"; },
     DaneField::Plikmiast, "The file /nonexistent/x.mst cannot be read: No such file or directory."},
    {"NoCityFileNamed", [](DaneRec& d) { d.Zrdanych = DataSource::File; }, DaneField::Plikmiast,
     "Wrong File Format *.mst"},
    {"UnknownSelection", [](DaneRec& d) { d.selection = SelectionScheme{3}; }, DaneField::Selection,
     "Selection: roulette, tournament or ranking"},
    {"TournamentOfOne", [](DaneRec& d) { d.selection = SelectionScheme::Tournament; d.tournamentSize = 1; },
     DaneField::TournamentSize, "Tournament size <2..10>"},
    {"TournamentOfEleven", [](DaneRec& d) { d.selection = SelectionScheme::Tournament; d.tournamentSize = 11; },
     DaneField::TournamentSize, "Tournament size <2..10>"},
    {"TournamentOfTen", [](DaneRec& d) { d.selection = SelectionScheme::Tournament; d.tournamentSize = 10; },
     DaneField::None, ""},
    {"RankingBelowOne", [](DaneRec& d) { d.selection = SelectionScheme::Ranking; d.selectionPressure = 0.99; },
     DaneField::SelectionPressure, "Selection pressure <1..2>"},
    {"RankingPressureNotANumber",
     [](DaneRec& d) { d.selection = SelectionScheme::Ranking; d.selectionPressure = std::nan(""); },
     DaneField::SelectionPressure, "Selection pressure <1..2>"},
    {"RankingAtTwo", [](DaneRec& d) { d.selection = SelectionScheme::Ranking; d.selectionPressure = 2.0; },
     DaneField::None, ""},
    // The setting of a scheme not chosen is not looked at.
    {"RouletteWithAnyTournamentSize", [](DaneRec& d) { d.tournamentSize = 0; d.selectionPressure = 5; },
     DaneField::None, ""},
    // A wrong selection setting is reported before every other rule.
    {"TournamentOfOneAndOneCity",
     [](DaneRec& d) { d.selection = SelectionScheme::Tournament; d.tournamentSize = 1; d.Ilemiast = 1; },
     DaneField::TournamentSize, "Tournament size <2..10>"},
};

INSTANTIATE_TEST_SUITE_P(Rules, CheckDaneRule, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OperatorTable, EachRepresentationOffersItsOperatorsInListOrder)
{
    auto names = [](OperatorKind kind, Representation r) {
        std::string list;
        for (const OperatorName& op : Operators())
            if (op.kind == kind && Offers(op, r))
                list += std::to_string(op.value) + op.formName + ";";
        return list;
    };
    EXPECT_EQ(names(OperatorKind::Crossover, Representation::Path), "0OX;1CX;2PMX;3heuristic(Grefenstette);");
    EXPECT_EQ(names(OperatorKind::Mutation, Representation::Path), "0Inversion;1Transposition;");
    for (const Representation r : {Representation::Ordinal, Representation::Rcd}) {
        EXPECT_EQ(names(OperatorKind::Crossover, r), "0Classic;");
        EXPECT_EQ(names(OperatorKind::Mutation, r), "0Classic;");
    }
    EXPECT_EQ(names(OperatorKind::Crossover, Representation{7}), "");
    for (const Representation r : {Representation::Path, Representation::Ordinal, Representation::Rcd})
        EXPECT_EQ(names(OperatorKind::Selection, r), "0Roulette;1Tournament;2Linear ranking;");
}

TEST(OperatorTable, SelectionTextNamesTheSchemeWithItsSetting)
{
    DaneRec d;
    d.tournamentSize = 3;
    d.selectionPressure = 1.75;
    EXPECT_EQ(SelectionText(d), "Roulette");
    d.selection = SelectionScheme::Tournament;
    EXPECT_EQ(SelectionText(d), "Tournament, size 3");
    d.selection = SelectionScheme::Ranking;
    EXPECT_EQ(SelectionText(d), "Linear ranking, pressure 1.75");
    EXPECT_EQ(FindOperator(OperatorKind::Selection, Representation::Rcd, std::string("ranking"))->value, 2);
}

TEST(OperatorTable, FindsOperatorsByNumberAndByCommandLineName)
{
    EXPECT_STREQ(FindOperator(OperatorKind::Crossover, Representation::Path, 3)->logName, "Heuristic");
    EXPECT_EQ(FindOperator(OperatorKind::Crossover, Representation::Rcd, 1), nullptr);
    EXPECT_EQ(FindOperator(OperatorKind::Crossover, Representation::Path, std::string("classic")), nullptr);
    EXPECT_EQ(FindOperator(OperatorKind::Mutation, Representation::Ordinal, std::string("classic"))->value, 0);
}

}  // namespace
}  // namespace tessera
