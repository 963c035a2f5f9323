#include "problem/InputData.h"

#include "problem/Choices.h"
#include "problem/Format.h"

namespace tessera {
namespace {

std::string RepresentationLogName(Representation kodowanie)
{
    for (const RepresentationName& r : Representations())
        if (r.value == kodowanie)
            return r.logName;
    return {};
}

std::string CrossoverLogName(const DaneRec& d)
{
    if (!d.czykrzyz)
        return "None";
    const OperatorName* op = CrossoverOf(d);
    return op ? op->logName : "";
}

std::string MutationLogName(const DaneRec& d)
{
    if (!d.czymutacja)
        return "None";
    const OperatorName* op = MutationOf(d);
    return op ? std::string(" ") + op->logName : "";
}

template <typename Choice>
std::string LogName(ChoiceKind kind, Choice choice)
{
    return ChoiceLogName(kind, Index(choice));
}

}  // namespace

std::vector<std::string> InputDataLines(const DaneRec& d)
{
    std::vector<std::string> lines{
        "Input Data:",
        std::string("   Task           = ") + (d.Zadanie == 0 ? "Traveling Salesman(TSP) " : ""),
        "   Representation = " + RepresentationLogName(d.Kodowanie),
        Format("   Crossing prob. = %.15g", d.Prawkrzyz),
        Format("   Mutation prob. = %.15g", d.Prawmutacji),
        Format("   Cities num.      = %d", d.Ilemiast),
        Format("   Individuals num. = %d", d.Ileosobnikow),
        "   Crossing type    = " + CrossoverLogName(d),
        "   Mutation type    = " + MutationLogName(d),
        "   Fitness function = " + LogName(ChoiceKind::Fitness, d.Typfitness),
        "   Optimization     = " + LogName(ChoiceKind::Optimisation, d.Typoptymal),
        "   Inittrasy        = " + LogName(ChoiceKind::InitialTours, d.Inittrasy),
        "   Data source      = " + LogName(ChoiceKind::DataSource, d.Zrdanych),
        Format("   Selection        = %d", int(d.czyselekcja)),
        Format("   Variable mutation= %d", int(d.czyzmiennamutacja)),
        Format("   Elitism          = %d", int(d.czypodmiana)),
        Format("   Scalling         = %d", int(d.czyscalefitness)),
        Format("   Tests            = %d", int(d.czytesty)),
    };
    if (d.algorithm == Algorithm::Eax) {
        lines.push_back("   Algorithm        = " + LogName(ChoiceKind::Algorithm, d.algorithm));
        lines.push_back(Format("   Children/pair    = %d", d.eaxChildren));
        lines.push_back("   EAX selection    = " + LogName(ChoiceKind::EaxSelection, d.eaxSelection));
    }
    return lines;
}

}  // namespace tessera
