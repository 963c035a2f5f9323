#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace
}  // namespace tessera
