#pragma once
// The bot's travel: riding the dinosaur into what only its horn takes, getting off it, and
// taking stations and balloons where the next goal cannot be walked to. RouteGoal turns the
// planner's goal into the travel goal that must come first; the actions are the executor's
// (kActions in autoplay_executor.cpp).
#include <span>

#include "app/autoplay_executor.h"
#include "app/autoplay_planner.h"
#include "app/level_model.h"

namespace app {

// What to do before (or instead of) `planned`: get off the mount when the goal is no ride, walk
// to the mount for a ride, or take the first trip of the route to the goal's spot. `current` is
// the goal being worked on; a trip under way carries on. Links of `blocked` components are
// not taken.
Goal RouteGoal(const LevelSnapshot& level, Goal planned, const Goal& current,
               std::span<const engine::Component* const> blocked);

// The player sits on a mount now (the player's controls are the mount's then).
bool BotRides();

bool Riding(AutoplayExecutor& x, BotMemory& memory, double now);
bool Dismounting(AutoplayExecutor& x, BotMemory& memory, double now);
bool Travelling(AutoplayExecutor& x, BotMemory& memory, double now);

}  // namespace app
