#pragma once
#include <QString>

#include "problem/Dane.h"

// What the data form's controls hold, as the user left them: edit texts, selected indexes
// (-1 when nothing is selected) and check states. Reading it needs no window, so the
// number conversions and the checks can be exercised directly.
struct FormEntries {
    int zadanie = -1;
    int kodowanie = -1;
    bool czytesty = false;
    QString ileprob;
    QString ileosobnikow;
    QString prawkrzyz;
    QString prawmutacji;
    int zrdanych = -1;
    QString plikmiast;
    int inittrasy = -1;
    QString ilemiast;
    bool czylog = false;
    bool czywykline = false;
    bool czywykbar = false;
    bool czytrasa = false;
    bool czyonline = false;
    int stopChoice = -1;  // the StopCondition of the stop radio checked, -1 none
    QString ilepokolen;
    QString ilepokolenbezpopr;
    int typkrzyz = -1;
    int typmutacji = -1;
    int typfitness = -1;
    int typoptymal = -1;
    bool czyselekcja = false;
    bool czypodmiana = false;
    bool czyscalefitness = false;
    bool czykrzyz = false;
    bool czymutacja = false;
    bool czyzmiennamutacja = false;
    int selection = -1;          // the scheme's list index
    QString tournamentSize;      // read only for a tournament
    QString selectionPressure;   // read only for linear ranking
    QString bestKnownLength;  // empty: not known
    bool fixedSeed = false;
    QString seed;             // read only with a fixed seed
    int algorithm = 0;
    QString eaxChildren;
    int eaxSelection = 0;
    int pageIndex = 0;
};

// The entry a failing check is about, so the form can point at it.
enum class FormField {
    None,
    TrialsNumber,
    IndividualsNumber,
    CrossoverProbability,
    MutationProbability,
    CityFile,
    CitiesNumber,
    Generations,
    GenerationsWithoutImprovement,
    BestKnownLength,
    Seed,
    EaxChildren,
    TournamentSize,
    SelectionPressure,
};

struct FormVerdict {
    // Empty when the entries are acceptable; otherwise the text shown after "Form Error : ".
    QString error;
    // A city file line that is not a number pair: the message is shown on its own and the
    // confirmation is abandoned.
    QString cityFileError;
    // The entry at fault when either text is set.
    FormField field = FormField::None;
    bool accepted() const { return error.isEmpty() && cityFileError.isEmpty(); }
};

// Reads the entries into copy in the form's reading order, stopping at the first number
// that does not convert (the fields after it keep the copy's values). The page index is taken
// only when every conversion succeeded. A number that does not convert is the error reported;
// otherwise the copy is checked with CheckDane. With a file as data source, copy.Ilemiast takes
// the file's count.
FormVerdict ValidateEntries(const FormEntries& entries, tessera::DaneRec& copy, int& formPageIndex);

// Numbers as the form shows them: integers in plain decimal, probabilities in the shortest
// general form ("0.6").
QString IntegerText(int value);
QString RealText(double value);
