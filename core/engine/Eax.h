#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/CityDistances.h"
#include "engine/Neighbours.h"

namespace tessera {

// How the EAX GA is run.
struct EaxSettings {
    int32_t population = 100;     // tours kept
    int32_t children = 30;        // children made from each pair in a generation
    bool entropySelection = true; // false: greedy, the shortest child wins
    int32_t threads = 1;          // pairs crossed side by side (the synchronous form only)
    // Synchronous: every pair of a generation is crossed from the population as it stood at the
    // generation's start, and the replacements are applied in pair order afterwards, so any
    // number of threads gives the same run. Sequential: each pair sees the pairs before it.
    bool synchronous = true;
    // Generations without a better best before a stage ends (then a tenth of the generations so
    // far more); 0: 1500 / children, as the method's authors chose.
    int32_t patience = 0;
};

// The stage a run is in: single AB-cycles per child, then Block2 once the best stopped
// improving; Converged once stage II stagnated too or the population's mean equals its best.
enum class EaxStage { Single, Block2, Converged };

// The genetic algorithm built on the edge assembly crossover, for tours of 0-based cities.
// Execution: Start once, then Generation as often as wanted. Query: the population and its
// measures as they stand after the last call. Every draw comes from streams seeded by the
// seed given to Start, so a seed repeats a run, whatever the number of threads.
class EaxSolver {
public:
    // An improver makes a random first tour good (2-opt, say). The first tours are made on all
    // the solver's threads, so makeImprove gives each thread one of its own: it is called on the
    // calling thread before the work starts, and each improver it returns is then used by one
    // thread only. An empty makeImprove leaves the first tours random.
    // progress(made): the first `made` tours of the population are made. It is called on the
    // calling thread only, once for each tour in the population's order; false asks to stop, and
    // Start then returns false once no thread works on a tour any more.
    using Improve = std::function<void(std::span<int32_t> tour)>;
    using MakeImprove = std::function<Improve()>;
    using Progress = std::function<bool(int32_t made)>;

    EaxSolver(const CityDistances& distances, const NeighbourLists& neighbours, EaxSettings settings);
    ~EaxSolver();
    EaxSolver(const EaxSolver&) = delete;
    EaxSolver& operator=(const EaxSolver&) = delete;

    // Execution.
    // The random orders are all drawn first, in the population's order, so the first tours are
    // the same on any number of threads as long as an improver's result depends on its tour alone.
    bool Start(uint32_t seed, const MakeImprove& makeImprove, const Progress& progress = {});
    // Starts from given tours (each a permutation of 0..n-1), e.g. in tests.
    void Start(uint32_t seed, std::vector<std::vector<int32_t>> tours);
    // A last search for the run's best tour, called on the calling thread whenever the run would
    // end converged. When it shortens the tour, the shorter one takes the best's place and stage
    // II goes on, crossing it with the others; otherwise the run ends. Set it before Start; none
    // by default.
    void SetPolish(Improve polish);
    // One generation; does nothing once converged.
    void Generation();

    // Query.
    int64_t Generations() const;
    EaxStage Stage() const;
    int32_t PopulationSize() const;
    std::span<const int32_t> Tour(int32_t i) const;
    double Length(int32_t i) const;
    int32_t BestIndex() const;
    double BestLength() const;
    double MeanLength() const;
    // The best tour found so far (it stays in the population: replacements only shorten).
    std::span<const int32_t> BestTour() const;
    // The population's edge entropy, H = -sum F(e)/N log(F(e)/N) over the edges in use.
    double Entropy() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tessera
