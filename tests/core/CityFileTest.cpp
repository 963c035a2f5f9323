#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ScopedFolder.h"
#include "problem/CityFile.h"

namespace tessera {
namespace {

bool operator==(City a, City b) { return a.x == b.x && a.y == b.y; }

struct ReadCase {
    const char* name;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    int32_t count;
};

class ReadCityTextCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCityTextCases, CountsTheCitiesOrRejectsTheFile)
{
    const ReadCase& c = GetParam();
    const CityFileResult result = ReadCityText(c.text, nullptr);
    EXPECT_EQ(result.count, c.count);
    EXPECT_EQ(result.conversionError, "");
}

INSTANTIATE_TEST_SUITE_P(
    Reader, ReadCityTextCases,
    ::testing::Values(
        ReadCase{"LargestCoordinates", "999 999\n", 1},
        ReadCase{"XOf1000", "1 2\n1000 5\n", 0},
        ReadCase{"YOf1000", "5 1000\n", 0},
        ReadCase{"LeadingZeros", "007 0999\n", 1},
        ReadCase{"ManySpaces", "   12     34   \n", 1},
        ReadCase{"NoFinalLineFeed", "1 2\n3 4", 2},
        ReadCase{"BlankLinesSkipped", "\n   \n1 2\n\n3 4\n   \n", 2},
        ReadCase{"TabBetweenNumbers", "1 2\n3\t4\n", 0},
        ReadCase{"TabInTrailingComment", "1 2\n3 4\n  \t\n", 0},
        ReadCase{"MinusSign", "1 2\n-3 4\n", 0},
        ReadCase{"MinusAtTheEnd", "1 2\n3 4\n-\n", 0},
        ReadCase{"Letter", "1 2\n3 x\n", 0},
        ReadCase{"Comma", "1,2\n", 0},
        ReadCase{"SingleNumber", "7\n", 0},
        ReadCase{"SingleNumberAfterCities", "1 2\n3 4\n5\n", 0},
        ReadCase{"CrLfEnds", "1 2\r\n3 4\r\n", 2},
        ReadCase{"StrayCarriageReturn", "1 2\r3 4\n", 0},
        ReadCase{"EmptyFile", "", 0},
        ReadCase{"BlankLinesOnly", "\n  \n\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCityText, ThreeNumbersOnALineGiveTheConversionMessageOfTheSecondPart)
{
    const CityFileResult result = ReadCityText("4 5\n1 2 3\n", nullptr);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.conversionError, "'2 3' is not a valid integer value");
}

TEST(ReadCityText, ANumberBeyond32BitsGivesTheConversionMessage)
{
    const CityFileResult result = ReadCityText("99999999999 5\n", nullptr);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.conversionError, "'99999999999' is not a valid integer value");
}

TEST(ReadCityText, ALineLongerThanAPieceIsReadInPieces)
{
    // 81 spaces form a blank piece of their own; the rest of the line is the city.
    CityTable table(1);
    const CityFileResult result = ReadCityText(std::string(100, ' ') + "1 2\n", &table);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.conversionError, "");
    EXPECT_TRUE(table[0] == (City{1, 2}));
}

TEST(ReadCityText, PiecesAreEightyOneCharactersLong)
{
    // The first piece ends right after "1 2"; "3 4" is a city of its own.
    CityTable table(2);
    const CityFileResult result = ReadCityText(std::string(78, ' ') + "1 23 4\n", &table);
    ASSERT_EQ(result.count, 2);
    EXPECT_TRUE(table[0] == (City{1, 2}));
    EXPECT_TRUE(table[1] == (City{3, 4}));
}

TEST(ReadCityText, StoringModeWritesTheCitiesInFileOrder)
{
    CityTable table(4);
    const CityFileResult result = ReadCityText("  7 0999\n\n12   34\n0 0\n", &table);
    ASSERT_EQ(result.count, 3);
    EXPECT_TRUE(table[0] == (City{7, 999}));
    EXPECT_TRUE(table[1] == (City{12, 34}));
    EXPECT_TRUE(table[2] == (City{0, 0}));
    EXPECT_TRUE(table[3] == (City{0, 0}));  // a row the file does not reach keeps (0, 0)
}

TEST(ReadCityText, StoringMoreCitiesThanTheTableHoldsGivesZeroAndWritesNoFurther)
{
    CityTable table(2);
    const CityFileResult result = ReadCityText("1 2\n3 4\n5 6\n", &table);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(table.size(), 2u);
}

TEST(ReadCityText, CountingModeCountsWithoutATable)
{
    EXPECT_EQ(ReadCityText("1 2\n3 4\n5 6\n", nullptr).count, 3);
}

class CityFileOnDisk : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    ::test::ScopedFolder folder;
};

const std::vector<City> SomeCities = {{5, 712}, {0, 0}, {999, 999}, {10, 0}, {0, 10},
                                      {123, 456}, {999, 0}, {1, 1}, {500, 500}, {42, 7}};

TEST(CityFileWriters, TourWindowLineIsTwoRightAlignedColumns)
{
    EXPECT_EQ(TourCityFileText({{5, 712}, {999, 0}}), "   5  712\n 999    0\n");
}

TEST(CityFileWriters, EditorLineIsXTwoSpacesYWithCrLf)
{
    EXPECT_EQ(EditorCityFileText({{5, 712}, {999, 0}}), "5  712\r\n999  0\r\n");
}

TEST_F(CityFileOnDisk, BothWritersReadBackIdentically)
{
    const std::vector<std::pair<const char*, std::string>> files = {
        {"tour.mst", TourCityFileText(SomeCities)},
        {"editor.mst", EditorCityFileText(SomeCities)},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const std::string path = Write(name, text);
        EXPECT_EQ(ReadCityFile(path, nullptr).count, 10);
        CityTable table(SomeCities.size());
        ASSERT_EQ(ReadCityFile(path, &table).count, 10);
        for (size_t k = 0; k < SomeCities.size(); ++k)
            EXPECT_TRUE(table[k] == SomeCities[k]) << "city " << k + 1;
    }
}

TEST_F(CityFileOnDisk, FileReaderAppliesTheSameRules)
{
    EXPECT_EQ(ReadCityFile(Write("empty.mst", ""), nullptr).count, 0);
    EXPECT_EQ(ReadCityFile(Write("tab.mst", "1 2\t\n"), nullptr).count, 0);
    EXPECT_EQ(ReadCityFile(Write("crlf.mst", "1 2\r\n3 4\r\n"), nullptr).count, 2);
    CityTable small(1);
    EXPECT_EQ(ReadCityFile(Write("more.mst", "1 2\n3 4\n"), &small).count, 0);
    EXPECT_EQ(ReadCityFile(Write("three.mst", "1 2 3\n"), nullptr).conversionError,
              "'2 3' is not a valid integer value");
}

TEST_F(CityFileOnDisk, MissingFileGivesZero)
{
    CityTable table(3);
    EXPECT_EQ(ReadCityFile((folder / "absent.mst").string(), &table).count, 0);
    EXPECT_EQ(ReadCityFile((folder / "absent.mst").string(), nullptr).count, 0);
}

// A device that never ends, a pipe that nobody writes to and a folder are refused before they
// are opened: no read grows without bound and none waits for a writer.
TEST_F(CityFileOnDisk, WhatIsNotAPlainFileIsRefusedInWords)
{
    const std::string fifo = (folder / "pipe.mst").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* words;
    };
    const Case cases[] = {
        {"/dev/zero", "is not a regular file"},
        {fifo, "is not a regular file"},
        {folder.path().string(), "is a folder"},
        {(folder / "absent.mst").string(), "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CityTable table(3);
        for (CityTable* mode : {static_cast<CityTable*>(nullptr), &table}) {
            const CityFileResult result = ReadCityFile(c.path, mode);
            EXPECT_EQ(result.count, 0);
            EXPECT_NE(result.readError.find(c.path), std::string::npos) << result.readError;
            EXPECT_NE(result.readError.find(c.words), std::string::npos) << result.readError;
        }
    }
    EXPECT_TRUE(ReadCityFile(Write("good.mst", "1 2\n3 4\n"), nullptr).readError.empty());
}

// A file that goes wrong at its first byte is rejected however much follows.
TEST_F(CityFileOnDisk, ALongFileWithAForbiddenCharacterIsRejected)
{
    std::string text = "x";
    text += std::string(1 << 20, '1');
    EXPECT_EQ(ReadCityFile(Write("long.mst", text), nullptr).count, 0);
    EXPECT_EQ(ReadCityFile(Write("long-good.mst", std::string(1 << 20, ' ') + "\n1 2\n"), nullptr).count, 1);
}

}  // namespace
}  // namespace tessera
