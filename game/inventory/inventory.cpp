/*
 * Holds the amounts of the listed resources and keeps them in the settings store. OnStart loads
 * each amount, indexes the list by resource and fills the HUD; Add and Deduct then look the
 * resource up, change its element in place, raise OnResourceAmountChange and schedule a save.
 * Saving is delayed by a short routine, so a burst of changes ends in one write. Lookups depend on
 * the index, so they find nothing before OnStart has run.
 */
#include "game/inventory/inventory.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/ostrig_utilities.h"
#include "game/common/save_keys.h"
#include "game/inventory/ui_manager.h"

namespace game {
namespace {

std::string KindName(const Resource* resource) {
    return resource ? resource->Id() : std::string("(none)");
}

}  // namespace

void Inventory::Describe(engine::TypeBuilder<Inventory>& type) {
    type.Field("resources", &Inventory::resources)
        .Event("OnResourceAmountChange", &Inventory::OnResourceAmountChange)
        .Method("WipeInventoryData", &Inventory::WipeInventoryData);
}

void Inventory::OnCreate() { Instance = this; }

void Inventory::OnStart() {
    // Emptied first, so that a repeated start does not report every resource as listed twice.
    resourceElementsDictionary.clear();
    for (ResourceElement& element : resources) {
        if (!element.GetResource()) {
            engine::Log::Error("Inventory on " + sceneObject.Path() + " lists an element with no resource.");
            continue;
        }
        if (resourceElementsDictionary.count(element.GetResource())) {
            engine::Log::Error("Inventory on " + sceneObject.Path() + " lists the resource " +
                               KindName(element.GetResource()) + " twice.");
            // The first entry of a resource wins; the index never points to a later one.
            continue;
        }
        const std::string key = SaveKeys::ResourceKey(element.GetResource()->Id());
        // Without a stored amount, the one set on the element is the starting amount.
        int amount = engine::Store::GetInt(key, element.GetAmount());
        // Nothing can hold less than nothing; a negative stored amount is damage.
        if (amount < 0) {
            engine::Log::Warning("Inventory: the stored amount " + std::to_string(amount) + " under " + key +
                                 " is negative; it counts as 0.");
            amount = 0;
        }
        element.SetAmount(amount);
        // The index points into the resources vector, so adding, removing or reordering elements
        // after this leaves the pointers invalid or on the wrong element.
        resourceElementsDictionary.emplace(element.GetResource(), &element);
        if (UIManager* hud = UIManager::Instance.Get())
            hud->InitializeResourceUI(element.GetResource(), element.GetAmount());
    }
}

void Inventory::Add(const Resource* resource, int amount) {
    if (amount < 0) {
        engine::Log::Error("Inventory refused to add " + std::to_string(amount) + " of " + KindName(resource) + ".");
        return;
    }
    auto it = resourceElementsDictionary.find(resource);
    if (it == resourceElementsDictionary.end()) {
        ReportMissing(resource);
        return;
    }
    ResourceElement& element = *it->second;
    // Saturates: a long session must never wrap a huge amount round to a negative one.
    const long long sum = static_cast<long long>(element.GetAmount()) + amount;
    // The sum is made in 64 bits and then capped: 2147483600 held plus 100 gives 2147483700, which
    // is stored as 2147483647.
    const long long clamped = std::min<long long>(std::max<long long>(sum, std::numeric_limits<int>::min()),
                                                  std::numeric_limits<int>::max());
    element.SetAmount(static_cast<int>(clamped));
    // Raised after the element is updated, so a listener that asks for the amount gets the new
    // total.
    OnResourceAmountChange.Invoke(resource, element.GetAmount());
    SaveResources();
}

bool Inventory::Deduct(const Resource* resource, int amount) {
    // A negative deduction would hand out resources for free.
    if (amount < 0) {
        engine::Log::Error("Inventory refused to deduct " + std::to_string(amount) + " of " + KindName(resource) + ".");
        return false;
    }
    auto it = resourceElementsDictionary.find(resource);
    if (it == resourceElementsDictionary.end()) {
        ReportMissing(resource);
        return false;
    }
    ResourceElement& element = *it->second;
    // All or nothing: with 5 held, deducting 8 returns false and changes nothing, with no event
    // and no save. Deducting exactly 5 leaves 0 and succeeds.
    if (element.GetAmount() < amount) return false;
    element.SetAmount(element.GetAmount() - amount);
    OnResourceAmountChange.Invoke(resource, element.GetAmount());
    SaveResources();
    return true;
}

int Inventory::GetResourceAmount(const Resource* resource) const {
    auto it = resourceElementsDictionary.find(resource);
    if (it == resourceElementsDictionary.end()) {
        ReportMissing(resource);
        // An unlisted resource counts as none held, so callers can compare the result without a
        // separate check.
        return 0;
    }
    return it->second->GetAmount();
}

bool Inventory::IsEmpty() const {
    for (const ResourceElement& element : resources)
        if (element.GetAmount() > 0) return false;
    return true;
}

void Inventory::WipeInventoryData() {
    for (ResourceElement& element : resources) {
        // Stores 0 and does not delete the key, because a missing key would give the element's
        // starting amount back at the next start.
        if (element.GetResource())
            engine::Store::SetInt(SaveKeys::ResourceKey(element.GetResource()->Id()), 0);
        element.SetAmount(0);
    }
    if (UIManager* hud = UIManager::Instance.Get()) hud->ResetAllElements();
}

void Inventory::ReportMissing(const Resource* resource) const {
    // Each resource is reported once, since hints and other callers may ask for the same one again
    // and again.
    if (std::find(reportedMissing.begin(), reportedMissing.end(), resource) != reportedMissing.end()) return;
    reportedMissing.push_back(resource);
    engine::Log::Error("Inventory has no entry for the resource " + KindName(resource) + ".");
}

void Inventory::SaveResources() {
    // Restarts the wait, so the write comes 0.1 seconds after the last change: changes at 0, 0.05
    // and 0.1 seconds lead to one write at about 0.2.
    StopRoutine(savingResourcesEnumerator);
    savingResourcesEnumerator = StartRoutine(SavingResources());
}

engine::Routine Inventory::SavingResources() {
    co_await OstrigUtilities::GetWaitForSeconds(0.1f);
    for (const ResourceElement& element : resources)
        if (element.GetResource())
            engine::Store::SetInt(SaveKeys::ResourceKey(element.GetResource()->Id()), element.GetAmount());
    // Drops the handle of the finished routine, so the next SaveResources does not try to stop it.
    savingResourcesEnumerator.Reset();
}

}  // namespace game
