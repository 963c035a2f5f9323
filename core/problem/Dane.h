#pragma once
#include <cstdint>
#include <string>

namespace tessera {

// Everything that defines a run. A plain value: copying copies every field, the path by value.
struct DaneRec {
    int32_t Zadanie = 0;            // task: 0 travelling salesman
    int32_t Kodowanie = 0;          // 0 Path, 1 Ordinal, 2 RCD
    int32_t Ileprob = 10;           // trials of a test series
    bool czytesty = false;          // test-series mode
    double Prawkrzyz = 0.6;         // crossover probability
    double Prawmutacji = 0.1;       // mutation probability
    int32_t Zrdanych = 0;           // cities: 0 random, 1 from file
    std::string Plikmiast;          // city file path
    int32_t Inittrasy = 0;          // first tours: 0 random, 1 closest neighbour
    bool czywykline = true;         // open the line graph
    bool czywykbar = false;         // open the bar graph
    bool czylog = true;             // open the log window
    bool czytrasa = true;           // open the tour window
    bool czyonline = true;          // line graph drawn while a run goes
    int32_t Ilemiast = 10;          // cities
    int32_t Ileosobnikow = 10;      // individuals
    int32_t Warwstrzymania = 1;     // stop: 0 after Ilepokolen, 1 after Ilepokolenbezpopr without improvement
    int32_t Ilepokolen = 100;
    int32_t Ilepokolenbezpopr = 100;
    int32_t Typmutacji = 0;         // Path: 0 Inversion, 1 Transposition; codes: 0 Classic
    int32_t Typkrzyz = 0;           // Path: 0 OX, 1 CX, 2 PMX, 3 heuristic; codes: 0 Classic
    int32_t Typfitness = 0;         // 0 1/length, 1 maxlength - length
    int32_t Typoptymal = 0;         // 0 None, 1 Local
    bool czyselekcja = true;
    bool czykrzyz = true;
    bool czymutacja = true;
    bool czypodmiana = true;        // elitism
    bool czyscalefitness = true;
    bool czyzmiennamutacja = false; // variable mutation
};

// Largest operator values each representation offers.
inline int32_t MaxCrossoverType(int32_t kodowanie) { return kodowanie == 0 ? 3 : 0; }
inline int32_t MaxMutationType(int32_t kodowanie) { return kodowanie == 0 ? 1 : 0; }

// Size limits that the 16-bit genotype rows and counts impose.
constexpr int32_t MaxCities = 32767;
constexpr int32_t MaxIndividuals = 32767;
// A test series of more trials would take days and its results window memory out of proportion.
constexpr int32_t MaxTrials = 100000;

}  // namespace tessera
