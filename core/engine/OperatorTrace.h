#pragma once
// The steps of one operator's work, written by the operator itself when it is handed a trace, so
// that what a step-by-step view shows is what a run does. Runs hand none: an operator asks for
// its traced path once per call, never per gene, and the run's path stays as it was.
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessera {

enum class TraceStepKind : uint8_t {
    Draw,      // a random draw the operator made (cut points, a start city)
    Copy,      // genes copied unchanged from a parent
    Take,      // one gene placed in the child, with the reason it is that gene
    Map,       // a gene found through a mapping (PMX) or a cycle (CX)
    Fill,      // the rest of the child filled from a parent
    Mutate,    // a mutation's change of the row
    Move,      // a tour move: edges removed and added, with its gain
    Spin,      // a selection's draw: a spin of the wheel or one tournament
    Union,     // EAX: the union graph of the parents' edges
    AbCycle,   // EAX: one AB-cycle, its A-edges and B-edges alternating
    ESet,      // EAX: the AB-cycles the strategy takes
    Intermediate,  // EAX: A with the E-set applied, in subtours
    Merge,     // EAX: one join of two subtours, with its gain
    Result,    // the finished child and its length change
};

struct TraceStep {
    TraceStepKind kind = TraceStepKind::Draw;
    int32_t child = 0;                // the child the step builds: 0 the first, 1 the second
    std::vector<int32_t> positions;   // positions of the child changed by the step (from 0); for a
                                      // selection's draw, the individual that won it
    std::vector<int32_t> cities;      // cities the step concerns, as genes (from 1)
    std::vector<int32_t> genes;       // the child's genes after the step (0: not yet filled)
    std::vector<std::pair<int32_t, int32_t>> removed;  // edges a move takes out (cities from 1)
    std::vector<std::pair<int32_t, int32_t>> added;    // and the edges it puts in
    std::vector<std::vector<int32_t>> subtours;        // EAX: the subtours after the step, cities from 1
    double gain = 0.0;                // what a move saves: the length before less the length after
    std::string text;                 // what the step did and why, in a sentence or two
};

// A list a traced path collects as it goes (positions, a mapping's chain); in the run's path it
// is nothing at all, so the loops of a run keep no vector.
struct NoList {
    void push_back(int32_t) {}
};
template <bool Traced>
using TraceList = std::conditional_t<Traced, std::vector<int32_t>, NoList>;

class OperatorTrace {
public:
    // A new step of the given child, its genes copied as they stand after the step.
    template <typename Gene>
    TraceStep& Add(TraceStepKind kind, int32_t child, std::span<const Gene> genes, std::string text)
    {
        TraceStep& step = steps_.emplace_back();
        step.kind = kind;
        step.child = child;
        step.genes.assign(genes.begin(), genes.end());
        step.text = std::move(text);
        return step;
    }
    // A step with no child of its own (a selection draw, a tour move's bookkeeping).
    TraceStep& Add(TraceStepKind kind, std::string text)
    {
        TraceStep& step = steps_.emplace_back();
        step.kind = kind;
        step.text = std::move(text);
        return step;
    }

    const std::vector<TraceStep>& Steps() const { return steps_; }
    bool Empty() const { return steps_.empty(); }
    // The genes of the child's last step: the child as the operator finished it. Empty when no
    // step built that child.
    std::vector<int32_t> LastGenes(int32_t child) const
    {
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
            if (step->child == child && !step->genes.empty())
                return step->genes;
        return {};
    }
    void Clear() { steps_.clear(); }

private:
    std::vector<TraceStep> steps_;
};

}  // namespace tessera
