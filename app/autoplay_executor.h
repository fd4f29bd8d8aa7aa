#pragma once
// Carries out the planner's goal with the movement keys and a finger: walks the walkable surface
// to the goal's spot (baking it from what stands, and again once the level has grown), sidesteps
// when pushed against something, and runs the action of the goal's kind every frame. The actions
// are the table kActions in autoplay_executor.cpp; autoplay_planner.h says how to add one.
#include <string>

#include "app/autoplay_devices.h"
#include "app/autoplay_planner.h"
#include "app/key_steering.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"

namespace engine {
class Component;
}  // namespace engine

namespace app {

// One progress line: "autoplay: <game time> s: <text>".
void Say(const std::string& text);

class AutoplayExecutor {
public:
    explicit AutoplayExecutor(engine::ScriptedInput& keys) : keys(keys), steer(keys) {}

    // A new scene: forget the goal, the path and the walkable surface.
    void Reset();
    // Bakes the walkable surface once the scene's starts have run (areas hide their grounds
    // then); a level's own early bake may have seen more.
    void EnsureNavMesh(double sceneStart);
    // Bakes again unless the walkable geometry is what was baked last.
    void Rebake();

    // A goal of another kind, or on another thing, starts afresh; the same one carries on.
    void SetGoal(Goal goal);
    const Goal& Current() const { return goal; }
    void Release() { steer.Release(); }
    // One frame of work on the goal; true when the bot should look at the level again now.
    bool Perform(BotMemory& memory);

    // What the actions use.
    struct ActionState {  // cleared with every new goal
        int phase = 0;
        int tries = 0;
        int count = 0;
        double since = 0;  // when the current phase began
    };
    ActionState& State() { return state; }
    bool Arrived() const { return arrived; }
    double ArrivedAt() const { return arrivedAt; }
    double GoalStart() const { return goalStart; }
    // Walks on towards the spot, or stands once there.
    void Walk();
    // Not there `within` seconds after the goal was set: blocks what it works on for `blockFor`
    // seconds and returns true, so that the bot looks for something else.
    bool GiveUpUnreached(BotMemory& memory, double within, double blockFor);
    // Walks `direction` for `seconds` before heading for the spot again.
    void StepOut(engine::vec3 direction, double seconds);
    // Done with the goal: stand until the next look.
    void Drop() { goal.kind = GoalKind::None; }
    engine::ScriptedInput& Keys() { return keys; }
    KeySteering& Steer() { return steer; }

private:
    engine::ScriptedInput& keys;
    KeySteering steer;
    Goal goal;
    ActionState state;
    double goalStart = 0;

    ElevatorRides rides;
    engine::Ref<engine::Component> ownSurface;
    double lastBake = -100;
    engine::NavGeometry bakedGeometry;  // what the last bake was made from
    engine::NavMeshPath path;
    size_t corner = 0;
    double pathTime = -100;
    engine::vec3 pathGoal{0};
    bool arrived = false;
    double arrivedAt = 0;
    engine::vec3 lastPlace{0};
    double lastPlaceTime = 0;
    double unstickUntil = 0;
    engine::vec3 unstickDir{0};
};

}  // namespace app
