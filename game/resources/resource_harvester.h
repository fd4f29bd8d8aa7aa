#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/common/custom_trigger.h"

namespace game {

class HoseAnimator;
class ResourceObject;
class VacuumComponents;
class VacuumUpgrade;
class VacuumUpgradesManager;

// The vacuum's nozzle: collects the resource objects inside its volume, asks each for a portion
// on a fixed beat, and mounts the model of the current vacuum upgrade.
class ResourceHarvester : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceHarvester>& type);

    static inline engine::Ref<ResourceHarvester> Instance;

    engine::Ref<CustomTrigger> harvesterTrigger;                // designer-set: the range volume
    engine::Ref<HoseAnimator> hoseAnimator;                     // designer-set
    engine::Ref<engine::ParticleSystem> harvestVFX;             // designer-set
    float harvestRate = 1.0f;                                   // designer-set, seconds (0 to 10)
    engine::Ref<engine::SceneObject> vacuumHoseStartHolder;     // designer-set
    engine::Ref<engine::SceneObject> vacuumHoseMouthHolder;     // designer-set
    engine::Ref<engine::SceneObject> vacuumBottomHolder;        // designer-set
    engine::Event<> OnVacuumUpgraded;

    bool IsHarvesting() const { return isHarvesting; }
    int GetCurUpgradeLevel() const { return curUpgradeLevel; }
    VacuumComponents* GetCurVacuumUpgrade() const;
    size_t ResourcesInRangeCount() const { return resourcesInRange.size(); }
    size_t UndepletedResourcesInRangeCount() const { return undepletedResourcesInRange.size(); }
    bool IsInRange(const ResourceObject* resource) const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct InRange {
        engine::Ref<ResourceObject> resource;
        // The collider through which the object entered: when it switches off, physics ends
        // the contact without an exit.
        engine::Ref<engine::Collider> collider;
    };

    void OnHarvesterEnter(engine::Collider* other);
    void OnHarvesterExit(engine::Collider* other);
    void OnResourceRestocked(ResourceObject* resource);
    void OnResourceDisabled(ResourceObject* resource);
    void OnResourceDepleted(ResourceObject* resource);
    void OnVacuumUpgrade(const VacuumUpgrade* upgrade);

    void StartHarvesting();
    void StopHarvesting();
    engine::Routine Harvesting(uint32_t run);
    // Marks the object out of range and forgets it.
    void LeaveRange(ResourceObject* resource);
    // Forgets the object: lists and listeners; harvesting stops when nothing is left to take.
    void Forget(size_t index);
    void StopListening(ResourceObject* resource);
    int FindInRange(const ResourceObject* resource) const;
    void MountVacuum();

    std::vector<InRange> resourcesInRange;
    std::vector<engine::Ref<ResourceObject>> undepletedResourcesInRange;
    std::vector<engine::Ref<ResourceObject>> depletedResourcesInRange;
    // The beat walks a copy, so objects may leave the lists while being gathered.
    std::vector<engine::Ref<ResourceObject>> beatResources;
    engine::Ref<VacuumComponents> curVacuumUpgrade;
    engine::Ref<VacuumUpgradesManager> vacuumUpgradesManager;
    engine::RoutineHandle harvestingRoutine;
    int curUpgradeLevel = 1;
    uint32_t harvestRun = 0;
    bool isHarvesting = false;
    bool warnedNoHolder = false;
};

}  // namespace game
