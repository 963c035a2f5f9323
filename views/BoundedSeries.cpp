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

// Keeps the newest half of the bound whole and merges every older point into its span.
void BoundedSeries::Merge(QCPGraphDataContainer& data)
{
    const QVector<QCPGraphData> points(data.constBegin(), data.constEnd());
    const qsizetype firstWhole = points.size() - bound_ / 2;
    mergedUntil_ = points[firstWhole].key;
    const auto spans = [&](int64_t width) {
        return int64_t(std::floor((mergedUntil_ - 1) / double(width))) -
               int64_t(std::floor(points.front().key / double(width))) + 1;
    };
    width_ = std::max<int64_t>(width_, 2);
    while (2 * spans(width_) > bound_ / 4)
        width_ *= 2;
    QVector<QCPGraphData> kept;
    kept.reserve(bound_);
    for (qsizetype first = 0; first < firstWhole;) {
        const int64_t span = SpanOf(points[first].key);
        qsizetype stop = first + 1;
        while (stop < firstWhole && SpanOf(points[stop].key) == span)
            ++stop;
        KeepExtremes(points.constData() + first, stop - first, kept);
        first = stop;
    }
    kept.append(points.mid(firstWhole));
    data.set(kept, true);
}
