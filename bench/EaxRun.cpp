// One run of the EAX GA on a TSPLIB instance, timed: the best length and its gap per generation,
// then the time to the optimum (or the gap at the limit) and the peak memory.
//
//   tessera_eax_run FILE.tsp OPTIMUM [--seed S] [--threads T] [--population P] [--children C]
//                   [--seconds L] [--every K] [--sequential] [--greedy] [--patience G] [--random] [--cpu]
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Eax.h"
#include "problem/Tsplib.h"

using namespace tessera;

namespace {

// 2-opt between neighbours with don't-look bits, on an array (the start tours' local search).
class TwoOpt {
public:
    TwoOpt(const CityDistances& d, const NeighbourLists& nb) : d_(d), nb_(nb) {}

    void operator()(std::span<int32_t> tour)
    {
        const int32_t n = int32_t(tour.size());
        pos_.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i)
            pos_[size_t(tour[size_t(i)])] = i;
        queued_.assign(size_t(n), 1);
        queue_.assign(tour.begin(), tour.end());
        size_t head = 0;
        while (head < queue_.size()) {
            const int32_t a = queue_[head++];
            queued_[size_t(a)] = 0;
            if (Improve(tour, a))
                Push(a);
            if (head > size_t(4 * n)) {
                queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(head));
                head = 0;
            }
        }
    }

private:
    int32_t Next(std::span<int32_t> t, int32_t c) const { return t[size_t((pos_[size_t(c)] + 1) % int32_t(t.size()))]; }
    int32_t Prev(std::span<int32_t> t, int32_t c) const
    {
        const int32_t n = int32_t(t.size());
        return t[size_t((pos_[size_t(c)] + n - 1) % n)];
    }
    void Push(int32_t c)
    {
        if (!queued_[size_t(c)]) {
            queued_[size_t(c)] = 1;
            queue_.push_back(c);
        }
    }
    // Reverses positions i..j (going forward, cyclic), or the rest of the tour when shorter.
    void Reverse(std::span<int32_t> t, int32_t i, int32_t j)
    {
        const int32_t n = int32_t(t.size());
        int32_t length = (j - i + n) % n + 1;
        if (2 * length > n) {
            std::swap(i, j);
            i = (i + 1) % n;
            j = (j + n - 1) % n;
            length = n - length;
        }
        for (int32_t k = 0; k < length / 2; ++k) {
            std::swap(t[size_t(i)], t[size_t(j)]);
            pos_[size_t(t[size_t(i)])] = i;
            pos_[size_t(t[size_t(j)])] = j;
            i = (i + 1) % n;
            j = (j + n - 1) % n;
        }
    }
    bool Improve(std::span<int32_t> t, int32_t a)
    {
        for (const bool forward : {true, false}) {
            const int32_t a1 = forward ? Next(t, a) : Prev(t, a);
            const double da = d_(a, a1);
            for (const int32_t b : nb_.Of(a)) {
                const double g1 = da - d_(a, b);
                if (g1 <= 0)
                    break;
                const int32_t b1 = forward ? Next(t, b) : Prev(t, b);
                if (b1 == a || b == a1)
                    continue;
                if (g1 + d_(b, b1) - d_(a1, b1) <= 1e-9)
                    continue;
                if (forward)
                    Reverse(t, pos_[size_t(a1)], pos_[size_t(b)]);
                else
                    Reverse(t, pos_[size_t(a)], pos_[size_t(b1)]);
                for (const int32_t c : {a1, b, b1})
                    Push(c);
                return true;
            }
        }
        return false;
    }

    const CityDistances& d_;
    const NeighbourLists& nb_;
    std::vector<int32_t> pos_, queue_;
    std::vector<uint8_t> queued_;
};

// Processor time of the whole process (all threads): the machine is shared, so wall time
// alone says little.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

const char* StageName(EaxStage stage)
{
    return stage == EaxStage::Single ? "single" : stage == EaxStage::Block2 ? "block2" : "converged";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE.tsp OPTIMUM [--seed S] [--threads T] [--population P] [--children C] "
                             "[--seconds L] [--every K] [--sequential] [--greedy]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const double optimum = std::atof(argv[2]);
    uint32_t seed = 1;
    EaxSettings settings;
    double limit = 60.0;
    int64_t every = 1;
    bool random = false;    // random first tours, not improved
    bool cpuLimit = false;  // the limit counts processor seconds (for a loaded machine)
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&] { return i + 1 < argc ? argv[++i] : "0"; };
        if (arg == "--seed")
            seed = uint32_t(std::strtoul(value(), nullptr, 10));
        else if (arg == "--threads")
            settings.threads = std::atoi(value());
        else if (arg == "--population")
            settings.population = std::atoi(value());
        else if (arg == "--children")
            settings.children = std::atoi(value());
        else if (arg == "--seconds")
            limit = std::atof(value());
        else if (arg == "--every")
            every = std::atoll(value());
        else if (arg == "--patience")
            settings.patience = std::atoi(value());
        else if (arg == "--cpu")
            cpuLimit = true;
        else if (arg == "--random")
            random = true;
        else if (arg == "--sequential")
            settings.synchronous = false;
        else if (arg == "--greedy")
            settings.entropySelection = false;
        else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    const auto read = ReadTsplibFile(path);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", read.error.c_str());
        return 1;
    }
    const TsplibInstance& instance = read.value;
    const CityTable plane = PlaneCities(instance.points, instance.metric);
    const DistanceTable none;
    const CityDistances distances(instance.metric, instance.points, plane, none);

    const auto begin = std::chrono::steady_clock::now();
    const double cpuAtBegin = CpuSeconds();
    const NeighbourLists neighbours(distances, 10);
    EaxSolver solver(distances, neighbours, settings);
    if (random)
        solver.Start(seed, EaxSolver::MakeImprove{});
    else  // each thread's own 2-opt, since one keeps its work tables between tours
        solver.Start(seed, [&] { return EaxSolver::Improve(TwoOpt(distances, neighbours)); });
    auto gap = [&](double length) { return optimum > 0 ? 100.0 * (length - optimum) / optimum : 0.0; };
    std::printf("# %s n=%d seed=%u threads=%d population=%d children=%d %s %s\n", instance.name.c_str(),
                distances.Count(), seed, settings.threads, settings.population, settings.children,
                settings.synchronous ? "synchronous" : "sequential", settings.entropySelection ? "entropy" : "greedy");
    std::printf("# generation seconds cpu best gap%% mean entropy stage\n");
    std::printf("%lld %.3f %.3f %.0f %.4f %.1f %.3f %s\n", 0LL, Seconds(begin), CpuSeconds(), solver.BestLength(),
                gap(solver.BestLength()), solver.MeanLength(), solver.Entropy(), StageName(solver.Stage()));
    double reached = -1.0;
    const double cpuBegin = cpuAtBegin;
    auto spent = [&] { return cpuLimit ? CpuSeconds() - cpuBegin : Seconds(begin); };
    while (solver.Stage() != EaxStage::Converged && spent() < limit) {
        solver.Generation();
        const double seconds = spent();
        const bool atOptimum = optimum > 0 && solver.BestLength() <= optimum;
        if (solver.Generations() % every == 0 || atOptimum || solver.Stage() == EaxStage::Converged)
            std::printf("%lld %.3f %.3f %.0f %.4f %.1f %.3f %s\n", (long long)solver.Generations(), seconds,
                        CpuSeconds(), solver.BestLength(), gap(solver.BestLength()), solver.MeanLength(), solver.Entropy(),
                        StageName(solver.Stage()));
        if (atOptimum) {
            reached = seconds;
            break;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("result %s seed=%u generations=%lld seconds=%.3f cpu=%.3f best=%.0f gap%%=%.4f optimum_at=%.3f peak_mb=%.1f\n",
                instance.name.c_str(), seed, (long long)solver.Generations(), Seconds(begin), CpuSeconds(), solver.BestLength(),
                gap(solver.BestLength()), reached, usage.ru_maxrss / 1024.0);
    return 0;
}
