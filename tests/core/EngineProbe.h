#pragma once
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/Population.h"

namespace tessera {

// What the tests read of a population beyond its public members. A friend of PopulacjaRec, so
// the engine keeps these steps private while the tests still check them directly.
struct EngineProbe {
    // The population's own fields by their names, writable through a PopulacjaRec and read-only
    // through a const one: tests set a state up with them, or check what no reader sees.
    template <typename Population>
    struct FieldsOf {
        template <typename T>
        using Ref = std::conditional_t<std::is_const_v<Population>, const T&, T&>;

        FieldsOf(Population& p)  // implicit: a test hands a population where it reads its fields
            : Ileosobnikow(p.Ileosobnikow), Ilemiast(p.Ilemiast), Trasy(p.Trasy), Nowetrasy(p.Nowetrasy),
              Elita(p.Elita), Czas(p.Czas), Length(p.Length), Fitness(p.Fitness), Rfitness(p.Rfitness),
              Sumrfitness(p.Sumrfitness), Lot(p.Lot), sumfitness(p.sumfitness), Meanfitness(p.Meanfitness),
              Meanlength(p.Meanlength), Warfitness(p.Warfitness), Diversity(p.Diversity),
              Mutationcnt(p.Mutationcnt), Crossingcnt(p.Crossingcnt), thebest(p.thebest),
              theworst(p.theworst), Pokolenie(p.Pokolenie), Pokoleniepopr(p.Pokoleniepopr),
              Bestsofar(p.Bestsofar), Bestlength(p.Bestlength), Startlength(p.Startlength),
              Improvement(p.Improvement), shownLength(p.shownLength_), shownMeanLength(p.shownMeanLength_),
              shownBestLength(p.shownBestLength_), shownStartLength(p.shownStartLength_)
        {
        }

        Ref<int32_t> Ileosobnikow;
        Ref<int32_t> Ilemiast;
        Ref<RowTable> Trasy;
        Ref<RowTable> Nowetrasy;
        Ref<std::vector<int16_t>> Elita;
        Ref<double> Czas;
        Ref<std::vector<double>> Length;
        Ref<std::vector<double>> Fitness;
        Ref<std::vector<double>> Rfitness;
        Ref<std::vector<double>> Sumrfitness;
        Ref<std::vector<int16_t>> Lot;
        Ref<double> sumfitness;
        Ref<double> Meanfitness;
        Ref<double> Meanlength;
        Ref<double> Warfitness;
        Ref<double> Diversity;
        Ref<int32_t> Mutationcnt;
        Ref<int32_t> Crossingcnt;
        Ref<int32_t> thebest;
        Ref<int32_t> theworst;
        Ref<int64_t> Pokolenie;
        Ref<int64_t> Pokoleniepopr;
        Ref<std::vector<int16_t>> Bestsofar;
        Ref<double> Bestlength;
        Ref<double> Startlength;
        Ref<double> Improvement;
        // What the readers are shown (the lengths as measured): a view's Length, Meanlength, Bestlength and Startlength.
        Ref<std::vector<double>> shownLength;
        Ref<double> shownMeanLength;
        Ref<double> shownBestLength;
        Ref<double> shownStartLength;
    };
    using Fields = FieldsOf<PopulacjaRec>;
    using ConstFields = FieldsOf<const PopulacjaRec>;

    // Closed length of row i, measured as the engine measures its rows (a code row as it stands:
    // decode it first).
    static double TourLength(const PopulacjaRec& population, int32_t i) { return population.RowLength(population.Trasy[i]); }

    // Every row from the record's code into path form.
    static void DecodeAll(PopulacjaRec& population)
    {
        for (int32_t i = 0; i < population.Ileosobnikow; ++i)
            population.DecodeRow(population.Trasy[i]);
    }
};

// A population's fields by name, as in Probe(population).Bestlength = 18.5.
inline EngineProbe::Fields Probe(PopulacjaRec& population) { return population; }
inline EngineProbe::ConstFields Probe(const PopulacjaRec& population) { return population; }

}  // namespace tessera
