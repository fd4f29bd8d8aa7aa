#include "app/level_floor_check.h"

#include <limits>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/bonus/daily_bonus_area.h"
#include "game/flow/checkpoint.h"
#include "game/flow/checkpoints_manager.h"
#include "game/flow/level_floor.h"
#include "game/player/rigid_player_controller.h"

namespace app {

namespace {

// A spawn point stands this far above its ground at most (the player hovers on its spring).
constexpr float kSpawnReach = 4;

// The hidden ground a spawn point shows with: a box of the ground layers in the hidden part of
// its hierarchy (an area's ground not yet discovered), under it and within reach.
bool OverHiddenGround(const engine::SceneObject& spawn, engine::LayerMask ground, engine::vec3 at) {
    const engine::SceneObject* hidden = nullptr;
    for (const engine::SceneObject* o = &spawn; o; o = o->Parent())
        if (!o->ActiveSelf()) hidden = o;
    if (!hidden) return false;
    std::vector<engine::BoxCollider*> boxes;
    hidden->GetComponentsInChildren(boxes, true);
    for (const engine::BoxCollider* b : boxes) {
        if (b->IsTrigger() || !ground.Contains(b->sceneObject.Layer())) continue;
        engine::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (int i = 0; i < 8; ++i) {
            const engine::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            const engine::vec3 p = b->transform.TransformPoint(b->center + corner * b->size);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        if (at.x >= lo.x && at.x <= hi.x && at.z >= lo.z && at.z <= hi.z && at.y >= hi.y && at.y - hi.y <= kSpawnReach)
            return true;
    }
    return false;
}

void CheckSpawn(const game::LevelFloor& floor, engine::LayerMask ground, engine::vec3 at,
                const engine::SceneObject* spawn, const std::string& scene, const std::string& what,
                std::vector<LevelIssue>& issues) {
    const game::FloorBox& volume = floor.Volume();
    engine::RaycastHitInfo hit;
    if (!engine::Physics::Raycast(at + engine::vec3(0, 0.5f, 0), {0, -1, 0}, hit, kSpawnReach + 0.5f, ground) &&
        !(spawn && OverHiddenGround(*spawn, ground, at)))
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
    CheckSpawn(*floor, ground, player->transform.Position(), nullptr, scene, "the player's start", issues);
    // A checkpoint on ground not shown yet is reached only once that ground shows: it is judged
    // against the ground it shows with.
    if (const game::CheckpointsManager* manager = world.FindFirstOfType<game::CheckpointsManager>())
        for (size_t i = 0; i < manager->checkpoints.size(); ++i)
            if (const game::Checkpoint* c = manager->checkpoints[i].Get())
                CheckSpawn(*floor, ground, c->GetCheckpointPosition(), &c->sceneObject, scene,
                           "checkpoint " + std::to_string(i) + " (" + c->sceneObject.Path() + ")", issues);
    // A bonus area's portals and the spot it puts the player in are places to stand too.
    std::vector<game::DailyBonusArea*> areas;
    world.FindAllOfType(areas, true);
    for (const game::DailyBonusArea* area : areas) {
        const std::string path = area->sceneObject.Path();
        const std::pair<const char*, const engine::SceneObject*> spots[] = {
            {"spawn point", area->areaSpawnPoint.Get()},
            {"entrance", area->entranceGO.Get()},
            {"exit", area->exitGO.Get()}};
        for (const auto& [what, spot] : spots)
            if (spot)
                CheckSpawn(*floor, ground, spot->transform.Position(), nullptr, scene,
                           std::string("the bonus area's ") + what + " (" + path + ")", issues);
    }
}

}  // namespace app
