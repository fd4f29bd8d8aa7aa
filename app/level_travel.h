#pragma once
// Travel and mounts as the bot and the level checker see them: the dinosaur mounts that can be
// ridden (and the resource objects that only their horns harvest, which become Horn sources),
// the trips of stations and balloons as links between places, and routes over those links.
#include <functional>
#include <span>
#include <string>

#include "app/level_model.h"

namespace game {
class DinoHornBreaker;
class DinoMount;
class FastTravelAirBalloon;
class FastTravelStation;
}  // namespace game

namespace app {

// Why the bot could not ride this mount to harvest with its horn; empty when it can: the
// dinosaur, its saddle, a mount point that calls Mount and a dismount point that calls Dismount,
// and a horn whose attack animation strikes (calls TriggerResourceSensor).
std::string MountFault(const game::DinoMount& mount, std::span<game::DinoHornBreaker* const> horns);

// Adds a row per mount; with a rideable one in the level, the resource objects the vacuum
// cannot take and a horn can touch become Horn sources, taken at any vacuum level.
void ReadMounts(std::span<game::DinoMount* const> mounts, std::span<game::DinoHornBreaker* const> horns,
                bool paths, LevelSnapshot& s);
// Adds a link per station target and per balloon.
void ReadTravelLinks(std::span<game::FastTravelStation* const> stations,
                     std::span<game::FastTravelAirBalloon* const> balloons, bool paths, LevelSnapshot& s);

// The ground under a point (a body, a volume's middle), so that a path from or to it starts on
// the surface there rather than on a higher one close by (a plateau beside the player).
engine::vec3 GroundUnder(engine::vec3 p);

// Whether one can walk from `from` to `to` over the baked walkable surface.
bool WalkableBetween(engine::vec3 from, engine::vec3 to);
using FootTest = std::function<bool(engine::vec3 from, engine::vec3 to)>;

// The way from `from` to `to`: on foot (`link` -1), or starting with the ready link `link` of
// the fewest links that get there (at most `maxLinks`); `found` false when nothing does.
// Links whose component is in `skipped` are left out.
struct Route {
    bool found = false;
    int link = -1;
    int links = 0;
};
Route FindRoute(const LevelSnapshot& s, engine::vec3 from, engine::vec3 to, const FootTest& foot,
                std::span<const engine::Component* const> skipped = {}, int maxLinks = 3);

}  // namespace app
