#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScopedFolder.h"
#include "problem/SafeWrite.h"

namespace tessera {
namespace {

class SafeWrite : public ::testing::Test {
protected:
    std::string Content(const std::string& path) const
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    size_t Entries() const { return size_t(std::distance(std::filesystem::directory_iterator(folder), {})); }
    ::test::ScopedFolder scoped;
    std::filesystem::path folder = scoped.path();
};

TEST_F(SafeWrite, ReplacesTheFileAndKeepsItsPermissionsLeavingNoTemporary)
{
    const std::string path = (folder / "out.csv").string();
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0640);
    EXPECT_EQ(WriteFileSafely(path, "new\n"), "");
    EXPECT_EQ(Content(path), "new\n");
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeWrite, FailureNamesTheFileAndLeavesTheOldOne)
{
    const std::string missing = (folder / "no" / "out.csv").string();
    EXPECT_EQ(WriteFileSafely(missing, "x").rfind(missing + ": ", 0), 0u);
    EXPECT_EQ(WriteFileSafely(folder.string(), "x"), folder.string() + ": not a regular file");
    EXPECT_EQ(WriteFileSafely("/dev/null", "x"), "/dev/null: not a regular file");
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(SafeWrite, APieceByPieceFileTakesItsPlaceOnlyWhenCommitted)
{
    const std::string path = (folder / "trace.csv").string();
    std::ofstream(path) << "old";
    {
        SafeFileWriter dropped(path);
        ASSERT_EQ(dropped.Open(), "");
        EXPECT_EQ(dropped.Append("half"), "");
    }
    EXPECT_EQ(Content(path), "old") << "a writer dropped before Commit leaves the file as it was";
    EXPECT_EQ(Entries(), 1u);

    SafeFileWriter writer(path);
    ASSERT_EQ(writer.Open(), "");
    EXPECT_EQ(writer.Append("a,b\n"), "");
    EXPECT_EQ(writer.Append("1,2\n"), "");
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(writer.Commit(), "");
    EXPECT_EQ(Content(path), "a,b\n1,2\n");
    EXPECT_EQ(Entries(), 1u);

    SafeFileWriter missing((folder / "no" / "t.csv").string());
    EXPECT_EQ(missing.Open().rfind((folder / "no" / "t.csv").string() + ": ", 0), 0u);
    EXPECT_NE(missing.Append("x"), "") << "a writer that failed goes on refusing";
    EXPECT_NE(missing.Commit(), "");
}

// A link is written through: what it points to gets the bytes, and the link stays a link,
// whether the link's name is given or a link to a link.
TEST_F(SafeWrite, ALinkIsWrittenThroughAndStaysALink)
{
    const std::string real = (folder / "real.csv").string();
    std::ofstream(real) << "old";
    std::filesystem::create_symlink("real.csv", folder / "link.csv");
    std::filesystem::create_symlink(folder / "link.csv", folder / "link2.csv");
    for (const char* name : {"link.csv", "link2.csv"}) {
        const std::string link = (folder / name).string();
        EXPECT_EQ(WriteFileSafely(link, name), "");
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << name;
        EXPECT_EQ(Content(real), name);
    }
    EXPECT_EQ(Entries(), 3u);
}

// The temporary file's name is short: a target whose name is as long as the folder allows
// still gets written.
TEST_F(SafeWrite, ANameAsLongAsTheFolderAllowsIsWritten)
{
    const std::string path = (folder / std::string(254, 'n')).string();
    EXPECT_EQ(WriteFileSafely(path, "x"), "");
    EXPECT_EQ(Content(path), "x");
}

// A program ended by SIGINT or SIGTERM while writing leaves no temporary file.
TEST_F(SafeWrite, ASignalRemovesTheTemporaryFiles)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RemoveFilesOnSignals();
            SafeFileWriter writer((folder / "out.csv").string());
            if (!writer.Open().empty() || !writer.Append("half").empty())
                ::_exit(3);
            ::raise(signal);
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ended by the signal it got";
        EXPECT_EQ(Entries(), 0u) << "signal " << signal;
    }
}

// A program killed outright (SIGKILL) leaves its temporary file; the next start takes away
// those whose process has ended, and nothing else.
TEST_F(SafeWrite, TemporaryFilesOfEndedProcessesAreTakenAwayAndNoOthers)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeFileWriter writer((folder / "trace.csv").string());
        if (!writer.Open().empty() || !writer.Append("half").empty())
            ::_exit(3);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(Entries(), 1u) << "the killed writer's temporary file";
    const std::string folderName = folder.string() + "/";
    SafeFileWriter running((folder / "other.csv").string());
    ASSERT_EQ(running.Open(), "");
    const std::string pattern = TemporaryPattern(folderName);
    // ".tessera-HOST", the start of this machine's temporary files.
    const std::string ours = pattern.substr(folderName.size(), pattern.rfind('-', pattern.size() - 8) - folderName.size());
    const std::vector<std::string> kept = {
        ".tessera-abc123",                                       // no process number: not known to be stale
        ".tessera-other.host-" + std::to_string(child) + "-abcdef",  // another machine's
        ours.substr(1) + "-" + std::to_string(child) + "-abcdef",  // not ours by its start
        ours + "-" + std::to_string(child) + "-abcdef.csv",        // nor by its end
        "trace.csv.lock",
    };
    for (const std::string& name : kept)
        std::ofstream(folder / name) << "x";
    EXPECT_EQ(RemoveStaleTemporaries(folderName), 1);
    EXPECT_EQ(Entries(), kept.size() + 1) << "the running writer's file and the others stay";
    EXPECT_EQ(running.Append("row\n"), "");
    EXPECT_EQ(running.Commit(), "");
    EXPECT_EQ(Content((folder / "other.csv").string()), "row\n");
}

}  // namespace
}  // namespace tessera
