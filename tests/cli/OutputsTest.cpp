// The files tessera-run writes: checked before the first trial, never an input or another
// output, written through links, locked while written, and no temporary file left when the
// program is stopped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TesseraRunFixture.h"

namespace {

using namespace tessera::cli_test;

class Outputs : public TesseraRun {
protected:
    void SetUp() override
    {
        for (const char* name : {"ulysses16.tsp", "ulysses16.opt.tour"})
            std::filesystem::copy_file(Sample(name), Path(name));
        ::mkfifo(Path("pipe.csv").c_str(), 0600);
        std::ofstream(Path("run.tessera")) << "cities = 10\n";
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each refused before any trial runs (no summary printed), the files in the folder as they were.
TEST_F(Outputs, AnOutputThatCannotBeRightIsRefusedBeforeTheRun)
{
    const std::string run = "--stop generations -g 5 --seed 1 ";
    const std::string file = "--file DIR/ulysses16.tsp " + run;
    const struct {
        const char* name;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"the instance read", file + "--csv DIR/ulysses16.tsp", "--csv DIR/ulysses16.tsp is the input file DIR/ulysses16.tsp"},
        {"the optimal tour read", file + "--tour-out DIR/ulysses16.opt.tour", "is the input file DIR/ulysses16.opt.tour"},
        {"one file for three outputs", "-n 10 " + run + "--csv DIR/s --trace DIR/s --tour-out DIR/s", "--trace DIR/s is the file of --csv too"},
        {"the same file by another name", "-n 10 " + run + "--csv DIR/s --trace DIR/../" + folder.filename().string() + "/s",
         "is the file of --csv too"},
        {"a folder not there", "-n 10 " + run + "--tour-out DIR/no/t.tour", "--tour-out DIR/no/t.tour: cannot be written"},
        {"a pipe", "-n 10 " + run + "--csv DIR/pipe.csv", "--csv DIR/pipe.csv: not a regular file"},
        {"the parameters file as --csv", "--config DIR/run.tessera " + run + "--csv DIR/run.tessera",
         "--csv DIR/run.tessera is the input file DIR/run.tessera"},
        {"the parameters file as --trace", "--config DIR/run.tessera " + run + "--trace DIR/run.tessera", "--trace DIR/run.tessera is the input file"},
        {"the parameters file as --tour-out", "--config DIR/run.tessera " + run + "--tour-out DIR/run.tessera",
         "--tour-out DIR/run.tessera is the input file"},
        {"the parameters file as --convergence", "--config DIR/run.tessera " + run + "--convergence DIR/run.tessera",
         "--convergence DIR/run.tessera is the input file"},
        // The folder takes a short temporary name but not this one: refused now, not once the
        // trials are over.
        {"a name longer than the folder takes", "-n 10 " + run + "--tour-out DIR/" + std::string(256, 'n'),
         "--tour-out DIR/" + std::string(256, 'n') + ": cannot be made: File name too long"},
        {"a longer folder name", "-n 10 " + run + "--csv DIR/" + std::string(300, 'f') + "/c.csv", "cannot be written"},
    };
    const std::vector<std::string> before = Names();
    const std::string instance = ReadText(Path("ulysses16.tsp"));
    const std::string parameters = ReadText(Path("run.tessera"));
    for (const auto& c : cases) {
        std::string arguments = c.arguments, message = c.message;
        for (std::string* text : {&arguments, &message})
            for (size_t at; (at = text->find("DIR")) != std::string::npos;)
                text->replace(at, 3, folder.string());
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2) << c.name << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(message), std::string::npos) << c.name << "\n" << outcome.output;
        EXPECT_EQ(outcome.output.find("best length"), std::string::npos) << c.name << ": no trial runs";
        EXPECT_EQ(Names(), before) << c.name;
    }
    EXPECT_EQ(ReadText(Path("ulysses16.tsp")), instance);
    EXPECT_EQ(ReadText(Path("run.tessera")), parameters);
}

TEST_F(Outputs, ALinkIsWrittenThroughAndALongNameIsWritten)
{
    std::ofstream(Path("real.csv")) << "old";
    std::filesystem::create_symlink("real.csv", Path("link.csv"));
    const std::string longName = std::string(254, 't');
    const Outcome run = Run("-n 10 --stop generations -g 5 --seed 1 --csv " + Path("link.csv") + " --tour-out " + Path(longName));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.csv")));
    EXPECT_EQ(ReadCsv(Path("real.csv"))[0][0], "trial");
    EXPECT_TRUE(std::filesystem::is_regular_file(Path(longName)));
}

// Ctrl-C or kill during a run: the files being written are left as they were, with neither a
// temporary file nor a lock beside them.
TEST_F(Outputs, AStoppedRunLeavesNoTemporaryFileOrLock)
{
    for (const char* signal : {"INT", "TERM"}) {
        const std::vector<std::string> before = Names();
        const Outcome started = Shell("(" + std::string(TESSERA_RUN) +
                                      " -n 10 -N 4 --stop generations -g 2000000000 --time-limit 30 -q --trace " + Path("t.csv") +
                                      " --csv " + Path("c.csv") + " >/dev/null 2>&1 & echo $!)");
        const std::string pid = started.output.substr(0, started.output.find('\n'));
        for (int wait = 0; wait < 200 && Names().size() < before.size() + 3; ++wait)
            ::usleep(50000);
        ASSERT_EQ(Names().size(), before.size() + 3) << "a temporary trace and two locks appear";
        Shell(std::string("kill -") + signal + " " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done");
        EXPECT_EQ(Names(), before) << signal;
    }
}

// A full disk (here a file size limit of 0 or 1 KB) refusing the lock, or a sweep's rows, ends
// the program with an error and leaves neither a lock nor a temporary file.
TEST_F(Outputs, AWriteThatFailsLeavesNoLock)
{
    const struct {
        const char* limit;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"0", "-n 10 -g 3 --stop generations --csv DIR/c.csv", "DIR/c.csv: its lock DIR/c.csv.lock cannot be written: File too large"},
        {"1", "-n 10 -N 4 -g 3 --stop generations -k 4 --grid \"crossover=ox,pmx,cx;mutation-prob=0.1,0.2,0.3,0.4,0.5\" --csv DIR/c.csv",
         "DIR/c.csv: File too large"},
    };
    const std::vector<std::string> before = Names();
    for (const auto& c : cases) {
        std::string arguments = c.arguments, message = c.message;
        for (std::string* text : {&arguments, &message})
            for (size_t at; (at = text->find("DIR")) != std::string::npos;)
                text->replace(at, 3, folder.string());
        // Ignored, the limit's signal lets the write fail with EFBIG as a full disk fails it.
        const Outcome outcome = Shell(std::string("trap '' XFSZ; ulimit -f ") + c.limit + "; " + TESSERA_RUN + " -q " + arguments);
        EXPECT_NE(outcome.status, 0) << c.limit << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(message), std::string::npos) << outcome.output;
        std::vector<std::string> after = Names();
        after.erase(std::remove(after.begin(), after.end(), "c.csv"), after.end());
        EXPECT_EQ(after, before) << c.arguments;
    }
}

// After SIGKILL the trace's temporary file stays; the next run writing to the folder takes it away.
TEST_F(Outputs, ATemporaryFileLeftByAKilledRunIsTakenAwayAtTheNextStart)
{
    const std::vector<std::string> before = Names();
    const Outcome started = Shell("(" + std::string(TESSERA_RUN) + " -n 10 -N 4 --stop generations -g 2000000000 --time-limit 30 -q --trace " +
                                  Path("t.csv") + " >/dev/null 2>&1 & echo $!)");
    const std::string pid = started.output.substr(0, started.output.find('\n'));
    for (int wait = 0; wait < 200 && Names().size() < before.size() + 2; ++wait)
        ::usleep(50000);
    Shell("kill -KILL " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done");
    const std::vector<std::string> left = Names();
    ASSERT_EQ(left.size(), before.size() + 2) << "the lock and the temporary trace stay";
    ASSERT_EQ(Run("-n 10 --stop generations -g 3 -q --csv " + Path("c.csv")).status, 0);
    std::vector<std::string> after = Names();
    after.erase(std::remove(after.begin(), after.end(), "c.csv"), after.end());
    after.erase(std::remove(after.begin(), after.end(), "t.csv.lock"), after.end());
    EXPECT_EQ(after, before) << "the temporary trace is gone";
}

TEST_F(Outputs, ASecondRunOnTheSameFileIsRefusedNamingTheFirst)
{
    const std::string arguments = "-n 10 --stop generations -g 2000000000 --time-limit 30 -q --csv " + Path("c.csv");
    const Outcome started = Shell("(" + std::string(TESSERA_RUN) + " " + arguments + " >/dev/null 2>&1 & echo $!)");
    const std::string pid = started.output.substr(0, started.output.find('\n'));
    for (int wait = 0; wait < 200 && !std::filesystem::exists(Path("c.csv.lock")); ++wait)
        ::usleep(50000);
    const Outcome second = Run(arguments);
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.output.find(Path("c.csv") + " is being written by tessera-run process " + pid), std::string::npos)
        << second.output;
    Shell("kill -INT " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done");
    EXPECT_FALSE(std::filesystem::exists(Path("c.csv.lock")));
    EXPECT_FALSE(std::filesystem::exists(Path("c.csv"))) << "the stopped run wrote nothing";
}

}  // namespace
