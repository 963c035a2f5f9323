// tessera-run --config: the parameters file the data form saves, run without windows.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "TesseraRunFixture.h"
#include "problem/ParameterFile.h"

namespace {

using namespace tessera::cli_test;

// The figures a run prints that do not depend on the clock.
std::string Figure(const std::string& output, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("\n" + name + ": ([^\n]*)\n")))
        return "(no " + name + ")";
    return match[1];
}

class ConfigFile : public TesseraRun {
protected:
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder / name) << text;
        return Path(name);
    }
};

TEST_F(ConfigFile, RunsTheRunItsOptionsWouldRun)
{
    const std::string file = Write("run.tessera", "# a run\ncities = 40\nindividuals = 30\ncrossover = pmx\n"
                                                  "no-scaling = true\nstop = generations\ngenerations = 60\nseed = 5\n");
    const Outcome configured = Run("--config " + file + " -q");
    const Outcome given = Run("--cities 40 --individuals 30 --crossover pmx --no-scaling --stop generations "
                              "--generations 60 --seed 5 -q");
    ASSERT_EQ(configured.status, 0) << configured.output;
    ASSERT_EQ(given.status, 0) << given.output;
    for (const char* name : {"best length", "generations", "start length", "seed", "cities", "individuals"})
        EXPECT_EQ(Figure(configured.output, name), Figure(given.output, name)) << name;
    EXPECT_EQ(Figure(configured.output, "generations"), "60");
    EXPECT_NE(configured.output.find("Crossing type    = PMX"), std::string::npos) << configured.output;
    EXPECT_NE(configured.output.find("Scalling         = 0"), std::string::npos);
}

TEST_F(ConfigFile, OptionsOnTheCommandLineOverrideItsLines)
{
    const std::string file = Write("run.tessera", "cities = 40\nstop = generations\ngenerations = 60\nseed = 5\n");
    for (const std::string& order : {"--config " + file + " --cities 25 -g 20", "--cities 25 -g 20 --config=" + file}) {
        const Outcome run = Run(order + " -q");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Figure(run.output, "cities"), "25") << order;
        EXPECT_EQ(Figure(run.output, "generations"), "20") << order;
        EXPECT_EQ(Figure(run.output, "seed"), "5") << order;
    }
}

TEST_F(ConfigFile, EveryKeyTheDataFormWritesIsAnOptionOfTesseraRun)
{
    tessera::DaneRec all;
    all.czyzmiennamutacja = true;
    all.czyscalefitness = all.czyselekcja = all.czykrzyz = all.czymutacja = all.czypodmiana = false;
    all.czytesty = true;
    all.Ileprob = 2;
    all.fixedSeed = true;
    all.seed = 9;
    all.bestKnownLength = 1000.0;
    all.Warwstrzymania = tessera::StopCondition::Generations;
    all.Ilepokolen = 5;
    tessera::DaneRec instance;
    instance.Zrdanych = tessera::DataSource::File;
    instance.Plikmiast = Sample("berlin52.tsp");
    instance.Kodowanie = tessera::Representation::Ordinal;
    instance.Ilepokolenbezpopr = 5;
    for (const tessera::DaneRec& record : {all, instance}) {
        const std::string file = Write("all.tessera", tessera::ParameterFileText(record));
        const Outcome run = Run("--config " + file + " -q");
        EXPECT_EQ(run.status, 0) << tessera::ParameterFileText(record) << run.output;
    }
}

// What the command line gives wins over the file, its choice of cities too; a byte-order mark
// before the first key is passed over.
TEST_F(ConfigFile, TheCommandLineWinsAndAByteOrderMarkIsPassedOver)
{
    const struct {
        const char* name;
        std::string text;
        std::string arguments;
        std::string cities;
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" "cities = 40\n", "", "40"},
        {"--file over the file's cities", "cities = 20\n", "-f " + Sample("ulysses16.tsp"), "16"},
        {"--cities over the file's file", "file = " + Sample("ulysses16.tsp") + "\n", "--cities 25", "25"},
        {"--city-seed over the file's file", "file = " + Sample("ulysses16.tsp") + "\ncities = 30\n", "--city-seed 4", "30"},
    };
    for (const auto& c : cases) {
        const std::string file = Write("run.tessera", c.text);
        const Outcome run = Run("--config " + file + " " + c.arguments + " --stop generations -g 3 -q");
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(Figure(run.output, "cities"), c.cities) << c.name;
    }
}

TEST_F(ConfigFile, AFileWithAnUnknownKeyOrABadValueIsRefusedNamingTheLine)
{
    const std::pair<std::string, std::string> cases[] = {
        {"cities = 20\n# fine\nmutaton = classic\n", "run.tessera, line 3: unknown key 'mutaton'"},
        {"cities = 20\ncrossover-prob = 2\n", "run.tessera, line 2: crossover-prob = '2' is not a probability"},
        // Refused by the file's reader, with its line, rather than by the option it becomes.
        {"cities = 060\n", "run.tessera, line 1: cities = '060' is not a whole number from 2 to 32767 (write it without leading zeros)"},
        // The whole line, its NUL and control bytes shown escaped.
        {std::string("cities = 20\nseed\0 = 1\x1b[31m\n", 27), "run.tessera, line 2: unknown key 'seed\\0'"},
        {std::string("\x7f" "ELF\x02\x01\0\x1b[2J = 1\n", 16), "run.tessera, line 1: unknown key '\\x7fELF\\x02\\x01\\0\\x1b[2J'"},
    };
    for (const auto& [text, message] : cases) {
        const std::string file = Write("run.tessera", text);
        const Outcome run = Run("--config " + file);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no control byte reaches the terminal";
    }
    const Outcome missing = Run("--config " + Path("none.tessera"));
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.output.find("none.tessera"), std::string::npos) << missing.output;
    // An empty name does not take the next option for its value.
    const Outcome empty = Run("--config= --no-elitism -n 10 -g 2 --stop generations");
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.output.find("--config needs the name of a parameters file; '--config=' gives none"), std::string::npos)
        << empty.output;
}

}  // namespace
