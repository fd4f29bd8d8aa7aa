#include "game/flow/tutorial_exit.h"

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "game/player/input_manager.h"

namespace game {

void TutorialExit::Describe(engine::TypeBuilder<TutorialExit>& type) {
    type.Method("FinishedTutorial", &TutorialExit::FinishedTutorial)
        .Method("LoadFirstLevel", &TutorialExit::LoadFirstLevel)
        .Method("FinishAndLeave", &TutorialExit::FinishAndLeave);
}

void TutorialExit::FinishedTutorial() {
    engine::Store::SetInt(SaveKeys::FinishedTutorialLevel, 1);
    engine::Store::DeleteKey(SaveKeys::CheckpointIndex);
    engine::Store::DeleteKey(SaveKeys::LevelChestTaken);
    engine::Store::Flush();
}

void TutorialExit::LoadFirstLevel() {
    if (left) return;
    left = true;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    if (LevelManager* levels = LevelManager::Instance.Get()) levels->LoadFirstLevel();
    else engine::Log::Error("The tutorial ended but there is no LevelManager to load the first level.");
}

void TutorialExit::FinishAndLeave() {
    FinishedTutorial();
    LoadFirstLevel();
}

VV_REGISTER_TYPE(TutorialExit)

}  // namespace game
