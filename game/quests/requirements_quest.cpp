/*
 * Ties a resource delivery to a quest's state: the delivery member handles the amounts, rows and
 * saves, and this class handles questState, the events and the triggers. InitializeQuest loads
 * both records and makes them agree, OnStart announces a quest already done, and the trigger
 * handlers pass what happens in the volumes to the delivery. Completion goes through
 * OnConsumtionComplete, which stores state 1 and switches the triggers off.
 */
#include "game/quests/requirements_quest.h"

#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/inventory/resource_element_ui.h"

namespace game {

void RequirementsQuest::Describe(engine::TypeBuilder<RequirementsQuest>& type) {
    type.Base<Quest>();
    DescribeFields(type);
    type.Method("ForceCompleteConsumption", &RequirementsQuest::ForceCompleteConsumption)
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

// The order matters: consumption enter, stay and exit, then panel enter and exit. OnEnable and
// OnDisable both take the list from here, so they work with the same handlers.
Delivery::Volumes<RequirementsQuest> RequirementsQuest::VolumeHandlers() {
    return {&RequirementsQuest::OnConsumptionTriggerEnter, &RequirementsQuest::OnConsumptionTriggerStay,
            &RequirementsQuest::OnConsumptionTriggerExit, &RequirementsQuest::OnPanelTriggerEnter,
            &RequirementsQuest::OnPanelTriggerExit};
}

void RequirementsQuest::InitializeQuest(std::string saveId, std::string ingameId) {
    // Must come first: it sets ingameQuestId, from which the value key is built, and questState,
    // which LoadResourceElements compares with the amounts.
    Quest::InitializeQuest(std::move(saveId), std::move(ingameId));
    questValueKey = SaveKeys::QuestValuePrefix + ingameQuestId;
    LoadResourceElements();
}

// Settles the two stored records against each other. State 1 with amounts short fills the amounts;
// state 0 with everything delivered raises the state; otherwise both stay as loaded.
void RequirementsQuest::LoadResourceElements() {
    const bool delivered = delivery.LoadAmounts();
    if (questState >= 1 && !delivered) {
        // The stored state is the completion's own record; amounts short of it are a save that
        // never landed, so the quest stays done.
        delivery.FillToRequirements(true);
        delivery.MarkComplete();
        delivery.WriteAmountsNow();
    } else if (delivered && questState == 0 && !saveQuestId.empty()) {
        // Every amount delivered: the quest is done, whatever kept its state from being stored.
        questState = 1;
        // Written without a flush here and without firing OnQuestComplete; OnStart reports the
        // quest through the load event instead.
        engine::Store::SetInt(saveQuestId, 1);
    }
    if (IsFullyConsumed()) {
        // A finished quest returns here, so its triggers go off and ShowOpen is not called.
        DeactivateTriggers();
        return;
    }
    delivery.ShowOpen();
}

void RequirementsQuest::ForceCompleteConsumption() {
    // Consumption stops before the amounts are filled, so it does not run on while they are set.
    StopConsuming();
    delivery.FillToRequirements(false);
    delivery.RefreshRows();
    // Written at once: the completion flushes right after.
    delivery.WriteAmountsNow();
    delivery.MarkComplete();
    OnConsumtionComplete();
}

void RequirementsQuest::OnConsumtionComplete() {
    // A second call, such as ForceCompleteConsumption on a finished quest, stops here and fires
    // nothing.
    if (questState > 0) return;
    OnQuestComplete.Invoke();
    questState = 1;
    if (!saveQuestId.empty()) engine::Store::SetInt(saveQuestId, 1);
    engine::Store::Flush();
    delivery.HidePanel();
    DeactivateTriggers();
    OnQuestComplete.Invoke();
}

void RequirementsQuest::ResetQuest() {
    questState = 0;
    // A waiting save would bring the amounts back after the delete.
    delivery.CancelPendingSave();
    // The key is deleted instead of set to 0; the next load reads a missing key as 0 all the same.
    engine::Store::DeleteKey(saveQuestId);
    engine::Store::DeleteKey(questValueKey);
    engine::Store::Flush();
    ResetResources();
}

// Switches off the scene objects that carry the triggers, not just the components; either trigger
// may be missing.
void RequirementsQuest::DeactivateTriggers() {
    if (CustomTrigger* trigger = consumptionTrigger.Get()) trigger->sceneObject.SetActive(false);
    if (CustomTrigger* trigger = panelTrigger.Get()) trigger->sceneObject.SetActive(false);
}

void RequirementsQuest::OnEnable() { delivery.Enable(this, VolumeHandlers()); }

void RequirementsQuest::OnDisable() { delivery.Disable(this, VolumeHandlers()); }

void RequirementsQuest::OnStart() {
    // The first argument tells the delivery whether the quest was given a save id.
    delivery.Start(!saveQuestId.empty(), "QuestsManager");
    // The amounts were loaded earlier, in InitializeQuest; the event waits until OnStart.
    if (IsFullyConsumed()) OnSceneLoadQuestComplete.Invoke();
}

// This handler and the four below ignore the collider and only forward to the delivery.
void RequirementsQuest::OnConsumptionTriggerEnter(engine::Collider*) { delivery.HandleEnter(); }

void RequirementsQuest::OnConsumptionTriggerStay(engine::Collider*) { delivery.HandleStay(); }

void RequirementsQuest::OnConsumptionTriggerExit(engine::Collider*) { delivery.HandleExit(); }

void RequirementsQuest::OnPanelTriggerEnter(engine::Collider*) { delivery.HandlePanelEnter(); }

void RequirementsQuest::OnPanelTriggerExit(engine::Collider*) { delivery.HandlePanelExit(); }

}  // namespace game
