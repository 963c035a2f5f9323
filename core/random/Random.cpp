#include "random/Random.h"

#include <chrono>
#include <ctime>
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
    if (fixedClockSeed_)
        return *fixedClockSeed_;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    const int hundredths =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10) % 100;
    return ClockSeed(hundredths, local.tm_sec % 60, local.tm_min);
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

uint32_t ClockSeed(int hundredths, int seconds, int minutes)
{
    return uint32_t(hundredths) * uint32_t(seconds) * uint32_t(minutes);
}

FixedSeed::FixedSeed(uint32_t seed, RandomSource& source) : source_(source)
{
    source_.FixClockSeed(seed);
}

FixedSeed::~FixedSeed()
{
    source_.FixClockSeed(std::nullopt);
}

ScriptedRandom::ScriptedRandom(std::vector<uint32_t> values, RandomSource& source) : source_(source)
{
    source_.SetScript(std::move(values));
}

ScriptedRandom::~ScriptedRandom()
{
    source_.ClearScript();
}

size_t ScriptedRandom::Remaining() const
{
    return source_.ScriptRemaining();
}

void ScriptedRandom::Append(std::vector<uint32_t> values)
{
    source_.AppendToScript(values);
}

}  // namespace tessera
