#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/RowTable.h"

namespace tessera {

// A generation of a population as its readers (the views, the log's reports, the run controller,
// tessera-run) see it: read-only, and cheap enough to take after every generation. The measures
// are copied; the per-individual arrays, the rows and the best tour so far are spans into the
// population: valid while the population lives, they show it as it stands (the next generation's
// measures need a new view). The members keep the names of the population's fields they show.
struct GenerationView {
    int32_t Ileosobnikow = 0;
    int32_t Ilemiast = 0;
    int64_t Pokolenie = 0;
    int64_t Pokoleniepopr = 0;
    int32_t Crossingcnt = 0;
    int32_t Mutationcnt = 0;
    // Rows of the shortest and the longest tour at the last evaluation; -1 before one.
    int32_t thebest = -1;
    int32_t theworst = -1;
    double sumfitness = 0.0;
    double Meanfitness = 0.0;
    double Meanlength = 0.0;
    double Warfitness = 0.0;
    double Diversity = -1.0;
    double Bestlength = 0.0;
    double Startlength = 0.0;
    double Improvement = 0.0;
    double Czas = 0.0;  // days
    // One entry per individual.
    std::span<const double> Length;
    std::span<const double> Fitness;
    std::span<const double> Rfitness;
    std::span<const double> Sumrfitness;
    std::span<const int16_t> Lot;
    // The best tour found so far; empty when it could not be had.
    std::span<const int16_t> Bestsofar;
    // Whether the run keeps its tours in the 16-bit rows (Row, Bestsofar). The EAX GA beyond
    // MaxCities cities does not: its best tour so far is BestTour, city numbers 1..Ilemiast in
    // visiting order, and its best tour of the generation is that one.
    bool rowsKept = true;
    std::span<const int32_t> BestTour;

    // Row i of the genes as the run keeps them (a code row in its code), Ilemiast values; empty
    // where the run keeps no rows.
    std::span<const int16_t> Row(int32_t i) const
    {
        return rowsKept ? std::span<const int16_t>((*rows_)[i], size_t(Ilemiast)) : std::span<const int16_t>();
    }

    // Whether the last evaluation named a shortest tour that is a row of this generation.
    bool HasBest() const { return thebest >= 0 && thebest < Ileosobnikow; }
    bool HasWorst() const { return theworst >= 0 && theworst < Ileosobnikow; }
    // The shortest and the longest tour of the generation and their fitness; only where there is one.
    double LengthOfBest() const { return Length[size_t(thebest)]; }
    double FitnessOfBest() const { return Fitness[size_t(thebest)]; }
    double LengthOfWorst() const { return Length[size_t(theworst)]; }
    double FitnessOfWorst() const { return Fitness[size_t(theworst)]; }
    // Whether the best tour so far is a whole tour of the run's cities.
    bool HasBestSoFar() const { return Ilemiast > 0 && Bestsofar.size() >= size_t(Ilemiast); }

private:
    friend class PopulacjaRec;
    const RowTable* rows_ = nullptr;
};

}  // namespace tessera
