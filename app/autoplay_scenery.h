#pragma once
// The bot and the level's presentation: while the end-of-level map plays or a cutscene holds the
// camera, there is nothing to do but wait; the map ends the level by itself.
#include <vector>

#include "app/level_model.h"

namespace game {
class Cutscene;
class GameMap;
}  // namespace game

namespace app {

// Sets the snapshot's `watching` line when a map or a cutscene is playing.
void ReadScenery(const std::vector<game::GameMap*>& maps, const std::vector<game::Cutscene*>& cutscenes,
                 LevelSnapshot& s);

}  // namespace app
