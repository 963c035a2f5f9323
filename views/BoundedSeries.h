#pragma once
#include <cstdint>

#include <qcustomplot.h>

// The points of one line-graph series, one a generation, held in a bounded store: every point
// is kept until the series holds `bound` of them; from then on the older generations are
// grouped in spans of equal width (a power of two, spans aligned on multiples of it) and each
// span keeps only its lowest and its highest point, so the curve's envelope stays exact while
// memory and drawing cost stop growing with the run. Each time the bound is passed, the newest
// half of the bound stays whole and everything older is merged, the span width doubling until
// the merged points take at most a quarter of the bound. The store then holds at most three
// quarters of the bound, the next merge comes a quarter of the bound later, and a merge costs
// the points held: the cost per generation is constant. Merging merged spans again into wider
// ones is exact, since a wider span is a whole number of narrower ones.
class BoundedSeries {
public:
    // The line graph's bound: every generation of a run of this length is kept as it came.
    // A hundred points for every pixel of a screen-wide chart; more would only make each redraw,
    // which costs what the points held cost, take a larger share of the run.
    static constexpr int64_t DefaultBound = 100000;

    explicit BoundedSeries(int64_t bound = DefaultBound);

    // Records the value of a generation. A generation equal to the newest one rewrites it
    // (paints and refreshes repeat the generation shown).
    void Add(QCPGraphDataContainer& data, double generation, double value);

    // Generations a merged span holds: 1 until the first merge.
    int64_t SpanWidth() const { return width_; }
    bool Merged() const { return width_ > 1; }
    // Generations before this one are merged; from it on every point is kept. The span that
    // holds it is merged only up to it.
    double MergedUntil() const { return mergedUntil_; }
    // The generation whose point made the first merge; -1 before it.
    double FirstMergeAt() const { return firstMergeAt_; }
    // The generation whose point made the latest merge; -1 before it.
    double LastMergeAt() const { return lastMergeAt_; }
    int64_t Bound() const { return bound_; }

private:
    void Merge(QCPGraphDataContainer& data);
    int64_t SpanOf(double generation) const;

    int64_t bound_;
    int64_t width_ = 1;
    double mergedUntil_ = 0;
    double firstMergeAt_ = -1;
    double lastMergeAt_ = -1;
};
