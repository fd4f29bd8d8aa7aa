#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"

namespace engine {
class World;
}

namespace app {

// A level whose end wipes its saved progress (a LevelTrigger) holds the registries the wipe
// resets, so the end logs no error and leaves nothing of the level behind.
void CheckLevelEnd(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
