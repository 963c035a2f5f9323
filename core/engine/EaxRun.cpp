// The solving methods beyond the classic operators, as a population runs them: 2-opt and Or-opt
// over rows, and the EAX GA as a generation model whose tours are mirrored into the rows, so
// everything that reads a population (the views, the log, tessera-run) reads an EAX run too.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/Eax.h"
#include "engine/LocalSearch.h"
#include "engine/Population.h"
#include "engine/TourImprover.h"

namespace tessera {

PopulacjaRec::~PopulacjaRec() = default;

TourImprover& PopulacjaRec::Improver()
{
    if (!improver_)
        improver_ = std::make_unique<TourImprover>(run_.metric, run_.points, run_.Miasta, run_.Odleglosci);
    return *improver_;
}

void PopulacjaRec::ImproveRow(int32_t i)
{
    const bool code = steps_.representation != Representation::Path;
    if (code)
        DecodeRow(Trasy[i]);
    Improver().ImprovePath(Trasy[i], Ilemiast);
    if (code)
        EncodeRow(Trasy[i]);
    MarkChanged(i);
}

// The set-up builds the neighbour lists, noticing a stop on the way; none are kept then.
bool PopulacjaRec::ImproverReady()
{
    if (!improver_) {
        improver_ = std::make_unique<TourImprover>(run_.metric, run_.points, run_.Miasta, run_.Odleglosci,
                                                   [this] { return TourMade(-1); });
        if (improver_->Stopped()) {
            improver_.reset();
            return false;
        }
    }
    return true;
}

// A tour of many cities takes long to improve: the search asks the host on the way too.
bool PopulacjaRec::ImproveFirstTours()
{
    if (!ImproverReady())
        return false;
    int32_t made = 0;
    // The question refers to this call's count: it must not outlive it, even when a tour throws.
    struct Asking {
        TourImprover& improver;
        ~Asking() { improver.SetGoOn({}); }
    } asking{Improver()};
    asking.improver.SetGoOn([this, &made] { return TourMade(made - 1); });
    bool going = true;
    for (; made < Ileosobnikow && going; ++made) {
        ImproveRow(made);
        going = TourMade(made);
    }
    return going;
}

bool PopulacjaRec::StartEax()
{
    EaxSettings settings;
    settings.population = Ileosobnikow;
    settings.children = steps_.eaxChildren;
    settings.entropySelection = steps_.eaxEntropySelection;
    settings.threads = steps_.threads > 0 ? steps_.threads : int32_t(std::max(1u, std::thread::hardware_concurrency()));
    if (!ImproverReady())
        return false;
    TourImprover& improver = Improver();
    eax_ = std::make_unique<EaxSolver>(improver.Distances(), improver.NeighbourList(), settings);
    // The solver's streams start from one draw of the run's source, so the run's seed repeats it.
    Random().SeedFromClock();
    const uint32_t seed = uint32_t(Random().Int(2147483647));
    // The first tours are taken to a 2-opt and Or-opt optimum, not 2-opt alone: from random tours
    // the neighbour-list 2-opt stops 10-15 % above the optimum of pr1002, 2-opt and Or-opt at 6-9 %.
    // From the better start the GA needs half the generations and loses fewer of the optimum's
    // edges on the way (pr1002, 90 seeds: the optimum in 70 runs against 56).
    // Each of the solver's threads improves its share of them with a search of its own: a search
    // keeps its work tables between tours, so two threads cannot share one.
    const auto newSearch = [&improver] {
        return std::make_shared<LocalSearch>(improver.Distances(), improver.NeighbourList());
    };
    // A first tour of many cities takes long to improve, so the searches ask on the way too: the
    // calling thread's asks the host (which belongs to that thread), the others stop once it
    // said stop.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> stop{false};
    int32_t reported = 0;  // read and written on the calling thread only
    const std::function<bool()> goOn = [this, caller, &stop, &reported] {
        if (std::this_thread::get_id() == caller && !TourMade(reported - 1))
            stop = true;
        return !stop;
    };
    const auto makeImprove = [&newSearch, &goOn]() -> EaxSolver::Improve {
        auto search = newSearch();
        search->SetGoOn(goOn);
        return [search](std::span<int32_t> tour) { search->Improve(tour); };
    };
    // Where the population converged on a tour one 3-opt move from a shorter one (both stretches
    // turned in place, which neither the first tours' Or-opt nor the merge's exchanges make), that
    // move's edges may have left every tour, and no crossing can bring them back. pr1002 ended 17
    // above the optimum so in about one run in six (9 of seeds 1-50); the polish finds the move
    // in a few milliseconds, and the GA goes on with the shorter tour among the others.
    eax_->SetPolish([search = newSearch()](std::span<int32_t> tour) { search->ThreeOpt(tour); });
    const bool started = eax_->Start(seed, makeImprove, [this, &stop, &reported](int32_t made) {
        reported = made;
        if (!TourMade(made - 1))
            stop = true;
        return !stop;
    });
    if (!started) {
        eax_.reset();
        return false;
    }
    TakeEaxPopulation(true);
    EvaluateEax();
    return true;
}

bool PopulacjaRec::Converged() const
{
    return eax_ && eax_->Stage() == EaxStage::Converged;
}

void PopulacjaRec::EaxGeneration()
{
    eax_->Generation();
    TakeEaxPopulation(false);
    EvaluateEax();
}

// A replacement always shortens a tour, so a row whose length is unchanged holds its tour still.
void PopulacjaRec::TakeEaxPopulation(bool all)
{
    if (!keepsRows_)
        return;
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        if (!all && eax_->Length(i) == Length[size_t(i)])
            continue;
        const std::span<const int32_t> tour = eax_->Tour(i);
        int16_t* row = Trasy[i];
        for (int32_t k = 0; k < Ilemiast; ++k)
            row[k] = int16_t(tour[size_t(k)] + 1);
    }
}

// The measures of a generation from the solver's exact lengths; there is no roulette to prepare.
void PopulacjaRec::EvaluateEax()
{
    const int32_t N = Ileosobnikow;
    double sum = 0.0;
    int32_t worst = 0;
    for (int32_t i = 0; i < N; ++i) {
        Length[size_t(i)] = eax_->Length(i);
        sum += Length[size_t(i)];
        if (Length[size_t(i)] > Length[size_t(worst)])
            worst = i;
    }
    thebest = eax_->BestIndex();
    theworst = worst;
    Meanlength = sum / N;
    // The solver's lengths are exact: they are shown as they are.
    shownLength_ = Length;
    shownMeanLength_ = Meanlength;
    if (Length[size_t(thebest)] < Bestlength) {
        Pokoleniepopr = Pokolenie;
        Bestlength = Length[size_t(thebest)];
        shownBestLength_ = Bestlength;
        if (keepsRows_) {
            std::copy_n(Trasy[thebest], Ilemiast, Bestsofar.begin());
        } else {
            const std::span<const int32_t> best = eax_->Tour(thebest);
            bestTour_.resize(best.size());
            std::transform(best.begin(), best.end(), bestTour_.begin(), [](int32_t city) { return city + 1; });
        }
    }
    TakeFitness(false);
    if (Pokolenie == 0) {
        Startlength = Length[size_t(thebest)];
        shownStartLength_ = Startlength;
    }
    Improvement = Startlength != 0.0 ? (Startlength - Length[size_t(thebest)]) / Startlength * 100 : 0.0;
}

}  // namespace tessera
