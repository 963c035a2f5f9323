#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "problem/Dane.h"

namespace tessera {

// The one table of the run's named choices: what the data form lists, what the log reports
// and what tessera-run accepts on its command line.
struct RepresentationName {
    Representation value;
    const char* formName;  // "Path"
    const char* logName;   // "Path "
    const char* cliName;   // "path"
};

enum class OperatorKind { Crossover, Mutation, Selection };

struct OperatorName {
    OperatorKind kind;
    int32_t value;         // the number stored in Typkrzyz, Typmutacji or selection
    const char* formName;  // the data form's list entry
    const char* logName;   // the log's report
    const char* cliName;   // tessera-run's option value
    bool path;             // offered with the path representation
    bool codes;            // offered with the ordinal and RCD codes
};

std::span<const RepresentationName> Representations();
// The rows of problem/Operators.def, in its order; the engine's steps (engine/Operators.h) are
// made from the same lines in the same order, so a row's place names its step.
std::span<const OperatorName> Operators();

// The run's other named choices, one row each: the value stored in DaneRec, the data form's
// label, the log's label and tessera-run's option value.
enum class ChoiceKind { Algorithm, Fitness, Optimisation, InitialTours, DataSource, Stop, EaxSelection };

struct ChoiceName {
    ChoiceKind kind;
    int32_t value;
    const char* formName;
    const char* logName;
    const char* cliName;
    bool classic;  // offered with the classic GA
    bool eax;      // offered with the EAX GA
};

// The rows of one kind, in the order the form lists them.
std::vector<const ChoiceName*> ChoicesOf(ChoiceKind kind);
const ChoiceName* FindChoice(ChoiceKind kind, int32_t value);
const ChoiceName* FindChoice(ChoiceKind kind, const std::string& cliName);
// The command-line names of a kind, for an option's allowed values and its help.
std::vector<std::string> ChoiceCliNames(ChoiceKind kind);
// The log's label of a stored value; "" for a value no row has.
const char* ChoiceLogName(ChoiceKind kind, int32_t value);
bool Offers(const ChoiceName& choice, Algorithm algorithm);

// True for the ordinal and RCD codes, which share the classic operators.
inline bool IsCode(Representation r) { return r == Representation::Ordinal || r == Representation::Rcd; }

bool Offers(const OperatorName& op, Representation representation);
// The operator of that kind and number offered with the representation, or nullptr.
const OperatorName* FindOperator(OperatorKind kind, Representation representation, int32_t value);
// The operator of that kind and command-line name offered with the representation, or nullptr.
const OperatorName* FindOperator(OperatorKind kind, Representation representation, const std::string& cliName);
const RepresentationName& NameOf(Representation representation);

// The named choices by tessera-run's option ("algorithm", "fitness", "optimization", "init",
// "stop", "eax-selection"), for the parameters files.
const char* OptionName(ChoiceKind kind);
// The values the option accepts, in the order of their numbers.
std::vector<std::string> ChoiceCliNames(const std::string& option);
// The number of the option's value, or -1 when the option has no such value.
int32_t ChoiceValue(const std::string& option, const std::string& cliName);
// The option's value for the number, or nullptr.
const char* ChoiceCliName(const std::string& option, int32_t value);

inline const OperatorName* CrossoverOf(const DaneRec& d)
{
    return FindOperator(OperatorKind::Crossover, d.Kodowanie, Index(d.Typkrzyz));
}
inline const OperatorName* MutationOf(const DaneRec& d)
{
    return FindOperator(OperatorKind::Mutation, d.Kodowanie, Index(d.Typmutacji));
}
// Every selection scheme goes with every representation.
inline const OperatorName* SelectionOf(const DaneRec& d)
{
    return FindOperator(OperatorKind::Selection, d.Kodowanie, Index(d.selection));
}
// The chosen scheme's setting as its draws take it (a tournament's size, ranking's pressure),
// 0 for a scheme without one.
double SelectionSetting(const DaneRec& d);
// The log's name of the scheme with the setting it takes, as "Tournament, size 3".
std::string SelectionText(const DaneRec& d);

// The fields a broken rule can concern, so a form can put the caret where the fault is.
enum class DaneField {
    None,
    Plikmiast,
    Ileosobnikow,
    Ilemiast,
    Prawmutacji,
    Prawkrzyz,
    Ilepokolen,
    Ilepokolenbezpopr,
    Ileprob,
    Typkrzyz,
    Typmutacji,
    BestKnownLength,
    Algorithm,
    EaxChildren,
    Selection,
    TournamentSize,
    SelectionPressure,
};

struct DaneProblem {
    DaneField field = DaneField::None;
    std::string message;
    // The city file broke off with a conversion error: the message is shown on its own.
    bool cityFileError = false;
    bool ok() const { return field == DaneField::None; }
};

// Checks a record before a run is set up and returns the rule it breaks, or an empty problem.
// With the cities from a file, the file is counted first and Ilemiast takes the count. The
// rules are those of the data form, and of several broken rules the one the form has always
// reported wins: the last in the order file, individuals, cities, mutation probability,
// crossover probability, generations, generations without improvement, trials (at least one,
// at most MaxTrials), operators, best known length, selection scheme and the setting of the
// chosen scheme (a tournament's size, ranking's pressure; the other one is not checked).
DaneProblem CheckDane(DaneRec& dane);
// The same rules but those of the files (the city file is not counted, nor the optimal tour
// file read): what a record handed to the core must keep. The set-up (BuildRun) refuses a
// record that breaks one, with the message the form and tessera-run show for it.
DaneProblem CheckSettings(const DaneRec& dane);

}  // namespace tessera
