#pragma once
#include <memory>

#include "engine/Population.h"
#include "engine/UiHost.h"
#include "problem/Cities.h"
#include "problem/Dane.h"
#include "problem/Metric.h"

namespace tessera {

// Everything of the current run: the parameters, the two tables and the population, and the
// host through which the engine reaches the user interface. The main window owns one.
struct RunState {
    explicit RunState(UiHost& uiHost) : host(&uiHost) {}

    DaneRec Dane;
    CityTable Miasta;
    DistanceTable Odleglosci;
    std::unique_ptr<PopulacjaRec> Populacja;
    // How distances are measured. For a TSPLIB instance also its exact co-ordinates: Miasta
    // then holds the same cities drawn on the program's plane, for the views.
    Metric metric = Metric::Plane;
    std::vector<Point> points;
    UiHost* host;
};

}  // namespace tessera
