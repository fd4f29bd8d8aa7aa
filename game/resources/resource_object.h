#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/resources/resource_element.h"

namespace game {

class Inventory;
class ResourceObject;

using OnResourceHarvestEvent = engine::Event<int, int>;  // (remaining stock, full stock)
using OnResourceObjectEvent = engine::Event<ResourceObject*>;

// A harvestable thing in the level: a stock of one kind, given out in portions while the
// vacuum is near, depleted when empty, restocked after a delay.
class ResourceObject : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceObject>& type);

    ResourceElement resourceElement;              // designer-set: kind and full stock
    float rechargeTime = 3.0f;                    // designer-set, seconds
    int requiredHarvesterLevel = 0;               // designer-set
    std::vector<int> customGatherAmount;          // designer-set; empty follows the vacuum level
    bool autoRecharge = true;                     // designer-set
    bool vacuumGather = true;                     // designer-set
    bool useCustomGatherDelay = false;            // designer-set
    float customGatherDelay = 0.0f;               // designer-set, seconds
    engine::Ref<engine::SceneObject> resoureceUIESpawnPoint;  // designer-set
    engine::Ref<engine::Collider> resourceCollider;           // designer-set, optional

    OnResourceHarvestEvent OnResourceHarvest;
    OnResourceObjectEvent OnResourceDepleted;
    OnResourceObjectEvent OnResourceRestocked;
    OnResourceObjectEvent OnResourceDisabled;

    // One portion on the harvester's beat: the level alert when the vacuum is too weak.
    void Gather();
    void SetInHarvestRange(bool value, int curHarvestLevel);
    // The whole remaining stock at once, whatever the vacuum level (the dinosaur's horn).
    virtual void GatherResourceOneGo();
    virtual void RefillResource();

    bool IsDepleted() const { return isDepleted; }
    int GetCurAmount() const { return curAmount; }
    const Resource* GetResource() const { return resourceElement.GetResource(); }
    int GetTotalAmount() const { return resourceElement.GetAmount(); }
    bool IsInHarvestRange() const { return inHarvestRange; }
    bool GatheredUsingVacuum() const { return vacuumGather; }
    bool IsRefilling() const { return refilling; }
    int GetHarvesterLevel() const { return harvesterLevel; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    virtual void OnResourceDeplet(ResourceObject* resource);
    virtual void OnResourceEnterHarvestRange();
    virtual void OnResourceExitHarvestRange();
    virtual void GatherResource();

    // The next entry of customGatherAmount (the last one repeating), or `followingLevel` when
    // there are none.
    int NextPortionSize(int followingLevel);
    // Takes up to `portion` from the stock, credits it, shows the pop-up and fires the harvest
    // event; returns the units taken.
    int TakePortion(int portion);
    // Marks the object depleted, switches its collider off and fires the depleted event.
    void MarkDepleted();
    void StartRestocking();
    void StartCustomGathering();
    void ShowUpgradeAlert();
    engine::SceneObject* TakePopUp();

    bool isDepleted = false;
    bool refilling = false;
    int curAmount = 0;
    int curGatherAttempt = 0;
    int harvesterLevel = 0;
    bool inHarvestRange = false;
    engine::Ref<Inventory> inventory;
    engine::RoutineHandle customGatherRoutine;
    engine::RoutineHandle refillRoutine;

private:
    engine::Routine Restocking();
    engine::Routine GatheringOnOwnBeat();
    Inventory* CurrentInventory();

    bool reportedNoInventory = false;
};

}  // namespace game
