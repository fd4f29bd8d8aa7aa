/*
 * Turns a showing map or an input-blocking cutscene into the snapshot's `watching` text, which
 * makes the planner wait in place.
 */
#include "app/autoplay_scenery.h"

#include "engine/core/scene_object.h"
#include "game/cinematics/cutscene.h"
#include "game/map/game_map.h"

namespace app {

void ReadScenery(const std::vector<game::GameMap*>& maps, const std::vector<game::Cutscene*>& cutscenes,
                 LevelSnapshot& s) {
    for (const game::GameMap* map : maps)
        if (map->IsShowing()) {
            s.watching = "watching the map until it ends the level";
            return;
        }
    // Cutscenes that leave player input on are passed over, so the bot keeps playing through them.
    for (const game::Cutscene* cutscene : cutscenes)
        if (cutscene->IsPlaying() && cutscene->disablePlayerInput) {
            s.watching = "watching the cutscene '" + cutscene->sceneObject.name + "'";
            return;
        }
}

}  // namespace app
