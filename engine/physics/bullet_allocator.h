#pragma once
#include <cstdint>

namespace engine::physics_internal {

// Blocks Bullet has taken from the heap so far. Freed blocks are kept and handed out again, so
// once a scene has reached its peak this stops rising: objects entering and leaving the world
// (pooled chunks switching on and off, bodies turning kinematic) reuse memory.
uint64_t BulletHeapAllocations();

}  // namespace engine::physics_internal
