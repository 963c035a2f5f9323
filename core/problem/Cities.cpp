#include "problem/Cities.h"

#include <new>
#include <stdexcept>

#include "random/Random.h"
#include "engine/UiHost.h"

namespace tessera {

void DistanceTable::allocate(int32_t rows)
{
    std::vector<float> data(Offset(rows), 0.0f);
    std::vector<size_t> rowStart(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i)
        rowStart[size_t(i)] = Offset(i);
    data_.swap(data);
    rowStart_.swap(rowStart);
    rows_ = rows;
}

void DistanceTable::clear()
{
    std::vector<float>().swap(data_);
    std::vector<size_t>().swap(rowStart_);
    rows_ = 0;
}

bool AllocateTables(CityTable& miasta, DistanceTable& odleglosci, int32_t n, UiHost& host)
{
    if (miasta.empty()) {
        try {
            miasta.assign(size_t(n), City{});
        } catch (const std::bad_alloc&) {
            CityTable().swap(miasta);
            host.FatalError("Memory Error 95rtr");
            return false;
        } catch (const std::length_error&) {
            host.FatalError("Memory Error 95rtr");
            return false;
        }
    }
    if (odleglosci.empty()) {
        try {
            odleglosci.allocate(n);
        } catch (const std::exception&) {
            odleglosci.clear();
            host.FatalError("Brak pamieci jjt5f");
            return false;
        }
    }
    return true;
}

void FreeTables(CityTable& miasta, DistanceTable& odleglosci)
{
    CityTable().swap(miasta);
    odleglosci.clear();
}

void RandomCities(CityTable& miasta, int32_t n, RandomSource& random)
{
    random.SeedFromClock();
    for (int32_t i = 0; i < n; ++i) {
        miasta[i].x = int16_t(random.Int(CoordRange));
        miasta[i].y = int16_t(random.Int(CoordRange));
    }
}

namespace {

bool Coincide(City a, City b) { return a.x == b.x && a.y == b.y; }

bool CoincidesWithEarlier(const CityTable& miasta, int32_t k)
{
    for (int32_t j = 0; j < k; ++j)
        if (Coincide(miasta[j], miasta[k]))
            return true;
    return false;
}

}  // namespace

bool CheckDuplicates(CityTable& miasta, int32_t n, bool repair, RandomSource& random)
{
    for (int32_t i = 0; i < n - 1; ++i) {
        for (int32_t k = i + 1; k < n; ++k) {
            if (!Coincide(miasta[k], miasta[i]))
                continue;
            if (!repair)
                return true;
            do {
                miasta[k].x = int16_t(random.Int(CoordRange));
                miasta[k].y = int16_t(random.Int(CoordRange));
            } while (CoincidesWithEarlier(miasta, k));
        }
    }
    return false;
}

void ComputeDistances(const CityTable& miasta, DistanceTable& odleglosci, int32_t n)
{
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = 0; j < i; ++j)
            odleglosci.at(i, j) = CityDistance(miasta[i], miasta[j]);
}

}  // namespace tessera
