#include "engine/LocalSearch.h"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <string>
#include <utility>

#include "engine/Pace.h"
#include "problem/Format.h"

namespace tessera {
namespace {

// A move must gain more than this to be made. Distances are whole numbers or single-precision
// roots, whose sums of four are exact in double, so any true gain clears it; it only keeps a
// rounding remainder from passing for a gain and cycling between equal tours.
constexpr double MinGain = 1e-7;

// Fewer cities than this have one tour length whatever the order.
constexpr int32_t FewestToImprove = 4;

}  // namespace

LocalSearch::LocalSearch(const CityDistances& distances, const NeighbourLists& neighbours)
    : distances_(distances), neighbours_(neighbours)
{
    assert(distances.Count() == neighbours.Count());
    const int32_t n = neighbours.Count();
    const int32_t width = neighbours.Width();
    neighbourDistance_.resize(size_t(n) * size_t(width));
    for (int32_t city = 0; city < n; ++city) {
        const auto list = neighbours.Of(city);
        for (int32_t i = 0; i < width; ++i)
            neighbourDistance_[size_t(city) * size_t(width) + size_t(i)] = distances(city, list[size_t(i)]);
    }
    FindSpots();
}

LocalSearch::~LocalSearch() = default;

// Cities that share a position are visited together in a shortest tour, and a neighbour list
// cannot tell which of a position's copies end its stretch of the tour, where the moves that pay
// begin. So where positions repeat, the search runs on one city of each position.
void LocalSearch::FindSpots()
{
    const int32_t n = distances_.Count();
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const auto at = [&](int32_t c) {
        const Point p = distances_.Position(c);
        return std::make_pair(p.x, p.y);
    };
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return std::make_pair(at(a), a) < std::make_pair(at(b), b); });
    spotOf_.assign(size_t(n), 0);
    spotStart_.clear();
    for (int32_t i = 0; i < n; ++i) {
        if (i == 0 || at(order[size_t(i)]) != at(order[size_t(i - 1)]))
            spotStart_.push_back(i);
        spotOf_[size_t(order[size_t(i)])] = int32_t(spotStart_.size()) - 1;
    }
    spotStart_.push_back(n);
    const int32_t spots = int32_t(spotStart_.size()) - 1;
    if (spots == n || neighbours_.Width() == 0) {
        spotStart_.clear();
        spotOf_.clear();
        return;
    }
    spotMembers_ = std::move(order);
    for (int32_t s = 0; s < spots; ++s) {
        const int32_t first = spotMembers_[size_t(spotStart_[size_t(s)])];
        const Point p = distances_.Position(first);
        spotPoints_.push_back(p);
        // The plane's distances are measured on Miasta, every other metric's on the points.
        spotCities_.push_back(distances_.metric() == Metric::Plane ? City{int16_t(p.x), int16_t(p.y)} : City{});
    }
    // Without a table the same distances are measured from the same co-ordinates.
    spotDistances_ = std::make_unique<CityDistances>(distances_.metric(), spotPoints_, spotCities_, noTable_);
    spotNeighbours_ = std::make_unique<NeighbourLists>(*spotDistances_, neighbours_.Width());
    onSpots_ = std::make_unique<LocalSearch>(*spotDistances_, *spotNeighbours_);
}

// The tour is cut short to visit each position's cities all at its first visit (by the triangle
// inequality no longer), the search runs on the positions, and each position's cities are put
// back in its place.
void LocalSearch::SearchOnSpots(Moves moves)
{
    std::vector<int32_t>& spotTour = spotTour_;
    spotTour.clear();
    std::vector<uint8_t> seen(spotStart_.size() - 1, 0);
    for (int32_t i = 0; i < n_; ++i) {
        const int32_t spot = spotOf_[size_t(tour_[size_t(i)])];
        if (!seen[size_t(spot)]) {
            seen[size_t(spot)] = 1;
            spotTour.push_back(spot);
        }
    }
    onSpots_->SetGoOn(goOn_);
    onSpots_->Run(spotTour, moves);
    stopped_ = onSpots_->Stopped();
    int32_t at = 0;
    for (const int32_t spot : spotTour)
        for (int32_t i = spotStart_[size_t(spot)]; i < spotStart_[size_t(spot) + 1]; ++i) {
            tour_[size_t(at)] = spotMembers_[size_t(i)];
            position_[size_t(tour_[size_t(at)])] = at;
            ++at;
        }
}

double LocalSearch::Improve(std::span<int32_t> tour)
{
    return Run(tour, Moves::TwoOptAndOrOpt);
}

double LocalSearch::TwoOpt(std::span<int32_t> tour)
{
    return Run(tour, Moves::TwoOpt);
}

double LocalSearch::ThreeOpt(std::span<int32_t> tour)
{
    return Run(tour, Moves::UpToThreeOpt);
}

double LocalSearch::Run(std::span<int32_t> tour, Moves moves)
{
    n_ = int32_t(tour.size());
    stopped_ = false;
    if (n_ < FewestToImprove || neighbours_.Width() == 0)
        return 0.0;
    tour_ = tour;
    original_.assign(tour.begin(), tour.end());
    position_.resize(size_t(n_));
    for (int32_t i = 0; i < n_; ++i)
        position_[size_t(tour[size_t(i)])] = i;
    queued_.assign(size_t(n_), 0);
    queue_.resize(size_t(n_));
    const double before = Length();

    // Plain 2-opt first takes the long crossings out cheaply; Or-opt then works on short ones.
    // The don't-look bits miss a move whose far end changed while the near end stayed, so each
    // search ends only after a sweep over every city found nothing.
    if (onSpots_) {
        SearchOnSpots(moves);
    } else {
        if (moves != Moves::TwoOpt)
            while (Search(Moves::TwoOpt) > 0) {
            }
        if (moves == Moves::UpToThreeOpt)
            while (Search(Moves::TwoOptAndOrOpt) > 0) {
            }
        while (Search(moves) > 0) {
        }
    }

    const double after = Length();
    if (after > before) {
        // Cannot happen with gains above MinGain; the caller's tour is never made longer.
        std::copy(original_.begin(), original_.end(), tour.begin());
        return 0.0;
    }
    return after - before;
}

void LocalSearch::TraceMove(const char* kind, std::initializer_list<Edge> removed, std::initializer_list<Edge> added,
                            double gain)
{
    // An Or-opt move next to its own segment takes out and puts back one edge: only the net
    // change is shown.
    const auto same = [](const Edge& x, const Edge& y) {
        return (x.first == y.first && x.second == y.second) || (x.first == y.second && x.second == y.first);
    };
    const auto net = [&](std::initializer_list<Edge> edges, std::initializer_list<Edge> others) {
        std::vector<Edge> kept;
        for (const Edge& edge : edges)
            if (std::none_of(others.begin(), others.end(), [&](const Edge& other) { return same(edge, other); }))
                kept.emplace_back(edge.first + 1, edge.second + 1);
        return kept;
    };
    const auto edgeText = [](const std::vector<Edge>& edges) {
        std::string text;
        for (const Edge& edge : edges)
            text += (text.empty() ? "" : ", ") + Format("%d-%d", edge.first, edge.second);
        return text;
    };
    std::vector<int32_t> genes(tour_.begin(), tour_.end());
    for (int32_t& city : genes)
        ++city;
    TraceStep& step = trace_->Add<int32_t>(TraceStepKind::Move, 0, genes, std::string());
    step.removed = net(removed, added);
    step.added = net(added, removed);
    step.text = Format("%s move: the edges %s are removed and %s added; the tour is %s shorter.", kind,
                       edgeText(step.removed).c_str(), edgeText(step.added).c_str(), LengthText(gain).c_str());
    for (const Edge& edge : step.added) {
        step.cities.push_back(edge.first);
        step.cities.push_back(edge.second);
    }
    step.gain = gain;
}

int64_t LocalSearch::Search(Moves moves)
{
    queueHead_ = 0;
    queueCount_ = 0;
    for (int32_t i = 0; i < n_; ++i)
        Push(tour_[size_t(i)]);
    int64_t made = 0;
    Pace pace(goOn_, 256);
    for (int64_t step = 0; queueCount_ > 0; ++step) {
        if (stopped_ || pace.Stopped(step)) {
            stopped_ = true;
            return 0;
        }
        const int32_t city = queue_[size_t(queueHead_)];
        queueHead_ = queueHead_ + 1 == n_ ? 0 : queueHead_ + 1;
        --queueCount_;
        queued_[size_t(city)] = 0;
        if (TryTwoOpt(city) || (moves != Moves::TwoOpt && TryOrOpt(city)) ||
            (moves == Moves::UpToThreeOpt && TryThreeOpt(city)))
            ++made;
    }
    return made;
}

void LocalSearch::Push(int32_t city)
{
    if (queued_[size_t(city)])
        return;
    queued_[size_t(city)] = 1;
    queue_[size_t(Wrap(queueHead_ + queueCount_))] = city;
    ++queueCount_;
}

// The 2-opt moves that add the edge (a, b) for b in a's list: with successors, (a, a+1) and
// (b, b+1) become (a, b) and (a+1, b+1), the path a+1..b reversed; with predecessors likewise.
bool LocalSearch::TryTwoOpt(int32_t a)
{
    const auto list = neighbours_.Of(a);
    const double* near = neighbourDistance_.data() + size_t(a) * list.size();
    for (const bool forward : {true, false}) {
        const int32_t a1 = forward ? Next(a) : Prev(a);
        const double removedAtA = distances_(a, a1);
        for (size_t i = 0; i < list.size(); ++i) {
            const int32_t b = list[i];
            const int32_t b1 = forward ? Next(b) : Prev(b);
            if (b == a1 || b1 == a)
                continue;
            const double change = near[i] + distances_(a1, b1) - removedAtA - distances_(b, b1);
            if (change < -MinGain) {
                if (forward)
                    Reverse(a1, b);
                else
                    Reverse(a, b1);
                if (trace_)
                    TraceMove("2-opt", {{a, a1}, {b, b1}}, {{a, b}, {a1, b1}}, -change);
                Push(a), Push(a1), Push(b), Push(b1);
                return true;
            }
        }
    }
    return false;
}

// Every segment of 1 to 3 cities that has the city at one of its ends.
bool LocalSearch::TryOrOpt(int32_t city)
{
    for (int32_t length = 1; length <= 3 && n_ - length >= 3; ++length) {
        if (TryOrOptSegment(city, length))
            return true;
        if (length > 1) {
            int32_t first = city;
            for (int32_t k = 1; k < length; ++k)
                first = Prev(first);
            if (TryOrOptSegment(first, length))
                return true;
        }
    }
    return false;
}

// The segment of length cities from first onwards, between p and q, put between a neighbour x
// of one of its ends e and x's successor or predecessor, e next to x.
bool LocalSearch::TryOrOptSegment(int32_t first, int32_t length)
{
    int32_t last = first;
    for (int32_t k = 1; k < length; ++k)
        last = Next(last);
    const int32_t p = Prev(first), q = Next(last);
    // Not cut short when this is small: a segment of two or three cities can bridge a long
    // edge, and rounded metrics need not keep the triangle inequality.
    const double removed = distances_(p, first) + distances_(last, q) - distances_(p, q);
    const int32_t start = position_[size_t(first)];
    const auto inSegment = [&](int32_t c) { return Wrap(position_[size_t(c)] - start) < length; };

    for (const int32_t e : {first, last}) {
        const int32_t other = e == first ? last : first;
        const auto list = neighbours_.Of(e);
        const double* near = neighbourDistance_.data() + size_t(e) * list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            const int32_t x = list[i];
            if (inSegment(x))
                continue;
            // After x: x, e .. other, succ x.
            const int32_t after = Next(x);
            if (x != p) {
                const double change = near[i] + distances_(other, after) - distances_(x, after) - removed;
                if (change < -MinGain) {
                    MoveSegment(first, length, x, e != first);
                    if (trace_)
                        TraceMove("Or-opt", {{p, first}, {last, q}, {x, after}}, {{p, q}, {x, e}, {other, after}},
                                  -change);
                    Push(p), Push(q), Push(first), Push(last), Push(x), Push(after);
                    return true;
                }
            }
            // Before x: pred x, other .. e, x.
            const int32_t before = Prev(x);
            if (x != q) {
                const double change = near[i] + distances_(other, before) - distances_(before, x) - removed;
                if (change < -MinGain) {
                    MoveSegment(first, length, before, e != last);
                    if (trace_)
                        TraceMove("Or-opt", {{p, first}, {last, q}, {before, x}}, {{p, q}, {before, other}, {e, x}},
                                  -change);
                    Push(p), Push(q), Push(first), Push(last), Push(x), Push(before);
                    return true;
                }
            }
        }
        if (length == 1)
            break;
    }
    return false;
}

// The sequential 3-opt moves from t1, reading the tour both ways round; "after" and "before"
// below follow the reading. With t2 after t1 and t3 in t2's list, t4 is either tour neighbour
// of t3; t5 in t4's list and t6 next to t5 must then close one tour:
// - t4 before t3 ((t1, t4) would close a 2-opt move): the tour reads t2 .. t4 t3 .. t1. With t5
//   in t2 .. t4, t6 is after t5 and the tour becomes t6 .. t4, t5 .. t2 (turned), t3 .. t1; with
//   t5 in t3 .. t1, t6 is before t5: t6 .. t3 (turned), t2 .. t4, t5 .. t1.
// - t4 after t3 ((t2, t3) alone closes t2 .. t3 into a ring): t5 lies on that ring, t2 .. t3.
//   With t6 after t5: t6 .. t3, t2 .. t5, t4 .. t1 (the two stretches swapped); with t6 before
//   t5: t6 .. t2 and t3 .. t5 (both turned), t4 .. t1.
bool LocalSearch::TryThreeOpt(int32_t t1)
{
    constexpr int32_t FewestForThreeOpt = 8;
    if (n_ < FewestForThreeOpt)
        return false;
    const int32_t width = neighbours_.Width();
    for (const bool forwards : {true, false}) {
        const bool on = forwards, against = !forwards;  // a stretch read with or against the reading
        const auto after = [&](int32_t c) { return forwards ? Next(c) : Prev(c); };
        const auto before = [&](int32_t c) { return forwards ? Prev(c) : Next(c); };
        // How far c lies after from, in this reading.
        const auto ahead = [&](int32_t from, int32_t c) {
            const int32_t steps = position_[size_t(c)] - position_[size_t(from)];
            return Wrap(forwards ? steps : -steps);
        };
        const int32_t t2 = after(t1);
        const double removed12 = distances_(t1, t2);
        const auto list2 = neighbours_.Of(t2);
        const double* near2 = neighbourDistance_.data() + size_t(t2) * size_t(width);
        for (int32_t i = 0; i < width; ++i) {
            const double gain1 = removed12 - near2[i];
            if (gain1 <= MinGain)
                break;  // the list runs nearest first
            const int32_t t3 = list2[size_t(i)];
            if (t3 == t1)
                continue;
            for (const bool t4After : {false, true}) {
                const int32_t t4 = t4After ? after(t3) : before(t3);
                if (t4 == t1 || t4 == t2)
                    continue;
                const double open = gain1 + distances_(t3, t4);
                const auto list4 = neighbours_.Of(t4);
                const double* near4 = neighbourDistance_.data() + size_t(t4) * size_t(width);
                for (int32_t j = 0; j < width; ++j) {
                    const double gain2 = open - near4[j];
                    if (gain2 <= MinGain)
                        break;
                    const int32_t t5 = list4[size_t(j)];
                    if (t5 == t3 || t5 == t1)
                        continue;
                    const auto closes = [&](int32_t t6) {
                        return gain2 + distances_(t5, t6) - distances_(t6, t1) > MinGain;
                    };
                    const auto made = [&](int32_t t6) {
                        Push(t1), Push(t2), Push(t3), Push(t4), Push(t5), Push(t6);
                        return true;
                    };
                    if (!t4After) {
                        if (ahead(t2, t5) < ahead(t2, t4)) {
                            const int32_t t6 = after(t5);
                            if (t6 != t4 && closes(t6)) {
                                Rebuild({{t6, t4, on}, {t5, t2, against}, {t3, t1, on}});
                                return made(t6);
                            }
                        } else {
                            const int32_t t6 = before(t5);
                            if (closes(t6)) {
                                Rebuild({{t6, t3, against}, {t2, t4, on}, {t5, t1, on}});
                                return made(t6);
                            }
                        }
                    } else if (ahead(t2, t5) < ahead(t2, t3)) {
                        const int32_t t6 = after(t5);
                        if (closes(t6)) {
                            Rebuild({{t6, t3, on}, {t2, t5, on}, {t4, t1, on}});
                            return made(t6);
                        }
                        const int32_t t6b = before(t5);
                        if (t5 != t2 && closes(t6b)) {
                            Rebuild({{t6b, t2, against}, {t3, t5, against}, {t4, t1, on}});
                            return made(t6b);
                        }
                    }
                }
            }
        }
    }
    return false;
}

// Writes the stretches one after another as the new tour.
void LocalSearch::Rebuild(std::initializer_list<Stretch> stretches)
{
    rebuilt_.clear();
    for (const Stretch& s : stretches)
        for (int32_t c = s.from;; c = s.forwards ? Next(c) : Prev(c)) {
            rebuilt_.push_back(c);
            if (c == s.to)
                break;
        }
    assert(int32_t(rebuilt_.size()) == n_);
    for (int32_t i = 0; i < n_; ++i) {
        tour_[size_t(i)] = rebuilt_[size_t(i)];
        position_[size_t(rebuilt_[size_t(i)])] = i;
    }
}

// Reverses the path from one city forwards to another; when it is the longer part of the
// cycle the rest is reversed instead, which gives the same cycle read the other way round.
void LocalSearch::Reverse(int32_t from, int32_t to)
{
    int32_t i = position_[size_t(from)], j = position_[size_t(to)];
    int32_t length = Wrap(j - i) + 1;
    if (2 * length > n_) {
        const int32_t outside = Wrap(j + 1);
        j = Wrap(i - 1);
        i = outside;
        length = n_ - length;
    }
    for (int32_t k = 0; k < length / 2; ++k) {
        const int32_t ci = tour_[size_t(i)], cj = tour_[size_t(j)];
        tour_[size_t(i)] = cj, position_[size_t(cj)] = i;
        tour_[size_t(j)] = ci, position_[size_t(ci)] = j;
        i = i + 1 == n_ ? 0 : i + 1;
        j = j == 0 ? n_ - 1 : j - 1;
    }
}

// Moves the segment of length cities from first onwards (forwards) to between before and its
// successor, which lie outside it, turned round when reversed. The cities between the old and
// the new place shift by length, on whichever side of the cycle fewer of them lie.
void LocalSearch::MoveSegment(int32_t first, int32_t length, int32_t before, bool reversed)
{
    int32_t segment[3];
    const int32_t start = position_[size_t(first)];
    for (int32_t k = 0; k < length; ++k)
        segment[k] = tour_[size_t(Wrap(start + k))];
    if (reversed)
        std::reverse(segment, segment + length);

    const auto put = [&](int32_t at, int32_t city) {
        tour_[size_t(at)] = city;
        position_[size_t(city)] = at;
    };
    // Cities from the segment's successor forwards to before.
    const int32_t ahead = Wrap(position_[size_t(before)] - Wrap(start + length)) + 1;
    const int32_t behind = n_ - length - ahead;
    int32_t place;
    if (ahead <= behind) {
        for (int32_t k = 0; k < ahead; ++k)
            put(Wrap(start + k), tour_[size_t(Wrap(start + length + k))]);
        place = start + ahead;
    } else {
        for (int32_t k = 1; k <= behind; ++k)
            put(Wrap(start + length - k), tour_[size_t(Wrap(start - k))]);
        place = start - behind;
    }
    for (int32_t k = 0; k < length; ++k)
        put(Wrap(place + k), segment[k]);
}

double LocalSearch::Length() const
{
    double length = 0.0;
    for (int32_t i = 0; i + 1 < n_; ++i)
        length += distances_(tour_[size_t(i)], tour_[size_t(i + 1)]);
    return length + distances_(tour_[size_t(n_ - 1)], tour_[0]);
}

}  // namespace tessera
