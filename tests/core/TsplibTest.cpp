#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "ScopedFolder.h"
#include "run/RunSetup.h"
#include "problem/CityFile.h"
#include "problem/Tsplib.h"

namespace tessera {
namespace {

using namespace test;

std::string Sample(const std::string& name) { return std::string(TESSERA_TSPLIB_DIR) + "/" + name; }

struct SampleCase {
    const char* instance;
    Metric metric;
    int32_t cities;
    int64_t optimum;
};

class SampleInstance : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleInstance, OptimalTourMeasuresThePublishedLength)
{
    const SampleCase& c = GetParam();
    const auto instance = ReadTsplibFile(Sample(std::string(c.instance) + ".tsp"));
    ASSERT_TRUE(instance.ok()) << instance.error;
    EXPECT_EQ(instance.value.metric, c.metric);
    ASSERT_EQ(instance.value.points.size(), size_t(c.cities));
    const auto tour = ReadTsplibTourFile(OptimalTourPath(Sample(std::string(c.instance) + ".tsp")));
    ASSERT_TRUE(tour.ok()) << tour.error;
    EXPECT_EQ(TsplibTourLength(c.metric, instance.value.points, tour.value.cities), c.optimum);
}

// The engine measures with the instance's metric: a run set up from the file gives the
// optimal tour the published length, through its distance table.
TEST_P(SampleInstance, RunSetUpFromTheFileMeasuresThePublishedLength)
{
    const SampleCase& c = GetParam();
    RecordingHost host;
    RunState run(host);
    run.Dane.Zrdanych = DataSource::File;
    run.Dane.Plikmiast = Sample(std::string(c.instance) + ".tsp");
    run.Dane.Ilemiast = c.cities;
    run.Dane.Ileosobnikow = 2;
    ASSERT_TRUE(BuildRun(run));
    for (const RecordingHost::Message& message : host.messages)  // a280 holds coinciding cities
        EXPECT_EQ(message.text, "Cities co-ordinates are doubled!");
    EXPECT_EQ(run.metric, c.metric);
    const auto tour = ReadTsplibTourFile(OptimalTourPath(run.Dane.Plikmiast));
    ASSERT_TRUE(tour.ok()) << tour.error;
    for (int32_t k = 0; k < c.cities; ++k)
        Probe(*run.Populacja).Trasy[0][k] = int16_t(tour.value.cities[size_t(k)]);
    EXPECT_EQ(EngineProbe::TourLength(*run.Populacja, 0), double(c.optimum));
    for (const City& city : run.Miasta) {
        EXPECT_TRUE(city.x >= 0 && city.x < CoordRange && city.y >= 0 && city.y < CoordRange);
    }
}

INSTANTIATE_TEST_SUITE_P(Tsplib, SampleInstance,
                         ::testing::Values(SampleCase{"ulysses16", Metric::Geo, 16, 6859},
                                           SampleCase{"att48", Metric::Att, 48, 10628},
                                           SampleCase{"berlin52", Metric::Euc2d, 52, 7542},
                                           SampleCase{"kroA100", Metric::Euc2d, 100, 21282},
                                           SampleCase{"a280", Metric::Euc2d, 280, 2579},
                                           SampleCase{"pr1002", Metric::Euc2d, 1002, 259045}),
                         [](const auto& info) { return std::string(info.param.instance); });

// A GEO instance gives latitude, longitude; the tour window draws it as a map (x across, y down
// the page), while the run still measures the exact points.
TEST(TsplibPlane, GeoInstanceIsDrawnWithEastToTheRightAndNorthUp)
{
    RecordingHost host;
    RunState run(host);
    run.Dane.Zrdanych = DataSource::File;
    run.Dane.Plikmiast = Sample("ulysses16.tsp");
    run.Dane.Ilemiast = 16;
    run.Dane.Ileosobnikow = 2;
    ASSERT_TRUE(BuildRun(run));
    ASSERT_EQ(run.Miasta.size(), 16u);
    // City numbers from 1: 11 Gibraltar the westmost, 2 the eastmost (26°15' E), 9 the
    // northmost (41°23' N), 5 the southmost (33°48' N).
    auto at = [&](int city) { return run.Miasta[size_t(city - 1)]; };
    EXPECT_EQ(at(11).x, 0);
    EXPECT_EQ(at(2).x, CoordRange - 1);
    EXPECT_EQ(at(9).y, 0);
    EXPECT_EQ(at(5).y, std::max_element(run.Miasta.begin(), run.Miasta.end(), [](City a, City b) { return a.y < b.y; })->y);
    for (size_t a = 0; a < run.points.size(); ++a)
        for (size_t b = 0; b < run.points.size(); ++b) {
            if (run.points[a].y > run.points[b].y) {
                EXPECT_GE(run.Miasta[a].x, run.Miasta[b].x) << "cities " << a + 1 << " and " << b + 1;
            }
            if (run.points[a].x > run.points[b].x) {
                EXPECT_LE(run.Miasta[a].y, run.Miasta[b].y) << "cities " << a + 1 << " and " << b + 1;
            }
        }
    EXPECT_EQ(run.points[10].x, 36.08);  // the exact points stay the file's
    EXPECT_EQ(run.points[10].y, -5.21);
}

// GEO co-ordinates are degrees.minutes: 10°59' lies next to 11°00', not 0.41 of a degree off; the
// other metrics keep their axes as the file gives them.
TEST(TsplibPlane, GeoMinutesAreSixtiethsOfADegree)
{
    const std::vector<Point> points{{0.0, 10.0}, {0.0, 10.59}, {0.0, 11.0}};
    const CityTable geo = PlaneCities(points, Metric::Geo);
    EXPECT_EQ(geo[0].x, 0);
    EXPECT_EQ(geo[1].x, 982);  // 59/60 of the way
    EXPECT_EQ(geo[2].x, CoordRange - 1);
    const CityTable euclidean = PlaneCities(points, Metric::Euc2d);
    EXPECT_EQ(euclidean[1].y, 589);  // 0.59 of the way down
    EXPECT_EQ(euclidean[1].x, 0);
}

TEST(TsplibReader, ReadsCeil2dWithCoordinatesBeyondThePlaneAsTheyAre)
{
    const auto read = ReadTsplibFile(Sample("dsj1000.tsp"));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value.metric, Metric::Ceil2d);
    ASSERT_EQ(read.value.points.size(), 1000u);
    EXPECT_EQ(read.value.points[1].x, 534120.0);
    EXPECT_EQ(read.value.points[1].y, -42453.0);
    EXPECT_EQ(TsplibDistance(Metric::Ceil2d, Point{0, 0}, Point{1, 1}), 2);
}

// Above the table's size the engine computes distances from the exact points, by the same rule.
TEST(TsplibReader, LargeInstanceIsMeasuredFromItsPointsByItsMetric)
{
    const int32_t n = DistanceTableCacheLimit + 10;
    PresetCities preset;
    preset.metric = Metric::Att;
    for (int32_t i = 0; i < n; ++i)
        preset.points.push_back(Point{double(i % 97) * 131.5, double(i / 97) * 77.25});
    preset.miasta = PlaneCities(preset.points, preset.metric);
    RecordingHost host;
    RunState run(host);
    run.Dane.Ilemiast = n;
    run.Dane.Ileosobnikow = 2;
    ASSERT_TRUE(BuildRun(run, &preset));
    std::vector<int32_t> tour(Probe(*run.Populacja).Trasy[0], Probe(*run.Populacja).Trasy[0] + n);
    EXPECT_EQ(EngineProbe::TourLength(*run.Populacja, 0), double(TsplibTourLength(Metric::Att, preset.points, tour)));
}

TEST(TsplibReader, TourFileTakesManyNumbersToALineAndNeedsNoEof)
{
    const auto read = ReadTsplibTourText("TYPE : TOUR\nDIMENSION: 4\nTOUR_SECTION\n 1 3\n 2\n4 -1\n", "t.tour");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value.cities, (std::vector<int32_t>{1, 3, 2, 4}));
}

TEST(TsplibReader, WrittenTourReadsBack)
{
    const std::vector<int32_t> tour = {3, 1, 5, 2, 4};
    const auto read = ReadTsplibTourText(TsplibTourText("five", "length 12", tour), "five.tour");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value.cities, tour);
    EXPECT_EQ(read.value.name, "five");
}

TEST(TsplibTours, EdgesNotInAnotherTourIgnoreStartAndDirection)
{
    const std::vector<int32_t> optimal = {1, 2, 3, 4, 5, 6};
    const std::pair<std::vector<int32_t>, int64_t> cases[] = {
        {{1, 2, 3, 4, 5, 6}, 0},
        {{4, 5, 6, 1, 2, 3}, 0},  // another start
        {{6, 5, 4, 3, 2, 1}, 0},  // the other way round
        {{1, 2, 5, 4, 3, 6}, 2},  // a 2-opt move: edges 2-5 and 3-6 are new
        {{1, 3, 5, 2, 4, 6}, 5},  // only the closing edge 6-1 is shared
        {{1, 2, 3}, 3},           // not a tour of the same cities
    };
    for (const auto& [tour, missing] : cases)
        EXPECT_EQ(EdgesNotInTour(tour, optimal), missing);
}

TEST(TsplibReader, ContentDecidesBetweenCityFileAndInstance)
{
    EXPECT_TRUE(LooksLikeTsplib("\n  NAME: x\n"));
    EXPECT_FALSE(LooksLikeTsplib(" 12 13\n"));
    EXPECT_FALSE(LooksLikeTsplib(""));
    EXPECT_TRUE(LooksLikeTsplib("\xEF\xBB\xBFNAME: x\n"));
}

// A file too large to be read whole is no city file the form could use: the reason names it,
// instead of "Wrong file format" with no name.
TEST(TsplibReader, AFileTooLargeToReadIsNamedInTheCount)
{
    const ::test::ScopedFolder scoped;
    const std::string path = (scoped.path() / "huge.tsp").string();
    std::ofstream(path, std::ios::binary) << "NAME: huge\nTYPE: TSP\n";
    std::filesystem::resize_file(path, 65 * 1024 * 1024);  // sparse: nothing is written
    const CityFileResult counted = CountFileCities(path);
    EXPECT_EQ(counted.count, 0);
    EXPECT_EQ(counted.readError, path + ": larger than 64 MB");
}

// Editors that save UTF-8 may put a byte-order mark first; the files read as without it.
TEST(TsplibReader, AByteOrderMarkIsPassedOver)
{
    const std::string mark = "\xEF\xBB\xBF";
    const auto instance = ReadTsplibText(mark + "NAME: t\nTYPE: TSP\nDIMENSION: 2\nEDGE_WEIGHT_TYPE: EUC_2D\n"
                                                "NODE_COORD_SECTION\n1 0 0\n2 3 4\nEOF\n", "marked.tsp");
    ASSERT_TRUE(instance.ok()) << instance.error;
    EXPECT_EQ(instance.value.name, "t");
    const auto tour = ReadTsplibTourText(mark + "TYPE : TOUR\nTOUR_SECTION\n2 1 -1\n", "marked.tour");
    ASSERT_TRUE(tour.ok()) << tour.error;

    const ::test::ScopedFolder scoped;
    const std::string path = (scoped.path() / "marked.tsp").string();
    std::ofstream(path, std::ios::binary) << mark << "NAME: t\nTYPE: TSP\nDIMENSION: 2\nEDGE_WEIGHT_TYPE: EUC_2D\n"
                                                  "NODE_COORD_SECTION\n1 0 0\n2 3 4\nEOF\n";
    const CityFileResult counted = CountFileCities(path);
    EXPECT_EQ(counted.count, 2) << counted.readError;
}

TEST(TsplibReader, DevicesAndFifosAreRefusedBeforeOpening)
{
    EXPECT_EQ(ReadTsplibFile("/dev/zero").error, "/dev/zero: not a regular file");
    const ::test::ScopedFolder scoped;
    const std::filesystem::path& folder = scoped.path();
    const std::string fifo = (folder / "pipe.tsp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadTsplibFile(fifo).error, fifo + ": not a regular file");
    EXPECT_EQ(ReadTsplibTourFile(folder.string()).error, folder.string() + ": not a regular file");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(ReadTsplibFile(fifo).error, fifo + ": cannot be opened");
}

const char* const Header = "NAME: t\nTYPE: TSP\nDIMENSION: 3\nEDGE_WEIGHT_TYPE: EUC_2D\n";

struct MalformedCase {
    std::string text;
    std::string error;
};

class MalformedInstance : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInstance, NamesTheFileAndTheLine)
{
    const auto read = ReadTsplibText(GetParam().text, "bad.tsp");
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Tsplib, MalformedInstance,
    ::testing::Values(
        MalformedCase{"NAME: t\nEDGE_WEIGHT_TYPE: EXPLICIT\n", "bad.tsp:2: not supported: EDGE_WEIGHT_TYPE EXPLICIT"},
        MalformedCase{"NAME: t\nTYPE : ATSP\n", "bad.tsp:2: not supported: TYPE ATSP"},
        MalformedCase{"EDGE_WEIGHT_TYPE : EUC_3D\n", "bad.tsp:1: not supported: EDGE_WEIGHT_TYPE EUC_3D"},
        MalformedCase{"DIMENSION: 3\nEDGE_WEIGHT_TYPE: GEO\nNODE_COORD_TYPE: THREED_COORDS\n",
                      "bad.tsp:3: not supported: NODE_COORD_TYPE THREED_COORDS"},
        MalformedCase{"DIMENSION: 1\n", "bad.tsp:1: DIMENSION must be a whole number from 2 to 1000000, not '1'"},
        MalformedCase{"DIMENSION: 1000001\n", "bad.tsp:1: DIMENSION must be a whole number from 2 to 1000000, not '1000001'"},
        MalformedCase{"DIMENSION: 3x\n", "bad.tsp:1: DIMENSION must be a whole number from 2 to 1000000, not '3x'"},
        MalformedCase{"EDGE_WEIGHT_TYPE: EUC_2D\nNODE_COORD_SECTION\n", "bad.tsp:2: NODE_COORD_SECTION before DIMENSION"},
        MalformedCase{"DIMENSION: 3\nNODE_COORD_SECTION\n", "bad.tsp:2: NODE_COORD_SECTION before EDGE_WEIGHT_TYPE"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 0 0\n2 1\n", "bad.tsp:7: expected: city number, x, y"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 0 0\n4 1 1\n", "bad.tsp:7: city number '4' is not from 1 to 3"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 0 0\n1 1 1\n", "bad.tsp:7: city 1 given twice"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 0 0\n2 1,5 1\n", "bad.tsp:7: a co-ordinate is not a number"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 nan 0\n", "bad.tsp:6: a co-ordinate is not a number"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 0 6e6\n", "bad.tsp:6: a co-ordinate is beyond 5000000 in size"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 0 0\n2 1 1\nEOF\n",
                      "bad.tsp:8: NODE_COORD_SECTION ends after 2 of 3 cities"},
        MalformedCase{std::string(Header) + "NODE_COORD_SECTION\n1 0 0\n2 1 1\n3 2 2\n4 3 3\n", "bad.tsp:9: expected a keyword"},
        MalformedCase{std::string(Header) + "EDGE_WEIGHT_SECTION\n", "bad.tsp:5: not supported: EDGE_WEIGHT_SECTION"},
        MalformedCase{std::string(Header) + "EOF\n", "bad.tsp:5: no NODE_COORD_SECTION"},
        MalformedCase{"12 13\n", "bad.tsp:1: expected a keyword"},
        MalformedCase{"", "bad.tsp:0: no NODE_COORD_SECTION"}));

class MalformedTour : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTour, NamesTheFileAndTheLine)
{
    const auto read = ReadTsplibTourText(GetParam().text, "bad.tour");
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Tsplib, MalformedTour,
    ::testing::Values(MalformedCase{"TYPE: TOUR\nDIMENSION: 3\nTOUR_SECTION\n1\n2\n", "bad.tour:5: TOUR_SECTION does not end with -1"},
                      MalformedCase{"DIMENSION: 3\nTOUR_SECTION\n1\n2\n-1\n", "bad.tour:5: the tour visits 2 cities, not 3"},
                      MalformedCase{"DIMENSION: 3\nTOUR_SECTION\n1 2 2\n", "bad.tour:3: city 2 visited twice"},
                      MalformedCase{"DIMENSION: 3\nTOUR_SECTION\n1 0 2\n", "bad.tour:3: city number '0' is not from 1 to 3"},
                      MalformedCase{"TOUR_SECTION\n1 3 -1\n", "bad.tour:2: city number 3 is not from 1 to 2"},
                      MalformedCase{"TYPE: TSP\n", "bad.tour:1: not supported: TYPE TSP"},
                      MalformedCase{"NAME: x\nEOF\n", "bad.tour:2: no TOUR_SECTION"},
                      MalformedCase{"DIMENSION: 3\nTOUR_SECTION\n1\n2\n3\nEOF\n",
                                    "bad.tour:6: TOUR_SECTION reaches EOF without its -1: the city numbers must end with -1"},
                      MalformedCase{"TOUR_SECTION\n1 \x1b[2J\n", "bad.tour:2: city number '\\x1b[2J' is not from 1 to 1000000"}));

// A set-up from a TSPLIB file that cannot be used reports the file and line and leaves no run.
TEST(TsplibRunSetUp, MalformedInstanceGivesItsErrorAndFreesTheRun)
{
    const ::test::ScopedFolder scoped;
    const std::filesystem::path& folder = scoped.path();
    const std::string path = (folder / "bad.tsp").string();
    std::ofstream(path) << Header << "NODE_COORD_SECTION\n1 0 0\n2 x 1\n";
    RecordingHost host;
    RunState run(host);
    run.Dane.Zrdanych = DataSource::File;
    run.Dane.Plikmiast = path;
    run.Dane.Ilemiast = 3;
    EXPECT_FALSE(BuildRun(run));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, path + ":7: a co-ordinate is not a number");
    EXPECT_TRUE(host.fatalErrors.empty());
    EXPECT_TRUE(!run.Populacja && run.Miasta.empty() && run.points.empty());
}

}  // namespace
}  // namespace tessera
