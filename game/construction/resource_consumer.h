#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_element.h"
#include "game/common/custom_trigger.h"
#include "game/resources/resource_element.h"

namespace game {

class Inventory;
class ResourceElementUI;
class VacuumCollector;

using OnCunsumingEvent = engine::Event<float>;  // progress, 0 to 1

// A delivery point: takes resources from the inventory at a rising rate while the player stands
// in its volume, and completes once everything required has been delivered. Delivered amounts
// are stored per consumer ("RESOURCE_CONSUMER_<position>") so a half-fed consumer keeps them.
class ResourceConsumer : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceConsumer>& type);

    engine::Ref<CustomTrigger> consumptionTrigger;                 // designer-set
    std::vector<ResourceElement> requiredResources;                // designer-set
    engine::Ref<engine::SceneObject> resourceChunksTarget;         // designer-set
    float minConsumptionRate = 0.1f;                               // designer-set, seconds
    float maxConsumeRate = 0.01f;                                  // designer-set, seconds
    int maxConsumptionCount = 2;                                   // designer-set
    float durationToReachMaxConsumptionRate = 1.0f;                // designer-set, seconds
    std::vector<engine::Ref<ResourceElementUI>> requiredResourcesUI;  // designer-set, one row per requirement
    bool alwaysOn = false;                                         // designer-set
    engine::Ref<CustomTrigger> panelTrigger;                       // designer-set
    engine::Ref<engine::UIElement> requiredResourcesPanelUIE;      // designer-set

    engine::Event<> OnConsumptionCompleteEvent;
    engine::Event<> OnFullyConsumedAtSceneStart;
    OnCunsumingEvent OnConsuming;

    // Called by the consumers manager at level load, before any on start.
    virtual void Initialize(std::string _consumerSaveId, std::string _consumerGameId);
    const std::string& GetConsumerSaveId() const { return consumerSaveId; }
    const std::string& GetConsumerGameId() const { return consumerGameId; }
    float GetConsumerProgress() const;
    bool IsFullyConsumed() const { return fullyConsumed; }
    bool IsConsuming() const { return isConsuming; }
    const std::vector<ResourceElement>& GetCurrentResources() const { return currentResources; }

    void ForceCompleteConsumption();
    void ResetResources();
    void StartConsuming();
    void StopConsuming();
    bool PlayerGotEnoughResources() const;
    void RefreshRequirementsUI();
    void LoadResourceElements();
    void SaveResourceElements();
    // Drops a delivery save that has not been written yet and ends a run; the level's wipe
    // calls it so nothing of a finished level lands under keys the next level reuses.
    void StopPendingWork();

protected:
    friend class ConsumptionMechanics;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    virtual void OnEnter(engine::Collider* other);
    virtual void OnStay(engine::Collider* other);
    virtual void OnExit(engine::Collider* other);
    virtual void OnConsumtionComplete();
    virtual void OnPanelTriggerEnter(engine::Collider* other);
    virtual void OnPanelTriggerExit(engine::Collider* other);

    std::string consumerSaveId;
    std::string consumerGameId;
    std::vector<ResourceElement> currentResources;
    bool fullyConsumed = false;
    float curConsumptionRate = 0.1f;
    bool isConsuming = false;
    engine::Ref<Inventory> inventory;
    engine::Ref<VacuumCollector> vacuumCollector;
    engine::RoutineHandle consumingRoutine;
    engine::RoutineHandle savingRoutine;
    bool savePending = false;

private:
    const std::string& AmountsKey() const { return consumerSaveId; }
    std::string Label() const;
};

}  // namespace game
