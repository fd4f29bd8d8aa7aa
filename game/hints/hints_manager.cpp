/*
 * Sets up the level's hints and decides which of them owns the single arrow. On start it listens
 * for the level's end, initializes each hint with its list position and checks them all again a
 * frame later. Triggered hints then call ShowHint and completed ones HideHint, with curActiveHint
 * deciding whose call counts.
 */
#include "game/hints/hints_manager.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/flow/level_manager.h"
#include "game/hints/hint_pointer.h"
#include "game/hints/hint_property_holder.h"

namespace game {

void HintsManager::Describe(engine::TypeBuilder<HintsManager>& type) {
    type.Field("hintPointer", &HintsManager::hintPointer)
        .Field("hints", &HintsManager::hints)
        .Method("InitializeHints", &HintsManager::InitializeHints)
        .Method("OnLevelEnd", &HintsManager::OnLevelEnd);
}

void HintsManager::OnCreate() {
    Instance = this;
}

void HintsManager::OnDestroy() {
    // Clears the shared reference only while it still points here, so a manager that has taken
    // over keeps it.
    if (Instance.Get() == this) Instance.Reset();
}

void HintsManager::OnStart() {
    Instance = this;
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLevelEnd.AddListener(this, &HintsManager::OnLevelEnd);
        // Remembers that the listener was really added, so OnDisable removes it once and only
        // then.
        listening = true;
    }
    InitializeHints();
    StartRoutine(CheckingAfterStart());
}

void HintsManager::OnDisable() {
    if (!listening) return;
    listening = false;
    if (LevelManager* levels = LevelManager::Instance.Get())
        levels->OnLevelEnd.RemoveListener(this, &HintsManager::OnLevelEnd);
}

void HintsManager::InitializeHints() {
    for (size_t i = 0; i < hints.size(); ++i) {
        // A missing entry still uses up its position: with entry 1 empty, the others keep HINT_0
        // and HINT_2. Reordering the list hands stored states to different hints.
        if (HintPropertyHolder* hint = hints[i].Get())
            hint->Initialize(static_cast<int>(i));
        else
            engine::Log::Warning("HintsManager on " + sceneObject.Path() + ": hint " +
                                 std::to_string(i) + " is missing.");
    }
}

// Consumers, quests and the inventory settle their loaded state in their own starts.
engine::Routine HintsManager::CheckingAfterStart() {
    co_await engine::NextFrame();
    for (const auto& ref : hints)
        if (HintPropertyHolder* hint = ref.Get()) hint->CheckConditions();
}

void HintsManager::ShowHint(HintPropertyHolder* hint) {
    if (!hint || curActiveHint.Get() == hint) return;
    // The newest hint takes the arrow over; the previous one stays triggered, but its completion
    // no longer hides the arrow.
    curActiveHint = hint;
    if (HintPointer* pointer = hintPointer.Get())
        pointer->Show(hint->targetTransform.Get(), hint->hintIcon);
    else
        engine::Log::Warning("HintsManager on " + sceneObject.Path() +
                             " has no hint pointer to show.");
}

void HintsManager::HideHint(HintPropertyHolder* hint) {
    if (!hint || curActiveHint.Get() != hint) return;
    if (HintPointer* pointer = hintPointer.Get()) pointer->Hide();
}

void HintsManager::OnLevelEnd() {
    ClearHintKeys();
}

void HintsManager::ClearHintKeys() {
    // The keys hold only a position, so a state left behind would be read by whichever hint has
    // that position in the next list.
    for (size_t i = 0; i < hints.size(); ++i)
        engine::Store::DeleteKey(HintPropertyHolder::KeyFor(static_cast<int>(i)));
}

}  // namespace game
