#pragma once
#include "game/resources/resource.h"

namespace game {

// A kind with a whole-number amount: held, required or given per harvest, depending on the owner.
struct ResourceElement {
    static void Describe(engine::TypeBuilder<ResourceElement>& type);

    ResourceElement() = default;
    // A negative amount is stored as 0; only construction clamps.
    ResourceElement(const Resource* kind, int value)
        : resource(kind), amount(value < 0 ? 0 : value) {}

    const Resource* GetResource() const { return resource; }
    int GetAmount() const { return amount; }
    void SetAmount(int value) { amount = value; }

    const Resource* resource = nullptr;
    int amount = 0;
};

}  // namespace game
