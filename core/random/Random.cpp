#include "random/Random.h"

#include <chrono>
#include <random>
#include <stdexcept>

namespace tessera {

void MersenneTwister::seed_(uint32_t seed)
{
    state_[0] = seed;
    for (size_t i = 1; i < StateSize; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + uint32_t(i);
    next_ = StateSize;
}

void MersenneTwister::Refill()
{
    constexpr size_t Shift = 397;
    constexpr uint32_t Upper = 0x80000000u;
    constexpr uint32_t Lower = 0x7fffffffu;
    constexpr uint32_t Matrix = 0x9908b0dfu;
    auto twist = [](uint32_t high, uint32_t low, uint32_t far) {
        const uint32_t y = (high & Upper) | (low & Lower);
        return far ^ (y >> 1) ^ ((y & 1u) ? Matrix : 0u);
    };
    size_t k = 0;
    for (; k < StateSize - Shift; ++k)
        state_[k] = twist(state_[k], state_[k + 1], state_[k + Shift]);
    for (; k < StateSize - 1; ++k)
        state_[k] = twist(state_[k], state_[k + 1], state_[k + Shift - StateSize]);
    state_[StateSize - 1] = twist(state_[StateSize - 1], state_[0], state_[Shift - 1]);
    next_ = 0;
}

uint32_t RandomSource::ScriptedValue()
{
    if (next_ >= script_->size())
        throw std::out_of_range("the scripted random values are used up");
    return (*script_)[next_++] & 0x7fffffffu;
}

void RandomSource::Seed(uint32_t seed)
{
    if (!script_)
        generator_.seed(seed);
}

void RandomSource::SeedFromClock()
{
    Seed(ClockSeedNow());
}

uint32_t RandomSource::ClockSeedNow() const
{
    return fixedClockSeed_ ? *fixedClockSeed_ : FreshClockSeed();
}

uint32_t FreshClockSeed()
{
    uint64_t deviceBits = 0;
    try {
        std::random_device device;
        deviceBits = (uint64_t(device()) << 32) | device();
    } catch (const std::exception&) {
        // No random device here: the clock's nanoseconds alone still differ between set-ups.
    }
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return ClockSeed(uint64_t(ticks), deviceBits);
}

void RandomSource::SetScript(std::vector<uint32_t> values)
{
    script_ = std::move(values);
    next_ = 0;
}

void RandomSource::ClearScript()
{
    script_.reset();
    next_ = 0;
}

void RandomSource::AppendToScript(const std::vector<uint32_t>& values)
{
    script_->insert(script_->end(), values.begin(), values.end());
}

size_t RandomSource::ScriptRemaining() const
{
    return script_->size() - next_;
}

RandomSource& ProgramRandom()
{
    static RandomSource source(1u);
    return source;
}

int32_t RandomInt(int32_t n) { return ProgramRandom().Int(n); }
double Random01() { return ProgramRandom().Unit(); }
void SeedFromClock() { ProgramRandom().SeedFromClock(); }
void SeedRandom(uint32_t seed) { ProgramRandom().Seed(seed); }

uint32_t ClockSeed(uint64_t clockTicks, uint64_t deviceBits)
{
    // The finaliser of splitmix64 spreads every bit of both inputs over the result, so clock
    // readings a nanosecond apart give unrelated seeds.
    uint64_t z = clockTicks ^ (deviceBits * 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return uint32_t(z % MaxClockSeed) + 1u;
}

FixedSeed::FixedSeed(uint32_t seed, RandomSource& source) : source_(source)
{
    source_.FixClockSeed(seed);
}

FixedSeed::~FixedSeed()
{
    source_.FixClockSeed(std::nullopt);
}

}  // namespace tessera
