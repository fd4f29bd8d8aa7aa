#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"

namespace engine {
class World;
}

namespace app {

// Judges what guides the player, while the scene's world stands: every hint has a target and a
// subject for its trigger and is listed by a hints manager with an arrow; the intro's timeline
// reaches every object it names and hands over to the tutorial; the tutorial's and the first
// level's boats can sail and the tutorial's character can walk to its boat.
void CheckGuidance(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
