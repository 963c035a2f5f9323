#pragma once
#include <new>
#include <stdexcept>

#include "host/UiHost.h"

namespace tessera {

// Marks a place where the engine allocates a buffer whose failure it reports. Normally it does
// nothing; while a test has armed it, the chosen place throws std::bad_alloc as an allocation
// that cannot be had would.
void AllocationPoint();

// Test hook: the allocation point reached `skip` points from now fails, once.
void FailAllocationAfter(int skip);
void ClearAllocationFailure();

// Runs one reported allocation: when the memory cannot be had, shows its coded message in a
// fault box and returns false.
template <typename Allocation>
bool AllocateOrReport(UiHost& host, const char* message, Allocation allocation)
{
    try {
        AllocationPoint();
        allocation();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    host.ShowMessage(MessageKind::Fault, message);
    return false;
}

}  // namespace tessera
