#include "engine/EaxParts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessera::eax {

Stream Stream::For(uint32_t seed, int64_t generation, int32_t pair)
{
    // Three rounds of the mixer keep nearby (generation, pair) apart.
    Stream mix(uint64_t(seed) * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull);
    mix.state_ ^= mix.Next() ^ uint64_t(generation) * 0xd1b54a32d192ed03ull;
    mix.state_ ^= mix.Next() ^ (uint64_t(uint32_t(pair)) << 1);
    return Stream(mix.Next());
}

void Tour::SetOrder(std::span<const int32_t> cities)
{
    order.assign(cities.begin(), cities.end());
    SetPositions();
}

void Tour::SetPositions()
{
    pos.resize(order.size());
    for (int32_t i = 0; i < Size(); ++i)
        pos[size_t(order[size_t(i)])] = i;
}

double MeasureTour(const CityDistances& distances, std::span<const int32_t> order)
{
    double length = 0.0;
    for (size_t i = 0; i < order.size(); ++i)
        length += distances(order[i], order[i + 1 == order.size() ? 0 : i + 1]);
    return length;
}

// ---- AB-cycles -----------------------------------------------------------------------------

AbCycles::AbCycles(int32_t cities)
    : through_(size_t(cities), {-1, -1}),
      restA_(2 * size_t(cities), -1),
      restB_(2 * size_t(cities), -1),
      onPath_(2 * size_t(cities), -1)
{
}

void AbCycles::Differences(const Tour& a, const Tour& b)
{
    for (const int32_t city : active_)
        through_[size_t(city)] = {-1, -1};
    active_.clear();
    const int32_t n = a.Size();
    if (n < 3)
        return;
    for (int32_t c = 0; c < n; ++c) {
        const int32_t a1 = a.Prev(c), a2 = a.Next(c), b1 = b.Prev(c), b2 = b.Next(c);
        int32_t* restA = &restA_[2 * size_t(c)];
        int32_t* restB = &restB_[2 * size_t(c)];
        restA[0] = restA[1] = restB[0] = restB[1] = -1;
        int32_t ka = 0, kb = 0;
        if (a1 != b1 && a1 != b2)
            restA[ka++] = a1;
        if (a2 != b1 && a2 != b2)
            restA[ka++] = a2;
        if (b1 != a1 && b1 != a2)
            restB[kb++] = b1;
        if (b2 != a1 && b2 != a2)
            restB[kb++] = b2;
        if (ka > 0)
            active_.push_back(c);
    }
}

void AbCycles::Build(const Tour& a, const Tour& b, Stream& random)
{
    cities_.clear();
    start_.assign(1, 0);
    Differences(a, b);
    std::vector<int32_t> pending = active_;
    while (!pending.empty()) {
        const size_t i = size_t(random.Below(int32_t(pending.size())));
        const int32_t city = pending[i];
        if (restA_[2 * size_t(city)] < 0 && restA_[2 * size_t(city) + 1] < 0) {
            pending[i] = pending.back();
            pending.pop_back();
            continue;
        }
        Walk(city, random);
    }
}

// One of the city's unwalked edges of the kind asked, chosen at random when there are two;
// the edge is taken off both its ends.
int32_t AbCycles::Take(int32_t city, bool ofA, Stream& random)
{
    std::vector<int32_t>& rest = ofA ? restA_ : restB_;
    int32_t* slots = &rest[2 * size_t(city)];
    int32_t slot = slots[0] >= 0 ? 0 : 1;
    if (slots[0] >= 0 && slots[1] >= 0)
        slot = random.Below(2);
    const int32_t other = slots[slot];
    slots[slot] = -1;
    int32_t* back = &rest[2 * size_t(other)];
    (back[0] == city ? back[0] : back[1]) = -1;
    return other;
}

void AbCycles::Forget(int32_t city, int32_t index)
{
    int32_t* slots = &onPath_[2 * size_t(city)];
    (slots[0] == index ? slots[0] : slots[1]) = -1;
}

// The walk alternates A (from even places of the path) and B (from odd places). A city met
// again at a place of the same parity closes an alternating cycle, which is cut off; the walk
// goes on from that city.
void AbCycles::Walk(int32_t from, Stream& random)
{
    path_.assign(1, from);
    onPath_[2 * size_t(from)] = 0;
    while (!path_.empty()) {
        const int32_t j = int32_t(path_.size()) - 1;
        const int32_t x = path_.back();
        const bool ofA = j % 2 == 0;
        if (j == 0 && restA_[2 * size_t(x)] < 0 && restA_[2 * size_t(x) + 1] < 0) {
            Forget(x, 0);
            path_.clear();
            break;
        }
        const int32_t y = Take(x, ofA, random);
        const int32_t at = j + 1;
        const int32_t* seen = &onPath_[2 * size_t(y)];
        int32_t i = -1;
        for (int32_t s = 0; s < 2; ++s)
            if (seen[s] >= 0 && seen[s] % 2 == at % 2)
                i = seen[s];
        if (i < 0) {
            path_.push_back(y);
            int32_t* slots = &onPath_[2 * size_t(y)];
            (slots[0] < 0 ? slots[0] : slots[1]) = at;
            continue;
        }
        Close(i);
    }
}

// Cuts the cycle path_[i..end] off the walk, stored so that its first edge is of A.
void AbCycles::Close(int32_t i)
{
    const int32_t id = Count();
    const int32_t last = int32_t(path_.size()) - 1;
    auto keep = [&](int32_t city) {
        cities_.push_back(city);
        auto& t = through_[size_t(city)];
        (t.first < 0 ? t.first : t.second) = id;
    };
    if (i % 2 == 0) {
        for (int32_t k = i; k <= last; ++k)
            keep(path_[size_t(k)]);
    } else {
        for (int32_t k = i + 1; k <= last; ++k)
            keep(path_[size_t(k)]);
        keep(path_[size_t(i)]);
    }
    start_.push_back(int32_t(cities_.size()));
    for (int32_t k = last; k > i; --k)
        Forget(path_[size_t(k)], k);
    path_.resize(size_t(i) + 1);
}

// ---- The child ------------------------------------------------------------------------------

Child::Child(const CityDistances& distances, const NeighbourLists& neighbours, int32_t mergeWidth)
    : distances_(distances),
      neighbours_(neighbours),
      mergeWidth_(std::min(mergeWidth, neighbours.Width())),
      link_(2 * size_t(distances.Count()), -1),
      stamp_(size_t(distances.Count()), 0),
      endSegment_(size_t(distances.Count()), -1),
      endStamp_(size_t(distances.Count()), 0),
      insideStamp_(size_t(distances.Count()), 0)
{
    near_.resize(size_t(distances.Count()) * size_t(mergeWidth_));
    for (int32_t u = 0; u < distances.Count(); ++u)
        for (int32_t k = 0; k < mergeWidth_; ++k)
            near_[size_t(u) * size_t(mergeWidth_) + size_t(k)] = distances(u, neighbours.Of(u)[size_t(k)]);
}

void Child::Reset(const Tour& a)
{
    a_ = &a;
    touched_.clear();
    delta_ = 0.0;
    if (++now_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        now_ = 1;
    }
}

void Child::Touch(int32_t city)
{
    if (stamp_[size_t(city)] == now_)
        return;
    stamp_[size_t(city)] = now_;
    link_[2 * size_t(city)] = a_->Prev(city);
    link_[2 * size_t(city) + 1] = a_->Next(city);
    touched_.push_back(city);
}

void Child::RemoveEdge(int32_t a, int32_t b)
{
    Touch(a);
    Touch(b);
    int32_t* la = &link_[2 * size_t(a)];
    int32_t* lb = &link_[2 * size_t(b)];
    (la[0] == b ? la[0] : la[1]) = -1;
    (lb[0] == a ? lb[0] : lb[1]) = -1;
    delta_ -= distances_(a, b);
}

void Child::AddEdge(int32_t a, int32_t b)
{
    Touch(a);
    Touch(b);
    int32_t* la = &link_[2 * size_t(a)];
    int32_t* lb = &link_[2 * size_t(b)];
    (la[0] < 0 ? la[0] : la[1]) = b;
    (lb[0] < 0 ? lb[0] : lb[1]) = a;
    delta_ += distances_(a, b);
}

void Child::ApplyCycle(std::span<const int32_t> cycle)
{
    const size_t m = cycle.size();
    for (size_t k = 0; k < m; k += 2)
        RemoveEdge(cycle[k], cycle[k + 1]);
    for (size_t k = 1; k < m; k += 2)
        AddEdge(cycle[k], cycle[k + 1 == m ? 0 : k + 1]);
}

// The removed edges of A cut its order into segments; a segment keeps A's edges inside, and its
// end cities are joined to other segments' ends by the new edges.
void Child::Split()
{
    const int32_t n = a_->Size();
    cuts_.clear();
    for (const int32_t city : touched_) {
        const int32_t next = a_->Next(city);
        if (link_[2 * size_t(city)] != next && link_[2 * size_t(city) + 1] != next)
            cuts_.push_back(a_->pos[size_t(city)]);
    }
    std::sort(cuts_.begin(), cuts_.end());
    segments_.clear();
    if (++endNow_ == 0) {
        std::fill(endStamp_.begin(), endStamp_.end(), 0u);
        endNow_ = 1;
    }
    if (cuts_.empty()) {
        segments_.push_back({0, n - 1, -1});
        return;
    }
    const size_t m = cuts_.size();
    for (size_t k = 0; k < m; ++k) {
        const int32_t before = cuts_[k == 0 ? m - 1 : k - 1];
        const int32_t first = before + 1 == n ? 0 : before + 1;
        segments_.push_back({first, cuts_[k], -1});
        for (const int32_t end : {a_->order[size_t(first)], a_->order[size_t(cuts_[k])]}) {
            endSegment_[size_t(end)] = int32_t(k);
            endStamp_[size_t(end)] = endNow_;
        }
    }
}

int32_t Child::SegmentAt(int32_t position) const
{
    if (cuts_.empty())
        return 0;
    const auto it = std::lower_bound(cuts_.begin(), cuts_.end(), position);
    return it == cuts_.end() ? 0 : int32_t(it - cuts_.begin());
}

// The city a walk leaves a segment from, having entered it at `entered` coming from `from`,
// and the city beyond it.
int32_t Child::Exit(int32_t segment, int32_t entered, int32_t from) const
{
    const Segment& s = segments_[size_t(segment)];
    const int32_t first = a_->order[size_t(s.first)];
    const int32_t last = a_->order[size_t(s.last)];
    int32_t l1 = 0, l2 = 0;
    if (first == last) {
        Links(entered, l1, l2);
        return l1 == from ? l2 : l1;
    }
    const int32_t leave = entered == first ? last : first;
    const int32_t inside = entered == first ? a_->Prev(leave) : a_->Next(leave);
    Links(leave, l1, l2);
    return l1 == inside ? l2 : l1;
}

int32_t Child::OtherEnd(int32_t segment, int32_t city) const
{
    const Segment& s = segments_[size_t(segment)];
    const int32_t first = a_->order[size_t(s.first)];
    return city == first ? a_->order[size_t(s.last)] : first;
}

void Child::Trace()
{
    const int32_t n = a_->Size();
    pieces_.clear();
    subtourStart_.assign(1, 0);
    subtourSize_.clear();
    for (size_t k = 0; k < segments_.size(); ++k) {
        if (segments_[k].subtour >= 0)
            continue;
        const int32_t id = int32_t(subtourSize_.size());
        int64_t size = 0;
        int32_t segment = int32_t(k);
        int32_t entered = a_->order[size_t(segments_[k].first)];
        int32_t from = -1;
        while (segments_[size_t(segment)].subtour < 0) {
            Segment& s = segments_[size_t(segment)];
            s.subtour = id;
            const bool forward = entered == a_->order[size_t(s.first)];
            pieces_.push_back({segment, forward});
            size += (s.last - s.first + n) % n + 1;
            const int32_t leave = OtherEnd(segment, entered);
            const int32_t next = Exit(segment, entered, from);
            if (cuts_.empty() || next < 0)
                break;
            from = leave;
            entered = next;
            segment = endSegment_[size_t(next)];
        }
        subtourStart_.push_back(int32_t(pieces_.size()));
        subtourSize_.push_back(size);
    }
}

int32_t Child::CountSubtours()
{
    Split();
    Trace();
    return int32_t(subtourSize_.size());
}

void Child::SmallSubtourCities(std::vector<int32_t>& cities, size_t limit) const
{
    cities.clear();
    const int32_t n = a_->Size();
    const auto largest = std::max_element(subtourSize_.begin(), subtourSize_.end()) - subtourSize_.begin();
    for (int32_t s = 0; s < int32_t(subtourSize_.size()); ++s) {
        if (s == largest)
            continue;
        for (int32_t p = subtourStart_[size_t(s)]; p < subtourStart_[size_t(s) + 1]; ++p) {
            const Segment& seg = segments_[size_t(pieces_[size_t(p)].segment)];
            for (int32_t q = seg.first;; q = q + 1 == n ? 0 : q + 1) {
                if (cities.size() >= limit)
                    return;
                cities.push_back(a_->order[size_t(q)]);
                if (q == seg.last)
                    break;
            }
        }
    }
}

int32_t Child::Root(int32_t subtour) const
{
    while (parent_[size_t(subtour)] != subtour)
        subtour = parent_[size_t(subtour)];
    return subtour;
}

// The subtours are found once; each join then relabels the smaller one into the other, since a
// join only ever puts two subtours' cities into one.
void Child::Merge()
{
    int32_t live = CountSubtours();
    if (live <= 1)
        return;
    const int32_t count = live;
    parent_.resize(size_t(count));
    firstSegment_.assign(size_t(count), -1);
    lastSegment_.assign(size_t(count), -1);
    nextSegment_.assign(segments_.size(), -1);
    for (int32_t s = 0; s < count; ++s) {
        parent_[size_t(s)] = s;
        for (int32_t p = subtourStart_[size_t(s)]; p < subtourStart_[size_t(s) + 1]; ++p) {
            const int32_t segment = pieces_[size_t(p)].segment;
            if (lastSegment_[size_t(s)] < 0)
                firstSegment_[size_t(s)] = segment;
            else
                nextSegment_[size_t(lastSegment_[size_t(s)])] = segment;
            lastSegment_[size_t(s)] = segment;
        }
    }
    while (live > 1) {
        int32_t smallest = -1;
        for (int32_t s = 0; s < count; ++s)
            if (parent_[size_t(s)] == s && (smallest < 0 || subtourSize_[size_t(s)] < subtourSize_[size_t(smallest)]))
                smallest = s;
        int32_t into = JoinSmallest(smallest, JoinSearch::NearestInside);
        if (into < 0)
            into = JoinSmallest(smallest, JoinSearch::NearestOutside);
        if (into < 0)
            into = JoinSmallest(smallest, JoinSearch::Everywhere);
        parent_[size_t(smallest)] = into;
        subtourSize_[size_t(into)] += subtourSize_[size_t(smallest)];
        nextSegment_[size_t(lastSegment_[size_t(into)])] = firstSegment_[size_t(smallest)];
        lastSegment_[size_t(into)] = lastSegment_[size_t(smallest)];
        --live;
    }
}

// The cheapest exchange of an edge (u, u1) of the subtour with an edge (v, v1) of another: v
// among u's nearest; failing that (a subtour whose cities' nearest all lie inside it), u among
// v's nearest for any v outside; failing that too, any v. Either way of reconnecting two cycles
// makes one. Returns the subtour joined to, -1 when there was none to consider.
int32_t Child::JoinSmallest(int32_t smallest, JoinSearch search)
{
    MarkInside(smallest);
    const JoinMove move = CheapestJoin(smallest, search);
    if (move.u < 0)
        return -1;
    // Which subtour the exchange joins is found for that one city only.
    const int32_t into = SubtourOf(move.v);
    ApplyJoin(move);
    if (trace_)
        TraceJoin(move);
    return into;
}

// The subtour's cities are marked once, so that telling whether a city lies outside it is a
// look-up.
void Child::MarkInside(int32_t smallest)
{
    const int32_t n = a_->Size();
    if (++insideNow_ == 0) {
        std::fill(insideStamp_.begin(), insideStamp_.end(), 0u);
        insideNow_ = 1;
    }
    for (int32_t segment = firstSegment_[size_t(smallest)]; segment >= 0; segment = nextSegment_[size_t(segment)]) {
        const Segment& seg = segments_[size_t(segment)];
        for (int32_t q = seg.first;; q = q + 1 == n ? 0 : q + 1) {
            insideStamp_[size_t(a_->order[size_t(q)])] = insideNow_;
            if (q == seg.last)
                break;
        }
    }
}

Child::JoinMove Child::CheapestJoin(int32_t smallest, JoinSearch search) const
{
    const int32_t n = a_->Size();
    double best = std::numeric_limits<double>::infinity();
    JoinMove move;
    auto inside = [&](int32_t city) { return insideStamp_[size_t(city)] == insideNow_; };
    auto consider = [&](int32_t u, const int32_t* ul, const double* du, int32_t v, double uv) {
        if (inside(v))
            return;
        int32_t vl[2];
        Links(v, vl[0], vl[1]);
        double u1v[2] = {-1.0, -1.0};
        for (int32_t j = 0; j < 2; ++j) {
            const int32_t v1 = vl[j];
            const double dv = distances_(v, v1);
            const double uv1 = distances_(u, v1);
            for (int32_t i = 0; i < 2; ++i) {
                const int32_t u1 = ul[i];
                const double removed = du[i] + dv;
                // Each new edge is at least 0 long: the bounds spare measuring the second one.
                if (uv - removed < best) {
                    const double straight = uv + distances_(u1, v1) - removed;
                    if (straight < best) {
                        best = straight;
                        move = {u, u1, v, v1, false};
                    }
                }
                if (uv1 - removed < best) {
                    if (u1v[i] < 0)
                        u1v[i] = distances_(u1, v);
                    const double across = uv1 + u1v[i] - removed;
                    if (across < best) {
                        best = across;
                        move = {u, u1, v, v1, true};
                    }
                }
            }
        }
    };
    auto around = [&](int32_t u) {
        int32_t ul[2];
        Links(u, ul[0], ul[1]);
        const double du[2] = {distances_(u, ul[0]), distances_(u, ul[1])};
        if (search == JoinSearch::Everywhere) {
            for (int32_t v = 0; v < n; ++v)
                if (v != u)
                    consider(u, ul, du, v, distances_(u, v));
            return;
        }
        const auto near = neighbours_.Of(u);
        const double* nearDistance = &near_[size_t(u) * size_t(mergeWidth_)];
        for (int32_t k = 0; k < mergeWidth_; ++k)
            consider(u, ul, du, near[size_t(k)], nearDistance[k]);
    };
    if (search == JoinSearch::NearestOutside) {
        // Cities outside with a neighbour inside: the exchanges seen from their side.
        for (int32_t v = 0; v < n; ++v) {
            if (inside(v))
                continue;
            const auto near = neighbours_.Of(v);
            for (int32_t k = 0; k < mergeWidth_; ++k) {
                const int32_t u = near[size_t(k)];
                if (!inside(u))
                    continue;
                int32_t ul[2];
                Links(u, ul[0], ul[1]);
                const double du[2] = {distances_(u, ul[0]), distances_(u, ul[1])};
                consider(u, ul, du, v, near_[size_t(v) * size_t(mergeWidth_) + size_t(k)]);
            }
        }
    } else {
        for (int32_t segment = firstSegment_[size_t(smallest)]; segment >= 0; segment = nextSegment_[size_t(segment)]) {
            const Segment& seg = segments_[size_t(segment)];
            for (int32_t q = seg.first;; q = q + 1 == n ? 0 : q + 1) {
                around(a_->order[size_t(q)]);
                if (q == seg.last)
                    break;
            }
        }
    }
    return move;
}

// Either way of reconnecting the two cycles makes one.
void Child::ApplyJoin(const JoinMove& move)
{
    RemoveEdge(move.u, move.u1);
    RemoveEdge(move.v, move.v1);
    if (move.crossed) {
        AddEdge(move.u, move.v1);
        AddEdge(move.u1, move.v);
    } else {
        AddEdge(move.u, move.v);
        AddEdge(move.u1, move.v1);
    }
}

void Child::Changes(std::vector<Edge>& removed, std::vector<Edge>& added) const
{
    removed.clear();
    added.clear();
    for (const int32_t c : touched_) {
        const int32_t p = a_->Prev(c), q = a_->Next(c);
        const int32_t l1 = link_[2 * size_t(c)], l2 = link_[2 * size_t(c) + 1];
        for (const int32_t x : {p, q})
            if (c < x && x != l1 && x != l2)
                removed.push_back({c, x});
        for (const int32_t x : {l1, l2})
            if (c < x && x != p && x != q)
                added.push_back({c, x});
    }
}

void Child::WalkOrder(std::vector<int32_t>& order) const
{
    const int32_t n = a_->Size();
    order.resize(size_t(n));
    int32_t previous = -1, city = 0;
    for (int32_t i = 0; i < n; ++i) {
        order[size_t(i)] = city;
        int32_t l1 = 0, l2 = 0;
        Links(city, l1, l2);
        const int32_t next = l1 != previous ? l1 : l2;
        previous = city;
        city = next;
    }
}

// ---- Edge counts and the selection score ------------------------------------------------------

int32_t EdgeCounts::Count(int32_t a, int32_t b) const
{
    const Edge e = MakeEdge(a, b);
    for (const auto& [other, count] : rows_[size_t(e.first)])
        if (other == e.second)
            return count;
    return 0;
}

void EdgeCounts::Add(int32_t a, int32_t b, int32_t by)
{
    const Edge e = MakeEdge(a, b);
    auto& row = rows_[size_t(e.first)];
    for (auto& entry : row) {
        if (entry.first != e.second)
            continue;
        entry.second += by;
        if (entry.second == 0) {
            entry = row.back();
            row.pop_back();
        }
        return;
    }
    row.push_back({e.second, by});
}

void EdgeCounts::AddTour(std::span<const int32_t> order, int32_t by)
{
    for (size_t i = 0; i < order.size(); ++i)
        Add(order[i], order[i + 1 == order.size() ? 0 : i + 1], by);
}

namespace {
double EdgeEntropy(int32_t count, int32_t population)
{
    if (count <= 0)
        return 0.0;
    const double f = double(count) / double(population);
    return -f * std::log(f);
}
}  // namespace

double EdgeCounts::Entropy(int32_t population) const
{
    double h = 0.0;
    for (const auto& row : rows_)
        for (const auto& entry : row)
            h += EdgeEntropy(entry.second, population);
    return h;
}

double EntropyChange(const EdgeCounts& counts, int32_t population, std::span<const Edge> removed,
                     std::span<const Edge> added)
{
    double change = 0.0;
    for (const Edge& e : removed) {
        const int32_t f = counts.Count(e.first, e.second);
        change += EdgeEntropy(f - 1, population) - EdgeEntropy(f, population);
    }
    for (const Edge& e : added) {
        const int32_t f = counts.Count(e.first, e.second);
        change += EdgeEntropy(f + 1, population) - EdgeEntropy(f, population);
    }
    return change;
}

double EntropyScore(double saved, double entropyChange)
{
    constexpr double Tiny = 1e-12;
    return entropyChange < 0.0 ? saved / -entropyChange : saved / Tiny;
}

// ---- Block2 -----------------------------------------------------------------------------------

namespace {
constexpr size_t Block2CityLimit = 2000;   // cities of the small subtours looked at
constexpr size_t Block2Candidates = 12;    // AB-cycles the search may add
constexpr int32_t Block2Tenure = 3;        // iterations a flipped cycle stays untouched

int32_t SubtoursOf(Child& child, const Tour& a, const AbCycles& cycles, int32_t centre,
                   const std::vector<int32_t>& candidates, const std::vector<uint8_t>& in)
{
    child.Reset(a);
    child.ApplyCycle(cycles.Cities(centre));
    for (size_t k = 0; k < candidates.size(); ++k)
        if (in[k])
            child.ApplyCycle(cycles.Cities(candidates[k]));
    return child.CountSubtours();
}
}  // namespace

void Block2Set(Child& child, const Tour& a, const AbCycles& cycles, int32_t centre, Stream& random,
               std::vector<int32_t>& chosen)
{
    chosen.assign(1, centre);
    child.Reset(a);
    child.ApplyCycle(cycles.Cities(centre));
    int32_t best = child.CountSubtours();
    if (best <= 1)
        return;

    std::vector<int32_t> cities;
    child.SmallSubtourCities(cities, Block2CityLimit);
    std::vector<int32_t> candidates;
    for (const int32_t city : cities)
        for (const int32_t id : {cycles.Through(city).first, cycles.Through(city).second})
            if (id >= 0 && id != centre && std::find(candidates.begin(), candidates.end(), id) == candidates.end())
                candidates.push_back(id);
    for (size_t k = 0; k < candidates.size() && k < Block2Candidates; ++k)
        std::swap(candidates[k], candidates[k + size_t(random.Below(int32_t(candidates.size() - k)))]);
    if (candidates.size() > Block2Candidates)
        candidates.resize(Block2Candidates);
    if (candidates.empty())
        return;

    std::vector<uint8_t> in(candidates.size(), 0), bestIn = in;
    std::vector<int32_t> tabuUntil(candidates.size(), 0);
    const int32_t iterations = int32_t(candidates.size());
    for (int32_t step = 0; step < iterations; ++step) {
        int32_t move = -1, moveCount = std::numeric_limits<int32_t>::max(), ties = 0;
        for (size_t k = 0; k < candidates.size(); ++k) {
            if (tabuUntil[k] > step)
                continue;
            in[k] ^= 1;
            const int32_t count = SubtoursOf(child, a, cycles, centre, candidates, in);
            in[k] ^= 1;
            if (count < moveCount) {
                move = int32_t(k), moveCount = count, ties = 1;
            } else if (count == moveCount && random.Below(++ties) == 0) {
                move = int32_t(k);
            }
        }
        if (move < 0)
            break;
        in[size_t(move)] ^= 1;
        tabuUntil[size_t(move)] = step + 1 + Block2Tenure;
        const auto size = std::count(in.begin(), in.end(), uint8_t(1));
        const auto bestSize = std::count(bestIn.begin(), bestIn.end(), uint8_t(1));
        if (moveCount < best || (moveCount == best && size > bestSize)) {
            best = moveCount;
            bestIn = in;
        }
    }
    for (size_t k = 0; k < candidates.size(); ++k)
        if (bestIn[k])
            chosen.push_back(candidates[k]);
}

}  // namespace tessera::eax
