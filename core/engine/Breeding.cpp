#include "engine/Breeding.h"

#include <algorithm>
#include <array>
#include <vector>

#include "random/Random.h"

namespace tessera {

void Breeding::DrawParents(int32_t& a, int32_t& b) const
{
    do {
        a = Random().Int(Individuals());
        b = Random().Int(Individuals());
    } while (a == b);
}

void DrawCutPoints(RandomSource& random, int32_t n, int32_t& lo, int32_t& hi)
{
    int32_t c1 = 0;
    int32_t c2 = 0;
    do {
        c1 = random.Int(n + 1);
        c2 = random.Int(n + 1);
    } while (c1 == c2 || (c1 == 0 && c2 == n) || (c1 == n && c2 == 0));
    lo = std::min(c1, c2);
    hi = std::max(c1, c2);
}

void Breeding::BestTwoOfFour(int16_t* c1, int16_t* c2, const int16_t* p1, const int16_t* p2) const
{
    const int32_t n = Cities();
    auto measure = [&](const int16_t* row) {
        float length = 0.0f;
        for (int32_t k = 0; k < n - 1; ++k)
            length += Dist(row[k], row[k + 1]);
        return length + Dist(row[n - 1], row[0]);
    };
    struct LengthEntry {
        int32_t number;
        double length;
    };
    std::array<LengthEntry, 4> entries{{{1, measure(c1)}, {2, measure(c2)}, {3, measure(p1)}, {4, measure(p2)}}};
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LengthEntry& x, const LengthEntry& y) { return x.length < y.length; });
    const std::vector<int16_t> savedC1(c1, c1 + n);
    switch (entries[0].number) {
    case 2: std::copy_n(c2, n, c1); break;
    case 3: std::copy_n(p1, n, c1); break;
    case 4: std::copy_n(p2, n, c1); break;
    default: break;
    }
    switch (entries[1].number) {
    case 1: std::copy(savedC1.begin(), savedC1.end(), c2); break;
    case 3: std::copy_n(p1, n, c2); break;
    case 4: std::copy_n(p2, n, c2); break;
    default: break;
    }
}

}  // namespace tessera
