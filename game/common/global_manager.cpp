/*
 * Puts the global manager into the world ahead of the first scene. SpawnBeforeFirstScene registers
 * SpawnGlobalManager, which instantiates the template, and OnCreate of the new copy then claims
 * `Instance`.
 */
#include "game/common/global_manager.h"

#include "engine/app/startup.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

void GlobalManager::Describe(engine::TypeBuilder<GlobalManager>&) {}

void GlobalManager::SpawnGlobalManager() {
    const engine::Template* t = engine::AssetDatabase::Instance().LoadTemplate("GlobalManager");
    if (!t) {
        engine::Log::Error(
            "GlobalManager template is missing; check that assets/templates/GlobalManager.json "
            "exists. The game runs without a global manager.");
        return;
    }
    engine::Instantiate(t);
}

void GlobalManager::OnCreate() {
    // A further copy removes its own object and returns early, so it neither replaces the holder
    // nor gets kept across loads.
    if (Instance && Instance.Get() != this) {
        GetWorld().Destroy(&sceneObject);
        return;
    }
    Instance = this;
    GetWorld().KeepAcrossLoads(sceneObject.Root());
}

void GlobalManager::SpawnBeforeFirstScene() {
    engine::RegisterBeforeSceneLoad(&GlobalManager::SpawnGlobalManager);
}

}  // namespace game
