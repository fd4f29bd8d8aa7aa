#include "app/autoplay_devices.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/autoplay_executor.h"
#include "engine/core/event.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"
#include "game/common/custom_trigger.h"
#include "game/devices/platforms.h"
#include "game/devices/puzzles.h"
#include "game/devices/rotation_resource_spawner.h"
#include "game/devices/rotation_switch.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource.h"

namespace app {

namespace {

using engine::vec3;

float Flat(vec3 a, vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

vec3 FlatDir(vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-4f ? v / l : vec3(0, 0, 1);
}

vec3 VolumeCentre(const engine::SceneObject& object) {
    if (auto* c = object.GetComponent<engine::Collider>())
        return vec3(object.transform.LocalToWorld() * glm::vec4(c->center, 1.0f));
    return object.transform.Position();
}

bool Open(const game::CustomTrigger& t) {
    const engine::Collider* c = t.GetCollider();
    return t.IsActiveAndEnabled() && (!c || c->IsEnabled());
}

bool CallsTriggered(const game::CustomTrigger& t, const game::OrderPuzzlePiece& piece) {
    for (const engine::PersistentCall& call : t.OnEnter.PersistentListeners())
        if (call.target.Get() == &piece && call.method && call.method->name == "Triggered") return true;
    return false;
}

// The bodies of the platforms that stand in the way when closed: every movable platform but a
// lift's car, which is ridden, not walked through.
std::vector<const engine::Transform*> Gates(const DeviceLists& lists) {
    std::vector<const engine::Transform*> gates;
    for (const game::MovablePlatform* m : lists.platforms) {
        const engine::Transform* body = m->GetPlatformTransform();
        if (!body || !m->IsActiveAndEnabled()) continue;
        const bool car = std::any_of(lists.elevators.begin(), lists.elevators.end(), [&](const game::Elevator* e) {
            return e->platform && &e->platform->transform == body;
        });
        if (!car) gates.push_back(body);
    }
    return gates;
}

// The walk from `from` towards `to` runs into one of `gates`, at chest height.
bool WalkMeetsGate(vec3 from, vec3 to, std::span<const engine::Transform* const> gates, engine::NavMeshPath& path) {
    if (!engine::NavMesh::CalculatePath(from, to, path) || path.corners.size() < 2) return false;
    constexpr float kChest = 1.0f;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const vec3 a = path.corners[i - 1] + vec3(0, kChest, 0), b = path.corners[i] + vec3(0, kChest, 0);
        const float length = glm::length(b - a);
        engine::RaycastHitInfo hit;
        if (length < 1e-3f || !engine::Physics::Raycast(a, (b - a) / length, hit, length) || !hit.collider) continue;
        for (const engine::Transform* gate : gates)
            if (&hit.collider->transform == gate || hit.collider->transform.IsChildOf(*gate)) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

bool PieceSpot(const game::OrderPuzzlePiece& piece, std::span<game::CustomTrigger* const> triggers, vec3& spot,
               bool* open) {
    const game::CustomTrigger* bound = nullptr;
    if (const auto* own = piece.sceneObject.GetComponent<game::CustomTrigger>(); own && CallsTriggered(*own, piece))
        bound = own;
    for (size_t i = 0; !bound && i < triggers.size(); ++i)
        if (triggers[i] && CallsTriggered(*triggers[i], piece)) bound = triggers[i];
    if (!bound) return false;
    spot = VolumeCentre(bound->sceneObject);
    if (open) *open = Open(*bound) && bound->sceneObject.ActiveInHierarchy();
    return true;
}

namespace {

constexpr double kVerdictLife = 2;  // game seconds a verdict stands at most
constexpr float kVerdictPlayerMove =
    12.0f;  // metres the player may move before it is reached again

// Forgets every verdict when the walkable surface was baked again or gates came or went. A
// gate that only moves (opening, or a platform on its round) is seen once its verdicts expire.
void Refresh(GateMemo& memo, std::span<const engine::Transform* const> gates) {
    const engine::NavSystem* nav = engine::NavSystem::Instance();
    const uint64_t surface = nav ? nav->MeshVersion() : 0;
    if (surface == memo.surface && gates.size() == memo.gates) return;
    memo.verdicts.clear();
    memo.surface = surface;
    memo.gates = gates.size();
}

}  // namespace

void ReadDevices(const DeviceLists& lists, bool paths, LevelSnapshot& s, GateMemo* memo) {
    // A reward behind a gate the bot cannot open yet would be walked at until it gave up on it.
    if (s.hasPlayer && engine::NavMesh::IsBuilt()) {
        const std::vector<const engine::Transform*> gates = Gates(lists);
        if (memo) Refresh(*memo, gates);
        const double now = engine::Time::Now();
        engine::NavMeshPath path;
        // Loose sources come and go: verdicts past their life are dropped once they pile up.
        if (memo && memo->verdicts.size() > 2 * s.sources.size() + 16)
            std::erase_if(memo->verdicts, [&](const GateMemo::Verdict& v) { return now - v.at >= kVerdictLife; });
        for (size_t i = 0; !gates.empty() && i < s.sources.size(); ++i) {
            Source& r = s.sources[i];
            if (!r.active) continue;
            // One component can give several sources (and loose ones none): a verdict is the
            // source's and its place's.
            GateMemo::Verdict* kept = nullptr;
            if (memo)
                for (GateMemo::Verdict& v : memo->verdicts)
                    if (v.source == r.ref.Get() && glm::length(v.point - r.point) < 0.25f) {
                        kept = &v;
                        break;
                    }
            const bool stands = kept && now >= kept->at && now - kept->at < kVerdictLife &&
                                glm::length(kept->player - s.player) < kVerdictPlayerMove;
            bool blocked = stands && kept->blocked;
            if (!stands) {
                // Walked out from the source: a way that ends short of the player (on another
                // floor) still has to leave an enclosure through its gate.
                blocked = WalkMeetsGate(r.point, s.player, gates, path);
                if (memo) {
                    if (!kept) kept = &memo->verdicts.emplace_back();
                    *kept = {r.ref.Get(), r.point, s.player, now, blocked};
                }
            }
            if (blocked) r.active = r.ripe = false;
        }
    }
    for (const game::InteractiveRotationResourceSpawner* sp : lists.spawners) {
        const game::RotationSwitch* handle = sp->rotationSwitch.Get();
        if (!sp->resourceToSpawn || !handle) continue;
        Source& r = s.sources.Add();
        r.how = SourceKind::Handle;
        r.ref = const_cast<game::InteractiveRotationResourceSpawner*>(sp);
        r.name.assign(handle->sceneObject.name);
        if (paths) r.path = sp->sceneObject.Path();
        r.kind = sp->resourceToSpawn->GetResource();
        r.spawnable = sp->resourceToSpawn;
        // Drops that free their place when gathered come again and again; the others are a
        // stock the bot does not count on.
        r.restocks = sp->canRespawn;
        const bool turnable = !handle->positiveTriggers.empty() || !handle->negativeTriggers.empty();
        r.active = sp->IsActiveAndEnabled() && handle->IsActiveAndEnabled() && turnable && r.restocks;
        r.ripe = r.active && !sp->ReachedCap() && sp->SpawnedCount() < sp->maxCap;
        const engine::Transform* pivot = handle->GetRotationHandle();
        r.point = pivot ? pivot->Position() : handle->transform.Position();
    }
    for (const game::OrderPuzzleManager* m : lists.puzzles) {
        Puzzle& p = s.puzzles.Add();
        p.ref = const_cast<game::OrderPuzzleManager*>(m);
        p.name = m->sceneObject.name;
        if (paths) p.path = m->sceneObject.Path();
        p.done = m->Progress();
        p.solved = m->IsSolved();
        p.open = m->IsActiveAndEnabled() && !m->orderedPuzzlePieces.empty();
        for (const auto& ref : m->orderedPuzzlePieces) {
            vec3 spot{0};
            bool open = false;
            const game::OrderPuzzlePiece* piece = ref.Get();
            if (!piece || !PieceSpot(*piece, lists.triggers, spot, &open)) {
                p.open = false;
                continue;
            }
            p.open = p.open && open;
            p.steps.push_back(spot);
        }
        for (const game::OrderPuzzlePiece* piece : lists.pieces) {
            if (piece->GetManager() != m) continue;
            const bool inSolution = std::any_of(m->orderedPuzzlePieces.begin(), m->orderedPuzzlePieces.end(),
                                                [piece](const auto& r) { return r.Get() == piece; });
            vec3 spot{0};
            if (!inSolution && PieceSpot(*piece, lists.triggers, spot)) p.others.push_back(spot);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Planning

const Puzzle* NextPuzzle(const LevelSnapshot& s, std::span<const engine::Component* const> blocked) {
    auto isBlocked = [&](const engine::Component* c) { return std::find(blocked.begin(), blocked.end(), c) != blocked.end(); };
    for (const DeliveryPoint& p : s.points)
        if (p.listed && p.kind != PointKind::Factory && p.open && !p.complete && !isBlocked(p.ref.Get())) return nullptr;
    const Puzzle* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const Puzzle& p : s.puzzles) {
        if (p.solved || !p.open || p.steps.empty() || !p.ref.Get()) continue;
        if (isBlocked(p.ref.Get())) continue;
        const float d = Flat(s.player, p.steps.front());
        if (d < nearest) nearest = d, best = &p;
    }
    return best;
}

Goal SolveGoal(const Puzzle& p) {
    Goal g;
    g.kind = GoalKind::Solve;
    g.what = p.ref;
    const size_t next = static_cast<size_t>(std::clamp(p.done, 0, static_cast<int>(p.steps.size()) - 1));
    g.spot = p.steps[next];
    g.arrive = 0.3f;
    g.text = "solving " + PointName(p.name) + " (" + std::to_string(p.steps.size()) + " pieces in order)";
    return g;
}

vec3 HandleSpot(const LevelSnapshot& s, const Source& handle) {
    // Clear of the bars' sweep (1.6 m and the player's own half metre).
    return handle.point + FlatDir(s.player - handle.point) * 2.2f;
}

// ---------------------------------------------------------------------------------------------
// Acting

namespace {

constexpr float kTurnRadius = 1.15f;  // inside the bars' reach, outside the hub

// Round the pivot: along the circle's tangent, pulled back onto the circle.
vec3 RoundAbout(vec3 here, vec3 pivot, float radius) {
    vec3 out = here - pivot;
    out.y = 0;
    const float d = glm::length(out);
    out = d > 1e-3f ? out / d : vec3(0, 0, -1);
    const vec3 tangent{-out.z, 0, out.x};
    return tangent + out * (radius - d) * 1.5f;
}

// The segment from `a` to `b` passes within `r` of `c` (on the ground).
bool PassesNear(vec3 a, vec3 b, vec3 c, float r) {
    a.y = b.y = c.y = 0;
    const vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-6f ? std::clamp(glm::dot(c - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(a + ab * t - c) < r;
}

}  // namespace

bool Turning(AutoplayExecutor& x, BotMemory& memory, double now) {
    auto* spawner = dynamic_cast<game::InteractiveRotationResourceSpawner*>(x.Current().what.Get());
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    game::RotationSwitch* handle = spawner ? spawner->rotationSwitch.Get() : nullptr;
    if (!spawner || !player || !handle || spawner->ReachedCap()) return true;
    AutoplayExecutor::ActionState& st = x.State();  // count: drops when the turning began
    if (!x.Arrived() && st.phase == 0) {
        const bool replan = x.GiveUpUnreached(memory, 30, 30);
        x.Walk();
        return replan;
    }
    if (st.phase == 0) {
        st.phase = 1;
        st.count = spawner->SpawnedCount();
    }
    const engine::Transform* pivotT = handle->GetRotationHandle();
    const vec3 pivot = pivotT ? pivotT->Position() : handle->transform.Position();
    x.Steer().Toward(RoundAbout(player->transform.Position(), pivot, kTurnRadius));
    // Something dropped: let the plan pick it up; nothing after a while: try something else.
    if (spawner->SpawnedCount() > st.count) {
        Say("turned " + PointName(handle->sceneObject.name) + ": it dropped " +
            (spawner->resourceToSpawn ? KindName(spawner->resourceToSpawn->GetResource()) : std::string("something")));
        memory.Block(spawner, now + 3);
        x.Drop();
        return true;
    }
    if (now - x.ArrivedAt() > 20) {
        memory.Block(spawner, now + 30);
        return true;
    }
    return false;
}

namespace {

// The level's objects of one kind, looked up again only when objects came, went or were
// switched (or a second has passed): stepping through a puzzle asks every frame.
template <class T>
struct Listed {
    std::vector<engine::Ref<T>> refs;
    std::vector<T*> live;
    uint64_t version = ~0ull;
    double at = -1e9;
    const std::vector<T*>& Get() {
        engine::World& world = engine::World::Instance();
        const double now = engine::Time::Now();
        bool fresh = version == world.HierarchyVersion() && now >= at && now - at < 1.0;
        live.clear();
        for (size_t i = 0; fresh && i < refs.size(); ++i) {
            T* t = refs[i].Get();
            fresh = t != nullptr;
            if (t) live.push_back(t);
        }
        if (!fresh) {
            live.clear();
            world.FindAllOfType(live);
            refs.assign(live.begin(), live.end());
            version = world.HierarchyVersion();
            at = now;
        }
        return live;
    }
};

}  // namespace

bool Solving(AutoplayExecutor& x, BotMemory& memory, double now) {
    auto* puzzle = dynamic_cast<game::OrderPuzzleManager*>(x.Current().what.Get());
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    if (!puzzle || !player || puzzle->IsSolved()) return true;
    AutoplayExecutor::ActionState& st = x.State();  // phase: 0 walking there, 1 stepping; count: progress seen
    static Listed<game::CustomTrigger> listedTriggers;
    static Listed<game::OrderPuzzlePiece> listedPieces;
    const std::vector<game::CustomTrigger*>& triggers = listedTriggers.Get();
    std::vector<vec3> steps, all;
    for (const auto& ref : puzzle->orderedPuzzlePieces) {
        vec3 spot{0};
        if (!ref.Get() || !PieceSpot(*ref.Get(), triggers, spot)) return true;
        steps.push_back(spot);
    }
    for (const game::OrderPuzzlePiece* piece : listedPieces.Get()) {
        vec3 spot{0};
        if ((piece->GetManager() == puzzle || std::any_of(puzzle->orderedPuzzlePieces.begin(),
                                                           puzzle->orderedPuzzlePieces.end(),
                                                           [piece](const auto& r) { return r.Get() == piece; })) &&
            PieceSpot(*piece, triggers, spot))
            all.push_back(spot);
    }
    if (steps.empty()) return true;
    const size_t next = static_cast<size_t>(std::clamp(puzzle->Progress(), 0, static_cast<int>(steps.size()) - 1));
    const vec3 target = steps[next];
    const vec3 here = player->transform.Position();
    // Far off: the walk takes the bot to the first piece's side of the puzzle.
    if (st.phase == 0) {
        if (Flat(here, target) > 4.5f) {
            const bool replan = x.GiveUpUnreached(memory, 40, 60);
            x.Walk();
            return replan;
        }
        st.phase = 1;
        st.count = puzzle->Progress();
        st.tries = 0;
    }
    if (puzzle->Progress() != st.count) {
        st.count = puzzle->Progress();
        st.tries = 0;
    }
    // Around every other piece on the way, so that none is stepped on out of turn.
    vec3 aim = target;
    for (const vec3& c : all) {
        if (Flat(c, target) < 0.5f) continue;
        constexpr float kKeepOff = 1.5f;
        if (!PassesNear(here, aim, c, kKeepOff)) continue;
        vec3 side = FlatDir(aim - here);
        side = {-side.z, 0, side.x};
        if (glm::dot(side, c - here) > 0) side = -side;
        aim = c + side * (kKeepOff + 0.4f);
    }
    if (Flat(here, target) < 0.3f) x.Release();
    else x.Steer().Toward(aim - here);
    if (now - x.GoalStart() > 90) {
        memory.Block(puzzle, now + 60);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Riding

void ElevatorRides::Reset() {
    riding.Reset();
    from.Reset();
    aboard = false;
    tapPhase = taps = 0;
    path.Clear();
}

// What the player would stand on under a point, and its height.
const engine::Collider* GroundBelow(vec3 p, float& height) {
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    const engine::LayerMask ground = player ? player->groundLayers : engine::LayerMask::Everything();
    engine::RaycastHitInfo hit;
    height = p.y;
    if (!engine::Physics::Raycast(p + vec3(0, 0.2f, 0), {0, -1, 0}, hit, 12.0f, ground)) return nullptr;
    height = hit.point.y;
    return hit.collider;
}

float FloorBelow(vec3 p) {
    float height = 0;
    GroundBelow(p, height);
    return height;
}

game::Elevator* ElevatorRides::Choose(vec3 here, vec3 spot) {
    std::vector<game::Elevator*> lifts;
    engine::World::Instance().FindAllOfType(lifts);
    const float hereFloor = FloorBelow(here), spotFloor = FloorBelow(spot);
    game::Elevator* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (game::Elevator* e : lifts) {
        game::ArrivalStation* a = e->firstStation.Get();
        game::ArrivalStation* b = e->secondStation.Get();
        if (!a || !b || !e->platform || !e->IsActiveAndEnabled()) continue;
        if (e == blocked.Get() && engine::Time::Now() < blockedUntil) continue;
        const vec3 pa = a->Destination().Position(), pb = b->Destination().Position();
        // A station on this floor, and the spot on (or nearer) the other one's.
        const bool aHere = std::abs(hereFloor - pa.y) < std::abs(hereFloor - pb.y);
        const vec3 near = aHere ? pa : pb, far = aHere ? pb : pa;
        if (std::abs(hereFloor - near.y) > 1.0f || std::abs(spotFloor - far.y) + 0.5f > std::abs(spotFloor - near.y)) continue;
        const float d = Flat(here, near) + Flat(far, spot);
        if (d < nearest) nearest = d, best = e, from = aHere ? a : b;
    }
    return best;
}

void ElevatorRides::WalkTowards(AutoplayExecutor& x, vec3 here, vec3 to) {
    const double now = engine::Time::Now();
    if (engine::NavMesh::IsBuilt() && (now - pathTime > 1.0 || Flat(pathTo, to) > 0.3f)) {
        pathTime = now;
        pathTo = to;
        corner = 1;
        if (!engine::NavMesh::CalculatePath(here, to, path)) path.Clear();
    }
    while (corner < path.corners.size() && Flat(here, path.corners[corner]) < 0.35f) ++corner;
    const vec3 aim = corner < path.corners.size() ? path.corners[corner] : to;
    x.Steer().Toward(aim - here);
}

// The station's call button, pressed and released as a finger would; true once it was pressed.
bool ElevatorRides::PressCall(AutoplayExecutor& x, vec3 here) {
    auto* lift = static_cast<game::Elevator*>(riding.Get());
    auto* station = dynamic_cast<game::ArrivalStation*>(from.Get());
    if (!lift || !station) return true;
    // The button by the station the bot boards at.
    const vec3 stop = station->Destination().Position();
    auto away = [&](const game::ElevatorCallTrigger* c) { return glm::distance(stop, VolumeCentre(c->sceneObject)); };
    std::vector<game::ElevatorCallTrigger*> calls;
    engine::World::Instance().FindAllOfType(calls);
    const game::ElevatorCallTrigger* nearest = nullptr;
    for (const game::ElevatorCallTrigger* c : calls)
        if (c->GetElevator() == lift && c->IsActiveAndEnabled() && (!nearest || away(c) < away(nearest))) nearest = c;
    if (!nearest || away(nearest) > 8) {
        // No button by this station: call it the way a button does.
        lift->CallElevator();
        return true;
    }
    const vec3 at = VolumeCentre(nearest->sceneObject);
    if (!nearest->ButtonShown() || Flat(here, at) > 0.6f) {
        WalkTowards(x, here, at);
        return false;
    }
    x.Release();
    const engine::UIButton* button = nearest->callButton.Get();
    const auto* rect = button ? button->sceneObject.GetComponent<engine::RectTransform>() : nullptr;
    const engine::vec2 point = rect ? rect->ScreenRect().Center() : engine::vec2(0);
    if (!rect || !engine::UISystem::Instance() || !rect->ContainsScreenPoint(point) || ++taps > 6) {
        lift->CallElevator();
        Say("called " + PointName(lift->sceneObject.name) + " (its button was not on screen)");
        return true;
    }
    x.Keys().PointerDown(point);
    tapPhase = 1;
    return false;
}

RideStep ElevatorRides::Steer(AutoplayExecutor& x, vec3 here, vec3 spot, engine::NavPathStatus status) {
    const double now = engine::Time::Now();
    if (!riding) {
        if (status != engine::NavPathStatus::Partial || now < nextChoice) return RideStep::None;
        nextChoice = now + 2;
        game::Elevator* chosen = Choose(here, spot);
        if (!chosen) return RideStep::None;
        riding = chosen;
        started = now;
        aboard = false;
        taps = tapPhase = 0;
        Say("riding " + PointName(chosen->sceneObject.name) + " to another floor");
    }
    auto* lift = dynamic_cast<game::Elevator*>(riding.Get());
    auto* station = dynamic_cast<game::ArrivalStation*>(from.Get());
    if (!lift || !station || !lift->platform || now - started > 60) {
        blocked = riding;
        blockedUntil = now + 30;
        Reset();
        return RideStep::Done;
    }
    const vec3 car = lift->platform->transform.Position();
    // Standing on the car's deck: it leaves as soon as it is stepped on, so that is boarding.
    float under = 0;
    const engine::Collider* standing = GroundBelow(here, under);
    const bool onCar = standing && (&standing->sceneObject == lift->platform.Get() ||
                                    standing->transform.IsChildOf(lift->platform->transform));
    const bool carHere = lift->CurrentStation() == station && !lift->IsMoving();
    // Boarded in the middle of the deck, so that the ride ends there and getting off does not
    // step on again.
    if (!aboard && onCar && ((carHere && Flat(here, car) < 0.4f) || lift->IsMoving())) {
        aboard = true;
        if (tapPhase == 1) {
            x.Keys().PointerUp();
            tapPhase = 0;
        }
        if (carHere) lift->CallElevator();  // stood on before it came: the step on is no news
    }
    if (aboard) {
        x.Release();
        if (lift->IsMoving() || lift->CurrentStation() == station) {
            if (!lift->IsMoving() && !onCar) aboard = false;  // pushed off before it left
            return RideStep::Riding;
        }
        Say("got off " + PointName(lift->sceneObject.name));
        Reset();
        return RideStep::Done;
    }
    if (tapPhase == 1) {
        x.Keys().PointerUp();
        tapPhase = 0;
        return RideStep::Riding;
    }
    if (carHere) {
        WalkTowards(x, here, car);
        return RideStep::Riding;
    }
    if (lift->IsMoving()) {
        // On its way: wait where the bot is, by the station's button.
        taps = 0;
        x.Release();
        return RideStep::Riding;
    }
    PressCall(x, here);
    return RideStep::Riding;
}

}  // namespace app
