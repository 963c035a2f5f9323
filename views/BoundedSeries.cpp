#include "views/BoundedSeries.h"

#include <QVector>
#include <algorithm>
#include <cmath>

namespace {

// Of a span's points, the lowest (the earliest of equal ones) and the highest (the latest of
// equal ones), in the order of their generations; one point when they are the same.
void KeepExtremes(const QCPGraphData* points, qsizetype count, QVector<QCPGraphData>& kept)
{
    qsizetype lo = 0, hi = 0;
    for (qsizetype i = 1; i < count; ++i) {
        if (points[i].value < points[lo].value)
            lo = i;
        if (points[i].value >= points[hi].value)
            hi = i;
    }
    kept.append(points[std::min(lo, hi)]);
    if (lo != hi)
        kept.append(points[std::max(lo, hi)]);
}

}  // namespace

BoundedSeries::BoundedSeries(int64_t bound) : bound_(std::max<int64_t>(bound, 16)) {}

int64_t BoundedSeries::SpanOf(double generation) const { return int64_t(std::floor(generation / double(width_))); }

void BoundedSeries::Add(QCPGraphDataContainer& data, double generation, double value)
{
    if (!data.isEmpty() && (data.end() - 1)->key == generation) {
        (data.end() - 1)->value = value;
        return;
    }
    data.add(QCPGraphData(generation, value));
    if (data.size() > bound_) {
        if (firstMergeAt_ < 0)
            firstMergeAt_ = generation;
        lastMergeAt_ = generation;
        Merge(data);
    }
}

// Merges the oldest whole points, span by span, until a sixteenth of the bound is free. A span
// the last merge left unfinished (the width doubled within it) takes its new points together
// with the ones it kept, so no span ever holds more than two points.
void BoundedSeries::Merge(QCPGraphDataContainer& data)
{
    if (width_ == 1)
        width_ = 4;
    const QVector<QCPGraphData> points(data.constBegin(), data.constEnd());
    const qsizetype firstWhole =
        std::lower_bound(points.begin(), points.end(), mergedUntil_,
                         [](const QCPGraphData& p, double key) { return p.key < key; }) - points.begin();
    QVector<QCPGraphData> merged(points.begin(), points.begin() + firstWhole);
    qsizetype next = firstWhole;  // the oldest whole point
    const qsizetype target = bound_ - bound_ / 16;
    QVector<QCPGraphData> span;
    while (merged.size() + (points.size() - next) > target) {
        const int64_t spanIndex = SpanOf(mergedUntil_);
        const double spanEnd = double(spanIndex + 1) * double(width_);
        qsizetype end = next;
        while (end < points.size() && points[end].key < spanEnd)
            ++end;
        if (end >= points.size())
            break;  // the newest span stays whole
        span.clear();
        while (!merged.isEmpty() && SpanOf(merged.back().key) == spanIndex) {
            span.prepend(merged.back());
            merged.removeLast();
        }
        for (qsizetype i = next; i < end; ++i)
            span.append(points[i]);
        if (!span.isEmpty())
            KeepExtremes(span.constData(), span.size(), merged);
        next = end;
        mergedUntil_ = spanEnd;
        if (merged.size() > bound_ / 2) {
            width_ *= 2;
            QVector<QCPGraphData> wider;
            wider.reserve(merged.size() / 2 + 2);
            for (qsizetype first = 0; first < merged.size();) {
                const int64_t index = SpanOf(merged[first].key);
                qsizetype stop = first + 1;
                while (stop < merged.size() && SpanOf(merged[stop].key) == index)
                    ++stop;
                KeepExtremes(merged.constData() + first, stop - first, wider);
                first = stop;
            }
            merged.swap(wider);
        }
    }
    for (qsizetype i = next; i < points.size(); ++i)
        merged.append(points[i]);
    data.set(merged, true);
}
