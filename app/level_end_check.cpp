/*
 * Adds at most one LevelEnd issue, for a world that holds a LevelTrigger but lacks a registry its
 * end resets; a world with no trigger passes.
 */
#include "app/level_end_check.h"

#include "engine/core/world.h"
#include "game/construction/resource_consumers_manager.h"
#include "game/flow/level_trigger.h"
#include "game/quests/quests_manager.h"

namespace app {

void CheckLevelEnd(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues) {
    const game::LevelTrigger* end = world.FindFirstOfType<game::LevelTrigger>(true);
    if (!end) return;
    // Each absent name brings its own leading space, so one issue can list both after the colon.
    std::string missing;
    if (!world.FindFirstOfType<game::QuestsManager>()) missing += " QuestsManager";
    if (!world.FindFirstOfType<game::ResourceConsumersManager>()) missing += " ResourceConsumersManager";
    if (!missing.empty())
        issues.push_back({LevelIssue::Kind::LevelEnd, scene, end->sceneObject.Path(),
                          "the level's end wipes registries the level does not hold:" + missing});
}

}  // namespace app
