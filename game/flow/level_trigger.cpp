/*
 * Ends the level: input goes off, the progress that belongs to this level is wiped, and
 * LevelManager's OnLevelEnd is raised, which stores the new progress and loads the next scene. The
 * wipe is also registered as a method of its own and can run without ending the level.
 */
#include "game/flow/level_trigger.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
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

void LevelTrigger::Describe(engine::TypeBuilder<LevelTrigger>& type) {
    type.Method("LevelCompleted", &LevelTrigger::LevelCompleted)
        .Method("WipeLevelSavedData", &LevelTrigger::WipeLevelSavedData);
}

// Taken once at creation, so the LevelManager has to exist by then; otherwise LevelCompleted can
// only log an error.
void LevelTrigger::OnCreate() { levelManager = LevelManager::Instance; }

void LevelTrigger::LevelCompleted() {
    // The end-of-level volume may be touched again before the next level replaces this one.
    if (completed) return;
    completed = true;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    // The wipe precedes the event because the listener flushes the store and starts the next load.
    WipeLevelSavedData();
    if (LevelManager* manager = levelManager.Get()) manager->OnLevelEnd.Invoke();
    else engine::Log::Error("LevelTrigger on " + sceneObject.Path() + " found no LevelManager.");
}

// Each manager is looked up separately, so a missing one does not stop the rest from being reset.
void LevelTrigger::WipeLevelSavedData() {
    if (QuestsManager* quests = QuestsManager::Instance.Get()) quests->ResetQuests();
    else engine::Log::Error("[QuestsManager] is null!, make sure there is one in scene!");
    if (ResourceConsumersManager* consumers = ResourceConsumersManager::Instance.Get())
        consumers->ResetResourceConsumers();
    else engine::Log::Error("[ResourceConsumersManager] is null, make sure there is one in scene!");
    if (ResourcesPool* pools = ResourcesPool::Instance.Get()) pools->ClearAllPools();
    if (Inventory* inventory = Inventory::Instance.Get()) inventory->WipeInventoryData();
    // With the key gone, CheckpointsManager reads its default of 0 and the next level begins at
    // its first checkpoint.
    engine::Store::DeleteKey(SaveKeys::CheckpointIndex);
    engine::Store::DeleteKey(SaveKeys::LevelChestTaken);
}

}  // namespace game
