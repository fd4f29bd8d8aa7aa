#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"

namespace engine {
class World;
}

namespace app {

// The level's presentation: every end-of-level map has the pieces it plays (its level trigger,
// panel, path, icon and next landmark) and a level end that shows it; every cutscene has its
// camera; every fadeble object has something to fade; the camera's volume has its trigger.
void CheckScenery(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
