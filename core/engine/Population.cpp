#include "engine/Population.h"

#include <new>
#include <stdexcept>

#include "engine/AllocationFaults.h"
#include "engine/ClosestCity.h"
#include "random/Random.h"
#include "engine/Ranks.h"

namespace tessera {

void RowTable::allocate(int32_t rows, int32_t cols)
{
    std::vector<int16_t> data(size_t(rows) * size_t(cols), 0);
    data_.swap(data);
    rows_ = rows;
    cols_ = cols;
}

PopulacjaRec::PopulacjaRec(int32_t ileosobnikow, int32_t ilemiast, RunContext run)
    : Ileosobnikow(ileosobnikow), Ilemiast(ilemiast), run_(run)
{
    run_.host->PopulationConstructed();
    valid_ = Allocate();
    distancesFromCities_ = !KeepsDistanceTable(Ilemiast);
}


bool PopulacjaRec::Allocate()
{
    UiHost& host = *run_.host;
    const size_t N = size_t(Ileosobnikow);
    const size_t n = size_t(Ilemiast);
    return AllocateOrReport(host, "Brak pamięci 8647", [&] { Trasy.allocate(Ileosobnikow, Ilemiast); })
        && AllocateOrReport(host, "Brak pamięci 8647", [&] { Nowetrasy.allocate(Ileosobnikow, Ilemiast); })
        && AllocateOrReport(host, "Brak pamięci 94t4", [&] { Elita.assign(n, 0); })
        && AllocateOrReport(host, "Brak pamięci y4t4", [&] { Bestsofar.assign(n, 0); })
        && AllocateOrReport(host, "Brak pamięci 9454", [&] {
               Length.assign(N, 0.0);
               rowLength_.assign(N, 0.0f);
               nextRowLength_.assign(N, 0.0f);
               measured_.assign(N, 0);
               nextMeasured_.assign(N, 0);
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

double PopulacjaRec::RowLength(const int16_t* tour) const
{
    const int32_t n = Ilemiast;
    double length = 0.0;
    if (distancesFromCities_ && run_.metric != Metric::Plane) {
        const Point* point = run_.points.data() - 1;  // indexed by city number
        for (int32_t k = 0; k < n - 1; ++k)
            length += float(TsplibDistance(run_.metric, point[tour[k]], point[tour[k + 1]]));
        return length + float(TsplibDistance(run_.metric, point[tour[n - 1]], point[tour[0]]));
    }
    if (distancesFromCities_) {
        const City* city = run_.Miasta.data() - 1;  // indexed by city number
        for (int32_t k = 0; k < n - 1; ++k)
            length += CityDistance(city[tour[k]], city[tour[k + 1]]);
        return length + CityDistance(city[tour[n - 1]], city[tour[0]]);
    }
    const DistanceTable& table = run_.Odleglosci;
    for (int32_t k = 0; k < n - 1; ++k)
        length += table.between(tour[k] - 1, tour[k + 1] - 1);
    return length + table.between(tour[n - 1] - 1, tour[0] - 1);
}

double PopulacjaRec::TourLength(int32_t i) const
{
    return RowLength(Trasy[i]);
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
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        std::vector<int16_t> left = CityNumbers(Ilemiast);
        int16_t* row = Trasy[i];
        int16_t current = TakeAt(left, size_t(Random().Int(int32_t(left.size()))));
        row[0] = current;
        for (int32_t j = 1; j < Ilemiast; ++j) {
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
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        if (i > 0)
            search.Fill();
        int16_t* row = Trasy[i];
        int32_t current = Random().Int(Ilemiast) + 1;
        search.Remove(current);
        row[0] = int16_t(current);
        for (int32_t j = 1; j < Ilemiast; ++j) {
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
