#include "engine/ClosestCity.h"

#include <algorithm>

namespace tessera {

ClosestCitySearch::ClosestCitySearch(const CityTable& miasta)
    : miasta_(miasta), order_(miasta.size()), position_(miasta.size()), nodes_(miasta.size()),
      left_(miasta.size()), taken_(miasta.size())
{
    for (size_t k = 0; k < order_.size(); ++k)
        order_[k] = int32_t(k);
    Build(0, int32_t(order_.size()));
    for (size_t p = 0; p < order_.size(); ++p)
        position_[size_t(order_[p])] = int32_t(p);
    Fill();
}

bool ClosestCitySearch::Suits(const CityTable& miasta)
{
    return std::all_of(miasta.begin(), miasta.end(), [](City c) {
        return c.x >= 0 && c.x < CoordRange && c.y >= 0 && c.y < CoordRange;
    });
}

void ClosestCitySearch::Build(int32_t lo, int32_t hi)
{
    if (lo >= hi)
        return;
    Node node{miasta_[size_t(order_[size_t(lo)])].x, miasta_[size_t(order_[size_t(lo)])].x,
              miasta_[size_t(order_[size_t(lo)])].y, miasta_[size_t(order_[size_t(lo)])].y, true};
    for (int32_t p = lo; p < hi; ++p) {
        const City c = miasta_[size_t(order_[size_t(p)])];
        node.minX = std::min(node.minX, c.x);
        node.maxX = std::max(node.maxX, c.x);
        node.minY = std::min(node.minY, c.y);
        node.maxY = std::max(node.maxY, c.y);
    }
    node.splitsOnX = node.maxX - node.minX >= node.maxY - node.minY;
    const int32_t mid = lo + (hi - lo) / 2;
    const auto key = [this, x = node.splitsOnX](int32_t row) {
        const City c = miasta_[size_t(row)];
        return x ? c.x : c.y;
    };
    std::nth_element(order_.begin() + lo, order_.begin() + mid, order_.begin() + hi,
                     [&key](int32_t a, int32_t b) { return key(a) < key(b); });
    nodes_[size_t(mid)] = node;
    Build(lo, mid);
    Build(mid + 1, hi);
}

void ClosestCitySearch::Fill()
{
    std::fill(taken_.begin(), taken_.end(), uint8_t(0));
    // The size of every range, from its bounds.
    struct Range {
        int32_t lo, hi;
    };
    std::vector<Range> stack{{0, int32_t(order_.size())}};
    while (!stack.empty()) {
        const Range r = stack.back();
        stack.pop_back();
        if (r.lo >= r.hi)
            continue;
        const int32_t mid = r.lo + (r.hi - r.lo) / 2;
        left_[size_t(mid)] = r.hi - r.lo;
        stack.push_back({r.lo, mid});
        stack.push_back({mid + 1, r.hi});
    }
}

void ClosestCitySearch::Remove(int32_t city)
{
    const int32_t p = position_[size_t(city - 1)];
    taken_[size_t(p)] = 1;
    int32_t lo = 0;
    int32_t hi = int32_t(order_.size());
    for (;;) {
        const int32_t mid = lo + (hi - lo) / 2;
        --left_[size_t(mid)];
        if (p == mid)
            return;
        if (p < mid)
            hi = mid;
        else
            lo = mid + 1;
    }
}

namespace {

// The least distance from a point to a box, as CityDistance would round it: no city in the
// box can be nearer, since the rounding of the root never reverses an order.
float LeastDistance(City from, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY)
{
    const int32_t dx = from.x < minX ? minX - from.x : (from.x > maxX ? from.x - maxX : 0);
    const int32_t dy = from.y < minY ? minY - from.y : (from.y > maxY ? from.y - maxY : 0);
    return __builtin_sqrtf(float(dx * dx + dy * dy));
}

}  // namespace

void ClosestCitySearch::Search(int32_t lo, int32_t hi, City from, Best& best) const
{
    if (lo >= hi)
        return;
    const int32_t mid = lo + (hi - lo) / 2;
    if (left_[size_t(mid)] == 0)
        return;
    const Node& node = nodes_[size_t(mid)];
    if (LeastDistance(from, node.minX, node.maxX, node.minY, node.maxY) > best.distance)
        return;
    const int32_t row = order_[size_t(mid)];
    if (!taken_[size_t(mid)]) {
        const float d = CityDistance(from, miasta_[size_t(row)]);
        if (d < best.distance || (d == best.distance && row < best.index))
            best = {d, row};
    }
    const City split = miasta_[size_t(row)];
    const bool lowFirst = node.splitsOnX ? from.x <= split.x : from.y <= split.y;
    if (lowFirst) {
        Search(lo, mid, from, best);
        Search(mid + 1, hi, from, best);
    } else {
        Search(mid + 1, hi, from, best);
        Search(lo, mid, from, best);
    }
}

int32_t ClosestCitySearch::ClosestTo(int32_t city) const
{
    Best best{__builtin_inff(), int32_t(order_.size())};
    Search(0, int32_t(order_.size()), miasta_[size_t(city - 1)], best);
    return best.index + 1;
}

}  // namespace tessera
