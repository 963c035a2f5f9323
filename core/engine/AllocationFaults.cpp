#include "engine/AllocationFaults.h"

#include <new>

namespace tessera {
namespace {

int& Countdown()
{
    static int countdown = -1;  // -1: disarmed
    return countdown;
}

}  // namespace

void AllocationPoint()
{
    int& countdown = Countdown();
    if (countdown < 0)
        return;
    if (countdown-- == 0)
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
