#include "forms/FormEntries.h"

#include <QLocale>
#include <exception>

#include "problem/CityFile.h"
#include "problem/Format.h"

namespace {

// Stops the reading at the first number that does not convert.
struct ConversionFailed {
    QString message;
};

int32_t ToInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionFailed{QStringLiteral("'%1' is not a valid integer value").arg(text)};
    return int32_t(value);
}

// A decimal point or a decimal comma is accepted, whatever the user's locale.
double ToReal(const QString& text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        throw ConversionFailed{QStringLiteral("'%1' is not a valid floating point value").arg(text)};
    return value;
}

// The reading order of the form; a conversion that fails leaves the later fields as they were.
void ReadEntries(const FormEntries& e, tessera::DaneRec& copy)
{
    copy.czytesty = e.czytesty;
    copy.Ileprob = ToInteger(e.ileprob);
    copy.Ileosobnikow = ToInteger(e.ileosobnikow);
    copy.Prawkrzyz = ToReal(e.prawkrzyz);
    copy.Prawmutacji = ToReal(e.prawmutacji);
    copy.Zrdanych = e.zrdanych;
    copy.Plikmiast = e.plikmiast.toStdString();
    copy.Inittrasy = e.inittrasy;
    copy.Ilemiast = ToInteger(e.ilemiast);
    copy.czylog = e.czylog;
    copy.czywykline = e.czywykline;
    copy.czywykbar = e.czywykbar;
    copy.czytrasa = e.czytrasa;
    copy.czyonline = e.czyonline;
    if (e.stopChoice == 0 || e.stopChoice == 1)
        copy.Warwstrzymania = e.stopChoice;
    copy.Ilepokolen = ToInteger(e.ilepokolen);
    copy.Ilepokolenbezpopr = ToInteger(e.ilepokolenbezpopr);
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
void CheckCopy(tessera::DaneRec& copy, FormVerdict& verdict)
{
    if (copy.Zrdanych == 1) {
        const tessera::CityFileResult file = tessera::ReadCityFile(copy.Plikmiast, nullptr);
        if (!file.conversionError.empty()) {
            verdict.cityFileError = QString::fromStdString(file.conversionError);
            return;
        }
        if (!file.readError.empty() && !copy.Plikmiast.empty())  // no name at all: a wrong format
            verdict.error = QString::fromStdString(file.readError);
        else if (file.count == 0)
            verdict.error = QStringLiteral("Wrong File Format *.mst");
        else
            copy.Ilemiast = file.count;
    }
    if (copy.Ileosobnikow < 2)
        verdict.error = QStringLiteral("Amount of individual > 1");
    // Individuals and cities are counted in 16-bit values of the genotype rows.
    if (copy.Ileosobnikow > tessera::MaxIndividuals)
        verdict.error = QString::fromStdString(tessera::Format("Amount of individual <= %d", tessera::MaxIndividuals));
    if (copy.Ilemiast < 2)
        verdict.error = QStringLiteral("Cities number > 1");
    if (copy.Ilemiast > tessera::MaxCities)
        verdict.error = QString::fromStdString(tessera::Format("Cities number <= %d", tessera::MaxCities));
    if (ProbabilityOutOfRange(copy.Prawmutacji))
        verdict.error = QStringLiteral("Probability <0..1>");
    if (ProbabilityOutOfRange(copy.Prawkrzyz))
        verdict.error = QStringLiteral("Probability <0..1>");
    if (copy.Ilepokolen <= 0)
        verdict.error = QStringLiteral("Generation's number>0");
    if (copy.Ilepokolenbezpopr <= 0)
        verdict.error = QStringLiteral("Generation's number >0");
    if (copy.Ileprob <= 0)
        verdict.error = QStringLiteral("Trial number >0");
    // The results window keeps a bar and two figures for every trial.
    if (copy.Ileprob > tessera::MaxTrials)
        verdict.error = QString::fromStdString(tessera::Format("Trial number <= %d", tessera::MaxTrials));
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
        verdict.error = failed.message;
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
