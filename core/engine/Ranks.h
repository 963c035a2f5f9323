#pragma once
#include <cstdint>
#include <vector>

namespace tessera {

// The city numbers 1..n in ascending order.
inline std::vector<int16_t> CityNumbers(int32_t n)
{
    std::vector<int16_t> cities(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c)
        cities[size_t(c)] = int16_t(c + 1);
    return cities;
}

// The set of city numbers 1..n not taken yet, as a Fenwick tree: the rank of a city among
// those left and the city of a given rank both in O(log n).
class RankTree {
public:
    explicit RankTree(int32_t n) : n_(n), tree_(size_t(n) + 1, 0)
    {
        for (highBit_ = 1; highBit_ * 2 <= n_; highBit_ *= 2) {
        }
    }

    // Every city present again.
    void Fill()
    {
        for (int32_t i = 1; i <= n_; ++i)
            tree_[size_t(i)] = i & -i;
    }

    void Remove(int32_t city)
    {
        for (int32_t i = city; i <= n_; i += i & -i)
            --tree_[size_t(i)];
    }

    // How many cities left are below the given one.
    int32_t CountBelow(int32_t city) const
    {
        int32_t count = 0;
        for (int32_t i = city - 1; i > 0; i -= i & -i)
            count += tree_[size_t(i)];
        return count;
    }

    // The city with `rank` cities left below it (rank 0 is the smallest left).
    int32_t Select(int32_t rank) const
    {
        int32_t position = 0;
        int32_t remaining = rank + 1;
        for (int32_t step = highBit_; step > 0; step /= 2) {
            const int32_t next = position + step;
            if (next <= n_ && tree_[size_t(next)] < remaining) {
                position = next;
                remaining -= tree_[size_t(next)];
            }
        }
        return position + 1;
    }

private:
    int32_t n_;
    int32_t highBit_ = 1;
    std::vector<int32_t> tree_;
};

}  // namespace tessera
