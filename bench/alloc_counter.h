#pragma once
#include <cstdint>

namespace bench {
// Heap allocations made by this process so far (global operator new is counted).
uint64_t AllocationCount();
}  // namespace bench
