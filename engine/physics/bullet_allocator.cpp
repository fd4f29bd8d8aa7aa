#include "engine/physics/bullet_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace engine::physics_internal {
namespace {

// Bullet allocates a few small sizes over and over (broadphase proxies, tree nodes, shapes,
// bodies, contact arrays). Blocks up to kLargest bytes are kept on a free list per 16-byte size
// class when freed; larger ones go straight back to the heap. Each block carries a 16-byte header
// naming its class, which keeps the block's start 16-byte aligned as malloc's is.
constexpr size_t kGranule = 16;
constexpr size_t kLargest = 4096;
constexpr size_t kClasses = kLargest / kGranule + 1;

struct alignas(16) Header {
    size_t sizeClass;  // 0: a large block owned by the heap
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* freeLists[kClasses] = {};
std::atomic<uint64_t> heapAllocations{0};

void* Allocate(size_t size) {
    const size_t sizeClass = size == 0 ? 1 : (size + kGranule - 1) / kGranule;
    if (sizeClass < kClasses) {
        if (FreeBlock* block = freeLists[sizeClass]) {
            freeLists[sizeClass] = block->next;
            return block;
        }
    }
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    const size_t bytes = sizeClass < kClasses ? sizeClass * kGranule : size;
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
    if (!header) return nullptr;
    header->sizeClass = sizeClass < kClasses ? sizeClass : 0;
    return header + 1;
}

void Free(void* memory) {
    if (!memory) return;
    Header* header = static_cast<Header*>(memory) - 1;
    if (header->sizeClass == 0) {
        std::free(header);
        return;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = freeLists[header->sizeClass];
    freeLists[header->sizeClass] = block;
}

}  // namespace

// Installed during static initialisation, before any Bullet object can exist, so every block
// Bullet frees went through Allocate. Bullet runs on the main thread only. Nothing refers to
// this flag: the build keeps it, and with it the allocator, in every program linking physics.
extern "C" const bool vvBulletAllocatorInstalled = [] {
    btAlignedAllocSetCustom(&Allocate, &Free);
    return true;
}();

uint64_t BulletHeapAllocations() { return heapAllocations.load(std::memory_order_relaxed); }

}  // namespace engine::physics_internal
