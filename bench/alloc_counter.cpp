/*
 * Replaces the global operator new and delete of the program it is linked into, so that benchmarks
 * can read the allocation count before and after a stretch of work and take the difference. The
 * forms of new go through two counting helpers, and the forms of delete end in free. Freed blocks
 * are not subtracted, and direct calls to malloc are not seen. Bullet's figure comes from the
 * engine's own allocator.
 */
#include "bench/alloc_counter.h"

#include "engine/physics/bullet_allocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> newCount{0};

void* CountedMalloc(std::size_t size) {
    // Relaxed order is enough: just the total matters, and no other data is published through it.
    newCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for a lack of memory.
    return std::malloc(size ? size : 1);
}

void* CountedAligned(std::size_t size, std::size_t alignment) {
    newCount.fetch_add(1, std::memory_order_relaxed);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64 become
    // 128, and 0 bytes become 64.
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded);
}

// Kept out of line so the compiler does not pair operator new with free() and complain.
[[gnu::noinline]] void Release(void* block) noexcept { std::free(block); }

}  // namespace

namespace bench {
uint64_t AllocationCount() { return newCount.load(std::memory_order_relaxed); }
uint64_t BulletAllocationCount() { return engine::physics_internal::BulletHeapAllocations(); }
}  // namespace bench

void* operator new(std::size_t size) {
    if (void* p = CountedMalloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedMalloc(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms pass null on to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = CountedAligned(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = CountedAligned(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
// Size and alignment can be ignored in the forms below, since free takes blocks from both malloc
// and aligned_alloc, and null too.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

