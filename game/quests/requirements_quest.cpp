#include "game/quests/requirements_quest.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/construction/consumption_mechanics.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/vacuum/vacuum_collector.h"

namespace game {

using Mechanics = ConsumptionMechanics;

void RequirementsQuest::Describe(engine::TypeBuilder<RequirementsQuest>& type) {
    type.Base<Quest>()
        .Field("consumptionTrigger", &RequirementsQuest::consumptionTrigger)
        .Field("requiredResources", &RequirementsQuest::requiredResources)
        .Field("resourceChunksTarget", &RequirementsQuest::resourceChunksTarget)
        .Field("minConsumptionRate", &RequirementsQuest::minConsumptionRate)
        .Field("maxConsumeRate", &RequirementsQuest::maxConsumeRate)
        .Field("maxConsumptionCount", &RequirementsQuest::maxConsumptionCount)
        .Field("durationToReachMaxConsumptionRate", &RequirementsQuest::durationToReachMaxConsumptionRate)
        .Field("requiredResourcesUI", &RequirementsQuest::requiredResourcesUI)
        .Field("alwaysOn", &RequirementsQuest::alwaysOn)
        .Field("panelTrigger", &RequirementsQuest::panelTrigger)
        .Field("requiredResourcesPanelUIE", &RequirementsQuest::requiredResourcesPanelUIE)
        .Event("OnConsuming", &RequirementsQuest::OnConsuming)
        .Method("ForceCompleteConsumption", &RequirementsQuest::ForceCompleteConsumption)
        .Method("ResetQuest", &RequirementsQuest::ResetQuest)
        .Method("StartConsuming", &RequirementsQuest::StartConsuming)
        .Method("StopConsuming", &RequirementsQuest::StopConsuming)
        .Method("LoadResourceElements", &RequirementsQuest::LoadResourceElements)
        .Method("SaveResourceElements", &RequirementsQuest::SaveResourceElements)
        .Method("ResetResources", &RequirementsQuest::ResetResources)
        .Method("OnConsumtionComplete", &RequirementsQuest::OnConsumtionComplete)
        .Method("StopPendingWork", &RequirementsQuest::StopPendingWork)
        .Method("OnConsumptionTriggerEnter", &RequirementsQuest::OnConsumptionTriggerEnter)
        .Method("OnConsumptionTriggerStay", &RequirementsQuest::OnConsumptionTriggerStay)
        .Method("OnConsumptionTriggerExit", &RequirementsQuest::OnConsumptionTriggerExit)
        .Method("OnPanelTriggerEnter", &RequirementsQuest::OnPanelTriggerEnter)
        .Method("OnPanelTriggerExit", &RequirementsQuest::OnPanelTriggerExit);
}

std::string RequirementsQuest::Label() const {
    return std::string(TypeName()) + " on " + sceneObject.Path();
}

void RequirementsQuest::InitializeQuest(std::string _saveId, std::string _ingameId) {
    Quest::InitializeQuest(std::move(_saveId), std::move(_ingameId));
    questValueKey = SaveKeys::QuestValuePrefix + ingameQuestId;
    LoadResourceElements();
}

float RequirementsQuest::GetConsumerProgress() const {
    return Mechanics::Progress(currentResources, requiredResources, fullyConsumed);
}

void RequirementsQuest::LoadResourceElements() {
    fullyConsumed = Mechanics::LoadAmounts(*this, Label());
    if (questState >= 1 && !fullyConsumed) {
        // The stored state is the completion's own record; amounts short of it are a save that
        // never landed, so the quest stays done.
        for (size_t i = 0; i < currentResources.size(); ++i)
            currentResources[i].SetAmount(
                std::max(currentResources[i].GetAmount(), requiredResources[i].GetAmount()));
        fullyConsumed = true;
        Mechanics::WriteAmountsNow(*this);
    } else if (fullyConsumed && questState == 0 && !saveQuestId.empty()) {
        // Every amount delivered: the quest is done, whatever kept its state from being stored.
        questState = 1;
        engine::Store::SetInt(saveQuestId, 1);
    }
    if (fullyConsumed) {
        DeactivateTriggers();
        return;
    }
    Mechanics::InitializeRows(*this);
    if (alwaysOn)
        if (engine::UIElement* panel = requiredResourcesPanelUIE.Get()) panel->ShowImmediately();
}

void RequirementsQuest::SaveResourceElements() { Mechanics::ScheduleSave(*this); }

void RequirementsQuest::StartConsuming() { Mechanics::StartConsuming(*this); }

void RequirementsQuest::StopConsuming() { Mechanics::StopConsuming(*this); }

bool RequirementsQuest::PlayerGotEnoughResources() const {
    return Mechanics::PlayerGotEnoughResources(*this);
}

void RequirementsQuest::StopPendingWork() {
    Mechanics::CancelPendingSave(*this);
    StopConsuming();
}

void RequirementsQuest::ForceCompleteConsumption() {
    StopConsuming();
    for (size_t i = 0; i < currentResources.size() && i < requiredResources.size(); ++i)
        currentResources[i].SetAmount(requiredResources[i].GetAmount());
    Mechanics::RefreshRows(*this);
    // Written at once: the completion flushes right after.
    Mechanics::WriteAmountsNow(*this);
    fullyConsumed = true;
    OnConsumtionComplete();
}

void RequirementsQuest::OnConsumtionComplete() {
    if (questState > 0) return;
    OnQuestComplete.Invoke();
    questState = 1;
    if (!saveQuestId.empty()) engine::Store::SetInt(saveQuestId, 1);
    engine::Store::Flush();
    engine::UIElement* panel = requiredResourcesPanelUIE.Get();
    if (panel && panel->IsVisible()) panel->Hide();
    DeactivateTriggers();
    OnQuestComplete.Invoke();
}

void RequirementsQuest::ResetQuest() {
    questState = 0;
    // A waiting save would bring the amounts back after the delete.
    Mechanics::CancelPendingSave(*this);
    engine::Store::DeleteKey(saveQuestId);
    engine::Store::DeleteKey(questValueKey);
    engine::Store::Flush();
    ResetResources();
}

void RequirementsQuest::ResetResources() {
    for (ResourceElement& delivered : currentResources) delivered.SetAmount(0);
    fullyConsumed = false;
    Mechanics::InitializeRows(*this);
    if (alwaysOn)
        if (engine::UIElement* panel = requiredResourcesPanelUIE.Get()) panel->ShowImmediately();
}

void RequirementsQuest::DeactivateTriggers() {
    if (CustomTrigger* trigger = consumptionTrigger.Get()) trigger->sceneObject.SetActive(false);
    if (CustomTrigger* trigger = panelTrigger.Get()) trigger->sceneObject.SetActive(false);
}

void RequirementsQuest::OnEnable() {
    if (CustomTrigger* trigger = consumptionTrigger.Get()) {
        trigger->OnEnter.AddListener(this, &RequirementsQuest::OnConsumptionTriggerEnter);
        trigger->OnStay.AddListener(this, &RequirementsQuest::OnConsumptionTriggerStay);
        trigger->OnExit.AddListener(this, &RequirementsQuest::OnConsumptionTriggerExit);
    }
    if (CustomTrigger* trigger = panelTrigger.Get()) {
        trigger->OnEnter.AddListener(this, &RequirementsQuest::OnPanelTriggerEnter);
        trigger->OnExit.AddListener(this, &RequirementsQuest::OnPanelTriggerExit);
    }
}

void RequirementsQuest::OnDisable() {
    if (CustomTrigger* trigger = consumptionTrigger.Get()) {
        trigger->OnEnter.RemoveListener(this, &RequirementsQuest::OnConsumptionTriggerEnter);
        trigger->OnStay.RemoveListener(this, &RequirementsQuest::OnConsumptionTriggerStay);
        trigger->OnExit.RemoveListener(this, &RequirementsQuest::OnConsumptionTriggerExit);
    }
    if (CustomTrigger* trigger = panelTrigger.Get()) {
        trigger->OnEnter.RemoveListener(this, &RequirementsQuest::OnPanelTriggerEnter);
        trigger->OnExit.RemoveListener(this, &RequirementsQuest::OnPanelTriggerExit);
    }
    Mechanics::HandleDisable(*this);
}

void RequirementsQuest::OnStart() {
    if (saveQuestId.empty())
        engine::Log::Warning(Label() + " is not listed in the QuestsManager; it takes no deliveries.");
    vacuumCollector = VacuumCollector::Instance;
    inventory = Inventory::Instance;
    curConsumptionRate = minConsumptionRate;
    OnConsuming.Invoke(GetConsumerProgress());
    if (fullyConsumed) OnSceneLoadQuestComplete.Invoke();
}

void RequirementsQuest::OnConsumptionTriggerEnter(engine::Collider*) { Mechanics::HandleEnter(*this); }

void RequirementsQuest::OnConsumptionTriggerStay(engine::Collider*) { Mechanics::HandleStay(*this); }

void RequirementsQuest::OnConsumptionTriggerExit(engine::Collider*) { Mechanics::HandleExit(*this); }

void RequirementsQuest::OnPanelTriggerEnter(engine::Collider*) { Mechanics::HandlePanelEnter(*this); }

void RequirementsQuest::OnPanelTriggerExit(engine::Collider*) { Mechanics::HandlePanelExit(*this); }

}  // namespace game
