#pragma once
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_element.h"
#include "game/common/custom_trigger.h"
#include "game/quests/quest.h"
#include "game/resources/chunk_throw.h"
#include "game/resources/resource_element.h"

namespace game {

class Inventory;
class ResourceElementUI;
class SFXClip;
class SFXManager;
class VacuumCollector;

// A character who trades: when the inventory covers every listed amount, one press on its panel
// takes them all at once, all or nothing (state 1); handing over its reward, thrown as chunks
// into the vacuum, completes the quest (state 2). Both steps are flushed with the resource
// amounts they change, so a kill never takes the price without the trade or pays twice.
class ExchangeQuestNPC : public Quest {
public:
    static void Describe(engine::TypeBuilder<ExchangeQuestNPC>& type);

    std::vector<ResourceElement> requiredResources;  // designer-set
    engine::Ref<engine::SceneObject>
        resourceChunksTarget;                         // designer-set: the paid chunks fly here
    engine::Ref<CustomTrigger> exchangePanelTrigger;  // designer-set, optional
    std::vector<engine::Ref<ResourceElementUI>> requiredResourcesUI;  // designer-set: one row each
    engine::Ref<engine::UIElement> exchangePanelUIE;                  // designer-set
    engine::Ref<engine::UIElement> rewardUIE;                         // designer-set, optional
    engine::Color enoughResourcesColor{1, 1, 1, 1};                   // designer-set
    engine::Color notEnoughResourcesColor{1, 0.35f, 0.3f, 1};         // designer-set
    const SFXClip* spawnSFX = nullptr;                                // designer-set
    // Designer-set, optional: what HandOverReward gives, and where its chunks are thrown from.
    std::vector<ResourceElement> rewardResources;
    engine::Ref<engine::SceneObject> rewardChunksOrigin;
    engine::Event<> OnExchangeComplete;
    engine::Event<> OnSceneStartExchangeComplete;
    engine::Event<> OnSceneStartQuestComplete;
    engine::Event<> OnQuestReset;

    // The panel's trade control.
    void Exchange();
    // Marks the exchange made without taking anything.
    void CompleteExchange();
    void CompleteQuest() override;
    void ResetQuest();
    void UpdateRequirementsTextColors();
    // Once the exchange is made: the reward goes into the inventory and the quest completes.
    void HandOverReward();
    void OnPanelTriggerEnter(engine::Collider* other);
    void OnPanelTriggerExit(engine::Collider* other);

    // The inventory covers every requirement, a kind listed twice counting both amounts.
    bool CanExchange() const;
    // False (after one error line at start) when a requirement names no kind or a negative
    // amount: such a trader takes nothing.
    bool IsValid() const { return valid; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void SetState(int state);
    void InitializeRows();
    void OnInventoryChanged(const Resource* kind, int amount);
    // Writes the amounts of `kinds` into the store now, for the flush that follows.
    void StoreAmounts(const std::vector<ResourceElement>& kinds) const;
    bool PanelOpen() const;

    engine::Ref<Inventory> inventory;
    engine::Ref<VacuumCollector> vacuumCollector;
    engine::Ref<SFXManager> sfxManager;
    bool valid = true;
    bool started = false;
    std::vector<engine::SceneObject*> throwScratch;
};

}  // namespace game
