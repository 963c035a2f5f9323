#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "problem/Choices.h"
#include "run/RunSetup.h"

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
    {"TooManyCities", [](DaneRec& d) { d.Ilemiast = 32768; }, DaneField::Ilemiast,
     "Cities number <= 32767 for the classic GA; the EAX GA takes up to 1000000 cities"},
    {"TooManyCitiesForEax", [](DaneRec& d) { d.algorithm = Algorithm::Eax; d.Warwstrzymania = StopCondition::Converged; d.Ilemiast = 1000001; },
     DaneField::Ilemiast, "Cities number <= 1000000 for the EAX GA"},
    {"MutationAboveOne", [](DaneRec& d) { d.Prawmutacji = 1.5; }, DaneField::Prawmutacji, "Mutation probability <0..1>"},
    {"CrossoverNotANumber", [](DaneRec& d) { d.Prawkrzyz = std::nan(""); }, DaneField::Prawkrzyz,
     "Crossover probability <0..1>"},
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
    {"EaxWithDefaults", [](DaneRec& d) { d.algorithm = Algorithm::Eax; }, DaneField::None, ""},
    {"EaxWithOrdinal", [](DaneRec& d) { d.algorithm = Algorithm::Eax; d.Kodowanie = Representation::Ordinal; },
     DaneField::Algorithm, "The EAX GA works on the path representation"},
    {"EaxWithNoChildren", [](DaneRec& d) { d.algorithm = Algorithm::Eax; d.eaxChildren = 0; }, DaneField::EaxChildren,
     "Children per pair 1..1000"},
    {"EaxConverged", [](DaneRec& d) { d.algorithm = Algorithm::Eax; d.Warwstrzymania = StopCondition::Converged; },
     DaneField::None, ""},
    {"ClassicConverged", [](DaneRec& d) { d.Warwstrzymania = StopCondition::Converged; }, DaneField::Algorithm,
     "The stop on convergence goes with the EAX GA"},
    {"UnknownAlgorithm", [](DaneRec& d) { d.algorithm = Algorithm{5}; }, DaneField::Algorithm, "Unknown algorithm"},
    // The classic GA ignores the EAX GA's settings.
    {"ClassicWithNoChildren", [](DaneRec& d) { d.eaxChildren = 0; }, DaneField::None, ""},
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

// The core's own door: the set-up refuses a record that CheckDane refuses, with the same message
// and leaving no run, and sets up one that it takes. The city file's rules are left out: the
// set-up reports what it finds as it reads the file.
class BuildRunDoor : public ::testing::TestWithParam<RuleCase> {};

TEST_P(BuildRunDoor, RefusesWhatTheFormRefusesInItsWords)
{
    test::RecordingHost host;
    RunState run(host);
    GetParam().change(run.Dane);
    const bool built = BuildRun(run);
    EXPECT_EQ(built, GetParam().field == DaneField::None);
    if (built)
        return;
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(host.messages[0].text, GetParam().message);
    EXPECT_FALSE(run.Populacja);
    EXPECT_EQ(host.populationsConstructed, 0);
}

std::vector<RuleCase> RulesOfTheRecord()
{
    std::vector<RuleCase> rules;
    for (const RuleCase& rule : kRules)
        if (rule.field != DaneField::Plikmiast)
            rules.push_back(rule);
    return rules;
}

INSTANTIATE_TEST_SUITE_P(Rules, BuildRunDoor, ::testing::ValuesIn(RulesOfTheRecord()),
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
    EXPECT_EQ(names(OperatorKind::Crossover, Representation::Path), "0OX;1CX;2PMX;3heuristic (Grefenstette);4ERX (edge recombination);");
    EXPECT_EQ(names(OperatorKind::Mutation, Representation::Path), "0Inversion;1Transposition;2Insertion;");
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
    EXPECT_EQ(FindOperator(OperatorKind::Crossover, Representation::Path, std::string("erx"))->value, 4);
    EXPECT_EQ(FindOperator(OperatorKind::Crossover, Representation::Ordinal, std::string("erx")), nullptr);
    EXPECT_EQ(FindOperator(OperatorKind::Crossover, Representation::Rcd, 1), nullptr);
    EXPECT_EQ(FindOperator(OperatorKind::Crossover, Representation::Path, std::string("classic")), nullptr);
    EXPECT_EQ(FindOperator(OperatorKind::Mutation, Representation::Ordinal, std::string("classic"))->value, 0);
}

// Every kind's values are distinct, every row has its three names, and a value and a command-line
// name find the same row.
TEST(ChoiceTable, EachKindNamesItsValuesOnce)
{
    for (const ChoiceKind kind : {ChoiceKind::Algorithm, ChoiceKind::Fitness, ChoiceKind::Optimisation,
                                  ChoiceKind::InitialTours, ChoiceKind::DataSource, ChoiceKind::Stop,
                                  ChoiceKind::EaxSelection}) {
        const std::vector<const ChoiceName*> rows = ChoicesOf(kind);
        ASSERT_GE(rows.size(), 2u);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->value, int32_t(i)) << rows[i]->cliName;  // the form lists by stored value
            EXPECT_GT(std::string(rows[i]->formName).size(), 0u);
            EXPECT_EQ(FindChoice(kind, rows[i]->value), rows[i]);
            EXPECT_EQ(FindChoice(kind, std::string(rows[i]->cliName)), rows[i]);
        }
    }
    EXPECT_EQ(FindChoice(ChoiceKind::Stop, 7), nullptr);
    EXPECT_STREQ(ChoiceLogName(ChoiceKind::Optimisation, 9), "");
}

TEST(ChoiceTable, StoredNumbersAndLogLabelsStayAsTheyWere)
{
    EXPECT_STREQ(ChoiceLogName(ChoiceKind::Optimisation, Index(Optimisation::Local)), " Local ");
    EXPECT_STREQ(ChoiceLogName(ChoiceKind::InitialTours, Index(InitialTours::ClosestNeighbour)), " Closest neighbour");
    EXPECT_STREQ(ChoiceLogName(ChoiceKind::Fitness, Index(FitnessType::MaxLengthMinusLength)), " MaxLength-Length");
    EXPECT_STREQ(ChoiceLogName(ChoiceKind::DataSource, Index(DataSource::File)), " From file ");
    EXPECT_FALSE(Offers(*FindChoice(ChoiceKind::Stop, Index(StopCondition::Converged)), Algorithm::Classic));
    EXPECT_TRUE(Offers(*FindChoice(ChoiceKind::Stop, Index(StopCondition::Converged)), Algorithm::Eax));
}

// A best known length above the instance's optimal tour would give a negative gap.
TEST(CheckDaneBestKnown, IsRefusedAboveTheOptimalTourNextToTheInstance)
{
    const std::pair<double, std::string> cases[] = {
        {7542.0, ""},
        {7000.0, ""},
        {7542.5, "Best known length <= 7542 (the optimal tour file)"},
        {1e9, "Best known length <= 7542 (the optimal tour file)"},
    };
    for (const auto& [length, message] : cases) {
        DaneRec d;
        d.Zrdanych = DataSource::File;
        d.Plikmiast = std::string(TESSERA_TSPLIB_DIR) + "/berlin52.tsp";
        d.bestKnownLength = length;
        const DaneProblem problem = CheckDane(d);
        EXPECT_EQ(problem.message, message) << length;
        EXPECT_EQ(problem.field, message.empty() ? DaneField::None : DaneField::BestKnownLength);
    }
}

}  // namespace
}  // namespace tessera
