#pragma once
#include <memory>

#include "engine/Population.h"
#include "engine/UiHost.h"
#include "problem/Cities.h"
#include "problem/Dane.h"

namespace tessera {

// Everything of the current run: the parameters, the two tables and the population, and the
// host through which the engine reaches the user interface. The main window owns one.
struct RunState {
    explicit RunState(UiHost& uiHost) : host(&uiHost) {}

    DaneRec Dane;
    CityTable Miasta;
    DistanceTable Odleglosci;
    std::unique_ptr<PopulacjaRec> Populacja;
    UiHost* host;
};

}  // namespace tessera
