#include "problem/InputData.h"

#include "problem/Choices.h"
#include "problem/OperatorTypes.h"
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
    const std::string task = std::string("   Task           = ") + (d.Zadanie == 0 ? "Traveling Salesman(TSP) " : "");
    const std::string representation = "   Representation = " + RepresentationLogName(d.Kodowanie);
    const std::string cities = Format("   Cities num.      = %d", d.Ilemiast);
    const std::string individuals = Format("   Individuals num. = %d", d.Ileosobnikow);
    const std::string source = "   Data source      = " + LogName(ChoiceKind::DataSource, d.Zrdanych);
    const std::string tests = Format("   Tests            = %d", int(d.czytesty));
    // The EAX GA has operators, selection and first tours of its own (random orders improved
    // by 2-opt and Or-opt): the classic GA's settings, which it does not read, are left out.
    if (d.algorithm == Algorithm::Eax)
        return {"Input Data:", task, representation, cities, individuals,
                "   Inittrasy        = " + LogName(ChoiceKind::InitialTours, InitialTours::RandomImproved), source, tests,
                "   Algorithm        = " + LogName(ChoiceKind::Algorithm, d.algorithm),
                Format("   Children/pair    = %d", d.eaxChildren),
                "   EAX selection    = " + LogName(ChoiceKind::EaxSelection, d.eaxSelection)};
    std::vector<std::string> lines{
        "Input Data:",
        task,
        representation,
        Format("   Crossing prob. = %.15g", d.Prawkrzyz),
        Format("   Mutation prob. = %.15g", d.Prawmutacji),
        cities,
        individuals,
        "   Crossing type    = " + CrossoverLogName(d),
        "   Mutation type    = " + MutationLogName(d),
        "   Fitness function = " + LogName(ChoiceKind::Fitness, d.Typfitness),
        "   Optimization     = " + LogName(ChoiceKind::Optimisation, d.Typoptymal),
        "   Inittrasy        = " + LogName(ChoiceKind::InitialTours, d.Inittrasy),
        source,
        Format("   Selection        = %d", int(d.czyselekcja)),
        Format("   Variable mutation= %d", int(d.czyzmiennamutacja)),
        Format("   Elitism          = %d", int(d.czypodmiana)),
        Format("   Scalling         = %d", int(d.czyscalefitness)),
        tests,
    };
    // The roulette needs no line of its own; another scheme follows the selection flag.
    if (d.selection != SelectionScheme::Roulette)
        lines.insert(lines.begin() + 14, "   Selection type   = " + SelectionText(d));
    return lines;
}

}  // namespace tessera
