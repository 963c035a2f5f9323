#include "forms/FormEntries.h"

#include <QLocale>
#include <exception>

#include "problem/CityFile.h"
#include "problem/Format.h"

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

// The reading order of the form; a conversion that fails leaves the later fields as they were.
void ReadEntries(const FormEntries& e, tessera::DaneRec& copy)
{
    copy.czytesty = e.czytesty;
    copy.Ileprob = ToInteger(e.ileprob, FormField::TrialsNumber);
    copy.Ileosobnikow = ToInteger(e.ileosobnikow, FormField::IndividualsNumber);
    copy.Prawkrzyz = ToReal(e.prawkrzyz, FormField::CrossoverProbability);
    copy.Prawmutacji = ToReal(e.prawmutacji, FormField::MutationProbability);
    copy.Zrdanych = e.zrdanych;
    copy.Plikmiast = e.plikmiast.toStdString();
    copy.Inittrasy = e.inittrasy;
    copy.Ilemiast = ToInteger(e.ilemiast, FormField::CitiesNumber);
    copy.czylog = e.czylog;
    copy.czywykline = e.czywykline;
    copy.czywykbar = e.czywykbar;
    copy.czytrasa = e.czytrasa;
    copy.czyonline = e.czyonline;
    if (e.stopChoice == 0 || e.stopChoice == 1)
        copy.Warwstrzymania = e.stopChoice;
    copy.Ilepokolen = ToInteger(e.ilepokolen, FormField::Generations);
    copy.Ilepokolenbezpopr = ToInteger(e.ilepokolenbezpopr, FormField::GenerationsWithoutImprovement);
    copy.Typkrzyz = e.typkrzyz;
    copy.Typmutacji = e.typmutacji;
    copy.Typfitness = e.typfitness;
    copy.Typoptymal = e.typoptymal;
    copy.czyselekcja = e.czyselekcja;
    copy.czypodmiana = e.czypodmiana;
    copy.czyscalefitness = e.czyscalefitness;
    copy.czykrzyz = e.czykrzyz;
    copy.czymutacja = e.czymutacja;
    copy.czyzmiennamutacja = e.czyzmiennamutacja;
}

bool ProbabilityOutOfRange(double p)
{
    return p > 1 || !(p >= 0);
}

// Each failing check replaces the error text, so the last one is reported. A city file that
// breaks off with a conversion error ends the checks at once.
void Fail(FormVerdict& verdict, const QString& error, FormField field)
{
    verdict.error = error;
    verdict.field = field;
}

void CheckCopy(tessera::DaneRec& copy, FormVerdict& verdict)
{
    if (copy.Zrdanych == 1) {
        const tessera::CityFileResult file = tessera::ReadCityFile(copy.Plikmiast, nullptr);
        if (!file.conversionError.empty()) {
            verdict.cityFileError = QString::fromStdString(file.conversionError);
            verdict.field = FormField::CityFile;
            return;
        }
        if (!file.readError.empty() && !copy.Plikmiast.empty())  // no name at all: a wrong format
            Fail(verdict, QString::fromStdString(file.readError), FormField::CityFile);
        else if (file.count == 0)
            Fail(verdict, QStringLiteral("Wrong File Format *.mst"), FormField::CityFile);
        else
            copy.Ilemiast = file.count;
    }
    if (copy.Ileosobnikow < 2)
        Fail(verdict, QStringLiteral("Amount of individual > 1"), FormField::IndividualsNumber);
    // Individuals and cities are counted in 16-bit values of the genotype rows.
    if (copy.Ileosobnikow > tessera::MaxIndividuals)
        Fail(verdict, QString::fromStdString(tessera::Format("Amount of individual <= %d", tessera::MaxIndividuals)), FormField::IndividualsNumber);
    if (copy.Ilemiast < 2)
        Fail(verdict, QStringLiteral("Cities number > 1"), FormField::CitiesNumber);
    if (copy.Ilemiast > tessera::MaxCities)
        Fail(verdict, QString::fromStdString(tessera::Format("Cities number <= %d", tessera::MaxCities)), FormField::CitiesNumber);
    if (ProbabilityOutOfRange(copy.Prawmutacji))
        Fail(verdict, QStringLiteral("Probability <0..1>"), FormField::MutationProbability);
    if (ProbabilityOutOfRange(copy.Prawkrzyz))
        Fail(verdict, QStringLiteral("Probability <0..1>"), FormField::CrossoverProbability);
    if (copy.Ilepokolen <= 0)
        Fail(verdict, QStringLiteral("Generation's number>0"), FormField::Generations);
    if (copy.Ilepokolenbezpopr <= 0)
        Fail(verdict, QStringLiteral("Generation's number >0"), FormField::GenerationsWithoutImprovement);
    if (copy.Ileprob <= 0)
        Fail(verdict, QStringLiteral("Trial number >0"), FormField::TrialsNumber);
    // The results window keeps a bar and two figures for every trial.
    if (copy.Ileprob > tessera::MaxTrials)
        Fail(verdict, QString::fromStdString(tessera::Format("Trial number <= %d", tessera::MaxTrials)), FormField::TrialsNumber);
}

}  // namespace

FormVerdict ValidateEntries(const FormEntries& entries, tessera::DaneRec& copy, int& formPageIndex)
{
    FormVerdict verdict;
    copy.Zadanie = entries.zadanie;
    copy.Kodowanie = entries.kodowanie;
    try {
        ReadEntries(entries, copy);
        formPageIndex = entries.pageIndex;
    } catch (const ConversionFailed& failed) {
        Fail(verdict, failed.message, failed.field);
    } catch (const std::exception&) {
        verdict.error = QStringLiteral(" -unknown");
    }
    CheckCopy(copy, verdict);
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
