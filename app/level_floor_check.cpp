#include "app/level_floor_check.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/flow/checkpoint.h"
#include "game/flow/checkpoints_manager.h"
#include "game/flow/level_floor.h"
#include "game/player/rigid_player_controller.h"

namespace app {

namespace {

// A spawn point stands this far above its ground at most (the player hovers on its spring).
constexpr float kSpawnReach = 4;

void CheckSpawn(const game::LevelFloor& floor, engine::LayerMask ground, engine::vec3 at,
                const std::string& scene, const std::string& what, std::vector<LevelIssue>& issues) {
    const game::FloorBox& volume = floor.Volume();
    engine::RaycastHitInfo hit;
    if (!engine::Physics::Raycast(at + engine::vec3(0, 0.5f, 0), {0, -1, 0}, hit, kSpawnReach + 0.5f, ground))
        issues.push_back({LevelIssue::Kind::Floor, scene, what,
                          "stands over no walkable ground: a player put back there falls again"});
    const bool over = at.x >= volume.min.x && at.x <= volume.max.x && at.z >= volume.min.z &&
                      at.z <= volume.max.z && at.y > volume.max.y;
    if (!over)
        issues.push_back({LevelIssue::Kind::Floor, scene, what, "is not above the level's floor"});
}

}  // namespace

void CheckFloor(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues) {
    game::RigidPlayerController* player = world.FindFirstOfType<game::RigidPlayerController>();
    if (!player) return;
    game::LevelFloor* floor = world.FindFirstOfType<game::LevelFloor>();
    if (!floor) {
        issues.push_back({LevelIssue::Kind::Floor, scene, "",
                          "has a player but no LevelFloor: a fall off the level would never end"});
        return;
    }
    if (!floor->Measured()) {
        issues.push_back({LevelIssue::Kind::Floor, scene, floor->sceneObject.Path(),
                          "did not measure the ground it lies under"});
        return;
    }
    const engine::LayerMask ground = player->groundLayers;
    CheckSpawn(*floor, ground, player->transform.Position(), scene, "the player's start", issues);
    if (const game::CheckpointsManager* manager = world.FindFirstOfType<game::CheckpointsManager>())
        for (size_t i = 0; i < manager->checkpoints.size(); ++i)
            if (const game::Checkpoint* c = manager->checkpoints[i].Get())
                CheckSpawn(*floor, ground, c->GetCheckpointPosition(), scene,
                           "checkpoint " + std::to_string(i) + " (" + c->sceneObject.Path() + ")", issues);
}

}  // namespace app
