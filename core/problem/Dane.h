#pragma once
#include <cstdint>
#include <string>

namespace tessera {

// The choices of a run. Each keeps the number it has always been stored and shown as; an
// operator's number means something only together with the representation (see Choices.h).
enum class Representation : int32_t { Path = 0, Ordinal = 1, Rcd = 2 };
// The operators' enums are made from their table, problem/Operators.def; their constants are in
// problem/OperatorTypes.h. The record needs only their fixed underlying type, so a new row of the
// table recompiles the files that name an operator, not every file that reads a record.
enum class CrossoverType : int32_t;
enum class MutationType : int32_t;
enum class FitnessType : int32_t { InverseLength = 0, MaxLengthMinusLength = 1 };
// TwoOptOrOpt improves every crossover child by 2-opt and Or-opt (a memetic GA).
enum class Optimisation : int32_t { None = 0, Local = 1, TwoOptOrOpt = 2 };
// The improved kinds run 2-opt and Or-opt over each first tour.
enum class InitialTours : int32_t { Random = 0, ClosestNeighbour = 1, RandomImproved = 2, ClosestNeighbourImproved = 3 };
enum class DataSource : int32_t { Random = 0, File = 1 };
// Converged: the EAX GA's own end (its second stage stagnated or the population's mean equals its best).
enum class StopCondition : int32_t { Generations = 0, NoImprovement = 1, Converged = 2 };
// The generation model: the classic select-cross-mutate GA, or the GA on the edge assembly crossover.
enum class Algorithm : int32_t { Classic = 0, Eax = 1 };
// How the EAX GA keeps a child: by the length it saves per edge entropy lost, or by length alone.
enum class EaxSelection : int32_t { Entropy = 0, Greedy = 1 };
// How the next population is drawn: the roulette by fitness (the classic GA's), tournaments of
// a few tours, or linear ranking by length. Its constants come from the table too.
enum class SelectionScheme : int32_t;

// The stored number of a choice (list indexes of the form, numbers of the log).
template <typename Choice>
constexpr int32_t Index(Choice choice) { return static_cast<int32_t>(choice); }

// Everything that defines a run. A plain value: copying copies every field, the path by value.
struct DaneRec {
    int32_t Zadanie = 0;            // task: 0 travelling salesman
    Representation Kodowanie = Representation::Path;
    int32_t Ileprob = 10;           // trials of a test series
    bool czytesty = false;          // test-series mode
    double Prawkrzyz = 0.6;         // crossover probability
    double Prawmutacji = 0.1;       // mutation probability
    DataSource Zrdanych = DataSource::Random;
    std::string Plikmiast;          // city file path
    InitialTours Inittrasy = InitialTours::Random;
    bool czywykline = true;         // open the line graph
    bool czywykbar = false;         // open the bar graph
    bool czylog = true;             // open the log window
    bool czytrasa = true;           // open the tour window
    bool czyonline = true;          // line graph drawn while a run goes
    int32_t Ilemiast = 10;          // cities
    int32_t Ileosobnikow = 10;      // individuals
    StopCondition Warwstrzymania = StopCondition::NoImprovement;
    int32_t Ilepokolen = 100;       // generations of StopCondition::Generations
    int32_t Ilepokolenbezpopr = 100;  // generations without improvement of StopCondition::NoImprovement
    MutationType Typmutacji = MutationType{0};  // Inversion
    CrossoverType Typkrzyz = CrossoverType{0};  // OX
    FitnessType Typfitness = FitnessType::InverseLength;
    Optimisation Typoptymal = Optimisation::None;
    bool czyselekcja = true;
    bool czykrzyz = true;
    bool czymutacja = true;
    bool czypodmiana = true;        // elitism
    bool czyscalefitness = true;
    bool czyzmiennamutacja = false; // variable mutation
    // The length the gap in percent is measured to; 0: the optimal tour next to a TSPLIB
    // instance gives it, or it is not known.
    double bestKnownLength = 0.0;
    // A fixed seed repeats a run (trial k of a test series uses seed + k); otherwise each
    // set-up takes its seed from the clock.
    bool fixedSeed = false;
    uint32_t seed = 0;
    // The EAX GA's settings; the population is Ileosobnikow.
    Algorithm algorithm = Algorithm::Classic;
    int32_t eaxChildren = 30;       // children made from each pair in a generation
    EaxSelection eaxSelection = EaxSelection::Entropy;
    int32_t threads = 0;            // threads crossing the pairs of a generation; 0: every core
    // Fitness and its scaling steer the roulette only; the other schemes compare lengths.
    SelectionScheme selection = SelectionScheme{0};  // the roulette
    int32_t tournamentSize = 2;       // tours drawn for each tournament
    double selectionPressure = 1.5;   // linear ranking: the best tour's expected copies
};

// The stop a run takes where none is named (tessera-run without --stop, a parameters file without
// "stop", and so what a command line may leave out): the EAX GA's own once its population has
// converged (the run's last search for a shorter tour comes then), the record's otherwise.
inline StopCondition DefaultStop(Algorithm algorithm)
{
    return algorithm == Algorithm::Eax ? StopCondition::Converged : DaneRec{}.Warwstrzymania;
}

// Bounds of the EAX GA's settings.
constexpr int32_t MaxEaxChildren = 1000;

// Size limits that the 16-bit genotype rows and counts impose.
constexpr int32_t MaxCities = 32767;
// The EAX GA keeps its tours in 32-bit arrays of its own and its memory grows as n times its
// population: it takes instances far beyond the rows' limit.
constexpr int32_t MaxEaxCities = 1000000;
constexpr int32_t MaxIndividuals = 32767;
// A test series of more trials would take days and its results window memory out of proportion.
constexpr int32_t MaxTrials = 100000;
// Beyond ten a tournament is all but certain to hold one of the very best, and below a pressure
// of 1 ranking would favour the longer tours.
constexpr int32_t MinTournamentSize = 2;
constexpr int32_t MaxTournamentSize = 10;
constexpr double MinSelectionPressure = 1.0;
constexpr double MaxSelectionPressure = 2.0;

}  // namespace tessera
