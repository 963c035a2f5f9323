#include <gtest/gtest.h>

#include <fstream>

#include "ScopedFolder.h"
#include "problem/Choices.h"
#include "problem/OperatorTypes.h"
#include "problem/ParameterFile.h"

namespace {

using tessera::DaneRec;
using namespace std::string_literals;

// Records that differ from the defaults in every way the file can say.
std::vector<DaneRec> VariedRecords()
{
    DaneRec path;
    path.Ilemiast = 60;
    path.Ileosobnikow = 40;
    path.Typkrzyz = tessera::CrossoverType::PMX;
    path.Typmutacji = tessera::MutationType::Transposition;
    path.Prawkrzyz = 0.85;
    path.Prawmutacji = 0.015625;
    path.czyzmiennamutacja = true;
    path.Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    path.czyscalefitness = false;
    path.Typoptymal = tessera::Optimisation::Local;
    path.Inittrasy = tessera::InitialTours::ClosestNeighbour;
    path.czyselekcja = false;
    path.czykrzyz = false;
    path.czymutacja = false;
    path.czypodmiana = false;
    path.Warwstrzymania = tessera::StopCondition::Generations;
    path.Ilepokolen = 500;
    path.Ilepokolenbezpopr = 77;
    path.czytesty = true;
    path.Ileprob = 5;
    path.fixedSeed = true;
    path.seed = 4294967295u;
    path.bestKnownLength = 7542.5;

    DaneRec codes;
    codes.Kodowanie = tessera::Representation::Rcd;
    codes.Zrdanych = tessera::DataSource::File;
    codes.Plikmiast = "/data/my cities/it's.mst";
    return {path, codes, DaneRec{}};
}

void ExpectSameRun(const DaneRec& a, const DaneRec& b)
{
    EXPECT_EQ(a.Kodowanie, b.Kodowanie);
    EXPECT_EQ(a.Typkrzyz, b.Typkrzyz);
    EXPECT_EQ(a.Typmutacji, b.Typmutacji);
    EXPECT_EQ(a.Prawkrzyz, b.Prawkrzyz);
    EXPECT_EQ(a.Prawmutacji, b.Prawmutacji);
    EXPECT_EQ(a.czyzmiennamutacja, b.czyzmiennamutacja);
    EXPECT_EQ(a.Typfitness, b.Typfitness);
    EXPECT_EQ(a.czyscalefitness, b.czyscalefitness);
    EXPECT_EQ(a.Typoptymal, b.Typoptymal);
    EXPECT_EQ(a.Inittrasy, b.Inittrasy);
    EXPECT_EQ(a.czyselekcja, b.czyselekcja);
    EXPECT_EQ(a.czykrzyz, b.czykrzyz);
    EXPECT_EQ(a.czymutacja, b.czymutacja);
    EXPECT_EQ(a.czypodmiana, b.czypodmiana);
    EXPECT_EQ(a.Warwstrzymania, b.Warwstrzymania);
    EXPECT_EQ(a.Ilepokolen, b.Ilepokolen);
    EXPECT_EQ(a.Ilepokolenbezpopr, b.Ilepokolenbezpopr);
    EXPECT_EQ(a.Ileosobnikow, b.Ileosobnikow);
    EXPECT_EQ(a.Zrdanych, b.Zrdanych);
    if (a.Zrdanych == tessera::DataSource::File) {
        EXPECT_EQ(a.Plikmiast, b.Plikmiast);
    } else {
        EXPECT_EQ(a.Ilemiast, b.Ilemiast);
    }
    EXPECT_EQ(a.czytesty, b.czytesty);
    if (a.czytesty) {
        EXPECT_EQ(a.Ileprob, b.Ileprob);
    }
    EXPECT_EQ(a.fixedSeed, b.fixedSeed);
    if (a.fixedSeed) {
        EXPECT_EQ(a.seed, b.seed);
    }
    EXPECT_EQ(a.bestKnownLength, b.bestKnownLength);
}

TEST(ParameterFile, AWrittenFileReadsBackAsTheSameRun)
{
    for (const DaneRec& record : VariedRecords()) {
        const std::string text = tessera::ParameterFileText(record);
        const tessera::ParameterRead read = tessera::ReadParameterText(text, "run.tessera", "/elsewhere");
        ASSERT_TRUE(read.ok()) << read.error << "\n" << text;
        ExpectSameRun(record, read.dane);
    }
}

TEST(ParameterFile, KeysAreTheLongOptionNamesWithSwitchesAsTrueOrFalse)
{
    const std::string text = tessera::ParameterFileText(VariedRecords()[0]);
    for (const char* line : {"cities = 60\n", "crossover = pmx\n", "stop = generations\n", "no-scaling = true\n",
                             "variable-mutation = true\n", "fitness = maxlength-length\n", "init = closest\n",
                             "crossover-prob = 0.85\n", "trials = 5\n", "seed = 4294967295\n", "optimum = 7542.5\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.rfind('#', 0), 0u);  // it says what it is
}

TEST(ParameterFile, CommentsBlankLinesAndSpacesAreSkippedAndMissingKeysKeepTheirDefaults)
{
    const tessera::ParameterRead read = tessera::ReadParameterText(
        "# a run\n\n   cities=25  \r\n\t# indented comment\nrepresentation = ordinal\ncrossover = classic\n", "f", "");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.dane.Ilemiast, 25);
    EXPECT_EQ(read.dane.Kodowanie, tessera::Representation::Ordinal);
    EXPECT_EQ(read.dane.Ileosobnikow, DaneRec{}.Ileosobnikow);
    EXPECT_FALSE(read.dane.czytesty);
    EXPECT_FALSE(read.dane.fixedSeed);
    ASSERT_EQ(read.settings.size(), 3u);
    EXPECT_EQ(read.settings[0].line, 3);
}

TEST(ParameterFile, ARelativeFileNameIsTakenFromTheParametersFilesFolder)
{
    const tessera::ParameterRead relative = tessera::ReadParameterText("file = cities/a.mst\n", "p", "/home/u/runs");
    ASSERT_TRUE(relative.ok());
    EXPECT_EQ(relative.dane.Plikmiast, "/home/u/runs/cities/a.mst");
    EXPECT_EQ(relative.dane.Zrdanych, tessera::DataSource::File);
    EXPECT_EQ(relative.settings[0].value, "/home/u/runs/cities/a.mst");
    const tessera::ParameterRead absolute = tessera::ReadParameterText("file = /x/b.tsp\n", "p", "/home/u/runs");
    EXPECT_EQ(absolute.dane.Plikmiast, "/x/b.tsp");
}

struct Refusal {
    std::string text;
    std::string error;
};

class ParameterFileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ParameterFileRefusal, NamesTheFileAndTheLine)
{
    const tessera::ParameterRead read = tessera::ReadParameterText(GetParam().text, "run.tessera", "");
    EXPECT_EQ(read.error, GetParam().error);
}

const Refusal kRefusals[] = {
    {"cities = 20\ncitis = 30\n", "run.tessera, line 2: unknown key 'citis'"},
    {"# x\ncities = 1\n", "run.tessera, line 2: cities = '1' is not a whole number from 2 to 32767"},
    {"cities = 12.5\n", "run.tessera, line 1: cities = '12.5' is not a whole number from 2 to 32767"},
    {"individuals = 99999999999999999999\n",
     "run.tessera, line 1: individuals = '99999999999999999999' is not a whole number from 2 to 32767"},
    {"crossover-prob = 1.5\n", "run.tessera, line 1: crossover-prob = '1.5' is not a probability: give a number from 0 to 1"},
    {"mutation-prob = nan\n", "run.tessera, line 1: mutation-prob = 'nan' is not a probability: give a number from 0 to 1"},
    {"no-scaling = yes\n", "run.tessera, line 1: no-scaling = 'yes' is not true or false"},
    {"stop = never\n", "run.tessera, line 1: stop = 'never' is not one of generations, no-improvement, converged"},
    {"crossover = pmx\n\nrepresentation = rcd\n",
     "run.tessera, line 1: crossover = 'pmx' does not go with representation rcd (classic)"},
    {"cities 20\n", "run.tessera, line 1: 'cities 20' is not key = value"},
    {"cities = 20\ncities = 30\n", "run.tessera, line 2: 'cities' is given twice (also on line 1)"},
    {"seed = -1\n", "run.tessera, line 1: seed = '-1' is not a whole number from 0 to 4294967295"},
    {"optimum = 0\n", "run.tessera, line 1: optimum = '0' is not a length above 0 and up to 1e+15"},
    {"optimum = 2e15\n", "run.tessera, line 1: optimum = '2e15' is not a length above 0 and up to 1e+15"},
    {"trials = 0\n", "run.tessera, line 1: trials = '0' is not a whole number from 1 to 100000"},
    {"file =\n", "run.tessera, line 1: file = a file name is needed"},
    // What a user typed, shown as typed or escaped: never cut off, never a terminal's control.
    {"cities = 060\n", "run.tessera, line 1: cities = '060' is not a whole number from 2 to 32767 (write it without leading zeros)"},
    {"seed = 007\n", "run.tessera, line 1: seed = '007' is not a whole number from 0 to 4294967295 (write it without leading zeros)"},
    {"cities = 20\ncit\0ies = 3\n"s, "run.tessera, line 2: unknown key 'cit\\0ies'"},
    {"\x7f" "ELF\x02\x01\x01\0\0\x1b[2J\xff\xfe\n"s, "run.tessera, line 1: '\\x7fELF\\x02\\x01\\x01\\0\\0\\x1b[2J\\xff\\xfe' is not key = value"},
    {"x" + std::string(200, 'y') + "\n", "run.tessera, line 1: 'x" + std::string(79, 'y') + "...' is not key = value"},
    {"\xEF\xBB\xBF" "cities = 20\ncities = 30\n", "run.tessera, line 2: 'cities' is given twice (also on line 1)"},
};

INSTANTIATE_TEST_SUITE_P(Lines, ParameterFileRefusal, ::testing::ValuesIn(kRefusals));

// Some editors begin a UTF-8 file with a byte-order mark; the windows save none but read it.
TEST(ParameterFile, AByteOrderMarkIsPassedOver)
{
    const tessera::ParameterRead read = tessera::ReadParameterText("\xEF\xBB\xBF" "cities = 20\n", "run.tessera", "");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.dane.Ilemiast, 20);
}

TEST(ParameterFile, AFileThatCannotBeReadSaysSo)
{
    const tessera::ParameterRead read = tessera::ReadParameterFile("/nonexistent/run.tessera");
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find("/nonexistent/run.tessera"), std::string::npos) << read.error;
}

TEST(ParameterFile, ReadsTheFileItNames)
{
    test::ScopedFolder folder;
    std::ofstream(folder / "run.tessera") << "cities = 33\nfile = near.mst\n";
    const tessera::ParameterRead read = tessera::ReadParameterFile((folder / "run.tessera").string());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.dane.Ilemiast, 33);
    EXPECT_EQ(read.dane.Plikmiast, (folder / "near.mst").string());
}

TEST(ParameterFile, TheCommandLineGivesWhatDiffersFromTheDefaultsQuotedForTheShell)
{
    EXPECT_EQ(tessera::CommandLineText(DaneRec{}), "tessera-run");
    const std::vector<DaneRec> records = VariedRecords();
    EXPECT_EQ(tessera::CommandLineText(records[0]),
              "tessera-run --cities 60 --individuals 40 --crossover pmx --crossover-prob 0.85 --mutation transposition "
              "--mutation-prob 0.015625 --variable-mutation --fitness maxlength-length --no-scaling --optimization local "
              "--init closest --no-selection --no-crossover --no-mutation --no-elitism --stop generations "
              "--generations 500 --without-improvement 77 --trials 5 --seed 4294967295 --optimum 7542.5");
    EXPECT_EQ(tessera::CommandLineText(records[1]),
              "tessera-run --file '/data/my cities/it'\\''s.mst' --representation rcd --crossover classic --mutation classic");
}

// The EAX GA's own stop is where none is named, in a file and on tessera-run's command line, so
// a command line names any other stop of an EAX run.
TEST(ParameterFile, AnEaxRunWithoutAStopStopsOnConvergence)
{
    using tessera::StopCondition;
    const struct {
        const char* text;
        StopCondition stop;
    } cases[] = {
        {"algorithm = eax\n", StopCondition::Converged},
        {"algorithm = eax\nstop = no-improvement\n", StopCondition::NoImprovement},
        {"algorithm = classic\n", StopCondition::NoImprovement},
    };
    for (const auto& c : cases) {
        const tessera::ParameterRead read = tessera::ReadParameterText(c.text, "f", "");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.dane.Warwstrzymania, c.stop) << c.text;
    }
    DaneRec eax;
    eax.algorithm = tessera::Algorithm::Eax;
    eax.Warwstrzymania = StopCondition::Converged;
    EXPECT_EQ(tessera::CommandLineText(eax), "tessera-run --algorithm eax");
    eax.Warwstrzymania = StopCondition::NoImprovement;
    EXPECT_EQ(tessera::CommandLineText(eax), "tessera-run --stop no-improvement --algorithm eax");
}

// A command line names only what its run's algorithm reads: the classic GA's operators and
// settings are no part of an EAX run, the EAX GA's none of a classic one.
TEST(ParameterFile, TheCommandLineLeavesOutWhatTheAlgorithmDoesNotRead)
{
    const std::vector<DaneRec> records = VariedRecords();
    DaneRec eax = records[0];
    eax.Kodowanie = tessera::Representation::Path;
    eax.algorithm = tessera::Algorithm::Eax;
    eax.eaxChildren = 20;
    eax.czytesty = false;
    eax.fixedSeed = false;
    eax.bestKnownLength = 0.0;
    EXPECT_EQ(tessera::CommandLineArguments(eax),
              (std::vector<std::string>{"--cities 60", "--individuals 40", "--stop generations", "--generations 500",
                                        "--without-improvement 77", "--algorithm eax", "--children 20"}));
    EXPECT_EQ(tessera::CommandLineText(eax), "tessera-run --cities 60 --individuals 40 --stop generations "
                                             "--generations 500 --without-improvement 77 --algorithm eax --children 20");
    DaneRec classic;
    classic.eaxChildren = 20;
    classic.eaxSelection = tessera::EaxSelection::Greedy;
    classic.Prawkrzyz = 0.5;
    EXPECT_EQ(tessera::CommandLineText(classic), "tessera-run --crossover-prob 0.5");
}

TEST(ParameterFile, EveryKeyIsWrittenForSomeRecordAndReadBack)
{
    std::string written;
    for (const DaneRec& record : VariedRecords())
        written += tessera::ParameterFileText(record);
    for (const tessera::ParameterKey& key : tessera::ParameterKeys())
        EXPECT_NE(written.find("\n" + key.name + " = "), std::string::npos) << key.name;
}

TEST(NamedChoices, NameEachStoredNumberOnce)
{
    EXPECT_EQ(tessera::ChoiceCliNames("stop"), (std::vector<std::string>{"generations", "no-improvement", "converged"}));
    EXPECT_EQ(tessera::ChoiceValue("fitness", "maxlength-length"), 1);
    EXPECT_EQ(tessera::ChoiceValue("fitness", "pmx"), -1);
    EXPECT_STREQ(tessera::ChoiceCliName("init", 1), "closest");
    EXPECT_EQ(tessera::ChoiceCliName("init", 9), nullptr);
}

}  // namespace
