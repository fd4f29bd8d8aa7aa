/*
 * Puts a Delivery on a component: it passes volume events and lifecycle calls on to it and raises
 * the consumer's own events. Initialize supplies the id under which amounts are stored and loads
 * them, and it has to run before OnStart for the consumer to count as listed and for a stored
 * completion to be announced.
 */
#include "game/construction/resource_consumer.h"

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/inventory/resource_element_ui.h"

namespace game {

void ResourceConsumer::Describe(engine::TypeBuilder<ResourceConsumer>& type) {
    DescribeFields(type);
    type.Event("OnConsumptionCompleteEvent", &ResourceConsumer::OnConsumptionCompleteEvent)
        .Event("OnFullyConsumedAtSceneStart", &ResourceConsumer::OnFullyConsumedAtSceneStart)
        .Method("ForceCompleteConsumption", &ResourceConsumer::ForceCompleteConsumption)
        .Method("ResetResources", &ResourceConsumer::ResetResources)
        .Method("StartConsuming", &ResourceConsumer::StartConsuming)
        .Method("StopConsuming", &ResourceConsumer::StopConsuming)
        .Method("RefreshRequirementsUI", &ResourceConsumer::RefreshRequirementsUI)
        .Method("LoadResourceElements", &ResourceConsumer::LoadResourceElements)
        .Method("SaveResourceElements", &ResourceConsumer::SaveResourceElements)
        .Method("StopPendingWork", &ResourceConsumer::StopPendingWork)
        .Method("OnEnter", &ResourceConsumer::OnEnter)
        .Method("OnStay", &ResourceConsumer::OnStay)
        .Method("OnExit", &ResourceConsumer::OnExit)
        .Method("OnPanelTriggerEnter", &ResourceConsumer::OnPanelTriggerEnter)
        .Method("OnPanelTriggerExit", &ResourceConsumer::OnPanelTriggerExit);
}

// Enabling and disabling both take their handlers from here, so the listeners removed are the same
// ones that were added.
Delivery::Volumes<ResourceConsumer> ResourceConsumer::VolumeHandlers() {
    return {&ResourceConsumer::OnEnter, &ResourceConsumer::OnStay, &ResourceConsumer::OnExit,
            &ResourceConsumer::OnPanelTriggerEnter, &ResourceConsumer::OnPanelTriggerExit};
}

void ResourceConsumer::Initialize(std::string saveId, std::string gameId) {
    // The ids go in before the load, which stops with an error when the save id is empty.
    consumerSaveId = std::move(saveId);
    consumerGameId = std::move(gameId);
    LoadResourceElements();
}

void ResourceConsumer::ForceCompleteConsumption() {
    // A repeated call ends here, so the completion event isn't raised a second time.
    if (IsFullyConsumed()) return;
    // A run or a pending save would otherwise write the partial amounts over the completion.
    delivery.StopPendingWork();
    if (consumerSaveId.empty()) {
        engine::Log::Error("id is null or empty, you must add a unique id tot he resource consumer.");
    } else {
        // Storing the requirements as the delivered amounts makes the next load find each one met:
        // requirements of 10 and 5 are stored as "10,5". Without an id nothing is stored, but the
        // completion below still happens for this session.
        engine::Store::SetString(consumerSaveId, Delivery::FormatAmounts(requiredResources));
    }
    delivery.MarkComplete();
    OnConsumtionComplete();
    // Flushed last, so values that listeners store during the completion event go out with it.
    engine::Store::Flush();
}

// The zeros must be in memory before the save is scheduled, because the delayed write formats
// whatever the amounts are when it runs.
void ResourceConsumer::ResetResources() {
    delivery.Reset();
    SaveResourceElements();
    RefreshRequirementsUI();
}

void ResourceConsumer::LoadResourceElements() {
    if (consumerSaveId.empty()) {
        engine::Log::Error("id is null or empty, you must add a unique id to the resource consumer.");
        return;
    }
    // A complete consumer keeps its rows and panel as authored.
    if (!delivery.LoadAmounts()) delivery.ShowOpen();
}

void ResourceConsumer::SaveResourceElements() {
    if (consumerSaveId.empty()) {
        engine::Log::Error("id is null or empty, you must add a unique id tot he resource consumer.");
        return;
    }
    // The write is delayed while the object is active, so the store may lag behind for a moment.
    delivery.ScheduleSave();
}

void ResourceConsumer::OnEnable() { delivery.Enable(this, VolumeHandlers()); }

void ResourceConsumer::OnDisable() { delivery.Disable(this, VolumeHandlers()); }

void ResourceConsumer::OnStart() {
    delivery.Start(!consumerSaveId.empty(), "ResourceConsumersManager");
    // A separate event from OnConsumptionCompleteEvent, so listeners can tell a completion
    // restored from the store from one that has just happened.
    if (IsFullyConsumed()) OnFullyConsumedAtSceneStart.Invoke();
}

void ResourceConsumer::OnEnter(engine::Collider*) { delivery.HandleEnter(); }

void ResourceConsumer::OnStay(engine::Collider*) { delivery.HandleStay(); }

void ResourceConsumer::OnExit(engine::Collider*) { delivery.HandleExit(); }

// Reached from a finished run and from ForceCompleteConsumption; both flush the store afterwards.
// The panel is hidden after the listeners have run, so one that shows it during the event doesn't
// keep it open.
void ResourceConsumer::OnConsumtionComplete() {
    OnConsumptionCompleteEvent.Invoke();
    delivery.HidePanel();
}

void ResourceConsumer::OnPanelTriggerEnter(engine::Collider*) { delivery.HandlePanelEnter(); }

void ResourceConsumer::OnPanelTriggerExit(engine::Collider*) { delivery.HandlePanelExit(); }

}  // namespace game
