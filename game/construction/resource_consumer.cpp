#include "game/construction/resource_consumer.h"

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/construction/consumption_mechanics.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/vacuum/vacuum_collector.h"

namespace game {

using Mechanics = ConsumptionMechanics;

void ResourceConsumer::Describe(engine::TypeBuilder<ResourceConsumer>& type) {
    type.Field("consumptionTrigger", &ResourceConsumer::consumptionTrigger)
        .Field("requiredResources", &ResourceConsumer::requiredResources)
        .Field("resourceChunksTarget", &ResourceConsumer::resourceChunksTarget)
        .Field("minConsumptionRate", &ResourceConsumer::minConsumptionRate)
        .Field("maxConsumeRate", &ResourceConsumer::maxConsumeRate)
        .Field("maxConsumptionCount", &ResourceConsumer::maxConsumptionCount)
        .Field("durationToReachMaxConsumptionRate", &ResourceConsumer::durationToReachMaxConsumptionRate)
        .Field("requiredResourcesUI", &ResourceConsumer::requiredResourcesUI)
        .Field("alwaysOn", &ResourceConsumer::alwaysOn)
        .Field("panelTrigger", &ResourceConsumer::panelTrigger)
        .Field("requiredResourcesPanelUIE", &ResourceConsumer::requiredResourcesPanelUIE)
        .Event("OnConsumptionCompleteEvent", &ResourceConsumer::OnConsumptionCompleteEvent)
        .Event("OnFullyConsumedAtSceneStart", &ResourceConsumer::OnFullyConsumedAtSceneStart)
        .Event("OnConsuming", &ResourceConsumer::OnConsuming)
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

std::string ResourceConsumer::Label() const {
    return std::string(TypeName()) + " on " + sceneObject.Path();
}

void ResourceConsumer::Initialize(std::string _consumerSaveId, std::string _consumerGameId) {
    consumerSaveId = std::move(_consumerSaveId);
    consumerGameId = std::move(_consumerGameId);
    LoadResourceElements();
}

float ResourceConsumer::GetConsumerProgress() const {
    return Mechanics::Progress(currentResources, requiredResources, fullyConsumed);
}

void ResourceConsumer::ForceCompleteConsumption() {
    if (fullyConsumed) return;
    // A run or a pending save would otherwise write the partial amounts over the completion.
    StopConsuming();
    Mechanics::CancelPendingSave(*this);
    if (consumerSaveId.empty()) {
        engine::Log::Error("id is null or empty, you must add a unique id tot he resource consumer.");
    } else {
        engine::Store::SetString(consumerSaveId, Mechanics::FormatAmounts(requiredResources));
    }
    fullyConsumed = true;
    OnConsumtionComplete();
    engine::Store::Flush();
}

void ResourceConsumer::ResetResources() {
    for (ResourceElement& delivered : currentResources) delivered.SetAmount(0);
    SaveResourceElements();
    fullyConsumed = false;
    Mechanics::InitializeRows(*this);
    if (alwaysOn)
        if (engine::UIElement* panel = requiredResourcesPanelUIE.Get()) panel->ShowImmediately();
    RefreshRequirementsUI();
}

void ResourceConsumer::StartConsuming() { Mechanics::StartConsuming(*this); }

void ResourceConsumer::StopConsuming() { Mechanics::StopConsuming(*this); }

bool ResourceConsumer::PlayerGotEnoughResources() const {
    return Mechanics::PlayerGotEnoughResources(*this);
}

void ResourceConsumer::RefreshRequirementsUI() { Mechanics::RefreshRows(*this); }

void ResourceConsumer::LoadResourceElements() {
    if (consumerSaveId.empty()) {
        engine::Log::Error("id is null or empty, you must add a unique id to the resource consumer.");
        return;
    }
    fullyConsumed = Mechanics::LoadAmounts(*this, Label());
    if (fullyConsumed) return;  // a complete consumer keeps its rows and panel as authored
    Mechanics::InitializeRows(*this);
    if (alwaysOn)
        if (engine::UIElement* panel = requiredResourcesPanelUIE.Get()) panel->ShowImmediately();
}

void ResourceConsumer::SaveResourceElements() {
    if (consumerSaveId.empty()) {
        engine::Log::Error("id is null or empty, you must add a unique id tot he resource consumer.");
        return;
    }
    Mechanics::ScheduleSave(*this);
}

void ResourceConsumer::StopPendingWork() {
    Mechanics::CancelPendingSave(*this);
    StopConsuming();
}

void ResourceConsumer::OnEnable() {
    if (CustomTrigger* trigger = consumptionTrigger.Get()) {
        trigger->OnEnter.AddListener(this, &ResourceConsumer::OnEnter);
        trigger->OnStay.AddListener(this, &ResourceConsumer::OnStay);
        trigger->OnExit.AddListener(this, &ResourceConsumer::OnExit);
    }
    if (CustomTrigger* trigger = panelTrigger.Get()) {
        trigger->OnEnter.AddListener(this, &ResourceConsumer::OnPanelTriggerEnter);
        trigger->OnExit.AddListener(this, &ResourceConsumer::OnPanelTriggerExit);
    }
}

void ResourceConsumer::OnDisable() {
    if (CustomTrigger* trigger = consumptionTrigger.Get()) {
        trigger->OnEnter.RemoveListener(this, &ResourceConsumer::OnEnter);
        trigger->OnStay.RemoveListener(this, &ResourceConsumer::OnStay);
        trigger->OnExit.RemoveListener(this, &ResourceConsumer::OnExit);
    }
    if (CustomTrigger* trigger = panelTrigger.Get()) {
        trigger->OnEnter.RemoveListener(this, &ResourceConsumer::OnPanelTriggerEnter);
        trigger->OnExit.RemoveListener(this, &ResourceConsumer::OnPanelTriggerExit);
    }
    Mechanics::HandleDisable(*this);
}

void ResourceConsumer::OnStart() {
    if (consumerSaveId.empty())
        engine::Log::Warning(Label() + " is not listed in the ResourceConsumersManager; it takes no deliveries.");
    vacuumCollector = VacuumCollector::Instance;
    inventory = Inventory::Instance;
    curConsumptionRate = minConsumptionRate;
    OnConsuming.Invoke(GetConsumerProgress());
    if (fullyConsumed) OnFullyConsumedAtSceneStart.Invoke();
}

void ResourceConsumer::OnEnter(engine::Collider*) { Mechanics::HandleEnter(*this); }

void ResourceConsumer::OnStay(engine::Collider*) { Mechanics::HandleStay(*this); }

void ResourceConsumer::OnExit(engine::Collider*) { Mechanics::HandleExit(*this); }

void ResourceConsumer::OnConsumtionComplete() {
    OnConsumptionCompleteEvent.Invoke();
    engine::UIElement* panel = requiredResourcesPanelUIE.Get();
    if (panel && panel->IsVisible()) panel->Hide();
}

void ResourceConsumer::OnPanelTriggerEnter(engine::Collider*) { Mechanics::HandlePanelEnter(*this); }

void ResourceConsumer::OnPanelTriggerExit(engine::Collider*) { Mechanics::HandlePanelExit(*this); }

}  // namespace game
