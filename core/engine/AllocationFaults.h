#pragma once

namespace tessera {

// Marks a place where the engine allocates a buffer whose failure it reports. Normally it does
// nothing; while a test has armed it, the chosen place throws std::bad_alloc as an allocation
// that cannot be had would.
void AllocationPoint();

// Test hook: the allocation point reached `skip` points from now fails, once.
void FailAllocationAfter(int skip);
void ClearAllocationFailure();

}  // namespace tessera
