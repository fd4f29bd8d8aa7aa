/*
 * Runs a quest that is either open or done. OnStart picks the visuals from the state that
 * InitializeQuest loaded, the trigger handlers swap the reward marker for the requirements panel
 * and back, and CompleteQuest hides both and stores state 1. The shared questState gates these
 * steps: above 0, the handlers and CompleteQuest return at once.
 */
#include "game/quests/event_quest.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/audio/sfx_manager.h"

namespace game {
namespace {

// Acts only when the visibility has to change, so a repeated call asks nothing of the element; a
// missing element is skipped.
void Show(const engine::Ref<engine::UIElement>& element, bool show, bool instant = false) {
    engine::UIElement* e = element.Get();
    if (!e) return;
    if (show && !e->IsVisible())
        e->Show(instant);
    else if (!show && e->IsVisible())
        e->Hide(instant);
}

}  // namespace

void EventQuest::Describe(engine::TypeBuilder<EventQuest>& type) {
    type.Base<Quest>();
    type.Field("requirementsPanelTrigger", &EventQuest::requirementsPanelTrigger)
        .Field("requirementsPanelUIE", &EventQuest::requirementsPanelUIE)
        .Field("rewardUIE", &EventQuest::rewardUIE)
        .Field("completeSFX", &EventQuest::completeSFX)
        .Method("ResetQuest", &EventQuest::ResetQuest);
}

void EventQuest::OnEnable() {
    if (CustomTrigger* t = requirementsPanelTrigger.Get()) {
        t->OnEnter.AddListener(this, &EventQuest::OnPanelTriggerEnter);
        t->OnExit.AddListener(this, &EventQuest::OnPanelTriggerExit);
    }
}

void EventQuest::OnDisable() {
    if (CustomTrigger* t = requirementsPanelTrigger.Get()) {
        t->OnEnter.RemoveListener(this, &EventQuest::OnPanelTriggerEnter);
        t->OnExit.RemoveListener(this, &EventQuest::OnPanelTriggerExit);
    }
}

void EventQuest::OnStart() {
    if (saveQuestId.empty())
        engine::Log::Warning("EventQuest on " + sceneObject.Path() +
                             " is not listed in the QuestsManager; its completion is not kept.");
    // A quest finished in an earlier run fires the load event and not OnQuestComplete, so
    // listeners can tell a restored completion from a fresh one.
    if (questState > 0)
        OnSceneLoadQuestComplete.Invoke();
    else
        Show(rewardUIE, true, true);
}

void EventQuest::OnPanelTriggerEnter(engine::Collider*) {
    if (questState > 0) return;
    Show(rewardUIE, false);
    Show(requirementsPanelUIE, true);
}

void EventQuest::OnPanelTriggerExit(engine::Collider*) {
    if (questState > 0) return;
    Show(rewardUIE, true);
    Show(requirementsPanelUIE, false);
}

void EventQuest::CompleteQuest() {
    if (questState > 0) return;
    Show(requirementsPanelUIE, false);
    Show(rewardUIE, false);
    if (SFXManager* sfx = SFXManager::Instance.Get()) sfx->PlayClip(completeSFX);
    // Set before OnQuestComplete fires, so a listener that calls CompleteQuest again stops at the
    // first check.
    questState = 1;
    if (!saveQuestId.empty()) engine::Store::SetInt(saveQuestId, 1);
    engine::Store::Flush();
    OnQuestComplete.Invoke();
}

void EventQuest::ResetQuest() {
    questState = 0;
    // Without an id the reset changes only the state in memory.
    if (!saveQuestId.empty()) engine::Store::SetInt(saveQuestId, 0);
    engine::Store::Flush();
    Show(rewardUIE, true, true);
}

}  // namespace game
