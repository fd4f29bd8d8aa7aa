#pragma once
// The cannon rounds, as the bot plays them and the level checker judges them: each round with the
// cannon whose taking starts it and the seat that takes the player there (found through the
// level's own event bindings), and the bot's part once seated: aim at the nearest target that is
// up, by dragging as a finger would, and let the cannon fire.
#include <vector>

#include "app/autoplay_planner.h"
#include "app/level_model.h"
#include "engine/core/math.h"

namespace game {
class CannonBase;
class CannonTarget;
class CannonTargetsManager;
class CustomTrigger;
class SnowShootingQuest;
}  // namespace game

namespace app {

class AutoplayExecutor;

// Adds a Round row for every round and a Tickets row for every tickets counter, and a Round
// delivery point for each round whose win the level listens to (what it opens is what the bot
// plays it for) or whose hits feed a counter; that point is complete once the round is won and
// its counters are collected.
void ReadCannonRounds(const std::vector<game::CannonTargetsManager*>& rounds,
                      const std::vector<game::CannonBase*>& cannons,
                      const std::vector<game::CustomTrigger*>& triggers,
                      const std::vector<game::SnowShootingQuest*>& counters, bool paths, LevelSnapshot& s);

// The most tickets one round of `round` gives `counter`: a ticket for each call on the hits of
// the targets that feed it (a round ends at its goal, so it takes only so many hits) and on the
// round's win; -1 when a feeding target scores nothing and the hits have no bound.
int TicketsPerRound(const game::CannonTargetsManager& round, const game::SnowShootingQuest& counter);

// Won, and every counter its hits or its win feed collected: nothing more to play it for.
bool RoundDone(const game::CannonTargetsManager& round);

// The planner's goal for a Round point: take its cannon and win.
Goal RoundGoal(const LevelSnapshot& s, const DeliveryPoint& point, Goal g);

// The direction that lands a ball launched at `speed` from `from` on `to` under the project's
// gravity, on the low arc; the straight line when `straight` or when `to` is out of reach.
engine::vec3 AimDirection(engine::vec3 from, engine::vec3 to, float speed, bool straight);

// The round's target that takes hits now nearest to `from`, and the point to aim at (leading
// one that walks); null when none is up.
game::CannonTarget* NearestTargetUp(const game::CannonTargetsManager& round, engine::vec3 from, float speed,
                                    engine::vec3& aim);

// The barrel's pitch and yaw (degrees, as the cannon reads them) that point its muzzle along
// `direction`.
engine::vec2 BarrelAnglesFor(const game::CannonBase& cannon, engine::vec3 direction);

// The executor's action for GoalKind::Cannon.
bool PlayingRound(AutoplayExecutor& x, BotMemory& memory, double now);

}  // namespace app
