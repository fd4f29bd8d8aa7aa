#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"

namespace engine {
class World;
}

namespace app {

// How near a walkable point a waiting point or patrol point must be to count as on the surface:
// metres across, and metres in all.
inline constexpr float kPlacementAcross = 0.5f;
inline constexpr float kPlacementReach = 1.0f;

// Judges the creatures of the scene standing in `world` on its walkable surface: every waiting
// point and patrol point lies on it, every radial zone's centre has a walkable point within its
// search distance, and every creature with a waiting point can walk there. Each fault is a
// Placement issue of `scene` naming the object.
void CheckCreaturePlacement(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
