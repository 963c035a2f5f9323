#include <QCryptographicHash>
#include <QLocale>
#include <gtest/gtest.h>

#include "core/EngineProbe.h"
#include "FixedCities.h"
#include "problem/Dane.h"
#include "run/RunSetup.h"
#include "views/LogReports.h"
#include "tests/views/GraphLogTestSupport.h"
#include "problem/OperatorTypes.h"

using graphlog::FixedRun;

namespace {

// The general number form follows the user's locale; these tests fix it.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::system()); }
};

// Three cities 5, 5 and 8 apart, and two tours of them.
FixedRun SmallRun() { return FixedRun({{0, 0}, {3, 4}, {0, 8}}, {{1, 2, 3}, {3, 1, 2}}); }

}  // namespace

TEST(InputDataReport, DefaultParametersGiveEighteenLines)
{
    LocaleGuard c(QLocale::c());
    const QStringList expected{
        "Input Data:",
        "   Task           = Traveling Salesman(TSP) ",
        "   Representation = Path ",
        "   Crossing prob. = 0.6",
        "   Mutation prob. = 0.1",
        "   Cities num.      = 10",
        "   Individuals num. = 10",
        "   Crossing type    = OX",
        "   Mutation type    =  Inversion",
        "   Fitness function =  1/Length",
        "   Optimization     =  None",
        "   Inittrasy        =  Random",
        "   Data source      =  Random ",
        "   Selection        = 1",
        "   Variable mutation= 0",
        "   Elitism          = 1",
        "   Scalling         = 1",
        "   Tests            = 0",
    };
    EXPECT_EQ(InputDataReport(tessera::DaneRec{}), expected);
}

TEST(InputDataReport, RepresentationAndOperatorNames)
{
    struct Case {
        int kodowanie, typkrzyz, typmutacji;
        bool czykrzyz, czymutacja;
        QString representation, crossing, mutation;
    };
    const QList<Case> table{
        {0, 1, 1, true, true, "Path ", "CX", " Transposition"},
        {0, 2, 0, true, true, "Path ", "PMX", " Inversion"},
        {0, 3, 0, true, true, "Path ", "Heuristic", " Inversion"},
        {0, 4, 1, true, true, "Path ", "ERX", " Transposition"},
        {1, 0, 0, true, true, "Ordinal ", "Classic", " Classic"},
        // The RCD code is named, and its classic operators too.
        {2, 0, 0, true, true, "RCD ", "Classic", " Classic"},
        {1, 2, 1, true, true, "Ordinal ", "", ""},
        {0, 0, 0, false, false, "Path ", "None", "None"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.kodowanie * 100 + c.typkrzyz * 10 + c.typmutacji);
        tessera::DaneRec dane;
        dane.Kodowanie = tessera::Representation{c.kodowanie};
        dane.Typkrzyz = tessera::CrossoverType{c.typkrzyz};
        dane.Typmutacji = tessera::MutationType{c.typmutacji};
        dane.czykrzyz = c.czykrzyz;
        dane.czymutacja = c.czymutacja;
        const QStringList lines = InputDataReport(dane);
        ASSERT_EQ(lines.size(), 18);
        EXPECT_EQ(lines[2], "   Representation = " + c.representation);
        EXPECT_EQ(lines[7], "   Crossing type    = " + c.crossing);
        EXPECT_EQ(lines[8], "   Mutation type    = " + c.mutation);
    }
}

TEST(InputDataReport, OtherChoicesAndNumbers)
{
    LocaleGuard polish(QLocale(QLocale::Polish, QLocale::Poland));
    tessera::DaneRec dane;
    dane.Prawkrzyz = 0.75;
    dane.Prawmutacji = 1.0 / 3.0;
    dane.Typfitness = tessera::FitnessType::MaxLengthMinusLength;
    dane.Typoptymal = tessera::Optimisation::TwoOptOrOpt;
    dane.Inittrasy = tessera::InitialTours::ClosestNeighbour;
    dane.Zrdanych = tessera::DataSource::File;
    dane.czytesty = true;
    dane.czyzmiennamutacja = true;
    const QStringList lines = InputDataReport(dane);
    EXPECT_EQ(lines[3], "   Crossing prob. = 0.75");  // a point whatever the locale
    EXPECT_EQ(lines[4], "   Mutation prob. = 0.333333333333333");
    EXPECT_EQ(lines[9], "   Fitness function =  MaxLength-Length");
    EXPECT_EQ(lines[10], "   Optimization     =  2-opt + Or-opt");
    EXPECT_EQ(lines[11], "   Inittrasy        =  Closest neighbour");
    EXPECT_EQ(lines[12], "   Data source      =  From file ");
    EXPECT_EQ(lines[14], "   Variable mutation= 1");
    EXPECT_EQ(lines[17], "   Tests            = 1");
}

TEST(InputDataReport, SchemesBesideTheRouletteFollowTheSelectionFlag)
{
    LocaleGuard polish(QLocale(QLocale::Polish, QLocale::Poland));
    const struct {
        tessera::SelectionScheme scheme;
        QString line;
    } table[] = {
        {tessera::SelectionScheme::Tournament, "   Selection type   = Tournament, size 4"},
        {tessera::SelectionScheme::Ranking, "   Selection type   = Linear ranking, pressure 1.25"},
    };
    for (const auto& c : table) {
        tessera::DaneRec dane;
        dane.selection = c.scheme;
        dane.tournamentSize = 4;
        dane.selectionPressure = 1.25;
        const QStringList lines = InputDataReport(dane);
        ASSERT_EQ(lines.size(), 19);
        EXPECT_EQ(lines[13], "   Selection        = 1");
        EXPECT_EQ(lines[14], c.line);  // a point whatever the locale
        EXPECT_EQ(lines[15], "   Variable mutation= 0");
    }
}

TEST(TableReports, CitiesAndDistancesOfThreeCities)
{
    FixedRun fixed = SmallRun();
    EXPECT_EQ(CitiesReport(fixed.run),
              QStringList({"Cities co-ordinates :", "    1:     0 ,    0", "    2:     3 ,    4", "    3:     0 ,    8", ""}));
    EXPECT_EQ(DistancesReport(fixed.run),
              QStringList({"Matrix of Distances :", "   5.00000    ", "   8.00000    5.00000    "}));
}

TEST(TableReports, DistancesWithoutATableAreComputedFromTheCities)
{
    FixedRun fixed = SmallRun();
    const QStringList fromTable = DistancesReport(fixed.run);
    fixed.run.Odleglosci.clear();
    EXPECT_EQ(DistancesReport(fixed.run), fromTable);
}

// A TSPLIB instance is drawn scaled onto the plane; the report gives its own co-ordinates.
TEST(TableReports, InstanceCitiesAreListedAsTheFileGivesThem)
{
    FixedRun fixed = SmallRun();
    fixed.run.metric = tessera::Metric::Euc2d;
    fixed.run.points = {{0, 0}, {1500.5, 2000}, {0, 4000}};
    EXPECT_EQ(CitiesReport(fixed.run), QStringList({"Cities co-ordinates :", "    1:     0 ,    0", "    2:  1500.5 , 2000",
                                                    "    3:     0 , 4000", ""}));
}

// The seed of the set-up, and what the gap is measured to when it is known.
TEST(TableReports, RunSourceNamesSeedMetricAndOptimum)
{
    FixedRun fixed = SmallRun();
    fixed.run.seed = 12;
    EXPECT_EQ(RunSourceReport(fixed.run), QStringList({"   Seed             = 12 (from the clock)"}));
    fixed.run.seedFixed = true;
    fixed.run.metric = tessera::Metric::Att;
    fixed.run.optimum = 10628;
    fixed.run.optimumSource = "att48.opt.tour";
    EXPECT_EQ(RunSourceReport(fixed.run), QStringList({"   Seed             = 12 (fixed)", "   Metric           = ATT",
                                                       "   Best known length= 10628 (att48.opt.tour)"}));
}

// Three cities 5, 5 and 8 apart: both tours measure 18.
TEST(TableReports, RunSummaryGivesTheBestItsGapGenerationTimeAndSeed)
{
    FixedRun fixed = SmallRun();
    fixed.run.seed = 77;
    fixed.state().Czas = 3725.0 / 86400.0;
    EXPECT_EQ(RunSummaryReport(fixed.run, "100 generations done", 124609),
              QStringList({"Run summary: 100 generations done", "   Best length      = 18",
                           "   Best found in    = generation 124,609", "   Time             = 1:02:05",
                           "   Seed             = 77 (from the clock)"}));
    fixed.run.optimum = 16;
    fixed.run.seedFixed = true;
    const QStringList known = RunSummaryReport(fixed.run, "stopped at generation 3", 2);
    ASSERT_EQ(known.size(), 6);
    EXPECT_EQ(known[2], "   Gap              = 12.5000 %");
    EXPECT_EQ(known[5], "   Seed             = 77 (fixed)");

    // With the optimal tour known, the summary counts the best tour's edges it lacks: none when
    // the optimal tour is the best one, read the other way round.
    std::vector<int32_t> best = tessera::BestPathSoFar(fixed.run.Populacja->View(), fixed.run.Dane.Kodowanie);
    ASSERT_FALSE(best.empty());
    fixed.run.optimalTour.assign(best.rbegin(), best.rend());
    EXPECT_EQ(RunSummaryReport(fixed.run, "x", 2)[3], "   Edges not in the optimal tour = 0");

    tessera::NullHost host;
    EXPECT_TRUE(RunSummaryReport(tessera::RunState(host), "x", 0).isEmpty());
}

TEST(TableReports, MissingTables)
{
    tessera::NullHost host;
    tessera::RunState run(host);
    EXPECT_EQ(CitiesReport(run), QStringList({"Cities co-ordinates :", "  -brak!"}));
    EXPECT_EQ(DistancesReport(run), QStringList({"Matrix of Distances :", "   -brak"}));
    EXPECT_EQ(PopulationReport(std::nullopt, {true, true, true}), QStringList({"no population !"}));
    EXPECT_EQ(BestSoFarReport(std::nullopt), QStringList({"no population !"}));
}

// The matrix of a large set-up, recorded as the SHA-256 of its lines (each followed by a line
// feed), their total size and a few of them, so that a change in how the distances are kept
// cannot change a character of the report.
TEST(TableReports, DistancesOfThreeThousandCitiesKeepTheirRecordedText)
{
    tessera::NullHost host;
    tessera::RunState run(host);
    run.Dane.Ilemiast = 3000;
    run.Dane.Ileosobnikow = 2;
    const tessera::PresetCities cities{fixture::FixedCities(3000), tessera::Metric::Plane, {}};
    ASSERT_TRUE(tessera::BuildRun(run, &cities));
    const QStringList lines = DistancesReport(run);
    ASSERT_EQ(lines.size(), 3000);
    QCryptographicHash sha(QCryptographicHash::Sha256);
    qsizetype characters = 0;
    for (const QString& line : lines) {
        const QByteArray bytes = line.toLatin1();
        sha.addData(bytes);
        sha.addData(QByteArrayView("\n"));
        characters += bytes.size() + 1;
    }
    EXPECT_EQ(lines[0], "Matrix of Distances :");
    EXPECT_EQ(lines[1], "   183.91846  ");
    EXPECT_EQ(lines[2], "   555.51868  489.87448  ");
    EXPECT_EQ(lines[2999].left(36), "   544.01471  570.91681  275.46506  ");
    EXPECT_EQ(characters, 49495518);
    EXPECT_EQ(sha.result().toHex(), "3305587f00b961b5fc4114d4d9cf7a0274eb074c942e8756f98b3b11f2556be2");
}

namespace {

void SetMeasures(tessera::EngineProbe::Fields p)
{
    p.Pokolenie = 7;
    p.shownLength = {18, 21.5};
    p.Fitness = {0.5, 0.25};
    p.Rfitness = {0.25, 0.125};
    p.Lot = {2, 0};
    p.Meanfitness = 0.375;
    p.Warfitness = 0.015625;
    p.thebest = 0;
    p.theworst = 1;
    p.Crossingcnt = 4;
    p.Mutationcnt = 1;
}

}  // namespace

TEST(PopulationReport, GenesStatisticsAndSummary)
{
    FixedRun fixed = SmallRun();
    SetMeasures(fixed.pop());
    const QStringList lines = PopulationReport(fixed.pop().View(), {true, true, true});
    const QStringList expected{
        "POPULATION 7",
        "0  : 1   2   3   " " len 18.000000     " " fit 0.500000      " " rfit 0.250000      " " lot 2   ",
        "1  : 3   1   2   " " len 21.500000     " " fit 0.250000      " " rfit 0.125000      " " lot 0   ",
        "Meanfitness :       0.375000",
        "Warfitness  :       0.015625",
        "thebest     : 0  theworst    : 1",
        "crossing cnt: 4  mutation cnt: 1",
    };
    EXPECT_EQ(lines, expected);
}

TEST(PopulationReport, ChoicesPickThePartsOfTheLine)
{
    FixedRun fixed = SmallRun();
    SetMeasures(fixed.pop());
    EXPECT_EQ(PopulationReport(fixed.pop().View(), {true, false, false}),
              QStringList({"POPULATION 7", "0  : 1   2   3   ", "1  : 3   1   2   "}));
    EXPECT_EQ(PopulationReport(fixed.pop().View(), {false, true, false})[1],
              "0  : " " len 18.000000     " " fit 0.500000      " " rfit 0.250000      " " lot 2   ");
    EXPECT_EQ(PopulationReport(fixed.pop().View(), {false, false, true}).size(), 5);
    EXPECT_TRUE(PopulationReport(fixed.pop().View(), {false, false, false}).isEmpty());
}

TEST(PopulationReport, AutomaticReportFollowsTheLogOptions)
{
    struct Case {
        bool force, autoShow;
        bool genes, statistics, summary;  // the log's options
        PopulationChoices expected;
    };
    const QList<Case> table{
        {false, false, true, true, true, {false, false, false}},
        {false, true, true, true, true, {true, true, true}},
        {false, true, false, false, true, {false, false, true}},
        {false, true, false, false, false, {false, false, false}},
        {true, false, false, false, false, {true, true, true}},  // the menu's "Population"
    };
    for (const Case& c : table) {
        ViewOptions options;
        options.LogAutoShow = c.autoShow;
        options.LogShowGenes = c.genes;
        options.LogShowStatistics = c.statistics;
        options.LogShowSummary = c.summary;
        const bool all = c.force;
        const PopulationChoices got = ResolveChoices(c.force, all, all, all, options);
        EXPECT_EQ(got.genes, c.expected.genes);
        EXPECT_EQ(got.statistics, c.expected.statistics);
        EXPECT_EQ(got.summary, c.expected.summary);
    }
}

TEST(BestSoFarReport, VectorAndLength)
{
    LocaleGuard c(QLocale::c());
    FixedRun fixed = SmallRun();
    fixed.state().Bestsofar = {3, 1, 2};
    fixed.state().shownBestLength = 18.5;
    EXPECT_EQ(BestSoFarReport(fixed.pop().View()),
              QStringList({"Best individual so far:", "   3 1 2 ", "  Length : 18.5"}));
    fixed.state().Bestsofar.clear();
    EXPECT_EQ(BestSoFarReport(fixed.pop().View())[1], "brak wektora");
}

TEST(VectorLine, PrefixBlankAndValues)
{
    const int16_t values[] = {4, -1, 12};
    EXPECT_EQ(VectorLine("ab", values, 3), "ab 4 -1 12 ");
    EXPECT_EQ(VectorLine("ab", nullptr, 3), "brak wektora");
}

// A city number of four or more digits is still parted from the next one by a blank; below
// 1,000 each number keeps its four columns. The saved report then splits into one field a city.
class PopulationReportSpacing : public ::testing::TestWithParam<int> {};

TEST_P(PopulationReportSpacing, EveryCityNumberStandsApart)
{
    const int cities = GetParam();
    std::vector<int16_t> tour(static_cast<size_t>(cities));
    for (int i = 0; i < cities; ++i)
        tour[size_t(i)] = int16_t(cities - i);  // the large numbers first
    FixedRun fixed(fixture::FixedCities(cities), {tour});
    const QStringList lines = PopulationReport(fixed.pop().View(), {true, false, false});
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(lines[1].startsWith(QStringLiteral("0  : ")));
    const QString genes = lines[1].mid(5);
    const QStringList fields = genes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(fields.size(), cities);
    qsizetype at = 0;
    for (int i = 0; i < cities; ++i) {
        const int city = tour[size_t(i)];
        ASSERT_EQ(fields[i].toInt(), city);
        const qsizetype width = city < 1000 ? 4 : QString::number(city).size() + 1;
        ASSERT_EQ(genes.mid(at, width), QString::number(city).leftJustified(int(width))) << "city " << city;
        at += width;
    }
    EXPECT_EQ(at, genes.size());
}

INSTANTIATE_TEST_SUITE_P(Cities, PopulationReportSpacing, ::testing::Values(12, 999, 1000, 2000));
