#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Breeding.h"
#include "engine/Population.h"
#include "engine/Selection.h"
#include "random/Random.h"
#include "problem/Format.h"

namespace tessera {
namespace {

constexpr double FitnessNumerator = 10000000.0;
constexpr double ScalingMultiple = 2.0;
constexpr double ScalingFloor = 2.2250738585072014e-308;


}  // namespace

void PopulacjaRec::ForgetMeasures()
{
    std::fill(measured_.begin(), measured_.end(), uint8_t(0));
    eliteMeasured_ = false;
    TakeCityFloats();
}

// Measures the rows changed since they were last measured. A code row is decoded to be
// measured and encoded back; unchanged code rows would come back as they are.
void PopulacjaRec::MeasureRows()
{
    const bool paths = steps_.representation == Representation::Path;
    // The rows to measure, listed without a branch on each row.
    size_t count = 0;
    for (int32_t i = 0; i < Ileosobnikow; ++i) {
        toMeasure_[count] = i;
        count += size_t(1 - measured_[size_t(i)]);
    }
    for (size_t k = 0; k < count; ++k) {
        const int32_t i = toMeasure_[k];
        rowsToMeasure_[k] = Trasy[i];
        if (!paths)
            DecodeRow(Trasy[i]);
    }
    if (cityFloatsExact_)
        PlaneRowLengths(rowsToMeasure_.data(), int32_t(count), measuredLength_.data());
    else
        RowLengths(rowsToMeasure_.data(), int32_t(count), measuredLength_.data());
    for (size_t k = 0; k < count; ++k) {
        const int32_t i = toMeasure_[k];
        rowLength_[size_t(i)] = measuredLength_[k];
        if (!paths)
            EncodeRow(Trasy[i]);
        measured_[size_t(i)] = 1;
    }
}

void PopulacjaRec::Evaluate()
{
    ForgetMeasures();
    EvaluateTracked();
}

// A generation's evaluation, step by step. The only random draws are the selection's, last
// but one, so the steps before them can change without moving a run.
void PopulacjaRec::EvaluateTracked()
{
    MeasureLengths();
    KeepBestSoFar();
    TakeFitness(steps_.scaleFitness);
    if (steps_.variableMutation)
        VaryMutation();
    // The draws are made whether or not the selection step is on: the log and the bar graph show Lot.
    Breeding breeding(*this);
    steps_.classic.draw(breeding);
    TrackImprovement();
}

// Length of every row (only the changed rows are measured), the shortest and longest row and
// the mean length. The GA works with the lengths narrowed to single precision and sums them so;
// its readers are shown them as measured.
void PopulacjaRec::MeasureLengths()
{
    MeasureRows();
    const int32_t N = Ileosobnikow;
    float lengthSum = 0.0f;
    double shownSum = 0.0;
    float shortest = std::numeric_limits<float>::infinity();
    float longest = -1.0f;
    int32_t best = thebest;
    int32_t worst = theworst;
    double* const length = Length.data();
    for (int32_t i = 0; i < N; ++i) {
        const float L = float(rowLength_[size_t(i)]);
        length[i] = L;
        lengthSum += L;
        shownLength_[size_t(i)] = rowLength_[size_t(i)];
        shownSum += rowLength_[size_t(i)];
        if (L < shortest) {
            shortest = L;
            best = i;
        }
        if (L > longest) {
            longest = L;
            worst = i;
        }
    }
    thebest = best;
    theworst = worst;
    Meanlength = double(lengthSum) / N;
    shownMeanLength_ = shownSum / N;
}

void PopulacjaRec::KeepBestSoFar()
{
    if (Length[thebest] < Bestlength) {
        Pokoleniepopr = Pokolenie;
        Bestlength = Length[thebest];
        shownBestLength_ = shownLength_[size_t(thebest)];
        std::copy_n(Trasy[thebest], Ilemiast, Bestsofar.begin());
    }
}

// Variable mutation: the less diverse the lengths, the likelier a mutation. The probability is
// the run's own; the record only shows it (the form, a Reload and the parameters file take it
// from there as they always have) and is never read back.
void PopulacjaRec::VaryMutation()
{
    ComputeDiversity();
    steps_.mutationProbability = 1.0 - Diversity;
    run_.Dane.Prawmutacji = steps_.mutationProbability;
    if (!steps_.quiet)
        run_.host->MutationProbabilityChanged(steps_.mutationProbability);
}

// The improvement of the best row over the best of generation 0, in per cent.
void PopulacjaRec::TrackImprovement()
{
    if (Pokolenie == 0) {
        Startlength = Length[thebest];
        shownStartLength_ = shownLength_[size_t(thebest)];
    }
    Improvement = Startlength != 0.0 ? (Startlength - Length[thebest]) / Startlength * 100 : 0.0;
}

// Fitness of every row from its length, scaled when the record says so, and the roulette's
// shares and running sums.
void PopulacjaRec::TakeFitness(bool scale)
{
    FitnessFromLengths();
    if (scale)
        ScaleFitness();
    FitnessStatistics();
}

void PopulacjaRec::FitnessFromLengths()
{
    const int32_t N = Ileosobnikow;
    const FitnessType type = steps_.fitness;
    if (type == FitnessType::InverseLength) {
        for (int32_t i = 0; i < N; ++i)
            Fitness[i] = FitnessNumerator / Length[i];
    } else if (type == FitnessType::MaxLengthMinusLength) {
        for (int32_t i = 0; i < N; ++i)
            Fitness[i] = Length[theworst] / Length[i];
    }
}

// The sum, mean and variance of the fitness, each row's share of the sum and the running sums
// of the shares. A sum of 0 leaves the shares as they were and says so.
void PopulacjaRec::FitnessStatistics()
{
    const int32_t N = Ileosobnikow;
    double sum = 0.0;
    for (int32_t i = 0; i < N; ++i)
        sum += Fitness[i];
    sumfitness = sum;
    const double mean = sum / N;
    Meanfitness = mean;
    double variation = 0.0;
    if (sum == 0.0) {
        run_.host->ShowMessage(MessageKind::Fault, "sumfitness=0");
    } else {
        const double* const fitness = Fitness.data();
        double* const rfitness = Rfitness.data();
        for (int32_t i = 0; i < N; ++i) {
            rfitness[i] = fitness[i] / sum;
            const double deviation = mean - fitness[i];
            variation += deviation * deviation;
        }
    }
    Warfitness = variation / N;
    Sumrfitness[0] = Rfitness[0];
    for (int32_t i = 1; i < N; ++i)
        Sumrfitness[i] = Sumrfitness[i - 1] + Rfitness[i];
}

void PopulacjaRec::ScaleFitness()
{
    const int32_t N = Ileosobnikow;
    double sum = 0.0;
    double min = 2147483647.0;
    double max = 0.0;
    for (int32_t i = 0; i < N; ++i) {
        sum += Fitness[i];
        if (Fitness[i] < min)
            min = Fitness[i];
        if (Fitness[i] > max)
            max = Fitness[i];
    }
    const double mean = sum / N;
    const double C = ScalingMultiple;
    double a = 0.0;
    double b = 0.0;
    double delta = 0.0;
    if (min > (C * mean - max) / (C - 1)) {
        delta = max - mean;
        if (delta != 0) {
            a = (C - 1) * mean / delta;
            b = mean * (max - C * mean) / delta;
        }
    } else {
        delta = mean - min;
        if (delta != 0) {
            a = mean / delta;
            b = -min * mean / delta;
        }
    }
    if (delta == 0)
        return;
    for (int32_t i = 0; i < N; ++i) {
        Fitness[i] = a * Fitness[i] + b;
        if (!(Fitness[i] > 0))
            Fitness[i] = ScalingFloor;
    }
}

void PopulacjaRec::ComputeDiversity()
{
    // The number of distinct lengths, counted on a sorted copy.
    std::vector<double> work(Length);
    std::sort(work.begin(), work.end());
    const auto distinct = std::unique(work.begin(), work.end()) - work.begin();
    Diversity = double(distinct) / Ileosobnikow;
}

void PopulacjaRec::Reproduce()
{
    const int32_t N = Ileosobnikow;
    // Row i of the new population copies the first row j whose running count of copies
    // passes i: the rows where each running count ends are counted, and the counts summed
    // as i rises, so the copying runs without a branch on each row's number of copies.
    int32_t* const source = reproduceSource_.data();
    std::fill_n(source, N + 1, 0);
    int32_t total = 0;
    for (int32_t j = 0; j < N; ++j) {
        total += Lot[size_t(j)];
        ++source[std::min(total, N)];
    }
    const int32_t rows = std::min(total, N);
    const size_t bytes = size_t(Ilemiast) * sizeof(int16_t);
    int32_t j = 0;
    for (int32_t i = 0; i < rows; ++i) {
        j += source[i];
        std::memcpy(Nowetrasy[i], Trasy[j], bytes);
        nextRowLength_[size_t(i)] = rowLength_[size_t(j)];
        nextMeasured_[size_t(i)] = measured_[size_t(j)];
    }
    Trasy.swap(Nowetrasy);
    rowLength_.swap(nextRowLength_);
    measured_.swap(nextMeasured_);
}

void PopulacjaRec::SaveElite()
{
    std::copy_n(Trasy[thebest], Ilemiast, Elita.begin());
    eliteLength_ = rowLength_[size_t(thebest)];
    eliteMeasured_ = measured_[size_t(thebest)] != 0;
}

void PopulacjaRec::RestoreElite()
{
    std::copy_n(Elita.begin(), Ilemiast, Trasy[Ileosobnikow - 1]);
    rowLength_[size_t(Ileosobnikow - 1)] = eliteLength_;
    measured_[size_t(Ileosobnikow - 1)] = eliteMeasured_ ? 1 : 0;
}

}  // namespace tessera
