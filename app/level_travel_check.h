#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"
#include "app/level_model.h"

namespace engine {
class World;
}  // namespace engine

namespace app {

// Judges, while the scene's world stands, what the level needs of its stations, balloons, mounts
// and tracks: each is usable as placed; every trip can be reached from the player's start and
// leaves the player where a way leads back (on foot or by further trips); and the objects that
// only a horn takes stay sources (Horn rows of `level`) only where a rideable mount can walk to
// them from a mount point the player reaches. Each fault found is a LevelIssue of kind Travel.
void CheckTravel(engine::World& world, LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
