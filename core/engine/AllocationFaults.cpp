#include "engine/AllocationFaults.h"

#include <atomic>
#include <new>

namespace tessera {
namespace {

// Every run reads it at each allocation point, on whatever thread it runs; only a test arms it.
std::atomic<int>& Countdown()
{
    static std::atomic<int> countdown{-1};  // -1: disarmed
    return countdown;
}

}  // namespace

void AllocationPoint()
{
    std::atomic<int>& countdown = Countdown();
    if (countdown.load(std::memory_order_relaxed) < 0)
        return;
    if (countdown.fetch_sub(1) == 0)
        throw std::bad_alloc();
}

void FailAllocationAfter(int skip)
{
    Countdown() = skip;
}

void ClearAllocationFailure()
{
    Countdown() = -1;
}

}  // namespace tessera
