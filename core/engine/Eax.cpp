#include "engine/Eax.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>

#include "engine/EaxParts.h"

namespace tessera {

using eax::Edge;

namespace {

constexpr int32_t MergeWidth = eax::MergeWidth;

// From this many cities on a first tour starts from a space-filling curve, not a random order.
// 2-opt from a random order makes some n improving moves, many of them reversals of long
// stretches of the array: hours for a population at 85,900 cities. The curve's tour is local
// and about a quarter above the optimum, so the search from it is short. Each tour follows the
// curve through the cities turned by an angle of its own, so the first population stays diverse.
constexpr int32_t CurveFirstToursFrom = 20000;

// Position of a point of a 2^16 x 2^16 grid along the Hilbert curve that fills it.
uint64_t HilbertIndex(uint32_t x, uint32_t y)
{
    constexpr uint32_t side = 1u << 16;
    uint64_t index = 0;
    for (uint32_t s = side / 2; s > 0; s /= 2) {
        const uint32_t rx = (x & s) ? 1 : 0;
        const uint32_t ry = (y & s) ? 1 : 0;
        index += uint64_t(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = side - 1 - x;
                y = side - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return index;
}

// The cities in the order of the Hilbert curve through them once turned by the angle.
void CurveOrder(const CityDistances& distances, double angle, std::vector<int32_t>& order)
{
    const int32_t n = distances.Count();
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<std::pair<double, double>> turned(static_cast<size_t>(n));
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int32_t i = 0; i < n; ++i) {
        const Point p = distances.Position(i);
        const double x = c * p.x - s * p.y, y = s * p.x + c * p.y;
        turned[size_t(i)] = {x, y};
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const double scale = 65535.0 / std::max({maxX - minX, maxY - minY, 1e-300});
    std::vector<std::pair<uint64_t, int32_t>> keyed(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const auto [x, y] = turned[size_t(i)];
        keyed[size_t(i)] = {HilbertIndex(uint32_t((x - minX) * scale), uint32_t((y - minY) * scale)), i};
    }
    std::sort(keyed.begin(), keyed.end());
    order.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        order[size_t(i)] = keyed[size_t(i)].second;
}

// A tour's key is the sum of its edges' keys (mod 2^64), so it does not depend on where the tour
// starts or which way it runs, and a child's key follows from A's and the edges it changes.
uint64_t EdgeKey(int32_t a, int32_t b)
{
    const Edge e = eax::MakeEdge(a, b);
    uint64_t z = (uint64_t(uint32_t(e.first)) << 32 | uint32_t(e.second)) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t TourKey(std::span<const int32_t> order)
{
    uint64_t key = 0;
    for (size_t i = 0; i < order.size(); ++i)
        key += EdgeKey(order[i], order[i + 1 == order.size() ? 0 : i + 1]);
    return key;
}

uint64_t ChildKey(uint64_t key, std::span<const Edge> removed, std::span<const Edge> added)
{
    for (const Edge& e : removed)
        key -= EdgeKey(e.first, e.second);
    for (const Edge& e : added)
        key += EdgeKey(e.first, e.second);
    return key;
}

// Lengths are sums of distances; under the plane's metric they carry rounding, so a tour is
// shorter only by more than this share of its length (TSPLIB lengths are whole numbers, far
// above it).
double Noise(double length) { return 1e-9 * (length < 0 ? -length : length) + 1e-12; }

// What one pair's crossing proposes for A's place.
struct PairResult {
    bool replace = false;
    double length = 0.0;
    uint64_t key = 0;
    std::vector<Edge> removed, added;
};

// The work tables of one thread.
struct Worker {
    Worker(const CityDistances& distances, const NeighbourLists& neighbours)
        : cycles(distances.Count()), child(distances, neighbours, MergeWidth)
    {
    }
    eax::AbCycles cycles;
    eax::Child child;
    std::vector<int32_t> centres, chosen;
    std::vector<Edge> removed, added;
    EaxSolver::Improve improve;  // this thread's, while the first tours are made
};

}  // namespace

struct EaxSolver::State {
    State(const CityDistances& d, const NeighbourLists& nb, EaxSettings s) : distances(d), neighbours(nb), settings(s)
    {
        settings.population = std::max(settings.population, 1);
        settings.children = std::max(settings.children, 1);
        settings.threads = settings.synchronous ? std::max(settings.threads, 1) : 1;
        for (int32_t t = 0; t < settings.threads; ++t)
            workers.push_back(std::make_unique<Worker>(distances, neighbours));
        for (int32_t t = 1; t < settings.threads; ++t)
            pool.emplace_back([this, t] { PoolLoop(t); });
    }
    ~State()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        for (std::thread& thread : pool)
            thread.join();
    }

    void DrawFirstTours(eax::Stream& random);
    bool MakeFirstTours(const MakeImprove& makeImprove, const Progress& progress);
    int32_t MakeAndReportFirstTours(const Progress& progress);
    void MakeFirstTour(Worker& worker, int32_t index);
    void MakeFirstToursShare(int32_t t);
    bool Made(int32_t index);
    void Begin(uint32_t runSeed);
    void Cross(Worker& worker, int32_t pair, PairResult& result);
    void Replace(int32_t tour, const PairResult& result);
    bool InPopulation(uint64_t key) const { return keyCount.count(key) != 0; }
    void CrossAllPairs();
    void OnAllThreads(const std::function<void(int32_t t)>& work);
    void PoolLoop(int32_t t);
    void CrossShare(int32_t t);
    void UpdateStage();
    void Converge();
    bool Polish();
    int32_t Best() const;
    double Mean() const;

    const CityDistances& distances;
    const NeighbourLists& neighbours;
    EaxSettings settings;
    uint32_t seed = 0;
    std::vector<eax::Tour> tours;
    eax::EdgeCounts counts;
    eax::Stream shuffle;
    std::vector<int32_t> order;  // the generation's pairing: (order[i], order[i + 1])
    std::vector<PairResult> results;
    std::vector<int32_t> walk;
    Improve polish;
    std::vector<int32_t> polished;  // the best tour as the polish leaves it
    // Each tour's edge-set key, and how many tours have each key: a child that is a copy of a
    // tour already kept (B itself, say, when the E-set took every AB-cycle) adds no edge to the
    // population and only takes a place from a different tour, so it is never chosen.
    std::vector<uint64_t> keys;
    std::unordered_map<uint64_t, int32_t> keyCount;

    int64_t generation = 0;
    EaxStage stage = EaxStage::Single;
    double bestEver = 0.0;
    int64_t lastImprovement = 0;
    int64_t stageStart = 0;
    int64_t stageEnd = -1;  // once the best stagnated: the generation the stage ends at

    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> pool;
    std::mutex mutex;
    std::condition_variable wake, finished, tourMade;
    const std::function<void(int32_t)>* job = nullptr;  // what the pool does in this round
    int64_t round = 0;
    int32_t busy = 0;
    bool quit = false;
    std::atomic<int32_t> nextPair{0};
    // The first tours: the next one to take, which are made (read and written under mutex), and
    // whether the threads are to take no more.
    std::atomic<int32_t> nextTour{0};
    std::vector<uint8_t> made;
    std::atomic<bool> stopFirstTours{false};
};

void EaxSolver::State::DrawFirstTours(eax::Stream& random)
{
    const int32_t n = distances.Count();
    tours.assign(size_t(settings.population), {});
    if (n >= CurveFirstToursFrom) {
        constexpr double turn = 6.283185307179586;
        for (eax::Tour& tour : tours)
            CurveOrder(distances, turn * double(random.Below(1 << 30)) / double(1 << 30), tour.order);
        return;
    }
    for (eax::Tour& tour : tours) {
        tour.order.resize(size_t(n));
        std::iota(tour.order.begin(), tour.order.end(), 0);
        for (int32_t k = n - 1; k > 0; --k)
            std::swap(tour.order[size_t(k)], tour.order[size_t(random.Below(k + 1))]);
    }
}

// Every thread improves the tours it takes; the calling thread also reports them in the
// population's order, since progress may serve the window system's events and so belongs to it
// alone. A stop lets each thread finish the tour it has, and returns once all are idle.
bool EaxSolver::State::MakeFirstTours(const MakeImprove& makeImprove, const Progress& progress)
{
    for (const std::unique_ptr<Worker>& worker : workers)
        worker->improve = makeImprove ? makeImprove() : Improve();
    made.assign(tours.size(), 0);
    nextTour = 0;
    stopFirstTours = false;
    int32_t reported = 0;
    OnAllThreads([&](int32_t t) {
        if (t == 0)
            reported = MakeAndReportFirstTours(progress);
        else
            MakeFirstToursShare(t);
    });
    for (const std::unique_ptr<Worker>& worker : workers)
        worker->improve = nullptr;
    return reported == int32_t(tours.size());
}

// The calling thread's part: it takes tours as the others do, and between two of its own reports
// every tour made since, in order; once none is left to take it waits for the next to report.
// Returns how many were reported before progress asked to stop.
int32_t EaxSolver::State::MakeAndReportFirstTours(const Progress& progress)
{
    const int32_t population = int32_t(tours.size());
    int32_t reported = 0;
    try {
        while (reported < population) {
            const int32_t index = nextTour++;
            if (index < population) {
                MakeFirstTour(*workers[0], index);
            } else {
                std::unique_lock lock(mutex);
                tourMade.wait(lock, [&] { return made[size_t(reported)] != 0; });
            }
            for (; reported < population && Made(reported); ++reported)
                if (progress && !progress(reported + 1)) {
                    stopFirstTours = true;
                    return reported;
                }
        }
    } catch (...) {
        stopFirstTours = true;
        throw;
    }
    return reported;
}

void EaxSolver::State::MakeFirstToursShare(int32_t t)
{
    const int32_t population = int32_t(tours.size());
    for (int32_t index = nextTour++; index < population && !stopFirstTours; index = nextTour++)
        MakeFirstTour(*workers[size_t(t)], index);
}

void EaxSolver::State::MakeFirstTour(Worker& worker, int32_t index)
{
    eax::Tour& tour = tours[size_t(index)];
    if (worker.improve)
        worker.improve(tour.order);
    tour.SetPositions();
    tour.length = eax::MeasureTour(distances, tour.order);
    {
        std::lock_guard lock(mutex);
        made[size_t(index)] = 1;
    }
    tourMade.notify_one();
}

bool EaxSolver::State::Made(int32_t index)
{
    std::lock_guard lock(mutex);
    return made[size_t(index)] != 0;
}

void EaxSolver::State::Begin(uint32_t runSeed)
{
    const int32_t n = distances.Count();
    seed = runSeed;
    counts = eax::EdgeCounts(n);
    for (const eax::Tour& tour : tours)
        counts.AddTour(tour.order, 1);
    results.assign(tours.size(), {});
    keys.clear();
    keyCount.clear();
    for (const eax::Tour& tour : tours) {
        keys.push_back(TourKey(tour.order));
        ++keyCount[keys.back()];
    }
    generation = 0;
    stage = EaxStage::Single;
    bestEver = tours[size_t(Best())].length;
    lastImprovement = 0;
    stageStart = 0;
    stageEnd = -1;
    if (Mean() - bestEver <= Noise(bestEver))
        Converge();
}

// Crosses pair i: A = order[i], B = order[i + 1]. Up to `children` children, each from a
// different AB-cycle (the centre of its E-set in stage II); the best by the selection rule is
// proposed for A's place when it is shorter than A.
void EaxSolver::State::Cross(Worker& worker, int32_t pair, PairResult& result)
{
    const int32_t population = int32_t(tours.size());
    const eax::Tour& a = tours[size_t(order[size_t(pair)])];
    const eax::Tour& b = tours[size_t(order[size_t(pair + 1 == population ? 0 : pair + 1)])];
    eax::Stream random = eax::Stream::For(seed, generation, pair);
    result.replace = false;
    worker.cycles.Build(a, b, random);
    const int32_t count = worker.cycles.Count();
    const int32_t children = std::min(count, settings.children);
    worker.centres.resize(size_t(count));
    std::iota(worker.centres.begin(), worker.centres.end(), 0);
    double bestScore = 0.0;
    for (int32_t c = 0; c < children; ++c) {
        const int32_t centre = eax::DrawCentre(worker.centres, c, random);
        eax::Child& child = worker.child;
        if (stage == EaxStage::Single) {
            child.Reset(a);
            child.ApplyCycle(worker.cycles.Cities(centre));
        } else {
            eax::Block2Set(child, a, worker.cycles, centre, random, worker.chosen);
            child.Reset(a);
            for (const int32_t k : worker.chosen)
                child.ApplyCycle(worker.cycles.Cities(k));
        }
        child.Merge();
        const double saved = -child.Delta();
        if (saved <= Noise(a.length))
            continue;
        child.Changes(worker.removed, worker.added);
        const uint64_t key = ChildKey(keys[size_t(order[size_t(pair)])], worker.removed, worker.added);
        if (InPopulation(key))
            continue;
        const double score = settings.entropySelection
                                 ? eax::EntropyScore(saved, eax::EntropyChange(counts, population, worker.removed, worker.added))
                                 : saved;
        if (score <= bestScore)
            continue;
        bestScore = score;
        result.replace = true;
        result.length = a.length - saved;
        result.key = key;
        result.removed = worker.removed;
        result.added = worker.added;
    }
}

// A child proposed from the generation's start is not kept when a pair before it in this
// generation has already put the same tour in the population.
void EaxSolver::State::Replace(int32_t index, const PairResult& result)
{
    if (InPopulation(result.key))
        return;
    uint64_t& key = keys[size_t(index)];
    if (--keyCount[key] == 0)
        keyCount.erase(key);
    key = result.key;
    ++keyCount[key];
    eax::Tour& tour = tours[size_t(index)];
    eax::Child& child = workers[0]->child;
    child.Reset(tour);
    for (const Edge& e : result.removed)
        child.RemoveEdge(e.first, e.second);
    for (const Edge& e : result.added)
        child.AddEdge(e.first, e.second);
    child.WalkOrder(walk);
    for (const Edge& e : result.removed)
        counts.Add(e.first, e.second, -1);
    for (const Edge& e : result.added)
        counts.Add(e.first, e.second, 1);
    tour.SetOrder(walk);
    tour.length = result.length;
}

void EaxSolver::State::CrossShare(int32_t t)
{
    const int32_t population = int32_t(tours.size());
    for (int32_t pair = nextPair++; pair < population; pair = nextPair++)
        Cross(*workers[size_t(t)], pair, results[size_t(pair)]);
}

void EaxSolver::State::PoolLoop(int32_t t)
{
    int64_t seen = 0;
    for (;;) {
        const std::function<void(int32_t)>* work = nullptr;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return quit || round != seen; });
            if (quit)
                return;
            seen = round;
            work = job;
        }
        (*work)(t);
        {
            std::lock_guard lock(mutex);
            if (--busy == 0)
                finished.notify_one();
        }
    }
}

// work(t) on the calling thread (t = 0) and on each thread of the pool; returns when all are
// done, also when the calling thread's part throws, so that no thread outlives what it uses.
void EaxSolver::State::OnAllThreads(const std::function<void(int32_t t)>& work)
{
    if (!pool.empty()) {
        std::lock_guard lock(mutex);
        job = &work;
        busy = int32_t(pool.size());
        ++round;
    }
    wake.notify_all();
    std::exception_ptr failure;
    try {
        work(0);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return busy == 0; });
        job = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The synchronous form: every pair is crossed from the population as it stands, on all the
// threads; the results wait until all are made.
void EaxSolver::State::CrossAllPairs()
{
    nextPair = 0;
    OnAllThreads([this](int32_t t) { CrossShare(t); });
}

// Stage I gives way to Block2, and stage II to the end, once the best has not improved for
// 1500 / children generations and then G / 10 more (G the generations so far); an improvement
// in between starts the count again.
void EaxSolver::State::UpdateStage()
{
    const double best = tours[size_t(Best())].length;
    if (best < bestEver - Noise(bestEver)) {
        bestEver = best;
        lastImprovement = generation;
        stageEnd = -1;
    }
    const int64_t patience =
        settings.patience > 0 ? settings.patience : std::max<int64_t>(1, 1500 / settings.children);
    if (stageEnd < 0 && generation - std::max(lastImprovement, stageStart) >= patience)
        stageEnd = generation + generation / 10;
    if (stageEnd >= 0 && generation >= stageEnd) {
        stageStart = generation;
        stageEnd = -1;
        if (stage == EaxStage::Single)
            stage = EaxStage::Block2;
        else
            return Converge();
    }
    if (Mean() - best <= Noise(best))
        Converge();
}

// The run ends here unless the polish shortens the best tour; then stage II starts afresh with
// the shorter tour in the population.
void EaxSolver::State::Converge()
{
    stage = EaxStage::Converged;
    if (!Polish())
        return;
    stage = EaxStage::Block2;
    bestEver = tours[size_t(Best())].length;
    lastImprovement = generation;
    stageStart = generation;
    stageEnd = -1;
}

// The best tour through the polish; a shorter result replaces it as a child would, by the edges
// it removes and adds.
bool EaxSolver::State::Polish()
{
    if (!polish || tours.empty())
        return false;
    const int32_t best = Best();
    const eax::Tour& tour = tours[size_t(best)];
    polished = tour.order;
    polish(polished);
    const double length = eax::MeasureTour(distances, polished);
    if (length >= tour.length - Noise(tour.length))
        return false;
    eax::Tour shorter;
    shorter.SetOrder(polished);
    PairResult result;
    result.replace = true;
    result.length = length;
    for (const int32_t a : tour.order) {
        const int32_t b = tour.Next(a), c = shorter.Next(a);
        if (shorter.Next(a) != b && shorter.Prev(a) != b)
            result.removed.push_back(eax::MakeEdge(a, b));
        if (tour.Next(a) != c && tour.Prev(a) != c)
            result.added.push_back(eax::MakeEdge(a, c));
    }
    result.key = ChildKey(keys[size_t(best)], result.removed, result.added);
    Replace(best, result);
    return true;
}

int32_t EaxSolver::State::Best() const
{
    int32_t best = 0;
    for (int32_t i = 1; i < int32_t(tours.size()); ++i)
        if (tours[size_t(i)].length < tours[size_t(best)].length)
            best = i;
    return best;
}

double EaxSolver::State::Mean() const
{
    double sum = 0.0;
    for (const eax::Tour& tour : tours)
        sum += tour.length;
    return sum / double(tours.size());
}

EaxSolver::EaxSolver(const CityDistances& distances, const NeighbourLists& neighbours, EaxSettings settings)
    : state_(std::make_unique<State>(distances, neighbours, settings))
{
}

EaxSolver::~EaxSolver() = default;

bool EaxSolver::Start(uint32_t seed, const MakeImprove& makeImprove, const Progress& progress)
{
    State& s = *state_;
    eax::Stream random(uint64_t(seed) * 0x2545f4914f6cdd1dull + 0x1234567ull);
    s.DrawFirstTours(random);
    if (!s.MakeFirstTours(makeImprove, progress)) {
        s.tours.clear();
        return false;
    }
    s.shuffle = random;
    s.Begin(seed);
    return true;
}

void EaxSolver::Start(uint32_t seed, std::vector<std::vector<int32_t>> tours)
{
    State& s = *state_;
    s.tours.assign(tours.size(), {});
    for (size_t i = 0; i < tours.size(); ++i) {
        s.tours[i].SetOrder(tours[i]);
        s.tours[i].length = eax::MeasureTour(s.distances, s.tours[i].order);
    }
    s.shuffle = eax::Stream(uint64_t(seed) * 0x2545f4914f6cdd1dull + 0x1234567ull);
    s.Begin(seed);
}

void EaxSolver::SetPolish(Improve polish) { state_->polish = std::move(polish); }

// One generation: a random pairing of the population, each pair crossed, the chosen children
// in their mothers' places.
void EaxSolver::Generation()
{
    State& s = *state_;
    if (s.stage == EaxStage::Converged || s.tours.empty())
        return;
    const int32_t population = int32_t(s.tours.size());
    s.order.resize(size_t(population));
    std::iota(s.order.begin(), s.order.end(), 0);
    for (int32_t k = population - 1; k > 0; --k)
        std::swap(s.order[size_t(k)], s.order[size_t(s.shuffle.Below(k + 1))]);
    if (s.settings.synchronous) {
        s.CrossAllPairs();
        for (int32_t pair = 0; pair < population; ++pair)
            if (s.results[size_t(pair)].replace)
                s.Replace(s.order[size_t(pair)], s.results[size_t(pair)]);
    } else {
        for (int32_t pair = 0; pair < population; ++pair) {
            s.Cross(*s.workers[0], pair, s.results[0]);
            if (s.results[0].replace)
                s.Replace(s.order[size_t(pair)], s.results[0]);
        }
    }
    ++s.generation;
    s.UpdateStage();
}

int64_t EaxSolver::Generations() const { return state_->generation; }
EaxStage EaxSolver::Stage() const { return state_->stage; }
int32_t EaxSolver::PopulationSize() const { return int32_t(state_->tours.size()); }
std::span<const int32_t> EaxSolver::Tour(int32_t i) const { return state_->tours[size_t(i)].order; }
double EaxSolver::Length(int32_t i) const { return state_->tours[size_t(i)].length; }
// Before a start, or after one that was stopped, the population is empty: its measures are 0.
int32_t EaxSolver::BestIndex() const { return state_->Best(); }
double EaxSolver::BestLength() const { return state_->tours.empty() ? 0.0 : state_->tours[size_t(state_->Best())].length; }
double EaxSolver::MeanLength() const { return state_->tours.empty() ? 0.0 : state_->Mean(); }

std::span<const int32_t> EaxSolver::BestTour() const
{
    return state_->tours.empty() ? std::span<const int32_t>() : Tour(BestIndex());
}
double EaxSolver::Entropy() const { return state_->counts.Entropy(PopulationSize()); }

}  // namespace tessera
