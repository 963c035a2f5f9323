#pragma once
// Cities on the program's plane that depend on nothing but their count: a small linear
// congruential sequence of its own, so they stay the same whatever the program's random source.
#include <cstdint>
#include <vector>

#include "problem/Cities.h"

namespace fixture {

inline std::vector<tessera::City> FixedCities(int32_t n)
{
    std::vector<tessera::City> cities(static_cast<size_t>(n));
    uint32_t state = 20240601u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return int16_t((state >> 16) % uint32_t(tessera::CoordRange));
    };
    for (tessera::City& city : cities) {
        city.x = next();
        city.y = next();
    }
    return cities;
}

}  // namespace fixture
