#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "Targets.h"
#include "forms/FormEntries.h"

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "form property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

// The input's lines are the form's number edits; everything else is a valid choice. Whatever
// is typed, the form either names an error or hands over a record that keeps every value rule.
void FuzzFormNumbers(const uint8_t* data, size_t size)
{
    const QStringList fields =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QLatin1Char('\n'));
    auto field = [&](int i) { return i < fields.size() ? fields[i] : QStringLiteral("1"); };
    FormEntries e;
    e.zadanie = 0;
    e.kodowanie = 0;
    e.zrdanych = 0;
    e.inittrasy = 0;
    e.stopChoice = 1;
    e.typkrzyz = 0;
    e.typmutacji = 0;
    e.typfitness = 0;
    e.typoptymal = 0;
    e.selection = 0;
    e.ileprob = field(0);
    e.ileosobnikow = field(1);
    e.prawkrzyz = field(2);
    e.prawmutacji = field(3);
    e.ilemiast = field(4);
    e.ilepokolen = field(5);
    e.ilepokolenbezpopr = field(6);

    tessera::DaneRec copy;
    int page = 0;
    const FormVerdict verdict = ValidateEntries(e, copy, page);
    if (!verdict.accepted())
        return;
    Require(copy.Ileosobnikow >= 2 && copy.Ileosobnikow <= tessera::MaxIndividuals, "individuals");
    Require(copy.Ilemiast >= 2 && copy.Ilemiast <= tessera::MaxCities, "cities");
    Require(copy.Prawkrzyz >= 0 && copy.Prawkrzyz <= 1, "crossover probability");
    Require(copy.Prawmutacji >= 0 && copy.Prawmutacji <= 1, "mutation probability");
    Require(copy.Ilepokolen >= 1 && copy.Ilepokolenbezpopr >= 1 && copy.Ileprob >= 1, "counts");
}
