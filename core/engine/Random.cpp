#include "engine/Random.h"

#include <chrono>
#include <optional>
#include <ctime>
#include <random>
#include <stdexcept>

namespace tessera {
namespace {

struct Script {
    std::vector<uint32_t> values;
    size_t next = 0;
};

std::mt19937& Generator()
{
    static std::mt19937 generator(1u);
    return generator;
}

Script*& ActiveScript()
{
    static Script* script = nullptr;
    return script;
}

std::optional<uint32_t>& FixedClockSeed()
{
    static std::optional<uint32_t> seed;
    return seed;
}

uint32_t RawValue()
{
    if (Script* script = ActiveScript()) {
        if (script->next >= script->values.size())
            throw std::out_of_range("the scripted random values are used up");
        return script->values[script->next++] & 0x7fffffffu;
    }
    return Generator()() >> 1;
}

}  // namespace

int32_t RandomInt(int32_t n)
{
    if (n == 0)
        return 0;
    return int32_t(RawValue() % uint32_t(n));
}

double Random01()
{
    return RandomInt(10000001) * 1e-7;
}

uint32_t ClockSeed(int hundredths, int seconds, int minutes)
{
    return uint32_t(hundredths) * uint32_t(seconds) * uint32_t(minutes);
}

void SeedRandom(uint32_t seed)
{
    if (ActiveScript() == nullptr)
        Generator().seed(seed);
}

void SeedFromClock()
{
    if (FixedClockSeed()) {
        SeedRandom(*FixedClockSeed());
        return;
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    const int hundredths =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10) % 100;
    SeedRandom(ClockSeed(hundredths, local.tm_sec % 60, local.tm_min));
}

FixedSeed::FixedSeed(uint32_t seed)
{
    FixedClockSeed() = seed;
}

FixedSeed::~FixedSeed()
{
    FixedClockSeed().reset();
}

ScriptedRandom::ScriptedRandom(std::vector<uint32_t> values)
{
    delete ActiveScript();
    ActiveScript() = new Script{std::move(values), 0};
}

ScriptedRandom::~ScriptedRandom()
{
    delete ActiveScript();
    ActiveScript() = nullptr;
}

size_t ScriptedRandom::Remaining() const
{
    const Script* script = ActiveScript();
    return script->values.size() - script->next;
}

void ScriptedRandom::Append(std::vector<uint32_t> values)
{
    Script* script = ActiveScript();
    script->values.insert(script->values.end(), values.begin(), values.end());
}

}  // namespace tessera
