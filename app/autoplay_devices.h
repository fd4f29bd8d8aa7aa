#pragma once
// The bot and the level's devices: capstans it walks round for what they drop (a Handle source),
// order puzzles it solves from the level's data before it leaves the level (a Puzzle row), and
// lifts it rides to reach a spot on another floor of the walkable surface.
#include <span>
#include <vector>

#include "app/autoplay_planner.h"
#include "app/level_model.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh.h"

namespace engine {
class Component;
}  // namespace engine

namespace game {
class CustomTrigger;
class Elevator;
class InteractiveRotationResourceSpawner;
class MovablePlatform;
class OrderPuzzleManager;
class OrderPuzzlePiece;
}  // namespace game

namespace app {

class AutoplayExecutor;
class BotMemory;

// Reading: the components the level reader lists for the devices' rows.
struct DeviceLists {
    const std::vector<game::InteractiveRotationResourceSpawner*>& spawners;
    const std::vector<game::OrderPuzzleManager*>& puzzles;
    const std::vector<game::OrderPuzzlePiece*>& pieces;
    const std::vector<game::CustomTrigger*>& triggers;
    const std::vector<game::MovablePlatform*>& platforms;
    const std::vector<game::Elevator*>& elevators;
};
// What the last looks found of the walks from sources to the player through gates: a walk is
// a path query and a ray per corner, too dear for every source at every look, so a verdict
// stands while its source and the player (within a dozen metres) stay where they were, the
// walkable surface is the same, and for two seconds at most.
struct GateMemo {
    struct Verdict {
        const engine::Component* source = nullptr;
        engine::vec3 point{0};
        engine::vec3 player{0};
        double at = 0;
        bool blocked = false;
    };
    std::vector<Verdict> verdicts;
    size_t gates = 0;      // how many gates there were
    uint64_t surface = 0;  // the walkable surface the verdicts were reached on
};
// Adds a Handle source per capstan spawner and a Puzzle row per order puzzle, and takes out of
// play every source the walk to which runs into a closed gate (a reward the bot has not opened).
// With `memo`, verdicts of earlier looks are kept while they hold.
void ReadDevices(const DeviceLists& lists, bool paths, LevelSnapshot& s, GateMemo* memo = nullptr);
// Where a piece is stepped on: the middle of the trigger volume bound to its Triggered (on its
// own object, or any in the level); false when none is.
bool PieceSpot(const game::OrderPuzzlePiece& piece, std::span<game::CustomTrigger* const> triggers,
               engine::vec3& spot, bool* open = nullptr);

// Planning.
// The nearest open puzzle not yet solved and not blocked, once no open delivery point is being
// worked for: puzzles open ways and rewards, tried before the level is left.
const Puzzle* NextPuzzle(const LevelSnapshot& s, std::span<const engine::Component* const> blocked);
Goal SolveGoal(const Puzzle& puzzle);
// Where to stand to start turning a capstan: just outside its bars, on the player's side.
engine::vec3 HandleSpot(const LevelSnapshot& s, const Source& handle);

// Acting: the actions of GoalKind::Turn and GoalKind::Solve (kActions, autoplay_executor.cpp).
bool Turning(AutoplayExecutor& x, BotMemory& memory, double now);
bool Solving(AutoplayExecutor& x, BotMemory& memory, double now);

// Riding a lift on the way: while the walk's path to its spot only reaches part of the way and a
// lift runs from this floor to the spot's, the bot boards it (calling it first when it is away,
// with the station's button), rides and gets off at the other station.
enum class RideStep : uint8_t {
    None,    // no ride: walk on as usual
    Riding,  // the ride steers this frame
    Done,    // just got off: find a new path from here
};

class ElevatorRides {
public:
    RideStep Steer(AutoplayExecutor& x, engine::vec3 here, engine::vec3 spot, engine::NavPathStatus status);
    void Reset();
    bool Active() const { return riding.Get() != nullptr; }

private:
    game::Elevator* Choose(engine::vec3 here, engine::vec3 spot);
    void WalkTowards(AutoplayExecutor& x, engine::vec3 here, engine::vec3 to);
    bool PressCall(AutoplayExecutor& x, engine::vec3 here);

    engine::Ref<engine::Component> riding;  // the Elevator
    engine::Ref<engine::Component> from;    // the station it is boarded at
    engine::Ref<engine::Component> blocked;
    double blockedUntil = 0;
    double started = 0;
    double nextChoice = 0;
    double pathTime = -100;
    engine::vec3 pathTo{0};
    engine::NavMeshPath path;
    size_t corner = 0;
    int tapPhase = 0;  // 0 idle, 1 pressed
    int taps = 0;
    bool aboard = false;
};

}  // namespace app
