#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/construction/delivery.h"
#include "game/resources/resource_element.h"

namespace game {

// A delivery point: takes resources from the inventory at a rising rate while the player stands
// in its volume, and completes once everything required has been delivered. Delivered amounts
// are stored per consumer ("RESOURCE_CONSUMER_<position>") so a half-fed consumer keeps them.
class ResourceConsumer : public engine::Component, public DeliverySettings, private Delivery::Owner {
public:
    static void Describe(engine::TypeBuilder<ResourceConsumer>& type);

    // Designer-set fields come from DeliverySettings; a run takes up to 2 units a step once it
    // has reached full speed after 1 s.
    ResourceConsumer() : DeliverySettings(2, 1.0f) {}

    engine::Event<> OnConsumptionCompleteEvent;
    engine::Event<> OnFullyConsumedAtSceneStart;

    // Called by the consumers manager at level load, before any on start.
    virtual void Initialize(std::string saveId, std::string gameId);
    const std::string& GetConsumerSaveId() const { return consumerSaveId; }
    const std::string& GetConsumerGameId() const { return consumerGameId; }
    float GetConsumerProgress() const { return delivery.Progress(); }
    bool IsFullyConsumed() const { return delivery.IsFullyConsumed(); }
    bool IsConsuming() const { return delivery.IsConsuming(); }
    const std::vector<ResourceElement>& GetCurrentResources() const { return delivery.GetCurrentResources(); }

    void ForceCompleteConsumption();
    void ResetResources();
    void StartConsuming() { delivery.StartConsuming(); }
    void StopConsuming() { delivery.StopConsuming(); }
    bool PlayerGotEnoughResources() const { return delivery.PlayerGotEnoughResources(); }
    void RefreshRequirementsUI() { delivery.RefreshRows(); }
    void LoadResourceElements();
    void SaveResourceElements();
    // Drops a delivery save that has not been written yet and ends a run; the level's wipe
    // calls it so nothing of a finished level lands under keys the next level reuses.
    void StopPendingWork() { delivery.StopPendingWork(); }
    // Asks for a new list from now on, keeping what was delivered of each kind (a shop whose
    // offer moved on).
    void Reprice(const std::vector<ResourceElement>& required) { delivery.Reprice(required); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    virtual void OnEnter(engine::Collider* other);
    virtual void OnStay(engine::Collider* other);
    virtual void OnExit(engine::Collider* other);
    void OnConsumtionComplete() override;
    virtual void OnPanelTriggerEnter(engine::Collider* other);
    virtual void OnPanelTriggerExit(engine::Collider* other);

    std::string consumerSaveId;
    std::string consumerGameId;

private:
    static Delivery::Volumes<ResourceConsumer> VolumeHandlers();
    const std::string& AmountsKey() const override { return consumerSaveId; }

    Delivery delivery{*this, *this, *this};
};

}  // namespace game
