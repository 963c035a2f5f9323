#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessera {

using std::size_t;

// The one program-wide random source.

// 0 when n is 0 (and nothing is drawn); otherwise a raw 31-bit value modulo n.
int32_t RandomInt(int32_t n);
// RandomInt(10000001) * 1e-7: a value in [0, 1], both ends possible.
double Random01();
// Seeds the generator from the local time of day: hundredths * seconds * minutes.
void SeedFromClock();
uint32_t ClockSeed(int hundredths, int seconds, int minutes);
void SeedRandom(uint32_t seed);

// While alive, SeedFromClock seeds with the given value instead of the clock, so a whole run
// (cities, tours, every draw) can be repeated.
class FixedSeed {
public:
    explicit FixedSeed(uint32_t seed);
    ~FixedSeed();
    FixedSeed(const FixedSeed&) = delete;
    FixedSeed& operator=(const FixedSeed&) = delete;
};

// While alive, the generator's raw 31-bit values come from the script, in order, and seeding
// leaves the script alone. A draw past the end of the script throws std::out_of_range.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<uint32_t> values);
    ~ScriptedRandom();
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;
    // Values not drawn yet.
    size_t Remaining() const;
    void Append(std::vector<uint32_t> values);
};

}  // namespace tessera
