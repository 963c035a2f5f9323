#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "random/Random.h"

namespace tessera {

using std::size_t;

class UiHost;

struct City {
    int16_t x = 0;
    int16_t y = 0;
};

constexpr int32_t CoordRange = 1000;

// Miasta: row i is city number i + 1. Empty means not allocated.
using CityTable = std::vector<City>;

// Above this many cities the distance table would outgrow the caches (and at the largest sizes
// the memory: 2 GB at 32,767 cities); distances are then computed from the co-ordinates, in
// the same floating-point steps, and no table is made.
constexpr int32_t DistanceTableCacheLimit = 2500;
constexpr bool KeepsDistanceTable(int32_t cities) { return cities <= DistanceTableCacheLimit; }

// Odleglosci: lower-triangular table, row i holding the i distances to rows 0..i-1, kept
// contiguously. Empty means not allocated, and always so above DistanceTableCacheLimit.
class DistanceTable {
public:
    bool empty() const { return rows_ == 0; }
    int32_t rows() const { return rows_; }
    // Zero-filled; throws std::bad_alloc when the memory cannot be had.
    void allocate(int32_t rows);
    void clear();
    // Entry col of row, 0 <= col < row.
    float& at(int32_t row, int32_t col) { return data_[rowStart_[size_t(row)] + size_t(col)]; }
    float at(int32_t row, int32_t col) const { return data_[rowStart_[size_t(row)] + size_t(col)]; }
    // Distance between rows a and b (a != b), from row max(a, b), entry min(a, b).
    float between(int32_t a, int32_t b) const
    {
        const int32_t high = a > b ? a : b;
        const int32_t low = a > b ? b : a;
        return data_[rowStart_[size_t(high)] + size_t(low)];
    }
    const float* row(int32_t i) const { return data_.data() + Offset(i); }

private:
    static size_t Offset(int32_t row) { return size_t(row) * size_t(row - 1) / 2; }
    int32_t rows_ = 0;
    std::vector<float> data_;
    std::vector<size_t> rowStart_;  // Offset of every row, looked up rather than multiplied out
};

// Allocates both tables for n cities when they are empty, the distance table only up to
// DistanceTableCacheLimit cities. On failure shows the fatal error through the host and
// returns false; no partial table stays.
bool AllocateTables(CityTable& miasta, DistanceTable& odleglosci, int32_t n, UiHost& host);
void FreeTables(CityTable& miasta, DistanceTable& odleglosci);

// Seeds the random source from the clock, then draws x and y of every city.
void RandomCities(CityTable& miasta, int32_t n, RandomSource& random = ProgramRandom());
// With repair: makes all cities distinct and returns false. Without: true when two coincide.
// The cities are looked up by position, so the largest tables take no quadratic time; the
// repairs are drawn in the order of the plain pairwise check (each pair i < k in turn, a city
// k that meets city i drawn again until it meets none of the cities before it).
bool CheckDuplicates(CityTable& miasta, int32_t n, bool repair, RandomSource& random = ProgramRandom());
// Fills the table when there is one; above DistanceTableCacheLimit there is none to fill.
void ComputeDistances(const CityTable& miasta, DistanceTable& odleglosci, int32_t n);
// The distance formula shared by the table and by anything that measures from co-ordinates:
// the square root of the integer sum of squares in double precision, rounded to single. The
// sum stays below 2^24, where the single-precision root is that same value (rounding twice
// through 53 bits cannot differ from rounding once to 24), and it is the faster of the two.
inline float CityDistance(City a, City b)
{
    const int32_t dx = int32_t(a.x) - int32_t(b.x);
    const int32_t dy = int32_t(a.y) - int32_t(b.y);
    return __builtin_sqrtf(float(dx * dx + dy * dy));
}

}  // namespace tessera
