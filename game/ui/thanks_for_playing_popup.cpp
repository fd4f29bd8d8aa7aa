/*
 * Requests a thank-you popup at a level start when the stored ThanksForPlayingPopup value is
 * exactly 1, then sets that value back to 0. The popup therefore returns only after a 1 has been
 * stored again. OnStart subscribes to the level manager, and OnDestroy unsubscribes from the same
 * one through the kept reference.
 */
#include "game/ui/thanks_for_playing_popup.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "game/ui/popup_queue.h"

namespace game {

void ThanksForPlayingPopup::Describe(engine::TypeBuilder<ThanksForPlayingPopup>& type) {
    type.Field("thanksDemoPopup", &ThanksForPlayingPopup::thanksDemoPopup)
        .Method("HidePup", &ThanksForPlayingPopup::HidePup);
}

void ThanksForPlayingPopup::OnStart() {
    levelManager = LevelManager::Instance;
    if (LevelManager* levels = levelManager.Get())
        levels->OnLevelStart.AddListener(this, &ThanksForPlayingPopup::OnLevelStart);
    else
        engine::Log::Warning("ThanksForPlayingPopup found no level manager; the popup will not show.");
}

void ThanksForPlayingPopup::OnDestroy() {
    if (LevelManager* levels = levelManager.Get())
        levels->OnLevelStart.RemoveListener(this, &ThanksForPlayingPopup::OnLevelStart);
}

// The level number is ignored: the stored value alone decides, and a missing one reads as 0.
void ThanksForPlayingPopup::OnLevelStart(int) {
    if (engine::Store::GetInt(SaveKeys::ThanksForPlayingPopup, 0) != 1) return;
    if (engine::UIElement* popup = thanksDemoPopup.Get()) PopupQueue::Request(popup);
    else engine::Log::Warning("ThanksForPlayingPopup on " + sceneObject.Path() + " has no popup to show.");
    // Cleared with or without a popup, so a missing one is warned about once and not at each later
    // level start.
    engine::Store::SetInt(SaveKeys::ThanksForPlayingPopup, 0);
}

void ThanksForPlayingPopup::HidePup() {
    if (engine::UIElement* popup = thanksDemoPopup.Get()) popup->Hide();
}

}  // namespace game
