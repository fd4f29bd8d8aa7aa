#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"
#include "app/level_model.h"

namespace app {

// Rounds that can never be won: no targets, or a goal above what their targets can score; and a
// round the level needs won that no cannon seat starts, which the bot could never play; and a
// tickets counter that no round feeds, that asks for no tickets, or for more than one round of
// its gallery gives (the player should not have to win the same round again for its tickets).
void CheckRounds(const LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues);

}  // namespace app
