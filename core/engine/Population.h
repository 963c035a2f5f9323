#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/GenerationView.h"
#include "engine/Operators.h"
#include "engine/RowTable.h"
#include "engine/RunSteps.h"
#include "host/UiHost.h"
#include "problem/Cities.h"
#include "problem/Dane.h"
#include "problem/Metric.h"
#include "random/Random.h"

namespace tessera {

using std::size_t;

class EaxSolver;
class TourImprover;

// What a population works with: the run's record (read when the run's steps are resolved; the
// mutation probability that variable mutation reaches is shown in it), its tables and how
// distances are measured, the host it tells what happened and the random source it draws from.
struct RunContext {
    DaneRec& Dane;
    const CityTable& Miasta;
    const DistanceTable& Odleglosci;
    const Metric& metric;
    const std::vector<Point>& points;
    // The run's current host and source, followed when the run replaces them.
    UiHost* const& host;
    RandomSource* const& random;
};

// The population of one run: genotypes, per-individual measures, statistics, best so far and
// the two flags the main window reads and writes; all but the flags are private to the engine.
// It reads its parameters, distances and host from the context of the run it belongs to.

class PopulacjaRec {
public:
    PopulacjaRec(int32_t ileosobnikow, int32_t ilemiast, RunContext run);
    ~PopulacjaRec();
    PopulacjaRec(const PopulacjaRec&) = delete;
    PopulacjaRec& operator=(const PopulacjaRec&) = delete;

    // The run-control flags, the readers' one way back to the driver: a stop request (Pause, the
    // end of a test series, tessera-run's budgets), which the driver reads at the end of each
    // generation, and whether the driver is looping, which the windows read before a command
    // that would rebuild or re-enter the run.
    uint8_t czystop = 0;
    uint8_t czydziala = 0;

    // False when one of the constructor's allocations failed (its message was shown): such a
    // population must not be used.
    bool Valid() const { return valid_; }

    // Takes the record's choices into the run's steps, as the constructor does. Only a new set-up
    // does so in the program (Reload, a new trial); the tests and benches that change a record
    // after set-up call it to make the change count.
    void ResolveRecord();
    const RunSteps& Steps() const { return steps_; }

    // The generation as its readers see it: the measures as they stand, the arrays and rows as
    // spans into the population (rows only where the population is valid).
    GenerationView View() const;

    // Tours.
    // Each tour made is a step of the set-up's progress; false when the host asked to stop
    // before every tour was made.
    bool InitRandomTours();
    bool InitClosestNeighbour();
    float Dist(int32_t a, int32_t b) const;

    // Evaluation, fitness, scaling and selection.
    void Evaluate();
    void ComputeDiversity();
    void Reproduce();
    void SaveElite();
    void RestoreElite();

    // Codes.
    void EncodeAll();

    // The run driver: step 0 runs to a stop condition or a stop request, step 1 one generation.
    void Run(uint8_t step);

    // 2-opt and Or-opt: over every first tour (each a step of the set-up's progress; false when
    // the host asked to stop), and over one row (a code row is decoded and encoded around it).
    bool ImproveFirstTours();
    void ImproveRow(int32_t i);

    // The EAX GA: its first population, made of random tours improved by 2-opt (false when the
    // host asked to stop), and whether it has converged (no generation changes it any more).
    bool StartEax();
    bool Converged() const;

private:
    // The population's own data. The engine's steps work on it; its readers see it through View().
    int32_t Ileosobnikow;
    int32_t Ilemiast;
    RowTable Trasy;
    RowTable Nowetrasy;
    std::vector<int16_t> Elita;
    double Czas = 0.0;  // days
    std::vector<double> Length;  // single precision, as the classic GA's fitness and draws take them
    std::vector<double> Fitness;
    std::vector<double> Rfitness;
    std::vector<double> Sumrfitness;
    std::vector<int16_t> Lot;
    double sumfitness = 0.0;
    double Meanfitness = 0.0;
    double Meanlength = 0.0;
    double Warfitness = 0.0;
    double Diversity = -1.0;
    int32_t Mutationcnt = 0;
    int32_t Crossingcnt = 0;
    int32_t thebest = -1;
    int32_t theworst = -1;
    int64_t Pokolenie = 0;  // 64 bits: a run is never stopped by its own counter
    int64_t Pokoleniepopr = 0;
    std::vector<int16_t> Bestsofar;
    double Bestlength = std::numeric_limits<double>::max();
    double Startlength = 0.0;
    double Improvement = 0.0;
    // What the readers are shown: the lengths as measured, before the classic GA narrows them to
    // single precision (above 2^24 a float steps by more than one: usa13509's lengths would all
    // be multiples of 128), their mean, and the measured length of the best tour so far.
    std::vector<double> shownLength_;
    double shownMeanLength_ = 0.0;
    double shownBestLength_ = std::numeric_limits<double>::max();
    double shownStartLength_ = 0.0;
    // Whether the tours are mirrored into the 16-bit rows: always but for the EAX GA beyond
    // MaxCities cities, which keeps its best tour so far in 32 bits instead (city numbers from 1).
    bool keepsRows_ = true;
    std::vector<int32_t> bestTour_;

    // Tests read what a run keeps private (its fields, a row measured as the engine measures it,
    // the rows decoded) through this probe, defined beside them.
    friend struct EngineProbe;
    // The operators' view of the population (engine/Breeding.h).
    friend class Breeding;

    // The generation models the driver runs, one chosen at set-up, with the steps resolved then.
    void ClassicGeneration(const ClassicSteps& steps);
    void EaxGeneration();
    // The EAX population copied into the rows (the rows whose length changed, or all) and its
    // measures taken from the solver, which keeps them exact.
    void TakeEaxPopulation(bool all);
    void EvaluateEax();
    void TakeFitness(bool scale);
    TourImprover& Improver();
    bool ImproverReady();
    bool Allocate();
    void EncodeRow(int16_t* row) const;
    void DecodeRow(int16_t* row) const;
    double RowLength(const int16_t* row) const;
    void RowLengths(const int16_t* const* rows, int32_t count, double* lengths) const;
    void PlaneRowLengths(const int16_t* const* rows, int32_t count, double* lengths) const;
    void TakeCityFloats();
    // A generation's evaluation and its steps, in order; select fills Lot for the next Reproduce.
    void EvaluateTracked();
    void MeasureLengths();
    void KeepBestSoFar();
    void FitnessFromLengths();
    void ScaleFitness();
    void FitnessStatistics();
    void VaryMutation();
    void TrackImprovement();
    void MeasureRows();
    void MarkChanged(int32_t row) { measured_[size_t(row)] = 0; }
    void ForgetMeasures();

    RandomSource& Random() const { return *run_.random; }
    bool ClosestNeighbourToursByScan();
    bool ClosestNeighbourToursBySearch();
    bool TourMade(int32_t i) const;

    RunContext run_;
    RunSteps steps_;
    bool valid_ = false;
    // Lengths of the rows as they stand, valid where measured_ is set. Kept only during a
    // driver call, where the engine is the only writer of the rows; anything else measures all.
    // Kept as measured; MeasureLengths narrows them for the classic GA's arithmetic.
    std::vector<double> rowLength_;
    std::vector<double> nextRowLength_;
    std::vector<uint8_t> measured_;
    std::vector<uint8_t> nextMeasured_;
    // The rows MeasureRows measures in one pass, and their lengths.
    std::vector<int32_t> toMeasure_;
    std::vector<const int16_t*> rowsToMeasure_;
    std::vector<double> measuredLength_;
    // The roulette's draws of a generation, padded to a multiple of four.
    std::vector<double> draws_;
    // Linear ranking's sort of the rows by length and running sums of its probabilities.
    std::vector<uint64_t> rankOrder_;
    std::vector<double> rankSums_;
    // Where Reproduce's running counts of copies end, one entry more than rows.
    std::vector<int32_t> reproduceSource_;
    // The co-ordinates as floats, indexed by city number, where every sum of squares of two
    // cities' differences is below 2^24: the float steps are then exact and give the distance
    // of the integer steps. Taken when the measures are forgotten, and read only by MeasureRows.
    std::vector<float> cityXY_;  // x and y of each city side by side
    bool cityFloatsExact_ = false;
    double eliteLength_ = 0.0;
    bool eliteMeasured_ = false;
    // Distances come from the co-ordinates (same steps as the table) once the table is too big
    // for the caches.
    bool distancesFromCities_ = false;
    // Made when a run first needs them: the neighbour lists and local search, and the EAX GA.
    std::unique_ptr<TourImprover> improver_;
    std::unique_ptr<EaxSolver> eax_;
};

// Row conversions between path form and the two codes, in place.
void EncodeOrdinal(int16_t* row, int32_t n);
void DecodeOrdinal(int16_t* row, int32_t n);
void EncodeRcd(int16_t* row, int32_t n);
void DecodeRcd(int16_t* row, int32_t n);

// The best tour so far as city numbers in visiting order, whatever the representation; empty
// before there is one.
std::vector<int32_t> BestPathSoFar(const GenerationView& view, Representation kodowanie);

// "time: " text of the driver: a running time in days as hours, minutes and seconds of a day.
std::string RunTimeText(double days);

}  // namespace tessera
