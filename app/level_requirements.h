#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"
#include "app/level_model.h"

namespace app {

// Whether every delivery point's needs can be met by its level: climbs the vacuum upgrades the
// level's shops sell (one each, from the first vacuum) while each price can be gathered below it,
// then checks every need at the
// level reached, and that what does not restock is enough for everyone who asks for it. Adds
// one Requirement issue of `scene` per need that cannot be met; returns the vacuum level reached.
int CheckRequirements(const LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues);

// What the requirement check saw, for the report: "9 consumers, 51 sources, vacuum reaches level 3".
std::string RequirementSummary(const LevelSnapshot& level, int reach);

}  // namespace app
