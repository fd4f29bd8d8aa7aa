/*
 * Gathers from the resource objects under the vacuum at a steady beat and mounts the current
 * vacuum model. Trigger events fill resourcesInRange, and undepletedResourcesInRange holds those
 * that still have something to give; harvesting starts only when that second list has entries.
 * Events from the objects can change both lists in the middle of a beat, so the routine works on a
 * copy and carries a run number. An upgrade swaps the model and changes the level passed to
 * objects.
 */
#include "game/resources/resource_harvester.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "game/common/ostrig_utilities.h"
#include "game/resources/resource_object.h"
#include "game/vacuum/hose_animator.h"
#include "game/vacuum/vacuum_upgrade.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace game {
namespace {

// A reference whose object is gone reads as null, so a null item would match it; callers pass live
// objects.
template <class T>
bool Contains(const std::vector<engine::Ref<T>>& list, const T* item) {
    for (const auto& ref : list)
        if (ref.Get() == item) return true;
    return false;
}

template <class T>
void Erase(std::vector<engine::Ref<T>>& list, const T* item) {
    std::erase_if(list, [item](const engine::Ref<T>& ref) { return ref.Get() == item; });
}

}  // namespace

void ResourceHarvester::Describe(engine::TypeBuilder<ResourceHarvester>& type) {
    type.Field("harvesterTrigger", &ResourceHarvester::harvesterTrigger)
        .Field("hoseAnimator", &ResourceHarvester::hoseAnimator)
        .Field("harvestVFX", &ResourceHarvester::harvestVFX)
        .Field("harvestRate", &ResourceHarvester::harvestRate)
        .Field("vacuumHoseStartHolder", &ResourceHarvester::vacuumHoseStartHolder)
        .Field("vacuumHoseMouthHolder", &ResourceHarvester::vacuumHoseMouthHolder)
        .Field("vacuumBottomHolder", &ResourceHarvester::vacuumBottomHolder)
        .Event("OnVacuumUpgraded", &ResourceHarvester::OnVacuumUpgraded);
}

VacuumComponents* ResourceHarvester::GetCurVacuumUpgrade() const { return curVacuumUpgrade.Get(); }

bool ResourceHarvester::IsInRange(const ResourceObject* resource) const {
    return FindInRange(resource) >= 0;
}

int ResourceHarvester::FindInRange(const ResourceObject* resource) const {
    // Null is turned away first, as it would otherwise match an entry whose object is gone.
    if (!resource) return -1;
    for (size_t i = 0; i < resourcesInRange.size(); ++i)
        if (resourcesInRange[i].resource.Get() == resource) return static_cast<int>(i);
    return -1;
}

void ResourceHarvester::OnCreate() {
    Instance = this;
    // Room for 32 entries spares allocations during play; it is not a limit, and the lists grow
    // beyond it.
    resourcesInRange.reserve(32);
    undepletedResourcesInRange.reserve(32);
    depletedResourcesInRange.reserve(32);
    beatResources.reserve(32);
    vacuumUpgradesManager = VacuumUpgradesManager::Instance;
    if (VacuumUpgradesManager* manager = vacuumUpgradesManager.Get()) {
        curUpgradeLevel = manager->GetCurUpgradeLevel();
    } else {
        engine::Log::Error("ResourceHarvester on " + sceneObject.Path() +
                           " found no vacuum upgrades manager; harvesting at level 1 without a vacuum model.");
    }
    MountVacuum();
}

void ResourceHarvester::OnDestroy() {
    // Cleared only if it still points here, so a harvester that has since taken over stays
    // registered.
    if (Instance.Get() == this) Instance.Reset();
}

void ResourceHarvester::OnEnable() {
    if (CustomTrigger* trigger = harvesterTrigger.Get()) {
        trigger->OnEnter.AddListener(this, &ResourceHarvester::OnHarvesterEnter);
        trigger->OnExit.AddListener(this, &ResourceHarvester::OnHarvesterExit);
    } else {
        engine::Log::Warning("ResourceHarvester on " + sceneObject.Path() + " has no harvester trigger.");
    }
    if (VacuumUpgradesManager* manager = vacuumUpgradesManager.Get())
        manager->OnVacuumUpgrade.AddListener(this, &ResourceHarvester::OnVacuumUpgrade);
}

void ResourceHarvester::OnDisable() {
    if (CustomTrigger* trigger = harvesterTrigger.Get()) {
        trigger->OnEnter.RemoveListener(this, &ResourceHarvester::OnHarvesterEnter);
        trigger->OnExit.RemoveListener(this, &ResourceHarvester::OnHarvesterExit);
    }
    if (VacuumUpgradesManager* manager = vacuumUpgradesManager.Get())
        manager->OnVacuumUpgrade.RemoveListener(this, &ResourceHarvester::OnVacuumUpgrade);
    // A switched-off vacuum lets go of everything: no object keeps a listener of it or thinks
    // it is being harvested. Objects still inside count again once they next enter.
    if (isHarvesting) StopHarvesting();
    // Each entry is removed before its object is called, so a callback that looks the object up no
    // longer finds it. Reading the back anew on each pass also copes with a list that changes
    // meanwhile.
    while (!resourcesInRange.empty()) {
        ResourceObject* resource = resourcesInRange.back().resource.Get();
        resourcesInRange.pop_back();
        if (!resource) continue;
        StopListening(resource);
        if (!resource->IsDestroyed()) resource->SetInHarvestRange(false, curUpgradeLevel);
    }
    undepletedResourcesInRange.clear();
    depletedResourcesInRange.clear();
}

void ResourceHarvester::StopListening(ResourceObject* resource) {
    resource->OnResourceRestocked.RemoveListener(this, &ResourceHarvester::OnResourceRestocked);
    resource->OnResourceDisabled.RemoveListener(this, &ResourceHarvester::OnResourceDisabled);
    resource->OnResourceDepleted.RemoveListener(this, &ResourceHarvester::OnResourceDepleted);
}

// Keeps one entry per object, with the collider that entered first; a second collider of the same
// object is ignored. A depleted object is listed and listened to as well, but waits outside the
// undepleted list until its restock event.
void ResourceHarvester::OnHarvesterEnter(engine::Collider* other) {
    if (!other) return;
    auto* resource = other->sceneObject.GetComponent<ResourceObject>();
    if (!resource || !resource->GatheredUsingVacuum() || FindInRange(resource) >= 0) return;
    resource->SetInHarvestRange(true, curUpgradeLevel);
    resourcesInRange.push_back({resource, other});
    resource->OnResourceRestocked.AddListener(this, &ResourceHarvester::OnResourceRestocked);
    resource->OnResourceDisabled.AddListener(this, &ResourceHarvester::OnResourceDisabled);
    resource->OnResourceDepleted.AddListener(this, &ResourceHarvester::OnResourceDepleted);
    if (!resource->IsDepleted() && !Contains(undepletedResourcesInRange, resource))
        undepletedResourcesInRange.emplace_back(resource);
    if (!isHarvesting) StartHarvesting();
}

void ResourceHarvester::OnHarvesterExit(engine::Collider* other) {
    if (!other) return;
    auto* resource = other->sceneObject.GetComponent<ResourceObject>();
    if (!resource || !resource->GatheredUsingVacuum()) return;
    const int index = FindInRange(resource);
    if (index < 0) return;
    // Another collider of the same object leaving does not take it out of range.
    const engine::Collider* entered = resourcesInRange[static_cast<size_t>(index)].collider.Get();
    // When the recorded collider no longer exists, the exit of any collider of the object counts.
    if (entered && entered != other) return;
    LeaveRange(resource);
}

// Tells the object it is out of range and then drops it. Forget alone does only the dropping,
// which is what a disabled object gets.
void ResourceHarvester::LeaveRange(ResourceObject* resource) {
    const int index = FindInRange(resource);
    if (index < 0) return;
    resource->SetInHarvestRange(false, curUpgradeLevel);
    Forget(static_cast<size_t>(index));
}

// Works by index because the entry's object may already be gone. Depleted objects left in range do
// not keep the vacuum running: harvesting ends with the last undepleted one.
void ResourceHarvester::Forget(size_t index) {
    ResourceObject* resource = resourcesInRange[index].resource.Get();
    resourcesInRange.erase(resourcesInRange.begin() + static_cast<std::ptrdiff_t>(index));
    if (resource) {
        StopListening(resource);
        Erase(undepletedResourcesInRange, static_cast<const ResourceObject*>(resource));
    }
    if (undepletedResourcesInRange.empty() && isHarvesting) StopHarvesting();
}

void ResourceHarvester::OnResourceDisabled(ResourceObject* resource) {
    const int index = FindInRange(resource);
    if (index >= 0) Forget(static_cast<size_t>(index));
}

void ResourceHarvester::OnResourceRestocked(ResourceObject* resource) {
    if (FindInRange(resource) < 0) return;
    // A duplicate would be copied into the beat twice and gathered twice per beat.
    if (!Contains(undepletedResourcesInRange, static_cast<const ResourceObject*>(resource)))
        undepletedResourcesInRange.emplace_back(resource);
    if (!isHarvesting) StartHarvesting();
}

// An object whose collider stays on remains in range, so its restock can resume harvesting without
// a new entry. This event can arrive from within Gather, and letting the object go may then stop
// harvesting while a beat is still running.
void ResourceHarvester::OnResourceDepleted(ResourceObject* resource) {
    const int index = FindInRange(resource);
    if (index < 0) return;
    // Its collider switched off, so physics will not report it leaving: the nozzle may be far
    // away by the restock. Let it go now; if the nozzle is still over it when its collider comes
    // back, it enters again.
    const engine::Collider* entered = resourcesInRange[static_cast<size_t>(index)].collider.Get();
    if (!entered || !entered->IsActiveAndEnabled()) LeaveRange(resource);
}

// Does nothing while already running or with nothing to gather, so callers need not check the
// lists first.
void ResourceHarvester::StartHarvesting() {
    if (isHarvesting || undepletedResourcesInRange.empty()) return;
    isHarvesting = true;
    StopRoutine(harvestingRoutine);
    // The new number marks any earlier run as outdated: if run 4 is stopped and restarted during
    // its beat, the new routine is 5, and 4 sees the mismatch and ends.
    harvestingRoutine = StartRoutine(Harvesting(++harvestRun));
    if (HoseAnimator* hose = hoseAnimator.Get()) hose->PlaySuckingAnimation(true);
    if (engine::ParticleSystem* vfx = harvestVFX.Get()) vfx->Play();
}

// Leaves harvestRun as it is; a run stopped from inside its own beat recognises this by
// isHarvesting being false.
void ResourceHarvester::StopHarvesting() {
    StopRoutine(harvestingRoutine);
    isHarvesting = false;
    if (HoseAnimator* hose = hoseAnimator.Get()) hose->StopAnimation();
    if (engine::ParticleSystem* vfx = harvestVFX.Get()) vfx->Stop();
}

engine::Routine ResourceHarvester::Harvesting(uint32_t run) {
    while (true) {
        // Also reached straight after a beat that emptied the list, so the hose and particles stop
        // without another wait.
        if (undepletedResourcesInRange.empty()) {
            StopHarvesting();
            co_return;
        }
        // The wait comes before the gathering: at a rate of 0.5 the first portion falls 0.5 s
        // after the start, and an object passed over more quickly gives nothing.
        co_await OstrigUtilities::GetWaitForSeconds(harvestRate);
        // Gather can raise events that add to or erase from the undepleted list, which would
        // invalidate a loop running over that list itself.
        beatResources.assign(undepletedResourcesInRange.begin(), undepletedResourcesInRange.end());
        for (const auto& ref : beatResources) {
            ResourceObject* resource = ref.Get();
            // Gone, or dropped by an earlier object's portion in this very beat.
            if (!resource || resource->IsDestroyed()) {
                depletedResourcesInRange.push_back(ref);
                continue;
            }
            // Skips an object that left the list since the copy was made, for instance because an
            // earlier portion in this beat disabled it.
            if (!Contains(undepletedResourcesInRange, static_cast<const ResourceObject*>(resource))) continue;
            resource->Gather();
            if (resource->IsDepleted()) depletedResourcesInRange.push_back(ref);
        }
        for (const auto& ref : depletedResourcesInRange)
            std::erase(undepletedResourcesInRange, ref);
        std::erase_if(undepletedResourcesInRange, [](const engine::Ref<ResourceObject>& r) { return !r; });
        // Both lists are members shared between runs, so they are emptied before the check below
        // can end this one.
        depletedResourcesInRange.clear();
        beatResources.clear();
        // Harvesting stopped (and maybe restarted) during the beat: the newer routine, if any,
        // carries on.
        if (run != harvestRun || !isHarvesting) co_return;
    }
}

// The level and model are replaced before the event goes out, so its listeners already find the
// new ones.
void ResourceHarvester::OnVacuumUpgrade(const VacuumUpgrade*) {
    if (VacuumUpgradesManager* manager = vacuumUpgradesManager.Get())
        curUpgradeLevel = manager->GetCurUpgradeLevel();
    MountVacuum();
    OnVacuumUpgraded.Invoke();
}

void ResourceHarvester::MountVacuum() {
    engine::World& world = GetWorld();
    if (VacuumComponents* old = curVacuumUpgrade.Get()) {
        // Mounted parts hang under the holders rather than the model, so destroying the model
        // alone would leave them behind.
        for (const auto* part : {&old->vacuumHoseStart, &old->vacuumHoseMouth, &old->vacuumBottom})
            if (engine::SceneObject* p = part->Get()) world.Destroy(p);
        world.Destroy(&old->sceneObject);
    }
    // Reset ahead of the early returns, so a failed mount reads as no vacuum and not as the one
    // just destroyed.
    curVacuumUpgrade.Reset();
    VacuumUpgradesManager* manager = vacuumUpgradesManager.Get();
    if (!manager) return;
    const VacuumUpgrade* upgrade = manager->GetCurUpgrade();
    if (!upgrade || !upgrade->vacuumModelTemplate) {
        engine::Log::Warning("ResourceHarvester on " + sceneObject.Path() +
                             ": the current vacuum upgrade has no model to mount.");
        return;
    }
    // Copied under the harvester, so the model ends with the player.
    engine::SceneObject* model = engine::Instantiate(upgrade->vacuumModelTemplate, &transform);
    if (!model) return;
    auto* parts = model->GetComponent<VacuumComponents>();
    if (!parts) {
        engine::Log::Error("Vacuum model " + upgrade->vacuumModelTemplate->name + " has no VacuumComponents.");
        world.Destroy(model);
        return;
    }
    // Set only once the parts are known to exist; a model without them has been destroyed above.
    curVacuumUpgrade = parts;
    const std::pair<engine::SceneObject*, engine::SceneObject*> mounts[] = {
        {parts->vacuumHoseMouth.Get(), vacuumHoseMouthHolder.Get()},
        {parts->vacuumBottom.Get(), vacuumBottomHolder.Get()},
        {parts->vacuumHoseStart.Get(), vacuumHoseStartHolder.Get()},
    };
    for (const auto& [part, holder] : mounts) {
        if (!part) continue;
        if (!holder) {
            // One warning serves the harvester's whole life, however many parts or later upgrades
            // lack a holder.
            if (!warnedNoHolder)
                engine::Log::Warning("ResourceHarvester on " + sceneObject.Path() +
                                     " lacks a mount point for a vacuum part; it stays on the model.");
            warnedNoHolder = true;
            continue;
        }
        part->transform.SetParent(&holder->transform, false);
        // A zero local pose puts the part exactly at its holder's position and rotation, whatever
        // offset it had inside the model.
        part->transform.SetLocalPose(engine::vec3(0.0f), engine::kIdentityRotation);
    }
}

}  // namespace game
