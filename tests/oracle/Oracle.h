#pragma once
// A plain, literal implementation of the genetic engine: every search linear, every table
// scanned, nothing cached. The engine must give exactly its results, draw for draw.
#include <cstdint>
#include <limits>
#include <vector>

#include "problem/Cities.h"
#include "problem/Dane.h"

namespace oracle {

using Row = std::vector<int16_t>;

struct Population {
    Population(const tessera::DaneRec& dane, const tessera::CityTable& miasta);

    tessera::DaneRec Dane;
    std::vector<std::vector<float>> Odleglosci;  // row i holds i entries
    int32_t Ileosobnikow;
    int32_t Ilemiast;
    std::vector<Row> Trasy;
    std::vector<Row> Nowetrasy;
    Row Elita;
    std::vector<double> Length, Fitness, Rfitness, Sumrfitness;
    std::vector<int16_t> Lot;
    double sumfitness = 0, Meanfitness = 0, Meanlength = 0, Warfitness = 0, Diversity = -1;
    int32_t Mutationcnt = 0, Crossingcnt = 0, thebest = -1, theworst = -1;
    int64_t Pokolenie = 0;
    int64_t Pokoleniepopr = 0;
    uint8_t czystop = 0;
    Row Bestsofar;
    double Bestlength = std::numeric_limits<double>::max();
    double Startlength = 0, Improvement = 0;

    float Dist(int32_t a, int32_t b) const;
    double TourLength(int32_t i) const;
    void InitRandomTours();
    void InitClosestNeighbour();
    void Evaluate();
    void ScaleFitness();
    void ComputeDiversity();
    void Reproduce();
    void CrossoverOX();
    void CrossoverCX();
    void CrossoverPMX();
    void CrossoverHeuristic();
    void CrossoverClassic();
    void MutateClassic();
    void MutateInversion();
    void MutateTransposition();
    void BestTwoOfFour(Row& c1, Row& c2, const Row& p1, const Row& p2) const;
    void EncodeAll();
    void DecodeAll();
    void Run(uint8_t step);

private:
    void DrawParents(int32_t& a, int32_t& b) const;
    void DrawCuts(int32_t& lo, int32_t& hi) const;
    void Encode(Row& row) const;
    void Decode(Row& row) const;
};

void EncodeOrdinal(Row& row);
void DecodeOrdinal(Row& row);
void EncodeRcd(Row& row);
void DecodeRcd(Row& row);

}  // namespace oracle
