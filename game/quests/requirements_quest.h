#pragma once
#include <string>
#include <vector>

#include "game/construction/delivery.h"
#include "game/quests/quest.h"
#include "game/resources/resource_element.h"

namespace game {

// A quest fulfilled by delivering resources, taken exactly as a resource consumer takes them.
// Delivered amounts are stored under "QUESTVALUE_<position>", the completion under the quest's
// state key.
class RequirementsQuest : public Quest, public DeliverySettings, private Delivery::Owner {
public:
    static void Describe(engine::TypeBuilder<RequirementsQuest>& type);

    // Designer-set fields come from DeliverySettings; a run takes up to 10 units a step once it
    // has reached full speed after 2 s.
    RequirementsQuest() : DeliverySettings(10, 2.0f) {}

    void InitializeQuest(std::string saveId, std::string ingameId) override;

    const std::string& GetQuestGameId() const { return ingameQuestId; }
    const std::string& GetQuestSaveId() const { return saveQuestId; }
    bool IsFullyConsumed() const { return delivery.IsFullyConsumed(); }
    bool IsConsuming() const { return delivery.IsConsuming(); }
    const std::vector<ResourceElement>& GetCurrentResources() const { return delivery.GetCurrentResources(); }

    void ForceCompleteConsumption();
    void ResetQuest();
    void StartConsuming() { delivery.StartConsuming(); }
    void StopConsuming() { delivery.StopConsuming(); }
    bool PlayerGotEnoughResources() const { return delivery.PlayerGotEnoughResources(); }
    float GetConsumerProgress() const { return delivery.Progress(); }
    void LoadResourceElements();
    void SaveResourceElements() { delivery.ScheduleSave(); }
    void ResetResources() { delivery.Reset(); }
    void OnConsumtionComplete() override;
    // Drops a delivery save that has not been written yet and ends a run (the level's wipe).
    void StopPendingWork() { delivery.StopPendingWork(); }

    void OnConsumptionTriggerEnter(engine::Collider* other);
    void OnConsumptionTriggerStay(engine::Collider* other);
    void OnConsumptionTriggerExit(engine::Collider* other);
    void OnPanelTriggerEnter(engine::Collider* other);
    void OnPanelTriggerExit(engine::Collider* other);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    static Delivery::Volumes<RequirementsQuest> VolumeHandlers();
    const std::string& AmountsKey() const override { return questValueKey; }
    void DeactivateTriggers();

    std::string questValueKey;
    Delivery delivery{*this, *this, *this};
};

}  // namespace game
