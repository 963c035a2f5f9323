#include "forms/FormEntries.h"

#include <QLocale>
#include <exception>

#include "problem/Choices.h"
#include "problem/OperatorTypes.h"

namespace {

// Stops the reading at the first number that does not convert.
struct ConversionFailed {
    QString message;
    FormField field;
};

int32_t ToInteger(const QString& text, FormField field)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionFailed{QStringLiteral("'%1' is not a valid integer value").arg(text), field};
    return int32_t(value);
}

// A decimal point or a decimal comma is accepted, whatever the user's locale.
double ToReal(const QString& text, FormField field)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        throw ConversionFailed{QStringLiteral("'%1' is not a valid floating point value").arg(text), field};
    return value;
}

uint32_t ToSeed(const QString& text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 10);
    if (!ok)
        throw ConversionFailed{QStringLiteral("'%1' is not a valid integer value").arg(text), FormField::Seed};
    return uint32_t(value);
}

// The reading order of the form; a conversion that fails leaves the later fields as they were.
void ReadEntries(const FormEntries& e, tessera::DaneRec& copy)
{
    copy.czytesty = e.czytesty;
    copy.Ileprob = ToInteger(e.ileprob, FormField::TrialsNumber);
    copy.Ileosobnikow = ToInteger(e.ileosobnikow, FormField::IndividualsNumber);
    copy.Prawkrzyz = ToReal(e.prawkrzyz, FormField::CrossoverProbability);
    copy.Prawmutacji = ToReal(e.prawmutacji, FormField::MutationProbability);
    copy.Zrdanych = tessera::DataSource{e.zrdanych};
    copy.Plikmiast = e.plikmiast.toStdString();
    copy.Inittrasy = tessera::InitialTours{e.inittrasy};
    // With the cities from a file the (read-only) count comes from the file, read by the checks.
    if (copy.Zrdanych != tessera::DataSource::File)
        copy.Ilemiast = ToInteger(e.ilemiast, FormField::CitiesNumber);
    copy.czylog = e.czylog;
    copy.czywykline = e.czywykline;
    copy.czywykbar = e.czywykbar;
    copy.czytrasa = e.czytrasa;
    copy.czyonline = e.czyonline;
    if (tessera::FindChoice(tessera::ChoiceKind::Stop, e.stopChoice))
        copy.Warwstrzymania = tessera::StopCondition{e.stopChoice};
    copy.Ilepokolen = ToInteger(e.ilepokolen, FormField::Generations);
    copy.Ilepokolenbezpopr = ToInteger(e.ilepokolenbezpopr, FormField::GenerationsWithoutImprovement);
    copy.Typkrzyz = tessera::CrossoverType{e.typkrzyz};
    copy.Typmutacji = tessera::MutationType{e.typmutacji};
    copy.Typfitness = tessera::FitnessType{e.typfitness};
    copy.Typoptymal = tessera::Optimisation{e.typoptymal};
    copy.czyselekcja = e.czyselekcja;
    copy.czypodmiana = e.czypodmiana;
    copy.czyscalefitness = e.czyscalefitness;
    copy.czykrzyz = e.czykrzyz;
    copy.czymutacja = e.czymutacja;
    copy.czyzmiennamutacja = e.czyzmiennamutacja;
    copy.selection = tessera::SelectionScheme{e.selection};
    if (copy.selection == tessera::SelectionScheme::Tournament)
        copy.tournamentSize = ToInteger(e.tournamentSize, FormField::TournamentSize);
    if (copy.selection == tessera::SelectionScheme::Ranking)
        copy.selectionPressure = ToReal(e.selectionPressure, FormField::SelectionPressure);
    copy.bestKnownLength = e.bestKnownLength.trimmed().isEmpty() ? 0.0 : ToReal(e.bestKnownLength, FormField::BestKnownLength);
    copy.fixedSeed = e.fixedSeed;
    if (e.fixedSeed)
        copy.seed = ToSeed(e.seed);
    // The EAX GA's settings are read only when it is chosen: greyed, they stop nothing.
    copy.algorithm = tessera::Algorithm{e.algorithm};
    if (copy.algorithm == tessera::Algorithm::Eax) {
        copy.eaxChildren = ToInteger(e.eaxChildren, FormField::EaxChildren);
        copy.eaxSelection = tessera::EaxSelection{e.eaxSelection};
    }
}

// The form's entry that holds a field of the record.
FormField EntryOf(tessera::DaneField field)
{
    switch (field) {
    case tessera::DaneField::Plikmiast: return FormField::CityFile;
    case tessera::DaneField::Ileosobnikow: return FormField::IndividualsNumber;
    case tessera::DaneField::Ilemiast: return FormField::CitiesNumber;
    case tessera::DaneField::Prawmutacji: return FormField::MutationProbability;
    case tessera::DaneField::Prawkrzyz: return FormField::CrossoverProbability;
    case tessera::DaneField::Ilepokolen: return FormField::Generations;
    case tessera::DaneField::Ilepokolenbezpopr: return FormField::GenerationsWithoutImprovement;
    case tessera::DaneField::Ileprob: return FormField::TrialsNumber;
    case tessera::DaneField::BestKnownLength: return FormField::BestKnownLength;
    case tessera::DaneField::EaxChildren: return FormField::EaxChildren;
    case tessera::DaneField::TournamentSize: return FormField::TournamentSize;
    case tessera::DaneField::SelectionPressure: return FormField::SelectionPressure;
    case tessera::DaneField::Algorithm:
    case tessera::DaneField::Selection:
    case tessera::DaneField::Typkrzyz:
    case tessera::DaneField::Typmutacji:
    case tessera::DaneField::None: break;
    }
    return FormField::None;
}

}  // namespace

FormVerdict ValidateEntries(const FormEntries& entries, tessera::DaneRec& copy, int& formPageIndex)
{
    FormVerdict verdict;
    copy.Zadanie = entries.zadanie;
    copy.Kodowanie = tessera::Representation{entries.kodowanie};
    try {
        ReadEntries(entries, copy);
        formPageIndex = entries.pageIndex;
    } catch (const ConversionFailed& failed) {
        // The rules would judge the fields the failed entry left as they were (a number typed
        // before, perhaps one the rules refused), so the entry that does not convert is the one
        // reported.
        verdict.error = failed.message;
        verdict.field = failed.field;
        return verdict;
    } catch (const std::exception&) {
        verdict.error = QStringLiteral(" -unknown");
    }
    // A later broken rule replaces an earlier one.
    const tessera::DaneProblem problem = tessera::CheckDane(copy);
    if (problem.ok())
        return verdict;
    if (problem.cityFileError)
        verdict.cityFileError = QString::fromStdString(problem.message);
    else
        verdict.error = QString::fromStdString(problem.message);
    verdict.field = EntryOf(problem.field);
    return verdict;
}

QString IntegerText(int value)
{
    return QString::number(value);
}

QString RealText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
