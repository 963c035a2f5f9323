#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessera {

using std::size_t;

// The 32-bit Mersenne Twister (MT19937): the same values as std::mt19937 from the same seed,
// with its state in 32-bit words, refilled a block at a time, and the draw inlined.
class MersenneTwister {
public:
    explicit MersenneTwister(uint32_t seed = 5489u) { seed_(seed); }
    void seed(uint32_t seed) { seed_(seed); }
    uint32_t operator()()
    {
        if (next_ >= StateSize)
            Refill();
        uint32_t y = state_[next_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

private:
    static constexpr size_t StateSize = 624;
    void seed_(uint32_t seed);
    void Refill();

    uint32_t state_[StateSize];
    size_t next_ = StateSize;
};

// A source of random draws: the generator, the script that can stand in for it and the seed
// that can stand in for the clock. Every run draws from one; the program keeps one for its
// windows (ProgramRandom), and a run of its own may own another, so runs can go side by side.
class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 1u) : generator_(seed) {}

    // 0 when n is 0 (and nothing is drawn); otherwise a raw 31-bit value modulo n.
    int32_t Int(int32_t n)
    {
        if (n == 0)
            return 0;
        return int32_t(RawValue() % uint32_t(n));
    }
    // Int(10000001) * 1e-7: a value in [0, 1], both ends possible.
    double Unit() { return Int(10000001) * 1e-7; }
    // Seeds the generator with a fresh ClockSeed (the clock's nanoseconds mixed with the
    // system's random device), or with the fixed clock seed when one is set.
    void SeedFromClock();
    // A seed SeedFromClock could use now (nothing is drawn or seeded): the fixed clock seed, or
    // a fresh one that differs from call to call.
    uint32_t ClockSeedNow() const;
    // Seeding leaves a script alone.
    void Seed(uint32_t seed);

    void FixClockSeed(std::optional<uint32_t> seed) { fixedClockSeed_ = seed; }
    std::optional<uint32_t> FixedClockSeed() const { return fixedClockSeed_; }

    // While a script is set, the raw 31-bit values come from it, in order. A draw past its end
    // throws std::out_of_range.
    void SetScript(std::vector<uint32_t> values);
    void ClearScript();
    void AppendToScript(const std::vector<uint32_t>& values);
    size_t ScriptRemaining() const;

private:
    uint32_t RawValue()
    {
        if (script_) [[unlikely]]
            return ScriptedValue();
        return generator_() >> 1;
    }
    uint32_t ScriptedValue();

    MersenneTwister generator_;
    std::optional<std::vector<uint32_t>> script_;
    size_t next_ = 0;
    std::optional<uint32_t> fixedClockSeed_;
};

// The program's one source for its windows: every run of the GUI and the city editor draw from it.
RandomSource& ProgramRandom();

// Draws from the program's source.
int32_t RandomInt(int32_t n);
double Random01();
void SeedFromClock();
// The golden runs and the literal engine's differential test seed the program's source here.
void SeedRandom(uint32_t seed);
// The largest seed ClockSeed gives. Clock seeds lie in 1 .. 2^31 - 1: never 0, and the seeds
// of a test series' trials (first + k) stay below 2^32, where the form's fixed-seed box and
// tessera-run --seed take them back.
inline constexpr uint32_t MaxClockSeed = 0x7fffffffu;
// The seed made from a clock reading and bits of the random device.
uint32_t ClockSeed(uint64_t clockTicks, uint64_t deviceBits);
// A ClockSeed of the clock now and the random device, different from call to call.
uint32_t FreshClockSeed();

// While alive, SeedFromClock of the source seeds with the given value instead of the clock, so
// a whole run (cities, tours, every draw) can be repeated.
class FixedSeed {
public:
    explicit FixedSeed(uint32_t seed, RandomSource& source = ProgramRandom());
    ~FixedSeed();
    FixedSeed(const FixedSeed&) = delete;
    FixedSeed& operator=(const FixedSeed&) = delete;

private:
    RandomSource& source_;
};

}  // namespace tessera
