#include "app/autoplay_travel.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "app/level_travel.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"
#include "game/devices/platforms.h"
#include "game/mounts/dino_controller.h"
#include "game/mounts/dino_mount.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource_object.h"
#include "game/travel/fast_travel_air_balloon.h"
#include "game/travel/fast_travel_button.h"
#include "game/travel/fast_travel_station.h"

namespace app {

namespace {

using engine::vec3;

constexpr int kTapsBeforeClicking = 6;
constexpr double kLookAtOverview = 1.2;  // seconds

float Flat(vec3 a, vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

// A balloon's basket is walled but for its door (at the basket's front, +Z).
bool InBasket(const game::FastTravelAirBalloon& balloon, vec3 player) {
    const vec3 local = balloon.transform.InverseTransformPoint(player);
    return std::abs(local.x) < 1.3f && std::abs(local.z) < 1.3f && local.y > -1.0f && local.y < 3.0f;
}

vec3 DoorFront(const game::FastTravelAirBalloon& balloon, float distance = 2.4f) {
    return balloon.transform.TransformPoint(vec3(0, 1.1f, distance));
}

// Walk up to the door first, then in.
vec3 BalloonSpot(const game::FastTravelAirBalloon& balloon, vec3 entry, vec3 player) {
    const vec3 local = balloon.transform.InverseTransformPoint(player);
    const bool linedUp = std::abs(local.x) < 0.45f && local.z > 0 && local.z < 3.0f;
    return InBasket(balloon, player) || linedUp ? entry : DoorFront(balloon);
}

vec3 PlayerPosition() {
    const auto* p = game::RigidPlayerController::Instance.Get();
    return p ? p->transform.Position() : vec3(0);
}

// Landed and still in the basket or just before its door: the trip is not over until the
// player is clear of it, since the walkable surface knows nothing of the basket's walls.
bool LeavingBasket(const game::FastTravelAirBalloon& b, vec3 here) {
    if (InBasket(b, here)) return true;
    const engine::SceneObject* arrival = b.arrivalPoint.Get();
    const bool landed = arrival && glm::distance(arrival->transform.Position(), b.transform.Position()) < 0.01f;
    const vec3 local = b.transform.InverseTransformPoint(here);
    return landed && local.z > 0 && local.z < 3.0f && std::abs(local.x) < 1.3f;
}

// On a trip: choosing at a station, or flying, or not yet clear of the basket.
bool TripUnderWay(const Goal& g) {
    if (g.kind != GoalKind::Travel) return false;
    if (const auto* b = dynamic_cast<const game::FastTravelAirBalloon*>(g.what.Get()))
        return b->IsTravelling() || LeavingBasket(*b, PlayerPosition());
    if (const auto* s = dynamic_cast<const game::FastTravelStation*>(g.what.Get())) return s->IsChoosing();
    return false;
}

std::string Named(const engine::Component* c) { return c ? PointName(c->sceneObject.name) : "'?'"; }

// Presses a button on one frame and lets go on the next, as a finger would; false while the
// button is not on the screen to be pressed.
bool Tap(AutoplayExecutor& x, engine::UIButton& button) {
    AutoplayExecutor::ActionState& tap = x.State();  // count: 1 while pressed
    if (tap.count == 1) {
        x.Keys().PointerUp();
        tap.count = 0;
        return true;
    }
    auto* rect = button.sceneObject.GetComponent<engine::RectTransform>();
    engine::UISystem* ui = engine::UISystem::Instance();
    if (!rect || !ui || !button.IsInteractable()) return false;
    const engine::vec2 at = rect->ScreenRect().Center();
    const engine::vec2 screen = ui->ScreenSize();
    if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y || !rect->ContainsScreenPoint(at)) return false;
    x.Keys().PointerDown(at);
    tap.count = 1;
    ++tap.tries;
    return true;
}

// Taps until it works, or clicks the way the button does when taps do not reach it; true when
// it clicked so.
bool Press(AutoplayExecutor& x, engine::UIButton& button, const std::string& what) {
    AutoplayExecutor::ActionState& tap = x.State();
    if (tap.count == 0 && tap.tries >= kTapsBeforeClicking) {
        tap.tries = 0;
        Say("pressing " + what + " (tapping its button did nothing)");
        button.OnClick.Invoke();
        return true;
    }
    if (!Tap(x, button) && tap.count == 0) ++tap.tries;
    return false;
}

const Mount* RiddenMount(const LevelSnapshot& s) {
    for (const Mount& m : s.mounts)
        if (m.ridden) return &m;
    return nullptr;
}

const Mount* NearestMount(const LevelSnapshot& s) {
    const Mount* best = nullptr;
    float d = std::numeric_limits<float>::max();
    for (const Mount& m : s.mounts) {
        if (!m.rideable || !m.available || !m.ref.Get()) continue;
        const float here = Flat(s.player, m.mountPoint);
        if (here < d) d = here, best = &m;
    }
    return best;
}

// Stranded up high with no way from here: the lower end of a lift that stands on this floor, when
// a way starts there. The walk boards the lift by itself (autoplay_devices.h). Only ever down, so
// that two floors without a way can never send the bot up and down for ever.
std::optional<vec3> LiftDown(const LevelSnapshot& level, vec3 spot, std::span<const engine::Component* const> blocked) {
    std::vector<game::Elevator*> lifts;
    engine::World::Instance().FindAllOfType(lifts);
    const float floor = GroundUnder(level.player).y;
    for (const game::Elevator* e : lifts) {
        const game::ArrivalStation* a = e->firstStation.Get();
        const game::ArrivalStation* b = e->secondStation.Get();
        if (!a || !b || !e->platform || !e->IsActiveAndEnabled()) continue;
        vec3 top = a->Destination().Position(), bottom = b->Destination().Position();
        if (top.y < bottom.y) std::swap(top, bottom);
        if (std::abs(floor - top.y) > 1.0f || top.y - bottom.y < 1.0f) continue;
        if (FindRoute(level, bottom, spot, WalkableBetween, blocked).found) return bottom;
    }
    return std::nullopt;
}

}  // namespace

bool BotRides() {
    const game::DinoController* dino = game::DinoController::Instance.Get();
    return dino && dino->IsControlled();
}

Goal RouteGoal(const LevelSnapshot& level, Goal planned, const Goal& current,
               std::span<const engine::Component* const> blocked) {
    if (TripUnderWay(current)) return current;
    if (const Mount* ridden = RiddenMount(level)) {
        if (planned.kind == GoalKind::Ride) {
            planned.via = ridden->ref;
            planned.arrive = 1.0f;
            planned.text = "riding " + PointName(ridden->name) + " into " + Named(planned.what.Get()) + " for " +
                           KindName(planned.resource) + (planned.target ? " for " + Named(planned.target.Get()) : "");
            return planned;
        }
        Goal off;
        off.kind = GoalKind::Dismount;
        off.what = ridden->ref;
        off.target = planned.target;
        off.point = planned.point;
        off.spot = ridden->dismountButton ? level.player : ridden->dismountPoint;
        off.arrive = ridden->dismountButton ? 100.0f : 0.5f;
        off.text = "getting off " + PointName(ridden->name) + " for what comes next: " + planned.text;
        return off;
    }
    if (planned.kind == GoalKind::Ride) {
        const Mount* mount = NearestMount(level);
        if (!mount) return planned;
        planned.via = mount->ref;
        planned.spot = mount->mountPoint;
        planned.arrive = 0.3f;
        planned.text = "getting on " + PointName(mount->name) + " to ride into " + Named(planned.what.Get()) +
                       " for " + KindName(planned.resource) +
                       (planned.target ? " for " + Named(planned.target.Get()) : "");
    }
    if (!planned.go || planned.kind == GoalKind::None || !level.hasPlayer || !engine::NavMesh::IsBuilt())
        return planned;
    const Route route = FindRoute(level, level.player, planned.spot, WalkableBetween, blocked);
    if (!route.found) {
        const std::optional<vec3> landing = LiftDown(level, planned.spot, blocked);
        if (!landing) return planned;
        Goal down;
        down.kind = GoalKind::Wait;
        down.point = planned.point;
        down.target = planned.target;
        down.resource = planned.resource;
        down.spot = *landing;
        down.arrive = 0.6f;
        down.text = "taking the lift on the way to: " + planned.text;
        return down;
    }
    if (route.link < 0) return planned;
    const TravelLink& link = level.links[static_cast<size_t>(route.link)];
    Goal trip;
    trip.kind = GoalKind::Travel;
    trip.point = planned.point;
    trip.target = planned.target;
    trip.resource = planned.resource;
    trip.what = link.ref;
    trip.via = link.to;
    trip.spot = link.entry;
    trip.arrive = 0.4f;
    if (const auto* balloon = dynamic_cast<const game::FastTravelAirBalloon*>(link.ref.Get())) {
        trip.spot = BalloonSpot(*balloon, link.entry, level.player);
        trip.arrive = 0.25f;
    }
    trip.text = "taking " + PointName(link.name) + (link.to ? " to " + Named(link.to.Get()) : "") +
                " on the way to: " + planned.text;
    return trip;
}

bool Riding(AutoplayExecutor& x, BotMemory& memory, double) {
    const Goal& goal = x.Current();
    const auto* source = dynamic_cast<const game::ResourceObject*>(goal.what.Get());
    if (!source || source->IsDepleted() || !goal.via.Get()) {
        x.Drop();
        return true;
    }
    // Standing on the mount point gets the bot on; then the horn does the rest as it rides in.
    if (x.GiveUpUnreached(memory, 60, 30)) return true;
    x.Walk();
    return false;
}

bool Dismounting(AutoplayExecutor& x, BotMemory&, double now) {
    const Goal& goal = x.Current();
    auto* mount = dynamic_cast<game::DinoMount*>(goal.what.Get());
    if (!mount || !mount->IsRidden()) {
        x.Release();
        x.Drop();
        return true;
    }
    engine::SceneObject* off = mount->dismountTriggerGO.Get();
    engine::UIButton* button = off ? off->GetComponentInChildren<engine::UIButton>() : nullptr;
    if (!button) {
        x.Walk();  // a volume to ride into
        return false;
    }
    AutoplayExecutor::ActionState& state = x.State();  // phase: clicks that did not get the bot off
    if (state.phase >= 2) {
        // No free ground to be put down on here: ride on a little and try again.
        state.phase = 0;
        const float a = static_cast<float>(std::fmod(now * 1.7, 6.283));
        x.StepOut({std::cos(a), 0, std::sin(a)}, 1.0);
    }
    x.Walk();
    if (Press(x, *button, "the way off " + Named(mount))) ++state.phase;
    return false;
}

bool Travelling(AutoplayExecutor& x, BotMemory& memory, double now) {
    const Goal& goal = x.Current();
    AutoplayExecutor::ActionState& state = x.State();  // phase: 0 on the way in, 1 on the trip
    if (auto* station = dynamic_cast<game::FastTravelStation*>(goal.what.Get())) {
        if (station->IsChoosing()) {
            x.Release();
            // A look at the overview first, as a player would: the buttons float over the
            // stations once the overview camera is live.
            if (state.phase != 1) state.phase = 1, state.count = 0, state.since = now;
            if (now - state.since < kLookAtOverview) return false;
            game::FastTravelButton* choice = nullptr;
            for (const auto& b : station->ActiveButtons())
                if (b && b->TravelStation() == goal.via.Get()) choice = b.Get();
            if (!choice) {
                // The destination is not offered after all: take the way out and think again.
                memory.Block(station, now + 30);
                if (!station->ActiveButtons().empty() && station->ActiveButtons().front())
                    station->ActiveButtons().front()->OnClick.Invoke();
                return true;
            }
            Press(x, *choice, Named(choice->TravelStation()) + " at " + Named(station));
            return false;
        }
        if (state.phase == 1) {
            x.Release();
            return true;  // chosen: the player stands at the other station
        }
    } else if (auto* balloon = dynamic_cast<game::FastTravelAirBalloon*>(goal.what.Get())) {
        if (balloon->IsTravelling()) {
            x.Release();
            state.phase = 1;
            return false;
        }
        if (state.phase == 1) {
            // Landed: out through the door and clear of it before anything else.
            const vec3 here = PlayerPosition();
            if (!LeavingBasket(*balloon, here)) {
                x.Release();
                return true;
            }
            Goal out = goal;
            out.spot = InBasket(*balloon, here) ? DoorFront(*balloon) : DoorFront(*balloon, 3.6f);
            out.arrive = 0.3f;
            x.SetGoal(std::move(out));
            x.Walk();
            return false;
        }
    } else {
        return true;
    }
    if (x.GiveUpUnreached(memory, 40, 30)) return true;
    x.Walk();
    return false;
}

}  // namespace app
