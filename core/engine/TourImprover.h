#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/CityDistances.h"
#include "engine/LocalSearch.h"
#include "engine/Neighbours.h"
#include "problem/Cities.h"
#include "problem/Metric.h"

namespace tessera {

// 2-opt and Or-opt for the genotype rows of a run: a path row of 1-based cities is improved in
// place. Holds what the solvers share for one set of cities: how they are measured and each
// city's nearest neighbours.
class TourImprover {
public:
    // How many neighbours each city's list holds, for the local search and the EAX merge.
    static constexpr int32_t Neighbours = 10;

    // goOn is asked while the neighbour lists are built (see NeighbourLists); Stopped() tells
    // whether it stopped them, which leaves nothing to improve with.
    TourImprover(Metric metric, const std::vector<Point>& points, const CityTable& miasta, const DistanceTable& odleglosci,
                 const std::function<bool()>& goOn = {});

    bool Stopped() const { return neighbours_.Stopped(); }
    // Asked during each ImprovePath (see LocalSearch::SetGoOn); empty: never stops.
    void SetGoOn(std::function<bool()> goOn) { search_.SetGoOn(std::move(goOn)); }

    const CityDistances& Distances() const { return distances_; }
    const NeighbourLists& NeighbourList() const { return neighbours_; }

    void ImprovePath(int16_t* row, int32_t n);

private:
    CityDistances distances_;
    NeighbourLists neighbours_;
    LocalSearch search_;
    std::vector<int32_t> tour_;
};

}  // namespace tessera
