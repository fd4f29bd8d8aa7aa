/*
 * Keeps the stock of a harvestable object and moves it from full, through portions, to depleted
 * and back to full. Portions come either from Gather, called from outside, or from the object's
 * own timed routine when useCustomGatherDelay is set; both end in GatherResource. TakePortion then
 * credits the inventory and reports the new stock, and an empty stock leads to MarkDepleted and,
 * with autoRecharge, a timed RefillResource. The flags isDepleted, inHarvestRange and refilling
 * tie these paths together, and OnStart has to load the stock before the first portion is taken.
 */
#include "game/resources/resource_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"
#include "game/common/ostrig_utilities.h"
#include "game/inventory/resource_ui_e.h"
#include "game/inventory/inventory.h"
#include "game/resources/resources_pool.h"

namespace game {
namespace {
const std::string kNoIcon;
}  // namespace

void ResourceObject::Describe(engine::TypeBuilder<ResourceObject>& type) {
    type.Field("resourceElement", &ResourceObject::resourceElement)
        .Field("rechargeTime", &ResourceObject::rechargeTime)
        .Field("requiredHarvesterLevel", &ResourceObject::requiredHarvesterLevel)
        .Field("customGatherAmount", &ResourceObject::customGatherAmount)
        .Field("autoRecharge", &ResourceObject::autoRecharge)
        .Field("vacuumGather", &ResourceObject::vacuumGather)
        .Field("useCustomGatherDelay", &ResourceObject::useCustomGatherDelay)
        .Field("customGatherDelay", &ResourceObject::customGatherDelay)
        .Field("resoureceUIESpawnPoint", &ResourceObject::resoureceUIESpawnPoint)
        .Field("resourceCollider", &ResourceObject::resourceCollider)
        .Event("OnResourceHarvest", &ResourceObject::OnResourceHarvest)
        .Event("OnResourceDepleted", &ResourceObject::OnResourceDepleted)
        .Event("OnResourceRestocked", &ResourceObject::OnResourceRestocked)
        .Event("OnResourceDisabled", &ResourceObject::OnResourceDisabled)
        .Method("Gather", &ResourceObject::Gather)
        .Method("GatherResourceOneGo", &ResourceObject::GatherResourceOneGo)
        .Method("RefillResource", &ResourceObject::RefillResource);
}

// OnDisable clears all listeners of the depleted event, the object's own included, so this one is
// added again at each enable.
void ResourceObject::OnEnable() {
    OnResourceDepleted.AddListener(this, &ResourceObject::OnResourceDeplet);
    // A restock interrupted by a deactivation starts over with the full wait.
    if (refilling) StartRestocking();
}

// Listeners hear the disabled event before the depleted and restocked lists are emptied. Those
// lists lose other components' listeners too, so these must subscribe again after a reactivation.
// `refilling` is left as it is, because OnEnable reads it to resume a pending restock.
void ResourceObject::OnDisable() {
    inHarvestRange = false;
    StopRoutine(customGatherRoutine);
    OnResourceDisabled.Invoke(this);
    OnResourceDepleted.RemoveAllListeners();
    OnResourceRestocked.RemoveAllListeners();
}

void ResourceObject::OnStart() {
    inventory = Inventory::Instance;
    curAmount = resourceElement.GetAmount();
}

// Looks the instance up again while the reference is empty, so an inventory that appears after
// OnStart is still found.
Inventory* ResourceObject::CurrentInventory() {
    if (!inventory) inventory = Inventory::Instance;
    return inventory.Get();
}

void ResourceObject::OnResourceDeplet(ResourceObject*) {}

void ResourceObject::Gather() {
    if (!vacuumGather) return;
    if (harvesterLevel < requiredHarvesterLevel) {
        ShowUpgradeAlert();
        return;
    }
    // Objects with their own delay take no portion here; GatheringOnOwnBeat serves them, and
    // gathering in both places would empty them on two beats.
    if (!isDepleted && !useCustomGatherDelay) GatherResource();
}

void ResourceObject::SetInHarvestRange(bool value, int curHarvestLevel) {
    // Stored even when the range state does not change, so a repeated call with true hands over a
    // new level without restarting the gathering routine.
    harvesterLevel = curHarvestLevel;
    if (!inHarvestRange && value) OnResourceEnterHarvestRange();
    else if (inHarvestRange && !value) OnResourceExitHarvestRange();
    inHarvestRange = value;
}

void ResourceObject::OnResourceEnterHarvestRange() {
    // A depleted object starts nothing on entry; RefillResource starts the routine if the vacuum
    // is still near by then.
    if (useCustomGatherDelay && !isDepleted) StartCustomGathering();
}

void ResourceObject::OnResourceExitHarvestRange() {
    if (useCustomGatherDelay) StopRoutine(customGatherRoutine);
}

// Advances the attempt counter, so call it once per portion. With amounts {5, 3, 1} successive
// calls give 5, 3, 1, 1 and so on: the counter stops at 3, one past the last index, and the index
// is capped at 2. RefillResource sets the counter back to 0.
int ResourceObject::NextPortionSize(int followingLevel) {
    if (customGatherAmount.empty()) return followingLevel;
    const size_t last = customGatherAmount.size() - 1;
    const size_t index = std::min(static_cast<size_t>(std::max(curGatherAttempt, 0)), last);
    if (curGatherAttempt <= static_cast<int>(last)) ++curGatherAttempt;
    return customGatherAmount[index];
}

int ResourceObject::TakePortion(int portion) {
    // A zero or negative portion (a designer's custom amount) takes nothing rather than adding
    // stock back and taking units out of the inventory.
    const int taken = std::clamp(portion, 0, std::max(curAmount, 0));
    curAmount -= taken;
    if (taken > 0) {
        if (Inventory* inv = CurrentInventory()) {
            inv->Add(GetResource(), taken);
        } else if (!reportedNoInventory) {
            // Limits the error to one per object, since portions repeat on a beat.
            reportedNoInventory = true;
            engine::Log::Error("ResourceObject on " + sceneObject.Path() +
                               " found no inventory to credit its harvest to.");
        }
        if (engine::SceneObject* popUp = TakePopUp())
            if (auto* uie = popUp->GetComponent<ResourceUIE>())
                uie->ShowAcquiredResource(taken, GetResource() ? GetResource()->ResourceIcon() : kNoIcon);
    }
    // Fires even when nothing was taken, so listeners must cope with an unchanged stock.
    OnResourceHarvest.Invoke(curAmount, resourceElement.GetAmount());
    return taken;
}

void ResourceObject::MarkDepleted() {
    // Set before the event, so listeners already see IsDepleted() as true.
    isDepleted = true;
    if (engine::Collider* c = resourceCollider.Get()) c->SetEnabled(false);
    OnResourceDepleted.Invoke(this);
}

void ResourceObject::GatherResource() {
    if (isDepleted) return;
    // Without custom amounts the portion grows with the level: level 3 against a required 1 takes
    // 3 units, and an equal level takes 1.
    TakePortion(NextPortionSize(harvesterLevel - requiredHarvesterLevel + 1));
    if (curAmount > 0) return;
    MarkDepleted();
    if (autoRecharge) StartRestocking();
}

void ResourceObject::GatherResourceOneGo() {
    if (isDepleted) return;
    // Bypasses NextPortionSize, so the sequence of custom amounts does not advance.
    TakePortion(curAmount);
    MarkDepleted();
    if (autoRecharge) StartRestocking();
}

void ResourceObject::StartRestocking() {
    // Keeps a single wait pending, counted from the latest call.
    StopRoutine(refillRoutine);
    refilling = true;
    // On an inactive object the wait cannot run; `refilling` restarts it when it is activated.
    if (sceneObject.ActiveInHierarchy()) refillRoutine = StartRoutine(Restocking());
}

engine::Routine ResourceObject::Restocking() {
    co_await OstrigUtilities::GetWaitForSeconds(rechargeTime);
    RefillResource();
}

void ResourceObject::RefillResource() {
    // A restock from outside (a spawner, a group) ends a pending wait, so it cannot restock a
    // second time later in the middle of the next harvest.
    StopRoutine(refillRoutine);
    // The whole state is reset before the event, so listeners see a full object, and before
    // gathering restarts, because that routine ends as soon as it finds isDepleted set.
    isDepleted = false;
    curAmount = resourceElement.GetAmount();
    curGatherAttempt = 0;
    if (engine::Collider* c = resourceCollider.Get()) c->SetEnabled(true);
    OnResourceRestocked.Invoke(this);
    if (useCustomGatherDelay && inHarvestRange) StartCustomGathering();
    // Cleared last, so IsRefilling() is still true while the restocked listeners run.
    refilling = false;
}

void ResourceObject::StartCustomGathering() {
    if (!vacuumGather) return;
    StopRoutine(customGatherRoutine);
    if (!sceneObject.ActiveInHierarchy()) return;
    customGatherRoutine = StartRoutine(GatheringOnOwnBeat());
}

// Waits before the first portion, so a short pass of the vacuum yields nothing. The level is
// compared on each beat, which lets an upgrade take effect without leaving the range. With a stock
// of 2, portions of 1 and a delay of 0.5, units go at 0.5 and 1.0 seconds and the routine then
// ends.
engine::Routine ResourceObject::GatheringOnOwnBeat() {
    while (true) {
        co_await OstrigUtilities::GetWaitForSeconds(customGatherDelay);
        if (harvesterLevel < requiredHarvesterLevel) ShowUpgradeAlert();
        else if (!isDepleted) GatherResource();
        if (!inHarvestRange || isDepleted) co_return;
    }
}

// Returns null when there is no pool or the pool hands out nothing; callers then skip the pop-up
// and carry on.
engine::SceneObject* ResourceObject::TakePopUp() {
    ResourcesPool* pools = ResourcesPool::Instance.Get();
    if (!pools) return nullptr;
    engine::SceneObject* popUp = pools->GetResourceUIEPool()->GetOne();
    if (!popUp) return nullptr;
    const engine::SceneObject* at = resoureceUIESpawnPoint.Get();
    popUp->transform.SetPosition(at ? at->transform.Position() : transform.Position());
    return popUp;
}

void ResourceObject::ShowUpgradeAlert() {
    if (engine::SceneObject* popUp = TakePopUp())
        if (auto* uie = popUp->GetComponent<ResourceUIE>()) uie->ShowUpgradeAlert(requiredHarvesterLevel);
}

}  // namespace game
