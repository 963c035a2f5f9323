#pragma once
#include <cstdint>

#include <qcustomplot.h>

// The points of one line-graph series, one a generation, held in a bounded store: every point
// is kept until the series holds `bound` of them; from then on the oldest generations are
// grouped in spans of equal width and each span keeps only its lowest and its highest point,
// so the curve's envelope stays exact while memory and drawing cost stop growing with the run.
// The newest generations stay whole. Each time the bound is passed a sixteenth of it is freed
// by merging the oldest whole points; when the merged points fill half the bound the span width
// doubles. The store then stays between fifteen sixteenths of the bound and the bound, and the
// cost per generation is constant (a merge costs the points held, and comes that many
// generations after the last one, divided by sixteen).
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
    // Generations before this one are merged; from it on every point is kept.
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
