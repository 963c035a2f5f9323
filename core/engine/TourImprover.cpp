#include "engine/TourImprover.h"

namespace tessera {

TourImprover::TourImprover(Metric metric, const std::vector<Point>& points, const CityTable& miasta,
                           const DistanceTable& odleglosci, const std::function<bool()>& goOn)
    : distances_(metric, points, miasta, odleglosci),
      neighbours_(distances_, Neighbours, goOn),
      search_(distances_, neighbours_)
{
}

void TourImprover::ImprovePath(int16_t* row, int32_t n)
{
    tour_.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        tour_[size_t(i)] = row[i] - 1;
    search_.Improve(tour_);
    for (int32_t i = 0; i < n; ++i)
        row[i] = int16_t(tour_[size_t(i)] + 1);
}

}  // namespace tessera
