#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

// Base of everything a Ref can point at. Each live object owns a slot in a process-wide table;
// the slot's generation changes when the object is torn down, so stale Refs read empty.
class EngineObject {
public:
    EngineObject();
    virtual ~EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    uint32_t SlotIndex() const { return slotIndex; }
    uint32_t SlotGeneration() const { return slotGeneration; }

private:
    uint32_t slotIndex;
    uint32_t slotGeneration;
};

namespace detail {
struct ObjectSlot {
    EngineObject* object = nullptr;
    uint32_t generation = 1;
};
// Main thread only, like the rest of the engine. Constant-initialised, so it is there before
// any object and outlives every other static; inline, as every Ref read goes through it.
inline std::vector<ObjectSlot> objectSlots;
inline std::vector<ObjectSlot>& ObjectSlots() { return objectSlots; }
}  // namespace detail

// Generation-checked weak reference. Reads empty once its target has been torn down.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            index = target->SlotIndex();
            generation = target->SlotGeneration();
        }
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        if (index == kNone) return nullptr;
        const auto& slot = detail::ObjectSlots()[index];
        if (slot.generation != generation) return nullptr;
        return static_cast<T*>(slot.object);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { index = kNone; }

private:
    static constexpr uint32_t kNone = 0xffffffffu;
    uint32_t index = kNone;
    uint32_t generation = 0;
};

// Downcast of a Ref; empty when the target is of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
