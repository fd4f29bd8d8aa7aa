/*
 * Gives each engine object a slot in the shared table and frees it on destruction; bumping the
 * generation makes a Ref saved earlier read null even after the slot is reused.
 */
#include "engine/core/object.h"

namespace engine {

namespace {
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

EngineObject::EngineObject() {
    auto& slots = detail::ObjectSlots();
    if (slots.capacity() == 0) slots.reserve(4096);
    auto& free = FreeSlots();
    if (!free.empty()) {
        slotIndex = free.back();
        free.pop_back();
    } else {
        slotIndex = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[slotIndex].object = this;
    slotGeneration = slots[slotIndex].generation;
}

EngineObject::~EngineObject() {
    auto& slot = detail::ObjectSlots()[slotIndex];
    slot.object = nullptr;
    ++slot.generation;
    // Wrapping past 0xffffffff restarts at 1, the value new slots begin with.
    if (slot.generation == 0) slot.generation = 1;
    FreeSlots().push_back(slotIndex);
}

}  // namespace engine
