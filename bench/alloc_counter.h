#pragma once
#include <cstdint>

namespace bench {
// Heap allocations made by this process so far (global operator new is counted).
uint64_t AllocationCount();
// Blocks Bullet has taken from the heap (its freed blocks are reused before the heap is asked).
uint64_t BulletAllocationCount();
}  // namespace bench
