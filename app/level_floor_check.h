#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"

namespace engine {
class World;
}

namespace app {

// A level with a player has a floor under it, and every place the floor puts a fallen player
// back (the player's start, each checkpoint's spawn point) stands on walkable ground above the
// floor: otherwise a fall would never end, or would start again at once. Runs while the level's
// world stands, once the floor has measured the ground.
void CheckFloor(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
