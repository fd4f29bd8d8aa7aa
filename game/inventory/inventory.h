#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/resources/resource_element.h"

namespace game {

using OnResourceAmountChangeEvent = engine::Event<const Resource*, int>;

// How much of each resource kind the player owns; one stored integer per kind ("<id>_RESOURCE").
class Inventory : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Inventory>& type);

    // The latest inventory created.
    static inline engine::Ref<Inventory> Instance;

    std::vector<ResourceElement> resources;  // designer-set: every kind, with its starting amount
    OnResourceAmountChangeEvent OnResourceAmountChange;  // (kind, new amount held)

    void Add(const Resource* resource, int amount);
    bool Deduct(const Resource* resource, int amount);
    int GetResourceAmount(const Resource* resource) const;
    bool IsEmpty() const;
    void WipeInventoryData();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void SaveResources();
    engine::Routine SavingResources();
    // One error line per missing kind: a delivery point asking every step must not flood the log.
    void ReportMissing(const Resource* resource) const;

    std::unordered_map<const Resource*, ResourceElement*> resourceElementsDictionary;
    engine::RoutineHandle savingResourcesEnumerator;
    mutable std::vector<const Resource*> reportedMissing;
};

}  // namespace game
