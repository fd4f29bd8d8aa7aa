/*
 * Keeps one hat object on a character in step with the HatsManager. Start and level start both ask
 * the manager for the current hat, while its equip event hands over the new one directly; all of
 * them end in EquipHat, which replaces the object. HatsIntro, the second class, marks hats as
 * introduced and brings up their button.
 */
#include "game/hats/hats_listener.h"

#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "game/hats/hat_scriptable.h"
#include "game/hats/hats_manager.h"

namespace game {

void HatsListener::Describe(engine::TypeBuilder<HatsListener>& type) {
    type.Field("hatsParent", &HatsListener::hatsParent)
        .Method("OnLevelStart", &HatsListener::OnLevelStart);
}

// On enable rather than on start: a character switched off and on again (a mount, a cutscene)
// still follows the hats it is given.
void HatsListener::OnEnable() {
    if (LevelManager* levels = LevelManager::Instance.Get())
        levels->OnLevelStart.AddListener(this, &HatsListener::OnLevelStart);
    if (HatsManager* hats = HatsManager::Instance.Get())
        hats->OnHatEquipped.AddListener(this, &HatsListener::OnHatEquipped);
}

// Mirrors OnEnable, so switching the character off and on does not leave it listening twice.
void HatsListener::OnDisable() {
    if (LevelManager* levels = LevelManager::Instance.Get())
        levels->OnLevelStart.RemoveListener(this, &HatsListener::OnLevelStart);
    if (HatsManager* hats = HatsManager::Instance.Get())
        hats->OnHatEquipped.RemoveListener(this, &HatsListener::OnHatEquipped);
}

// A character placed in a level already running (no level start to come) wears its hat too.
void HatsListener::OnStart() {
    WearCurrent();
}

void HatsListener::OnLevelStart(int) {
    WearCurrent();
}

void HatsListener::OnHatEquipped(const HatScriptable* hat) {
    EquipHat(hat);
}

void HatsListener::WearCurrent() {
    if (const HatsManager* hats = HatsManager::Instance.Get()) EquipHat(hats->GetCurHat());
}

void HatsListener::EquipHat(const HatScriptable* hat) {
    if (engine::SceneObject* old = curHat.Get()) GetWorld().Destroy(old);
    // Cleared before the early returns below, so a bare head leaves no reference to the destroyed
    // hat.
    curHat.Reset();
    if (!hat || !hat->HatTemplate()) return;
    engine::SceneObject* parent = hatsParent.Get();
    engine::SceneObject* copy =
        engine::Instantiate(hat->HatTemplate(), parent ? &parent->transform : &transform);
    if (!copy) return;
    // Zero offset and the identity rotation put the copy exactly on its parent, whatever placement
    // the template had; its scale is kept.
    copy->transform.SetLocalPosition(engine::vec3(0));
    copy->transform.SetLocalRotation(engine::quat(1, 0, 0, 0));
    curHat = copy;
}

void HatsIntro::Describe(engine::TypeBuilder<HatsIntro>&) {}

void HatsIntro::OnStart() {
    // ShowHatsButton covers only the present moment; the stored mark is what lets HatsManager show
    // the button again after later level loads.
    engine::Store::SetInt(SaveKeys::HatsIntroduced, 1);
    if (HatsManager* hats = HatsManager::Instance.Get()) hats->ShowHatsButton();
}

}  // namespace game
