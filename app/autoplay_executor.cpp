/*
 * Carries out the current goal a frame at a time: Perform looks up the goal's kind in kActions,
 * and the action found there drives the keys and the pointer through the executor it is handed.
 * Walk is the motion most actions share; it keeps arrived and arrivedAt, by which they time their
 * work. SetGoal clears progress only when the goal's kind or target changes, so planning the same
 * goal again loses nothing. EnsureNavMesh and Rebake supply the surface that Walk finds its paths
 * on, and a new bake throws away the path found on the old one.
 */
#include "app/autoplay_executor.h"

#include <array>
#include <cstdio>
#include <vector>

#include "app/autoplay_cannons.h"
#include "app/autoplay_economy.h"
#include "app/autoplay_travel.h"
#include "app/level_travel.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"
#include "game/construction/resource_consumer.h"
#include "game/construction/resource_factory.h"
#include "game/inventory/inventory.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/requirements_quest.h"
#include "game/resources/resource.h"
#include "game/resources/resource_harvester.h"
#include "game/resources/resource_object.h"

namespace app {

namespace {

using engine::vec3;

// Seconds a path is followed before it is computed afresh, even if the spot has not moved.
constexpr double kRepathInterval = 1.0;
constexpr float kCornerReach = 0.35f;

// Distance over the ground; height is dropped, so a point straight above or below counts as 0
// away.
float Flat(vec3 a, vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

// Without an inventory or a kind the answer is 0, so callers may pass a null resource.
int HeldNow(const game::Resource* kind) {
    const game::Inventory* inv = game::Inventory::Instance.Get();
    return inv && kind ? inv->GetResourceAmount(kind) : 0;
}

std::string Named(const engine::Component& c) {
    return "'" + c.sceneObject.name + "'";
}

// ---------------------------------------------------------------------------------------------
// The actions, one per goal kind. Each runs every frame while its goal stands and returns true
// when the bot should look at the level again at once.

using Action = bool (*)(AutoplayExecutor&, BotMemory&, double now);

bool Walking(AutoplayExecutor& x, BotMemory&, double) {
    x.Walk();
    return false;
}

bool Standing(AutoplayExecutor& x, BotMemory&, double) {
    x.Release();
    return false;
}

// Ends at once when the target is gone or depleted. Otherwise the bot stays by it, and Walk still
// runs after arrival to bring it back if it is pushed off.
bool Harvesting(AutoplayExecutor& x, BotMemory& memory, double now) {
    const Goal& goal = x.Current();
    bool replan = false;
    if (x.Arrived()) {
        auto* r = dynamic_cast<game::ResourceObject*>(goal.what.Get());
        if (!r || r->IsDepleted()) return true;
        // Standing by it without it coming into range or giving anything: try another one.
        const game::ResourceHarvester* h = game::ResourceHarvester::Instance.Get();
        // Out of the harvester's range, the object gets 4 seconds after arrival; in range but
        // still not depleted, it gets 15. Without a harvester only the 15 second limit applies.
        // The block of 20 seconds makes the next plan pick something else.
        if ((now - x.ArrivedAt() > 4 && h && !h->IsInRange(r)) || now - x.ArrivedAt() > 15) {
            memory.Block(r, now + 20);
            replan = true;
        }
    } else {
        replan = x.GiveUpUnreached(memory, 25, 30);
    }
    x.Walk();
    return replan;
}

// Nothing is handed over by this code: the bot only has to stand at the spot, and gets 40 seconds
// to reach it.
bool Delivering(AutoplayExecutor& x, BotMemory& memory, double now) {
    const Goal& goal = x.Current();
    const bool replan = x.GiveUpUnreached(memory, 40, 20);
    if (x.Arrived() && now - x.ArrivedAt() > 2) {
        // Everything is handed over but the run has ended before completing it: a new visit
        // finishes it, so step out and back in.
        auto* c = dynamic_cast<game::ResourceConsumer*>(goal.what.Get());
        auto* q = dynamic_cast<game::RequirementsQuest*>(goal.what.Get());
        const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
        if (player && ((c && !c->IsConsuming()) || (q && !q->IsConsuming()))) {
            // Out means straight away from the spot, along the ground. Within 0.05 of it there is
            // no usable direction, and normalizing a zero vector would give NaN, so -z is taken.
            // StepOut also clears the arrival, so another step out needs a new arrival and 2 more
            // seconds.
            const vec3 away = player->transform.Position() - goal.spot;
            x.StepOut(glm::length(vec3(away.x, 0, away.z)) > 0.05f ? glm::normalize(vec3(away.x, 0, away.z))
                                                                   : vec3(0, 0, -1),
                      0.8);
        }
    }
    x.Walk();
    return replan;
}

// The factory's price button, pressed and released as a finger would, one frame each.
void TapFactory(AutoplayExecutor& x, game::ResourceFactory& f) {
    const Goal& goal = x.Current();
    AutoplayExecutor::ActionState& tap = x.State();  // phase: 0 idle, 1 pressed, 2 released
    // The press went out in an earlier frame; releasing in that same frame could hide the tap from
    // the UI.
    if (tap.phase == 1) {
        x.Keys().PointerUp();
        tap.phase = 2;
        return;
    }
    // The frame after the release shows whether the tap paid: with 12 held at the press and 9 now,
    // it reports 3 paid and clears the count of failed tries. An unchanged amount leaves tries
    // standing.
    if (tap.phase == 2) {
        tap.phase = 0;
        if (HeldNow(goal.resource) < tap.count) {
            Say("paid " + Named(f) + " " + std::to_string(tap.count - HeldNow(goal.resource)) + " " +
                KindName(goal.resource));
            tap.tries = 0;
        }
        return;
    }
    engine::UISystem* ui = engine::UISystem::Instance();
    std::vector<engine::UIButton*> buttons;
    f.sceneObject.GetComponentsInChildren(buttons);
    for (engine::UIButton* b : buttons) {
        if (!b->IsActiveAndEnabled() || !b->IsInteractable()) continue;
        auto* rect = b->sceneObject.GetComponent<engine::RectTransform>();
        if (!rect) continue;
        const engine::vec2 at = rect->ScreenRect().Center();
        if (!ui || !rect->ContainsScreenPoint(at)) continue;
        // The amount must be noted before the press, as the payment is measured against it. Only
        // the first usable button is tapped.
        tap.count = HeldNow(goal.resource);
        x.Keys().PointerDown(at);
        tap.phase = 1;
        ++tap.tries;
        return;
    }
}

bool Paying(AutoplayExecutor& x, BotMemory&, double) {
    if (!x.Arrived()) {
        x.Walk();
        return false;
    }
    x.Release();
    auto* f = dynamic_cast<game::ResourceFactory*>(x.Current().what.Get());
    if (!f || !x.Current().resource) return false;
    TapFactory(x, *f);
    AutoplayExecutor::ActionState& tap = x.State();
    // Falls through after the seventh tap in a row that paid nothing, and only in phase 0, when
    // that tap has been released and its result read.
    if (tap.tries <= 6 || tap.phase != 0) return false;
    // The button cannot be reached on screen: pay the way the button does.
    const game::Resource* kind = x.Current().resource;
    // Taken before paying so that the message gives what really left the inventory.
    const int before = HeldNow(kind);
    f->ProvideResource();
    Say("paid " + Named(*f) + " " + std::to_string(before - HeldNow(kind)) + " " + KindName(kind) +
        " (its button was not on screen)");
    tap.tries = 0;
    return true;
}

bool Stepping(AutoplayExecutor& x, BotMemory& memory, double now) {
    if (x.Arrived() && now - x.ArrivedAt() > 0.3) {
        // On the pad: step off so the next visit counts again, and let the plan pick up the drop.
        memory.Block(x.Current().what.Get(), now + 4);
        // Dropping sets the kind to None, so a later goal on this same pad counts as new in
        // SetGoal and its arrival is timed afresh.
        x.Drop();
        return true;
    }
    x.Walk();
    return false;
}

// Indexed by GoalKind. A kind without a line here stays a null pointer, which Perform would call
// unchecked, so each new kind needs its entry.
constexpr std::array<Action, kGoalKinds> kActions = [] {
    std::array<Action, kGoalKinds> a{};
    a[static_cast<size_t>(GoalKind::None)] = Standing;
    a[static_cast<size_t>(GoalKind::Harvest)] = Harvesting;
    a[static_cast<size_t>(GoalKind::Deliver)] = Delivering;
    a[static_cast<size_t>(GoalKind::Pay)] = Paying;
    a[static_cast<size_t>(GoalKind::Step)] = Stepping;
    a[static_cast<size_t>(GoalKind::Wait)] = Walking;
    a[static_cast<size_t>(GoalKind::LevelEnd)] = Walking;
    a[static_cast<size_t>(GoalKind::Claim)] = Claiming;
    a[static_cast<size_t>(GoalKind::Trade)] = Trading;
    a[static_cast<size_t>(GoalKind::Visit)] = Visiting;
    a[static_cast<size_t>(GoalKind::BuyHat)] = BuyingHat;
    a[static_cast<size_t>(GoalKind::Cannon)] = PlayingRound;
    a[static_cast<size_t>(GoalKind::Turn)] = Turning;
    a[static_cast<size_t>(GoalKind::Solve)] = Solving;
    a[static_cast<size_t>(GoalKind::Ride)] = Riding;
    a[static_cast<size_t>(GoalKind::Dismount)] = Dismounting;
    a[static_cast<size_t>(GoalKind::Travel)] = Travelling;
    return a;
}();

}  // namespace

void Say(const std::string& text) {
    std::printf("autoplay: %.1f s: %s\n", engine::Time::Now(), text.c_str());
    // Flushed so that progress shows at once even when the output goes to a pipe or file.
    std::fflush(stdout);
}

void AutoplayExecutor::Reset() {
    goal = Goal{};
    state = {};
    path.Clear();
    rides.Reset();
    ownSurface.Reset();
    // Long enough ago that neither time test in EnsureNavMesh holds back the new scene's first
    // bake.
    lastBake = -100;
    // Otherwise a scene loaded again with equal geometry could match the old record and go without
    // its bake.
    bakedGeometry.Clear();
    steer.Release();
}

void AutoplayExecutor::EnsureNavMesh(double sceneStart) {
    // Finished once a mesh stands and the last bake is later than the scene's start. Until then it
    // tries at most every 2 seconds: after a try at 12.0, calls return early until 14.0.
    if ((engine::NavMesh::IsBuilt() && lastBake > sceneStart) || lastBake > engine::Time::Now() - 2) return;
    std::vector<engine::NavMeshSurface*> surfaces;
    engine::World::Instance().FindAllOfType(surfaces);
    if (surfaces.empty() && !ownSurface.Get()) {
        // The level brings no walkable surface: bake one from what the player can stand on.
        engine::SceneObject& o = engine::World::Instance().CreateObject("Autoplay Walkable Surface");
        auto* s = o.AddComponent<engine::NavMeshSurface>();
        if (auto* player = game::RigidPlayerController::Instance.Get()) s->layerMask = player->groundLayers;
        s->agentRadius = 0.4f;
        s->agentHeight = 1.6f;
        s->agentMaxClimb = 0.45f;
        ownSurface = s;
    }
    Rebake();
}

void AutoplayExecutor::Rebake() {
    // Set before the early returns, so it marks the last attempt, and the waiting times count from
    // there even if nothing was baked.
    lastBake = engine::Time::Now();
    // Baking is the dear part: skip it when the walkable geometry is what was baked last.
    engine::NavSystem* nav = engine::NavSystem::Instance();
    engine::NavMeshSurface* surface = nav ? nav->ActiveSurface() : nullptr;
    if (!surface) return;
    engine::NavGatherOptions options;
    options.layers = surface->layerMask.bits;
    options.root = surface->collectChildrenOnly ? &surface->sceneObject : nullptr;
    engine::NavGeometry geometry;
    engine::GatherNavGeometry(engine::World::Instance(), options, geometry);
    // Equal geometry is no reason to skip while no mesh is built.
    if (engine::NavMesh::IsBuilt() && geometry.vertices == bakedGeometry.vertices &&
        geometry.triangles == bakedGeometry.triangles && geometry.walkable == bakedGeometry.walkable)
        return;
    bakedGeometry = std::move(geometry);
    surface->Bake();
    // The corners belong to the old mesh; the old pathTime makes Walk ask for a new path.
    path.Clear();
    pathTime = -100;
}

void AutoplayExecutor::SetGoal(Goal g) {
    // Two goals of one kind that both have no target count as the same goal.
    if (g.kind != goal.kind || g.what.Get() != goal.what.Get()) {
        path.Clear();
        pathTime = -100;
        arrived = false;
        goalStart = engine::Time::Now();
        state = {};
    }
    // Stored even when the goal carries on, so that Walk follows a spot that has moved.
    goal = std::move(g);
}

bool AutoplayExecutor::Perform(BotMemory& memory) {
    if (goal.kind == GoalKind::None || !goal.go) {
        steer.Release();
        return false;
    }
    return kActions[static_cast<size_t>(goal.kind)](*this, memory, engine::Time::Now());
}

// With 25 and 30, a goal set at 100 is given up just after 125 and blocked until about 155. The
// time runs from SetGoal; losing the arrival later does not restart it.
bool AutoplayExecutor::GiveUpUnreached(BotMemory& memory, double within, double blockFor) {
    const double now = engine::Time::Now();
    if (arrived || now - goalStart <= within) return false;
    memory.Block(goal.what.Get(), now + blockFor);
    return true;
}

void AutoplayExecutor::StepOut(vec3 direction, double seconds) {
    const double now = engine::Time::Now();
    unstickDir = direction;
    unstickUntil = now + seconds;
    arrived = false;
    lastPlaceTime = now;
}

// The order matters: a lift ride comes before all else, then a sidestep under way, then the check
// for being stuck, then arrival, and only then the path. The lift logic sees the status of the
// path found in an earlier frame.
void AutoplayExecutor::Walk() {
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    if (!player) return;
    const double now = engine::Time::Now();
    const vec3 here = player->transform.Position();

    // The spot is on another floor: a lift may take the bot there (autoplay_devices.h).
    switch (rides.Steer(*this, here, goal.spot, path.status)) {
        // Standing still on a lift must not count as being stuck, so the place and its time are
        // kept fresh.
        case RideStep::Riding:
            lastPlace = here;
            lastPlaceTime = now;
            arrived = false;
            return;
        case RideStep::Done:
            path.Clear();
            pathTime = -100;
            break;
        case RideStep::None: break;
    }

    // Pushed against something for a while: sidestep, then look for a new way.
    if (now < unstickUntil) {
        steer.Toward(unstickDir);
        return;
    }
    // Stuck means not getting more than 0.5 from the marked place for 2.5 seconds while not yet
    // arrived.
    if (Flat(here, lastPlace) > 0.5f) {
        lastPlace = here;
        lastPlaceTime = now;
    } else if (now - lastPlaceTime > 2.5 && !arrived) {
        lastPlace = here;
        lastPlaceTime = now;
        const vec3 to = goal.spot - here;
        // A quarter turn from the way to the spot: (3, 0, 4) gives (-0.8, 0, 0.6). The next line
        // flips it in odd seconds, so repeated tries can go to either side.
        unstickDir = glm::length(vec3(to.x, 0, to.z)) > 1e-3f ? glm::normalize(vec3(-to.z, 0, to.x)) : vec3(1, 0, 0);
        if ((static_cast<int>(now) & 1) != 0) unstickDir = -unstickDir;
        unstickUntil = now + 0.6;
        if (now - lastBake > 5) Rebake();
        path.Clear();
        pathTime = -100;
        return;
    }

    const float dist = Flat(here, goal.spot);
    // arrivedAt is set only on the first frame, so the actions measure the whole stay. Leaving
    // takes 0.6 more than arriving: with arrive at 0.5, the bot walks again only beyond 1.1, which
    // stops it from jittering at the edge.
    if (dist <= goal.arrive) {
        if (!arrived) arrivedAt = now;
        arrived = true;
        steer.Release();
        return;
    }
    // Drifted off the spot (pushed, or the spot moved): walk again.
    if (arrived && dist > goal.arrive + 0.6f) arrived = false;
    if (arrived) {
        steer.Release();
        return;
    }

    if (engine::NavMesh::IsBuilt() &&
        (now - pathTime > kRepathInterval || Flat(pathGoal, goal.spot) > 0.3f || path.corners.empty())) {
        pathTime = now;
        pathGoal = goal.spot;
        // Aims for the second corner first; a path with fewer than two leads straight to the spot.
        corner = 1;
        // From the ground under the player: its middle may be nearer a plateau's top beside it.
        if (!engine::NavMesh::CalculatePath(GroundUnder(here), goal.spot, path)) path.Clear();
    }
    // Follow the corners; past the last one (or with no path) head straight for the spot.
    while (corner < path.corners.size() && Flat(here, path.corners[corner]) < kCornerReach) ++corner;
    vec3 aim = goal.spot;
    if (corner < path.corners.size()) aim = path.corners[corner];
    steer.Toward(aim - here);
}

}  // namespace app
