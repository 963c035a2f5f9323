#include "problem/Cities.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "random/Random.h"
#include "host/UiHost.h"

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
    if (odleglosci.empty() && KeepsDistanceTable(n)) {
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

int32_t PointKey(City city) { return int32_t(city.x) * 65536 + int32_t(uint16_t(city.y)); }

// The cities of a table by position: for each occupied point a chain of the cities on it.
class CitiesByPoint {
public:
    explicit CitiesByPoint(const CityTable& miasta, int32_t n) : next_(size_t(n), None)
    {
        first_.reserve(size_t(n));
        for (int32_t k = n - 1; k >= 0; --k)
            Add(k, miasta[size_t(k)]);
    }

    void Add(int32_t k, City at)
    {
        auto [slot, added] = first_.try_emplace(PointKey(at), k);
        next_[size_t(k)] = added ? None : slot->second;
        slot->second = k;
    }

    void Remove(int32_t k, City at)
    {
        const auto slot = first_.find(PointKey(at));
        if (slot->second == k) {
            if (next_[size_t(k)] == None)
                first_.erase(slot);
            else
                slot->second = next_[size_t(k)];
            return;
        }
        int32_t before = slot->second;
        while (next_[size_t(before)] != k)
            before = next_[size_t(before)];
        next_[size_t(before)] = next_[size_t(k)];
    }

    // The cities on the point, in no particular order.
    template <typename Visit> void ForEachAt(City at, Visit visit) const
    {
        const auto slot = first_.find(PointKey(at));
        if (slot == first_.end())
            return;
        for (int32_t k = slot->second; k != None; k = next_[size_t(k)])
            visit(k);
    }

    bool AnyBelow(City at, int32_t limit) const
    {
        bool found = false;
        ForEachAt(at, [&](int32_t k) { found = found || k < limit; });
        return found;
    }

private:
    static constexpr int32_t None = -1;
    std::unordered_map<int32_t, int32_t> first_;
    std::vector<int32_t> next_;
};

bool AnyTwoCoincide(const CityTable& miasta, int32_t n)
{
    std::vector<int32_t> keys(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        keys[size_t(k)] = PointKey(miasta[size_t(k)]);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

}  // namespace

bool CheckDuplicates(CityTable& miasta, int32_t n, bool repair, RandomSource& random)
{
    if (!repair)
        return AnyTwoCoincide(miasta, n);
    CitiesByPoint byPoint(miasta, n);
    std::vector<int32_t> later;
    for (int32_t i = 0; i < n - 1; ++i) {
        // Only the cities after i that stand on city i now can meet it in this pass: a city
        // drawn again differs from every city before it, city i included.
        later.clear();
        byPoint.ForEachAt(miasta[size_t(i)], [&](int32_t k) {
            if (k > i)
                later.push_back(k);
        });
        std::sort(later.begin(), later.end());
        for (const int32_t k : later) {
            City& city = miasta[size_t(k)];
            byPoint.Remove(k, city);
            do {
                city.x = int16_t(random.Int(CoordRange));
                city.y = int16_t(random.Int(CoordRange));
            } while (byPoint.AnyBelow(city, k));
            byPoint.Add(k, city);
        }
    }
    return false;
}

void ComputeDistances(const CityTable& miasta, DistanceTable& odleglosci, int32_t n)
{
    if (odleglosci.empty())
        return;
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = 0; j < i; ++j)
            odleglosci.at(i, j) = CityDistance(miasta[i], miasta[j]);
}

}  // namespace tessera
