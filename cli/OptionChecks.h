#pragma once
// Checks of tessera-run's numeric options that say in plain words what is wrong. Numbers are
// read with std::from_chars: the whole text must be the number, whatever the locale.
#include <CLI/CLI.hpp>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>
#include <type_traits>

namespace tessera::cli {

// Threads side by side: all the cores by default, never more than this many.
constexpr int32_t MaxJobs = 1024;

// The cores this process may run on: those of the machine, unless the system or mpirun bound it
// to fewer. At least 1.
inline int32_t Cores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, int32_t(std::thread::hardware_concurrency()));
}

inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The whole text as a number, in decimal: no spaces, no '+', no hexadecimal form, no NaN or
// infinity, and no leading zero before a digit (the options' own conversion would read "010" as
// octal). Every numeric option reads its value here, so they all take the same texts.
template <typename Number>
std::optional<Number> ReadNumber(const std::string& text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    const size_t first = text[0] == '-' ? 1 : 0;
    if (text.size() > first + 1 && text[first] == '0' && std::isdigit(static_cast<unsigned char>(text[first + 1])))
        return std::nullopt;
    return value;
}

inline std::string Refusal(const std::string& text, const std::string& wanted)
{
    return (text.empty() ? std::string("an empty value") : Quoted(text)) + " is not " + wanted;
}

// A whole number from low to high; the message names the range only when it is a small one.
inline CLI::Validator WholeNumber(int64_t low, int64_t high)
{
    const std::string wanted = high == INT32_MAX ? "a whole number of at least " + std::to_string(low)
                                                 : "a whole number from " + std::to_string(low) + " to " +
                                                       std::to_string(high);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const std::optional<int64_t> value = ReadNumber<int64_t>(text);
            if (!value || *value < low || *value > high)
                return Refusal(text, wanted);
            return {};
        },
        wanted);
}

// A number from low to high, or above low when low itself is excluded.
inline CLI::Validator RealNumber(double low, double high, bool lowIncluded, const std::string& wanted,
                                 std::string description = {})
{
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const std::optional<double> value = ReadNumber<double>(text);
            if (!value || *value > high || *value < low || (!lowIncluded && *value == low))
                return Refusal(text, wanted);
            return {};
        },
        description.empty() ? wanted : description);
}

// A probability: a number from 0 to 1. NaN and infinities are no probabilities.
inline CLI::Validator Probability()
{
    return RealNumber(0.0, 1.0, true, "a probability: give a number from 0 to 1", "a number from 0 to 1");
}

// A number from low to high, both ends included. NaN and infinities are not.
inline CLI::Validator NumberFrom(double low, double high)
{
    const auto shortest = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    const std::string wanted = "a number from " + shortest(low) + " to " + shortest(high);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || error != std::errc() || stop != end || !(value >= low && value <= high))
                return (text.empty() ? std::string("an empty value") : Quoted(text)) + " is not " + wanted;
            return {};
        },
        wanted);
}

}  // namespace tessera::cli
