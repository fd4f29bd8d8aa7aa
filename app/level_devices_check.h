#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"

namespace engine {
class World;
}  // namespace engine

namespace app {

// Whether the level's devices can be worked, judged in its live world: every order puzzle has a
// solution the player can step through, every ray receiver can get the rays it needs from the
// emitters as they can be turned, every ice tile slides onto ground, and every capstan, lift and
// bridge has what it needs to be used. Adds one Device issue of `scene` per fault.
void CheckDevices(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
