#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"
#include "app/level_model.h"

namespace app {

// What the level's traders ask: each one's price can be had at the vacuum level `reach` the level
// reaches without counting what that trader itself hands out, and what it hands out is kept by
// the level's inventory (a price the level cannot give at all is CheckRequirements' to report).
// Adds one Requirement issue of `scene` per fault.
void CheckEconomy(const LevelSnapshot& level, const std::string& scene, int reach,
                  std::vector<LevelIssue>& issues);

}  // namespace app
