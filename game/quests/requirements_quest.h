#pragma once
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_element.h"
#include "game/common/custom_trigger.h"
#include "game/quests/quest.h"
#include "game/resources/resource_element.h"

namespace game {

class Inventory;
class ResourceElementUI;
class VacuumCollector;

// A quest fulfilled by delivering resources, taken exactly as a resource consumer takes them.
// Delivered amounts are stored under "QUESTVALUE_<position>", the completion under the quest's
// state key.
class RequirementsQuest : public Quest {
public:
    using OnCunsumingEvent = engine::Event<float>;  // progress, 0 to 1

    static void Describe(engine::TypeBuilder<RequirementsQuest>& type);

    engine::Ref<CustomTrigger> consumptionTrigger;                    // designer-set
    std::vector<ResourceElement> requiredResources;                   // designer-set
    engine::Ref<engine::SceneObject> resourceChunksTarget;            // designer-set
    float minConsumptionRate = 0.1f;                                  // designer-set, seconds
    float maxConsumeRate = 0.01f;                                     // designer-set, seconds
    int maxConsumptionCount = 10;                                     // designer-set
    float durationToReachMaxConsumptionRate = 2.0f;                   // designer-set, seconds
    std::vector<engine::Ref<ResourceElementUI>> requiredResourcesUI;  // designer-set
    bool alwaysOn = false;                                            // designer-set
    engine::Ref<CustomTrigger> panelTrigger;                          // designer-set
    engine::Ref<engine::UIElement> requiredResourcesPanelUIE;         // designer-set

    OnCunsumingEvent OnConsuming;

    void InitializeQuest(std::string _saveId, std::string _ingameId) override;

    const std::string& GetQuestGameId() const { return ingameQuestId; }
    const std::string& GetQuestSaveId() const { return saveQuestId; }
    bool IsFullyConsumed() const { return fullyConsumed; }
    bool IsConsuming() const { return isConsuming; }
    const std::vector<ResourceElement>& GetCurrentResources() const { return currentResources; }

    void ForceCompleteConsumption();
    void ResetQuest();
    void StartConsuming();
    void StopConsuming();
    bool PlayerGotEnoughResources() const;
    float GetConsumerProgress() const;
    void LoadResourceElements();
    void SaveResourceElements();
    void ResetResources();
    void OnConsumtionComplete();
    // Drops a delivery save that has not been written yet and ends a run (the level's wipe).
    void StopPendingWork();

    void OnConsumptionTriggerEnter(engine::Collider* other);
    void OnConsumptionTriggerStay(engine::Collider* other);
    void OnConsumptionTriggerExit(engine::Collider* other);
    void OnPanelTriggerEnter(engine::Collider* other);
    void OnPanelTriggerExit(engine::Collider* other);

protected:
    friend class ConsumptionMechanics;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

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
    const std::string& AmountsKey() const { return questValueKey; }
    std::string Label() const;
    void DeactivateTriggers();

    std::string questValueKey;
};

}  // namespace game
