#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>

#include "SolverCities.h"
#include "engine/LocalSearch.h"
#include "problem/Tsplib.h"

namespace {

using tessera::CityDistances;
using tessera::LocalSearch;
using tessera::Metric;
using tessera::NeighbourLists;
using Tour = std::vector<int32_t>;

using Cities = tessera::test::SolverCities;
using tessera::test::LaidOut;
using tessera::test::Layout;

Cities Scattered(Metric metric, int32_t n, uint32_t seed, bool withTable)
{
    Cities c;
    c.metric = metric;
    std::mt19937 random(seed);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = int32_t(random() % 1000), y = int32_t(random() % 1000);
        c.miasta.push_back({int16_t(x), int16_t(y)});
        // GEO co-ordinates are degrees.minutes: keep them in range.
        c.points.push_back(metric == Metric::Geo ? tessera::Point{x / 20.0, y / 20.0} : tessera::Point{x * 7.3, y * 7.3});
    }
    if (withTable) {
        c.odleglosci.allocate(n);
        tessera::ComputeDistances(c.miasta, c.odleglosci, n);
    }
    return c;
}


Cities OnPlane(std::initializer_list<tessera::City> cities)
{
    Cities c;
    c.miasta.assign(cities);
    return c;
}

double Length(const CityDistances& d, const Tour& tour)
{
    double length = 0.0;
    for (size_t i = 0; i < tour.size(); ++i)
        length += d(tour[i], tour[(i + 1) % tour.size()]);
    return length;
}

Tour RandomTour(int32_t n, uint32_t seed)
{
    Tour tour(size_t(n), 0);
    std::iota(tour.begin(), tour.end(), 0);
    std::mt19937 random(seed);
    std::shuffle(tour.begin(), tour.end(), random);
    return tour;
}

bool IsPermutation(Tour tour)
{
    std::sort(tour.begin(), tour.end());
    for (size_t i = 0; i < tour.size(); ++i)
        if (tour[i] != int32_t(i))
            return false;
    return true;
}

// The tour read from city 0, in the direction of its lower-numbered tour neighbour.
Tour Canonical(Tour tour)
{
    std::rotate(tour.begin(), std::find(tour.begin(), tour.end(), 0), tour.end());
    if (tour.size() > 2 && tour[1] > tour.back())
        std::reverse(tour.begin() + 1, tour.end());
    return tour;
}

Tour StartingAt(const Tour& tour, int32_t city)
{
    Tour rotated = tour;
    std::rotate(rotated.begin(), std::find(rotated.begin(), rotated.end(), city), rotated.end());
    return rotated;
}

// The checker builds every candidate tour whole and measures it, so it shares no bookkeeping
// with the search. A move improves when it saves more than rounding could explain.
constexpr double Noise = 1e-6;

// A 2-opt move between a and b in the list of a, with successors: a b ... a+1 b+1. With
// predecessors it is the same move on the tour read backwards.
std::optional<Tour> Improving2Opt(const CityDistances& d, const NeighbourLists& lists, const Tour& tour)
{
    const double length = Length(d, tour);
    Tour backwards(tour.rbegin(), tour.rend());
    for (const Tour* reading : {&tour, static_cast<const Tour*>(&backwards)})
        for (int32_t a = 0; a < d.Count(); ++a)
            for (const int32_t b : lists.Of(a)) {
                Tour candidate = StartingAt(*reading, a);
                const auto at = std::find(candidate.begin(), candidate.end(), b);
                std::reverse(candidate.begin() + 1, at + 1);
                if (Length(d, candidate) < length - Noise)
                    return candidate;
            }
    return std::nullopt;
}

// A segment of 1 to 3 cities taken out and put back next to a neighbour x of one of its ends e,
// before or after x, turned so that e lies next to x.
std::optional<Tour> ImprovingOrOpt(const CityDistances& d, const NeighbourLists& lists, const Tour& tour)
{
    const double length = Length(d, tour);
    const int32_t n = d.Count();
    for (int32_t start = 0; start < n; ++start)
        for (int32_t size = 1; size <= 3 && n - size >= 3; ++size) {
            const Tour rotated = StartingAt(tour, tour[size_t(start)]);
            const Tour segment(rotated.begin(), rotated.begin() + size);
            const Tour rest(rotated.begin() + size, rotated.end());
            for (const bool fromFront : {true, false}) {
                // The segment read from e onwards.
                const Tour fromE = fromFront ? segment : Tour(segment.rbegin(), segment.rend());
                for (const int32_t x : lists.Of(fromE.front())) {
                    const auto at = std::find(rest.begin(), rest.end(), x);
                    if (at == rest.end())
                        continue;
                    Tour after(rest.begin(), at + 1);
                    after.insert(after.end(), fromE.begin(), fromE.end());
                    after.insert(after.end(), at + 1, rest.end());
                    Tour before(rest.begin(), at);
                    before.insert(before.end(), fromE.rbegin(), fromE.rend());
                    before.insert(before.end(), at, rest.end());
                    for (const Tour* candidate : {&after, &before})
                        if (Length(d, *candidate) < length - Noise)
                            return *candidate;
                }
            }
        }
    return std::nullopt;
}

// The cheapest of the 3-opt moves: three tour edges removed and the three stretches between them
// joined again with three new edges (turned in place, swapped, or swapped with one turned), each
// measured from the six edges it changes; none when no such move saves more than Noise.
std::optional<double> Improving3Opt(const CityDistances& d, const Tour& t)
{
    const int32_t n = int32_t(t.size());
    const auto at = [&](int32_t i) { return t[size_t(i % n)]; };
    std::optional<double> best;
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = a + 1; b < n; ++b)
            for (int32_t c = b + 1; c < n; ++c) {
                const double removed = d(at(a), at(a + 1)) + d(at(b), at(b + 1)) + d(at(c), at(c + 1));
                const double added[] = {
                    d(at(a), at(b)) + d(at(a + 1), at(c)) + d(at(b + 1), at(c + 1)),      // both turned
                    d(at(a), at(b + 1)) + d(at(c), at(a + 1)) + d(at(b), at(c + 1)),  // swapped
                    d(at(a), at(b + 1)) + d(at(c), at(b)) + d(at(a + 1), at(c + 1)),  // swapped, first turned
                    d(at(a), at(c)) + d(at(b + 1), at(a + 1)) + d(at(b), at(c + 1)),  // swapped, second turned
                };
                for (const double add : added)
                    if (add - removed < -Noise && (!best || add - removed < *best))
                        best = add - removed;
            }
    return best;
}

struct SearchCase {
    const char* name;
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
    Cities (*cities)();
    int32_t k;
};

const SearchCase Cases[] = {
    {"Plane", [] { return Scattered(Metric::Plane, 250, 3, false); }, 8},
    {"PlaneWithTable", [] { return Scattered(Metric::Plane, 200, 4, true); }, 10},
    {"Euc2d", [] { return Scattered(Metric::Euc2d, 220, 5, false); }, 8},
    {"Ceil2d", [] { return Scattered(Metric::Ceil2d, 200, 6, false); }, 6},
    {"Att", [] { return Scattered(Metric::Att, 200, 7, false); }, 8},
    {"Geo", [] { return Scattered(Metric::Geo, 150, 8, false); }, 8},
    {"A280", [] { return tessera::test::TsplibCities("a280.tsp"); }, 10},
    {"FewCities", [] { return Scattered(Metric::Plane, 6, 9, false); }, 10},
    // Layouts whose lists once took minutes to build or held only a city's copies.
    {"Line", [] { return LaidOut(Layout::Line, 200, 1); }, 8},
    {"Column", [] { return LaidOut(Layout::Column, 200, 2); }, 8},
    {"OnePoint", [] { return LaidOut(Layout::OnePoint, 100, 3); }, 8},
    {"TenPoints", [] { return LaidOut(Layout::TenPoints, 200, 4); }, 10},
    {"Outlier", [] { return LaidOut(Layout::Outlier, 200, 5); }, 8},
    {"TwoFarClusters", [] { return LaidOut(Layout::TwoFarClusters, 200, 6); }, 8},
};

class LocalSearchTest : public ::testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override
    {
        cities = GetParam().cities();
        lists = NeighbourLists(cities.distances(), GetParam().k);
    }
    Cities cities;
    NeighbourLists lists;
};

// Runs `improve` on the tour: it stays a permutation, gets no longer, and the change the search
// reports is the change in its length.
template <typename Improve>
void ExpectImprovedFaithfully(const CityDistances& d, const Tour& tour, Improve improve)
{
    const double before = Length(d, tour);
    const double change = improve();
    ASSERT_TRUE(IsPermutation(tour));
    const double after = Length(d, tour);
    EXPECT_LE(after, before);
    EXPECT_NEAR(change, after - before, Noise * before);
}

TEST_P(LocalSearchTest, ImproveLeavesNeither2OptNorOrOptMoveAndNoLongerTour)
{
    const CityDistances d = cities.distances();
    LocalSearch search(d, lists);
    for (const uint32_t seed : {1u, 2u}) {
        Tour tour = RandomTour(d.Count(), seed);
        ExpectImprovedFaithfully(d, tour, [&] { return search.Improve(tour); });
        if (HasFatalFailure())
            return;
        const auto twoOpt = Improving2Opt(d, lists, tour);
        EXPECT_FALSE(twoOpt) << "seed " << seed << ": 2-opt still shortens to " << Length(d, *twoOpt);
        const auto orOpt = ImprovingOrOpt(d, lists, tour);
        EXPECT_FALSE(orOpt) << "seed " << seed << ": Or-opt still shortens to " << Length(d, *orOpt);
    }
}

TEST_P(LocalSearchTest, TwoOptLeavesNo2OptMoveAndNoLongerTour)
{
    const CityDistances d = cities.distances();
    LocalSearch search(d, lists);
    for (const uint32_t seed : {3u, 4u}) {
        Tour tour = RandomTour(d.Count(), seed);
        ExpectImprovedFaithfully(d, tour, [&] { return search.TwoOpt(tour); });
        if (HasFatalFailure())
            return;
        const auto twoOpt = Improving2Opt(d, lists, tour);
        EXPECT_FALSE(twoOpt) << "seed " << seed << ": 2-opt still shortens to " << Length(d, *twoOpt);
    }
}

bool HasEdge(const Tour& tour, int32_t a, int32_t b)
{
    for (size_t i = 0; i < tour.size(); ++i) {
        const int32_t x = tour[i], y = tour[(i + 1) % tour.size()];
        if ((x == a && y == b) || (x == b && y == a))
            return true;
    }
    return false;
}

// Each recorded move's gain is the length it took off the tour; its removed edges were in the
// tour before it and are gone after it, its added edges are there; the last move leaves the tour
// the search returns.
TEST_P(LocalSearchTest, TracedMovesGainWhatTheTourLoses)
{
    const CityDistances d = cities.distances();
    LocalSearch search(d, lists);
    tessera::OperatorTrace trace;
    search.SetTrace(&trace);
    Tour tour = RandomTour(d.Count(), 7);
    Tour before = tour;
    search.Improve(tour);
    for (const tessera::TraceStep& step : trace.Steps()) {
        SCOPED_TRACE(step.text);
        Tour after;
        for (const int32_t gene : step.genes)
            after.push_back(gene - 1);
        EXPECT_NEAR(step.gain, Length(d, before) - Length(d, after), Noise * Length(d, before));
        EXPECT_GT(step.gain, 0.0);
        for (const auto& [a, b] : step.removed) {
            EXPECT_TRUE(HasEdge(before, a - 1, b - 1));
            EXPECT_FALSE(HasEdge(after, a - 1, b - 1));
        }
        for (const auto& [a, b] : step.added)
            EXPECT_TRUE(HasEdge(after, a - 1, b - 1));
        before = after;
    }
    // Where cities share positions the search runs on one city a position and records nothing.
    if (!trace.Empty()) {
        EXPECT_EQ(before, tour);
    }
}

TEST_P(LocalSearchTest, ThreeOptLeavesNo2OptOrOptMoveAndNoLongerTour)
{
    const CityDistances d = cities.distances();
    LocalSearch search(d, lists);
    Tour tour = RandomTour(d.Count(), 6);
    ExpectImprovedFaithfully(d, tour, [&] { return search.ThreeOpt(tour); });
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(Improving2Opt(d, lists, tour));
    EXPECT_FALSE(ImprovingOrOpt(d, lists, tour));
}

// With every other city in each list, the search's 3-opt moves reach every 3-opt move: a tour it
// returns has none that improves, whatever the metric.
TEST(LocalSearch, ThreeOptWithWholeListsLeavesNo3OptMove)
{
    for (const Metric metric : {Metric::Plane, Metric::Euc2d, Metric::Ceil2d, Metric::Att, Metric::Geo}) {
        SCOPED_TRACE(int(metric));
        const Cities cities = Scattered(metric, 60, 11, false);
        const CityDistances d = cities.distances();
        const NeighbourLists lists(d, d.Count() - 1);
        LocalSearch search(d, lists);
        for (const uint32_t seed : {1u, 2u}) {
            Tour tour = RandomTour(d.Count(), seed);
            ExpectImprovedFaithfully(d, tour, [&] { return search.ThreeOpt(tour); });
            const auto threeOpt = Improving3Opt(d, tour);
            EXPECT_FALSE(threeOpt) << "seed " << seed << ": a 3-opt move still saves " << -*threeOpt;
        }
    }
}

// A tour the search cannot shorten comes back as it was.
TEST_P(LocalSearchTest, ImprovingALocalOptimumAgainChangesNothing)
{
    const CityDistances d = cities.distances();
    LocalSearch search(d, lists);
    Tour tour = RandomTour(d.Count(), 5);
    search.Improve(tour);
    const Tour optimum = tour;
    EXPECT_EQ(search.Improve(tour), 0.0);
    EXPECT_EQ(tour, optimum);
}

// 1,000 cities piled on ten points: the best tour visits each point once. With lists of only a
// city's own copies 2-opt from random tours stopped at four times that, and with one copy and
// the other points in each list at seven times (no list can tell which copies end a stretch).
TEST(LocalSearch, CopiesOnTenPointsEndNearTheTourOfThePoints)
{
    const Cities cities = LaidOut(Layout::TenPoints, 1000, 4);
    const CityDistances d = cities.distances();
    Tour points(10, 0);  // city i lies on point i % 10
    std::iota(points.begin(), points.end(), 0);
    double shortest = Length(d, points);
    while (std::next_permutation(points.begin() + 1, points.end()))
        shortest = std::min(shortest, Length(d, points));
    const NeighbourLists lists(d, 10);
    LocalSearch search(d, lists);
    for (const uint32_t seed : {1u, 2u, 3u}) {
        Tour twoOpt = RandomTour(d.Count(), seed);
        search.TwoOpt(twoOpt);
        Tour improved = RandomTour(d.Count(), seed);
        search.Improve(improved);
        EXPECT_LE(Length(d, twoOpt), 1.1 * shortest) << "seed " << seed;
        EXPECT_LE(Length(d, improved), 1.1 * shortest) << "seed " << seed;
    }
}

// A search asked to stop ends at once and says so; the next one starts afresh.
TEST(LocalSearch, StopEndsTheSearch)
{
    const Cities cities = Scattered(Metric::Euc2d, 300, 3, false);
    const CityDistances d = cities.distances();
    const NeighbourLists lists(d, 8);
    LocalSearch search(d, lists);
    bool goOn = false;
    search.SetGoOn([&] { return goOn; });
    const Tour start = RandomTour(d.Count(), 1);
    Tour tour = start;
    EXPECT_EQ(search.Improve(tour), 0.0);
    EXPECT_TRUE(search.Stopped());
    EXPECT_EQ(tour, start);
    goOn = true;
    EXPECT_LT(search.Improve(tour), 0.0);
    EXPECT_FALSE(search.Stopped());
}

INSTANTIATE_TEST_SUITE_P(Metrics, LocalSearchTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

class LocalSearchHandTest : public ::testing::TestWithParam<int> {};

// Tours whose outcome is known: the start, the search, and the one tour it must end with.
using Search = double (LocalSearch::*)(std::span<int32_t>);

struct HandCase {
    const char* name;
    Cities cities;
    Tour start;
    Search search;
    Search cannot;  // a lesser search that must leave the start as it is, or none
    double expectedLength;
};

// The rectangle of the help's worked example: A B C along the bottom, D E F back along the top.
Cities HelpRectangle()
{
    return OnPlane({{0, 0}, {400, 0}, {800, 0}, {800, 300}, {400, 300}, {0, 300}});
}

const HandCase& Hand(int i)
{
    static const HandCase cases[] = {
        // A B D C E F: B-D crosses C-E; 2-opt walks the rim, 2400 to 2200.
        {"CrossingUndone", HelpRectangle(), {0, 1, 3, 2, 4, 5}, &LocalSearch::TwoOpt, nullptr, 2200},
        // A C D E B F: B stands between E and F (the help's Or-opt move puts it between A and C);
        // the search ends on the rim, 2600 to 2200.
        {"CityOutOfPlaceOnTheRim", HelpRectangle(), {0, 2, 3, 4, 1, 5}, &LocalSearch::Improve, nullptr, 2200},
        // City 4 belongs between 3 and 5 but stands between 1 and 2, where no 2-opt move helps.
        {"CityPutBackWhere2OptCannot", OnPlane({{100, 300}, {500, 300}, {300, 0}, {200, 0}, {200, 100}, {0, 100}}),
         {0, 1, 4, 2, 3, 5}, &LocalSearch::Improve, &LocalSearch::TwoOpt, 0},
        {"TwoStretchesTurnedWhereOrOptCannot", tessera::test::Pr1002Corner(), tessera::test::CornerStuckTour,
         &LocalSearch::ThreeOpt, &LocalSearch::Improve, 0},
    };
    return cases[i];
}

TEST_P(LocalSearchHandTest, EndsWithTheKnownTour)
{
    const HandCase& c = Hand(GetParam());
    const CityDistances d = c.cities.distances();
    const NeighbourLists lists(d, 5);
    LocalSearch search(d, lists);
    if (c.cannot) {
        Tour lesser = c.start;
        EXPECT_EQ((search.*c.cannot)(lesser), 0.0) << "the lesser search must not shorten this one";
        EXPECT_EQ(lesser, c.start);
    }
    Tour tour = c.start;
    const double change = (search.*c.search)(tour);
    Tour expected(c.start.size(), 0);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(Canonical(tour), expected);
    EXPECT_LT(change, 0.0);
    if (c.expectedLength > 0) {
        EXPECT_EQ(Length(d, c.start) + change, c.expectedLength);
        EXPECT_EQ(Length(d, tour), c.expectedLength);
    }
}

INSTANTIATE_TEST_SUITE_P(Known, LocalSearchHandTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return std::string(Hand(info.param).name); });

}  // namespace
