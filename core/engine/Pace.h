#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace tessera {

// For a long set-up step that must notice a stop: asks goOn at the first step (or, not atOnce,
// only once 50 ms have passed) and then about every 50 ms, looking at the clock only every few
// steps. goOn may be empty (never stops).
class Pace {
public:
    Pace(const std::function<bool()>& goOn, int32_t every, bool atOnce = true)
        : goOn_(goOn), every_(every), last_(atOnce ? std::chrono::steady_clock::time_point{} : std::chrono::steady_clock::now())
    {
    }

    bool Stopped(int64_t step)
    {
        if (!goOn_ || step % every_ != 0)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(50))
            return false;
        last_ = now;
        return !goOn_();
    }

private:
    const std::function<bool()>& goOn_;
    int32_t every_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace tessera
