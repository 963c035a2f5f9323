#include "engine/Population.h"

#include "engine/Eax.h"
#include "engine/Pace.h"
#include "engine/TourImprover.h"

#include <algorithm>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <stdexcept>

#include "engine/AllocationFaults.h"
#include "engine/ClosestCity.h"
#include "random/Random.h"
#include "engine/Ranks.h"
#include "problem/Format.h"

namespace tessera {

void RowTable::allocate(int32_t rows, int32_t cols)
{
    std::vector<int16_t> data(size_t(rows) * size_t(cols), 0);
    data_.swap(data);
    rows_ = rows;
    cols_ = cols;
}

PopulacjaRec::PopulacjaRec(int32_t ileosobnikow, int32_t ilemiast, RunContext run)
    : Ileosobnikow(ileosobnikow), Ilemiast(ilemiast), keepsRows_(ilemiast <= MaxCities), run_(run)
{
    ResolveRecord();
    run_.host->PopulationConstructed();
    valid_ = Allocate();
    distancesFromCities_ = !KeepsDistanceTable(Ilemiast);
}


GenerationView PopulacjaRec::View() const
{
    GenerationView view;
    view.Ileosobnikow = Ileosobnikow;
    view.Ilemiast = Ilemiast;
    view.Pokolenie = Pokolenie;
    view.Pokoleniepopr = Pokoleniepopr;
    view.Crossingcnt = Crossingcnt;
    view.Mutationcnt = Mutationcnt;
    view.thebest = thebest;
    view.theworst = theworst;
    view.sumfitness = sumfitness;
    view.Meanfitness = Meanfitness;
    view.Meanlength = shownMeanLength_;
    view.Warfitness = Warfitness;
    view.Diversity = Diversity;
    view.Bestlength = shownBestLength_;
    view.Startlength = shownStartLength_;
    view.Improvement = Improvement;
    view.Czas = Czas;
    view.Length = shownLength_;
    view.Fitness = Fitness;
    view.Rfitness = Rfitness;
    view.Sumrfitness = Sumrfitness;
    view.Lot = Lot;
    view.Bestsofar = Bestsofar;
    view.rows_ = &Trasy;
    view.rowsKept = keepsRows_;
    view.BestTour = bestTour_;
    return view;
}

void PopulacjaRec::ResolveRecord()
{
    steps_ = ResolveSteps(run_.Dane);
}

bool PopulacjaRec::Allocate()
{
    UiHost& host = *run_.host;
    const size_t N = size_t(Ileosobnikow);
    const size_t n = size_t(Ilemiast);
    // Without rows (the EAX GA beyond MaxCities cities) only the per-individual measures are kept.
    const int32_t genes = keepsRows_ ? Ilemiast : 0;
    if (!keepsRows_ && steps_.algorithm != Algorithm::Eax) {
        host.ShowMessage(MessageKind::Error, Format("The classic GA takes at most %d cities; the EAX GA takes up to %d.",
                                                    MaxCities, MaxEaxCities));
        return false;
    }
    return AllocateOrReport(host, "Brak pamięci 8647", [&] { Trasy.allocate(Ileosobnikow, genes); })
        && AllocateOrReport(host, "Brak pamięci 8647", [&] { Nowetrasy.allocate(Ileosobnikow, genes); })
        && AllocateOrReport(host, "Brak pamięci 94t4", [&] { Elita.assign(size_t(genes), 0); })
        && AllocateOrReport(host, "Brak pamięci y4t4", [&] { Bestsofar.assign(size_t(genes), 0); })
        && AllocateOrReport(host, "Brak pamięci 9454", [&] {
               Length.assign(N, 0.0);
               shownLength_.assign(N, 0.0);
               rowLength_.assign(N, 0.0);
               nextRowLength_.assign(N, 0.0);
               measured_.assign(N, 0);
               nextMeasured_.assign(N, 0);
               toMeasure_.assign(N, 0);
               rowsToMeasure_.assign(N, nullptr);
               measuredLength_.assign(N, 0.0);
               draws_.assign(N + 3, 0.0);
               rankOrder_.assign(2 * N, 0);
               rankSums_.assign(N, 0.0);
               reproduceSource_.assign(N + 1, 0);
               cityXY_.assign(2 * (n + 1), 0.0f);
           })
        && AllocateOrReport(host, "Brak pamięci 064Z", [&] { Fitness.assign(N, 0.0); })
        && AllocateOrReport(host, "Brak pamięci 0A43", [&] { Rfitness.assign(N, 0.0); })
        && AllocateOrReport(host, "Brak pamięci 0Aa3", [&] { Sumrfitness.assign(N, 0.0); })
        && AllocateOrReport(host, "Brak pamięci 0Aa3", [&] { Lot.assign(N, 0); });
}

float PopulacjaRec::Dist(int32_t a, int32_t b) const
{
    if (distancesFromCities_) {
        if (run_.metric != Metric::Plane)
            return float(TsplibDistance(run_.metric, run_.points[size_t(a - 1)], run_.points[size_t(b - 1)]));
        return CityDistance(run_.Miasta[size_t(a - 1)], run_.Miasta[size_t(b - 1)]);
    }
    return run_.Odleglosci.between(a - 1, b - 1);
}

namespace {

// The closed length of a row of n cities, summed edge by edge.
template <typename Distance>
double SumRow(const int16_t* row, int32_t n, Distance distance)
{
    double length = 0.0;
    for (int32_t k = 0; k < n - 1; ++k)
        length += distance(row[k], row[k + 1]);
    return length + distance(row[n - 1], row[0]);
}

// Four rows side by side, each summed in its own order as SumRow does, so that one row's
// additions do not wait for another's.
template <typename Distance>
void SumFourRows(const int16_t* const* rows, int32_t n, Distance distance, double* lengths)
{
    const int16_t* const r0 = rows[0];
    const int16_t* const r1 = rows[1];
    const int16_t* const r2 = rows[2];
    const int16_t* const r3 = rows[3];
    double l0 = 0.0, l1 = 0.0, l2 = 0.0, l3 = 0.0;
    for (int32_t k = 0; k < n - 1; ++k) {
        l0 += distance(r0[k], r0[k + 1]);
        l1 += distance(r1[k], r1[k + 1]);
        l2 += distance(r2[k], r2[k + 1]);
        l3 += distance(r3[k], r3[k + 1]);
    }
    lengths[0] = l0 + distance(r0[n - 1], r0[0]);
    lengths[1] = l1 + distance(r1[n - 1], r1[0]);
    lengths[2] = l2 + distance(r2[n - 1], r2[0]);
    lengths[3] = l3 + distance(r3[n - 1], r3[0]);
}

template <typename Distance>
void SumAllRows(const int16_t* const* rows, int32_t count, int32_t n, Distance distance, double* lengths)
{
    int32_t r = 0;
    for (; r + 4 <= count; r += 4)
        SumFourRows(rows + r, n, distance, lengths + r);
    for (; r < count; ++r)
        lengths[r] = SumRow(rows[r], n, distance);
}

}  // namespace

void PopulacjaRec::RowLengths(const int16_t* const* rows, int32_t count, double* lengths) const
{
    const int32_t n = Ilemiast;
    if (distancesFromCities_ && run_.metric != Metric::Plane) {
        const Point* point = run_.points.data() - 1;  // indexed by city number
        const Metric metric = run_.metric;
        SumAllRows(rows, count, n, [=](int16_t a, int16_t b) {
            return float(TsplibDistance(metric, point[a], point[b]));
        }, lengths);
    } else if (distancesFromCities_) {
        const City* city = run_.Miasta.data() - 1;  // indexed by city number
        SumAllRows(rows, count, n, [=](int16_t a, int16_t b) { return CityDistance(city[a], city[b]); }, lengths);
    } else {
        const DistanceTable& table = run_.Odleglosci;
        SumAllRows(rows, count, n, [&](int16_t a, int16_t b) { return table.between(a - 1, b - 1); }, lengths);
    }
}

void PopulacjaRec::PlaneRowLengths(const int16_t* const* rows, int32_t count, double* lengths) const
{
    const float* const xy = cityXY_.data();
    const int32_t n = Ilemiast;
    int32_t r = 0;
#if defined(__SSE2__)
    // Each city's x and y lie side by side: four pairs make the x and the y vector.
    auto gather = [xy](int16_t c0, int16_t c1, int16_t c2, int16_t c3, __m128& toX, __m128& toY) {
        const auto pair = [xy](int16_t c) {
            return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(xy + 2 * size_t(c))));
        };
        const __m128 p01 = _mm_unpacklo_ps(pair(c0), pair(c1));
        const __m128 p23 = _mm_unpacklo_ps(pair(c2), pair(c3));
        toX = _mm_movelh_ps(p01, p23);
        toY = _mm_movehl_ps(p23, p01);
    };
    // One group of four rows: its position, first city and two double sums.
    struct Four {
        const int16_t* row[4];
        __m128 fromX, fromY, firstX, firstY;
        __m128d sum01, sum23;
    };
    auto start = [&](Four& f, const int16_t* const* from) {
        for (int j = 0; j < 4; ++j)
            f.row[j] = from[j];
        gather(f.row[0][0], f.row[1][0], f.row[2][0], f.row[3][0], f.fromX, f.fromY);
        f.firstX = f.fromX;
        f.firstY = f.fromY;
        f.sum01 = _mm_setzero_pd();
        f.sum23 = _mm_setzero_pd();
    };
    auto step = [](Four& f, __m128 toX, __m128 toY) {
        const __m128 dx = _mm_sub_ps(f.fromX, toX);
        const __m128 dy = _mm_sub_ps(f.fromY, toY);
        const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
        f.sum01 = _mm_add_pd(f.sum01, _mm_cvtps_pd(d));
        f.sum23 = _mm_add_pd(f.sum23, _mm_cvtps_pd(_mm_movehl_ps(d, d)));
        f.fromX = toX;
        f.fromY = toY;
    };
    auto stepTo = [&](Four& f, int32_t k) {
        __m128 toX, toY;
        gather(f.row[0][k], f.row[1][k], f.row[2][k], f.row[3][k], toX, toY);
        step(f, toX, toY);
    };
    // The closing edge, from the last city to the first, and the four lengths.
    auto finish = [&](Four& f, double* to) {
        step(f, f.firstX, f.firstY);
        _mm_storeu_pd(to, f.sum01);
        _mm_storeu_pd(to + 2, f.sum23);
    };
    // Eight rows as two groups side by side, so that one group's additions wait on the
    // other's less; each lane still takes its row's distances in the row's order.
    for (; r + 8 <= count; r += 8) {
        Four a, b;
        start(a, rows + r);
        start(b, rows + r + 4);
        for (int32_t k = 1; k < n; ++k) {
            stepTo(a, k);
            stepTo(b, k);
        }
        finish(a, lengths + r);
        finish(b, lengths + r + 4);
    }
    // Four rows in the four lanes: each lane takes its row's distances in the row's order and
    // adds them to its own double sum, the same steps as one row at a time.
    for (; r + 4 <= count; r += 4) {
        Four a;
        start(a, rows + r);
        for (int32_t k = 1; k < n; ++k)
            stepTo(a, k);
        finish(a, lengths + r);
    }
#endif
    SumAllRows(rows + r, count - r, n, [=](int16_t a, int16_t b) {
        const float dx = xy[2 * a] - xy[2 * b];
        const float dy = xy[2 * a + 1] - xy[2 * b + 1];
        return __builtin_sqrtf(dx * dx + dy * dy);
    }, lengths + r);
}

double PopulacjaRec::RowLength(const int16_t* tour) const
{
    double length = 0.0;
    RowLengths(&tour, 1, &length);
    return length;
}

void PopulacjaRec::TakeCityFloats()
{
    cityFloatsExact_ = false;
    if (run_.metric != Metric::Plane || run_.Miasta.size() < size_t(Ilemiast) || cityXY_.size() != 2 * (size_t(Ilemiast) + 1))
        return;
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t c = 0; c < Ilemiast; ++c) {
        const City city = run_.Miasta[size_t(c)];
        minX = c == 0 ? city.x : std::min<int32_t>(minX, city.x);
        maxX = c == 0 ? city.x : std::max<int32_t>(maxX, city.x);
        minY = c == 0 ? city.y : std::min<int32_t>(minY, city.y);
        maxY = c == 0 ? city.y : std::max<int32_t>(maxY, city.y);
        cityXY_[2 * (size_t(c) + 1)] = float(city.x);
        cityXY_[2 * (size_t(c) + 1) + 1] = float(city.y);
    }
    const int64_t spanX = int64_t(maxX) - minX;
    const int64_t spanY = int64_t(maxY) - minY;
    cityFloatsExact_ = spanX * spanX + spanY * spanY < (int64_t(1) << 24);
}

namespace {

int16_t TakeAt(std::vector<int16_t>& list, size_t k)
{
    const int16_t city = list[k];
    list.erase(list.begin() + std::ptrdiff_t(k));
    return city;
}

}  // namespace

bool PopulacjaRec::TourMade(int32_t i) const
{
    return run_.host->SetUpProgress(i + 1, Ileosobnikow);
}

bool PopulacjaRec::InitRandomTours()
{
    Random().SeedFromClock();
    RankTree left(Ilemiast);
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        left.Fill();
        int16_t* row = Trasy[i];
        for (int32_t j = 0; j < Ilemiast; ++j) {
            const int32_t city = left.Select(Random().Int(Ilemiast - j));
            left.Remove(city);
            row[j] = int16_t(city);
        }
        if (!TourMade(i))
            return false;
    }
    EncodeAll();
    return true;
}

bool PopulacjaRec::InitClosestNeighbour()
{
    const bool made = run_.metric == Metric::Plane && ClosestCitySearch::Suits(run_.Miasta)
                          ? ClosestNeighbourToursBySearch()
                          : ClosestNeighbourToursByScan();
    if (made)
        EncodeAll();
    return made;
}

// Each tour starts at a random city and goes on to the closest city left; of equal distances
// the one with the lowest number.
bool PopulacjaRec::ClosestNeighbourToursByScan()
{
    int32_t i = 0;
    const std::function<bool()> goOn = [this, &i] { return TourMade(i - 1); };
    for (; i < Ileosobnikow; ++i) {
        std::vector<int16_t> left = CityNumbers(Ilemiast);
        int16_t* row = Trasy[i];
        int16_t current = TakeAt(left, size_t(Random().Int(int32_t(left.size()))));
        row[0] = current;
        Pace pace(goOn, 64, false);  // a tour of many cities takes long: the host is asked on the way
        for (int32_t j = 1; j < Ilemiast; ++j) {
            if (pace.Stopped(j))
                return false;
            size_t closest = 0;
            float shortest = Dist(current, left[0]);
            for (size_t k = 1; k < left.size(); ++k) {
                const float d = Dist(current, left[k]);
                if (d < shortest) {
                    shortest = d;
                    closest = k;
                }
            }
            current = TakeAt(left, closest);
            row[j] = current;
        }
        if (!TourMade(i))
            return false;
    }
    return true;
}

// The same tours as the scan, found in a tree of the co-ordinates instead of a pass over every
// city left, so that large problems take no quadratic time.
bool PopulacjaRec::ClosestNeighbourToursBySearch()
{
    ClosestCitySearch search(run_.Miasta);
    int32_t i = 0;
    const std::function<bool()> goOn = [this, &i] { return TourMade(i - 1); };
    for (; i < Ileosobnikow; ++i) {
        if (i > 0)
            search.Fill();
        int16_t* row = Trasy[i];
        int32_t current = Random().Int(Ilemiast) + 1;
        search.Remove(current);
        row[0] = int16_t(current);
        Pace pace(goOn, 256, false);
        for (int32_t j = 1; j < Ilemiast; ++j) {
            if (pace.Stopped(j))
                return false;
            current = search.ClosestTo(current);
            search.Remove(current);
            row[j] = int16_t(current);
        }
        if (!TourMade(i))
            return false;
    }
    return true;
}

}  // namespace tessera
