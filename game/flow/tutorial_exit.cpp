/*
 * Closes the tutorial in two steps that can be called separately or together by name: one stores
 * the finished mark and clears level progress, the other empties what was harvested and loads the
 * first level. The managers are looked up at the moment of the call, and an absent one is skipped,
 * except that an absent LevelManager is logged.
 */
#include "game/flow/tutorial_exit.h"

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/construction/resource_consumers_manager.h"
#include "game/flow/level_manager.h"
#include "game/inventory/inventory.h"
#include "game/player/input_manager.h"
#include "game/quests/quests_manager.h"
#include "game/resources/resources_pool.h"

namespace game {

void TutorialExit::Describe(engine::TypeBuilder<TutorialExit>& type) {
    type.Method("FinishedTutorial", &TutorialExit::FinishedTutorial)
        .Method("LoadFirstLevel", &TutorialExit::LoadFirstLevel)
        .Method("FinishAndLeave", &TutorialExit::FinishAndLeave);
}

void TutorialExit::FinishedTutorial() {
    engine::Store::SetInt(SaveKeys::FinishedTutorialLevel, 1);
    if (QuestsManager* quests = QuestsManager::Instance.Get()) quests->ResetQuests();
    if (ResourceConsumersManager* consumers = ResourceConsumersManager::Instance.Get())
        consumers->ResetResourceConsumers();
    // Without these two keys the next level finds no checkpoint or chest mark left by the
    // tutorial.
    engine::Store::DeleteKey(SaveKeys::CheckpointIndex);
    engine::Store::DeleteKey(SaveKeys::LevelChestTaken);
    engine::Store::Flush();
}

void TutorialExit::LoadFirstLevel() {
    // An end volume may report more than once; only the first call wipes and loads.
    if (left) return;
    left = true;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    // The tutorial's harvest stays behind: no chunk in flight, nothing held in the first level.
    if (ResourcesPool* pools = ResourcesPool::Instance.Get()) pools->ClearAllPools();
    if (Inventory* inventory = Inventory::Instance.Get()) {
        inventory->WipeInventoryData();
        // Written out before the load is requested.
        engine::Store::Flush();
    }
    if (LevelManager* levels = LevelManager::Instance.Get()) levels->LoadFirstLevel();
    else engine::Log::Error("The tutorial ended but there is no LevelManager to load the first level.");
}

void TutorialExit::FinishAndLeave() {
    FinishedTutorial();
    LoadFirstLevel();
}

}  // namespace game
