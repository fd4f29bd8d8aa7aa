/*
 * Finds the level's cannon rounds through its event bindings, writes them into the level snapshot
 * and plays them. The reading half matches listeners by target and method name to learn which
 * cannon starts a round, which trigger seats the player and which counters get tickets, and adds a
 * delivery point for each round worth playing. The planner turns such a point into a cannon goal.
 * PlayingRound then works on that goal a frame at a time: it walks to the seat, picks a target,
 * solves the throw and turns the barrel by drags or keys, keeping its place in the executor's
 * action state.
 */
#include "app/autoplay_cannons.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <string_view>

#include "app/autoplay_executor.h"
#include "engine/assets/project_settings.h"
#include "engine/core/event.h"
#include "engine/input/input.h"
#include "engine/core/runtime_type.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/common/custom_trigger.h"
#include "game/minigames/cannon_base.h"
#include "game/minigames/cannon_target.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/minigames/charged_cannon.h"
#include "game/minigames/snow_cannon_controller.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/snow_shooting_quest.h"

namespace app {

namespace {

using engine::vec2;
using engine::vec3;

// Looks only at the persistent listeners, so a binding added in code at run time is not found. The
// target is compared by identity: the same method bound on another component does not count.
template <class E>
bool Calls(const E& event, const engine::Component* target, std::initializer_list<std::string_view> methods) {
    for (const engine::PersistentCall& call : event.PersistentListeners()) {
        if (call.target.Get() != target || !call.method) continue;
        for (std::string_view m : methods)
            if (call.method->name == m) return true;
    }
    return false;
}

// Compared with the bound method's name as text, so renaming the counter's method without changing
// this makes each counter look unfed.
constexpr std::string_view kGiveTicket = "IncreaseTicketsCount";

// Counts bindings, not counters: an event that calls the same counter twice gives two tickets each
// time it fires.
template <class E>
int TicketCalls(const E& event, const engine::Component* counter) {
    int n = 0;
    for (const engine::PersistentCall& call : event.PersistentListeners())
        n += call.target.Get() == counter && call.method && call.method->name == kGiveTicket;
    return n;
}

// Every counter the round's hits or win give tickets to.
template <class F>
void ForEachFedCounter(const game::CannonTargetsManager& round, F&& f) {
    // A counter is often fed by several targets and by the win as well; this list makes sure f
    // runs once for it, so sums over counters do not count it twice.
    std::vector<game::SnowShootingQuest*> seen;
    auto visit = [&](const auto& event) {
        for (const engine::PersistentCall& call : event.PersistentListeners()) {
            auto* counter = dynamic_cast<game::SnowShootingQuest*>(call.target.Get());
            if (!counter || !call.method || call.method->name != kGiveTicket) continue;
            if (std::find(seen.begin(), seen.end(), counter) != seen.end()) continue;
            seen.push_back(counter);
            f(*counter);
        }
    };
    for (const auto& ref : round.targets)
        if (const game::CannonTarget* t = ref.Get()) visit(t->OnHit);
    visit(round.onRoundWon);
}

// The collider's centre is in local space; going through the full matrix takes in the object's
// rotation and scale as well as its position.
vec3 ColliderCentre(const engine::Collider& c) {
    return vec3(c.transform.LocalToWorld() * glm::vec4(c.center, 1.0f));
}

float Flat(vec3 a, vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

// Somewhere to put the finger down that is no button or panel (a press there would be theirs).
constexpr vec2 kPressPoints[] = {{0.5f, 0.45f}, {0.15f, 0.5f}, {0.85f, 0.5f}, {0.5f, 0.12f}, {0.15f, 0.2f}, {0.85f, 0.2f}};

// Which of kPressPoints to put the finger down on: one that is no button or panel (a press there
// would be theirs); -1 when a popup covers them all.
int FreePressPoint(vec2 size) {
    // The points are fractions of the screen and are tried in order, so the first free one wins.
    // Without a UI system nothing can cover them and the first is taken.
    engine::UISystem* ui = engine::UISystem::Instance();
    for (int i = 0; i < static_cast<int>(std::size(kPressPoints)); ++i)
        if (!ui || !ui->IsPointerOverUI(kPressPoints[i] * size)) return i;
    return -1;
}

// How far an axis still carries the barrel once its key is let go.
float Coast(std::string_view axisName, float speed) {
    // The axis value falls to zero at `gravity` per second, so the barrel turns for v / gravity
    // more seconds at half its present speed on average. With v = 1, speed 30 and gravity 3 that
    // is 30 * 1/3 * 0.5 = 5 degrees. The floor of 0.1 keeps the division finite.
    float gravity = 3;
    if (const auto* a = engine::ProjectSettings::Instance().FindAxis(axisName)) gravity = std::max(a->gravity, 0.1f);
    const float v = std::abs(engine::Input::GetAxis(axisName));
    return v * speed * (v / gravity) * 0.5f;
}

// -1, 0 or 1: the key to hold to close `error` degrees.
int KeyFor(float error, float coast) {
    // The key is let go early by the coasting distance, or the barrel would swing past and hunt
    // back and forth. With a coast of 5 degrees, an error of 5.2 gives 0 and one of 6 still holds
    // the key.
    if (std::abs(error) <= coast + 0.3f) return 0;
    return error > 0 ? 1 : -1;
}

}  // namespace

// The result is an upper bound: it takes the best ticket count of the feeding targets for each hit
// and the lowest score for the number of hits. A goal of 10 with a lowest score of 3 takes (10 +
// 2) / 3 = 4 hits; at one ticket a hit and one for the win that makes 5.
int TicketsPerRound(const game::CannonTargetsManager& round, const game::SnowShootingQuest& counter) {
    int perHit = 0, feeders = 0, least = std::numeric_limits<int>::max();
    for (const auto& ref : round.targets) {
        const game::CannonTarget* t = ref.Get();
        const int calls = t ? TicketCalls(t->OnHit, &counter) : 0;
        if (calls == 0) continue;
        perHit = std::max(perHit, calls);
        ++feeders;
        least = std::min(least, t->score);
    }
    int hits = 0;
    if (feeders > 0) {
        if (least <= 0) return -1;
        // Each hit scores at least `least`, and the hit that meets the goal ends the round.
        hits = std::max(round.targetScore, 1);
        hits = (hits + least - 1) / least;
        // Targets that never come back are each hit once.
        if (round.MaxReachableScore() >= 0) hits = std::min(hits, feeders);
    }
    return hits * perHit + TicketCalls(round.onRoundWon, &counter);
}

// A round that feeds no counter is done with its first win, since the loop then leaves `done`
// true.
bool RoundDone(const game::CannonTargetsManager& round) {
    if (round.RoundsWon() == 0) return false;
    bool done = true;
    ForEachFedCounter(round, [&](const game::SnowShootingQuest& c) { done = done && c.Collected(); });
    return done;
}

void ReadCannonRounds(const std::vector<game::CannonTargetsManager*>& rounds,
                      const std::vector<game::CannonBase*>& cannons,
                      const std::vector<game::CustomTrigger*>& triggers,
                      const std::vector<game::SnowShootingQuest*>& counters, bool paths, LevelSnapshot& s) {
    for (game::SnowShootingQuest* q : counters) {
        Tickets& t = s.tickets.Add();
        t.ref = q;
        t.name.assign(q->sceneObject.name);
        if (paths) t.path = q->sceneObject.Path();
        t.required = q->requiredTickets;
        t.held = q->GetTickets();
        t.collected = q->Collected();
        t.most = 0;
        t.fed = false;
        for (const game::CannonTargetsManager* m : rounds) {
            const int most = TicketsPerRound(*m, *q);
            if (most == 0) continue;
            t.fed = true;
            // Once a round has no bound, -1 sticks for this counter whatever the other rounds
            // give; otherwise the best single round counts, not their sum.
            t.most = most < 0 || t.most < 0 ? -1 : std::max(t.most, most);
        }
    }
    for (game::CannonTargetsManager* m : rounds) {
        Round& r = s.rounds.Add();
        r.ref = m;
        r.name.assign(m->sceneObject.name);
        if (paths) r.path = m->sceneObject.Path();
        r.targets = static_cast<int>(std::count_if(m->targets.begin(), m->targets.end(),
                                                   [](const auto& t) { return t.Get() != nullptr; }));
        r.goal = m->targetScore;
        r.most = m->MaxReachableScore();
        bool feeds = false;
        ForEachFedCounter(*m, [&](const game::SnowShootingQuest&) { feeds = true; });
        r.played = feeds || !m->onRoundWon.PersistentListeners().empty();
        r.running = m->IsRoundRunning() || m->IsCountingDown();
        r.won = m->RoundsWon() > 0;
        game::CannonBase* cannon = nullptr;
        // The first cannon bound to this round is taken, and below the first trigger bound to that
        // cannon.
        for (game::CannonBase* c : cannons)
            if (Calls(c->OnControlStart, m, {"StartRound"})) {
                cannon = c;
                break;
            }
        r.cannon = cannon;
        r.hasCannon = cannon != nullptr;
        bool seatOpen = false;
        if (cannon)
            for (game::CustomTrigger* t : triggers) {
                if (!Calls(t->OnEnter, cannon, {"ControlCannon", "GetIntoCannonView"})) continue;
                const engine::Collider* volume = t->GetCollider();
                // The seat's place is read even while its trigger is switched off, so the point
                // has a position before it opens; `seatOpen` tells the two cases apart.
                r.seat = volume ? ColliderCentre(*volume) : t->transform.Position();
                r.hasSeat = true;
                seatOpen = t->IsActiveAndEnabled() && t->sceneObject.ActiveInHierarchy();
                break;
            }
        // A round whose win and hits lead to nothing keeps its row in the snapshot but gives the
        // bot nothing to play for.
        if (!r.played) continue;
        DeliveryPoint& p = s.points.Add();
        p.kind = PointKind::Round;
        p.ref = m;
        p.name.assign(r.name);
        if (paths) p.path = r.path;
        p.type = m->TypeName();
        p.volume = r.seat;
        p.complete = RoundDone(*m);
        // `hasSeat` is set only when a cannon was found, which is why `cannon` can be used here
        // without its own null test.
        p.open = !p.complete && r.hasSeat && seatOpen && cannon->IsActiveAndEnabled();
        // Progress the bot watches: the score, the tickets, and whether a round or a seat is under way.
        int tickets = 0;
        ForEachFedCounter(*m, [&](const game::SnowShootingQuest& c) { tickets += c.GetTickets(); });
        // Packed into one number because Autoplay only compares it with the last look. A score of
        // 7 in a running round, seated, with one ticket gives 7 + 1000 + 2000 + 4000 = 7007.
        p.stage = m->CurScore() + (r.running ? 1000 : 0) + (cannon && cannon->IsControlled() ? 2000 : 0) + 4000 * tickets;
    }
}

// PlayingRound expects the round in `target` and its cannon in `what`, and ends at once if either
// is missing.
Goal RoundGoal(const LevelSnapshot& s, const DeliveryPoint& point, Goal g) {
    g.kind = GoalKind::Cannon;
    g.target = point.ref;
    for (const Round& r : s.rounds)
        if (r.ref.Get() == point.ref.Get()) g.what = r.cannon;
    g.spot = point.volume;
    g.arrive = 0.35f;
    g.text = "winning the round of " + PointName(point.name) + " at its cannon";
    return g;
}

// Solves the throw for the tangent of the launch angle and takes the smaller root, which is the
// flatter arc. With speed 20, gravity 10 and a target 20 away at the same height, disc is 160000 -
// 40000 = 120000 and the tangent (400 - 346.4) / 200 = 0.27, about 15 degrees.
vec3 AimDirection(vec3 from, vec3 to, float speed, bool straight) {
    const vec3 line = to - from;
    const float length = glm::length(line);
    if (length < 1e-4f) return engine::axis::Forward;
    if (straight || speed <= 0) return line / length;
    const float g = std::abs(engine::Physics::Gravity().y);
    vec3 flat{line.x, 0, line.z};
    const float d = glm::length(flat);
    // Without gravity, or with the target straight above or below, the formula would divide by
    // nearly zero, so the straight line is used.
    if (g < 1e-4f || d < 1e-3f) return line / length;
    flat /= d;
    const float h = line.y;
    const float v2 = speed * speed;
    const float disc = v2 * v2 - g * (g * d * d + 2 * h * v2);
    // Out of reach: the farthest throw toward it.
    const float tanTheta = disc < 0 ? 1.0f : (v2 - std::sqrt(disc)) / (g * d);
    const float theta = std::atan(tanTheta);
    return flat * std::cos(theta) + engine::axis::Up * std::sin(theta);
}

// `aim` is written only when a target is found. The lead takes flat distance over launch speed as
// the flight time: a target 20 away moving at 2, with a ball speed of 20, is aimed at 2 ahead.
game::CannonTarget* NearestTargetUp(const game::CannonTargetsManager& round, vec3 from, float speed, vec3& aim) {
    game::CannonTarget* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const auto& ref : round.targets) {
        game::CannonTarget* t = ref.Get();
        if (!t || !t->IsHittable()) continue;
        const engine::Collider* volume = t->trigger.Get() ? t->trigger->GetCollider() : nullptr;
        const vec3 at = volume ? ColliderCentre(*volume) : t->transform.Position();
        const float d = glm::length(at - from);
        if (d >= nearest) continue;
        nearest = d;
        best = t;
        aim = at;
    }
    if (!best) return nullptr;
    // A walking target is met where it will be when the ball arrives.
    if (const auto* agent = best->sceneObject.GetComponent<engine::NavMeshAgent>(); agent && speed > 0)
        aim += agent->Velocity() * (Flat(aim, from) / speed);
    return best;
}

// The snow cannon's angles are relative to the barrel's parent, so the parent's rotation is taken
// out; the others use world angles. PlayingRound reads the barrel's present angles by the same
// split, and the two must change together.
vec2 BarrelAnglesFor(const game::CannonBase& cannon, vec3 direction) {
    const engine::SceneObject* barrel = cannon.cannonTransform.Get();
    engine::quat want = engine::LookRotation(direction);
    if (barrel && dynamic_cast<const game::SnowCannonController*>(&cannon))
        if (const engine::Transform* parent = barrel->transform.Parent())
            want = glm::inverse(parent->Rotation()) * want;
    const vec3 e = engine::QuatToEuler(want);
    return {e.x, e.y};
}

// A drag is spread over three calls: press, move, lift, one step each, with `drag.phase` holding
// the place between them. A true result ends the action, because the round is done or its parts
// are gone, or comes from giving up the walk.
bool PlayingRound(AutoplayExecutor& x, BotMemory& memory, double now) {
    const Goal& goal = x.Current();
    auto* round = dynamic_cast<game::CannonTargetsManager*>(goal.target.Get());
    auto* cannon = dynamic_cast<game::CannonBase*>(goal.what.Get());
    AutoplayExecutor::ActionState& drag = x.State();  // phase: 0 up, 1 pressed, 2 moved
    // Run before leaving the aiming part, so that the finger is not left down while the bot walks
    // or takes up another goal.
    auto letGo = [&] {
        if (drag.phase != 0) x.Keys().PointerUp();
        drag.phase = 0;
    };
    if (!round || !cannon || RoundDone(*round)) {
        letGo();
        return true;
    }
    if (!cannon->IsControlled()) {
        letGo();
        // Given back before the round was won, or its tickets are collected: off the seat and on
        // again for another go.
        if (x.Arrived() && now - x.ArrivedAt() > 1.5) {
            // The step goes away from the cannon; a seat right at the cannon's own position gives
            // no direction, so a fixed one is used instead.
            vec3 away = goal.spot - cannon->transform.Position();
            away.y = 0;
            x.StepOut(glm::length(away) > 1e-3f ? glm::normalize(away) : vec3(-1, 0, 0), 1.0);
        }
        x.Walk();
        return x.GiveUpUnreached(memory, 40, 20);
    }
    const engine::SceneObject* muzzle = cannon->Muzzle();
    const engine::SceneObject* barrel = cannon->cannonTransform.Get();
    if (!barrel) return false;
    const glm::ivec2 screen = engine::Camera::ScreenSize();
    const vec2 size{static_cast<float>(screen.x), static_cast<float>(screen.y)};
    // The press point is chosen with the press and kept until the finger lifts. A popup over the
    // whole screen takes every press: the movement keys turn the barrel then.
    if (drag.phase == 0) drag.count = FreePressPoint(size);
    const bool keys = drag.count < 0;
    const vec2 centre = keys ? size * 0.5f : kPressPoints[drag.count] * size;
    if (!keys) x.Release();
    if (drag.phase == 2) {
        x.Keys().PointerUp();
        drag.phase = 0;
        return false;
    }
    vec3 aim{0};
    const float speed = cannon->LaunchSpeed();
    if (!NearestTargetUp(*round, muzzle->transform.Position(), speed, aim)) {
        x.Release();
        return false;
    }
    const auto* charged = dynamic_cast<const game::ChargedCannon*>(cannon);
    // Until aiming is learned the barrel must point straight at a target once.
    const bool straight = charged && !charged->TutorialLearned();
    const vec2 want = BarrelAnglesFor(*cannon, AimDirection(muzzle->transform.Position(), aim, speed, straight));
    const bool world = !dynamic_cast<const game::SnowCannonController*>(cannon);
    // These must be in the same space as the angles from BarrelAnglesFor, or the differences below
    // mean nothing.
    const vec3 now3 = world ? barrel->transform.EulerAngles() : barrel->transform.LocalEulerAngles();
    // The difference goes the short way round: from 350 to 10 degrees is +20, not -340.
    const float dPitch = engine::DeltaAngle(now3.x, want.x);
    const float dYaw = engine::DeltaAngle(now3.y, want.y);
    if (keys) {
        const int turn = KeyFor(dYaw, Coast("Horizontal", cannon->keyboardAimSpeed));
        const int tilt = KeyFor(dPitch, Coast("Vertical", cannon->keyboardAimSpeed));
        // Up on the keys lifts the barrel, which lowers its pitch.
        x.Steer().Hold(turn > 0, turn < 0, tilt < 0, tilt > 0);
        return false;
    }
    if (drag.phase == 0) {
        // Within 0.2 degrees on both axes no new press is made and the barrel rests on the target.
        if (std::abs(dPitch) < 0.2f && std::abs(dYaw) < 0.2f) return false;
        x.Keys().PointerDown(centre);
        drag.phase = 1;
        return false;
    }
    // A drag of a few dozen pixels a frame, as a finger would.
    constexpr float kMaxPixels = 60;
    // `rotSpeed` is taken as the degrees turned by a drag across the whole screen. At 90 on a
    // screen 1080 wide, an error of 5 degrees needs 60 pixels; 10 degrees would need 120, is cut
    // to 60 and is finished by later drags. Zero becomes 1 to keep the division valid.
    const float rot = cannon->rotSpeed != 0 ? cannon->rotSpeed : 1;
    const float dx = std::clamp(dYaw / rot * static_cast<float>(screen.x), -kMaxPixels, kMaxPixels);
    const float dy = std::clamp(-dPitch / rot * static_cast<float>(screen.y), -kMaxPixels, kMaxPixels);
    // The offset is measured from the press point, which stayed the same since the press, so it is
    // the whole length of this drag.
    x.Keys().PointerMove(centre + vec2(dx, dy));
    drag.phase = 2;
    return false;
}

}  // namespace app
