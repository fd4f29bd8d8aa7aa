/*
 * Owns the navmesh, the Detour query and the crowd, and moves agents over them. Surfaces queue up
 * and the front one bakes, lazily, through EnsureBaked; SetMesh then swaps in the result, builds a
 * new crowd and places the agents again. Each frame AfterLateUpdate places agents that are off the
 * crowd or were moved by code, runs the crowd in short steps and writes positions back to the
 * transforms. An agent's `slot` is its index in the current crowd, -1 when it has none, so
 * whatever drops the crowd must also reset the slots.
 */
#include "engine/nav/nav_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine {

// Nearest hands references out as uint32_t and they go straight back into Detour calls; a Detour
// built with 64-bit references would not fit.
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "polygon references are 32 bits");

namespace {

// Search nodes the query may use for one path; a search that runs out ends with a partial path.
constexpr int kQueryNodes = 2048;
// Longest polygon corridor a query can return. A path needing more is cut off here and reported as
// Partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kInitialCrowd = 64;
constexpr float kCrowdAgentRadius = 2.0f;
// Closer than this counts as being at the destination, whatever the stopping distance.
constexpr float kArriveEpsilon = 0.02f;
// Longest single crowd step; a slow frame is split so avoidance stays stable.
constexpr float kMaxCrowdStep = 0.05f;
// Metres. A transform further than this from `written` counts as moved by code rather than by the
// crowd.
constexpr float kMovedThreshold = 1e-3f;

// Relies on vec3 holding x, y and z as three consecutive floats, as do the calls that let Detour
// write through `&v.x`.
const float* F(const vec3& v) { return &v.x; }
vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// One default filter serves all the direct queries, so lookups, paths and raycasts agree on which
// polygons can be used.
const dtQueryFilter& Filter() {
    static const dtQueryFilter filter;
    return filter;
}

// Nearest polygon point to a position among the polygons a box touches.
class NearestQuery final : public dtPolyQuery {
public:
    // Keeps a reference to the query, so it must not outlive the call it is made for.
    NearestQuery(const dtNavMeshQuery& q, vec3 p) : query(q), point(p) {}
    // May be called several times in one search, with a batch of polygons each time, so the best
    // result lives in members. Distance is plain 3D distance to the polygon's surface; on a tie
    // the polygon seen first stays.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            vec3 closest;
            if (dtStatusFailed(query.closestPointOnPoly(refs[i], F(point), &closest.x, nullptr))) continue;
            const float d = glm::distance(closest, point);
            if (d < bestDistance) {
                bestDistance = d;
                best = closest;
                bestRef = refs[i];
            }
        }
    }
    const dtNavMeshQuery& query;
    vec3 point;
    vec3 best{0};
    dtPolyRef bestRef = 0;
    float bestDistance = FLT_MAX;
};

// Distance from the agent along its next corners; `toEnd` tells whether they reach the path's end.
float CornerDistance(const dtCrowdAgent& ag, bool& toEnd) {
    // With the agent at the origin and corners (3,0,0) and (3,0,4) this gives 3 + 4 = 7. The crowd
    // keeps just a few corners ahead, so on a long path the sum stops short of the end and `toEnd`
    // is false.
    float d = 0;
    vec3 prev = V(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        const vec3 c = V(&ag.cornerVerts[i * 3]);
        d += glm::distance(prev, c);
        prev = c;
    }
    toEnd = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
    // Without corners the straight line to the corridor's target stands in, and it counts as
    // reaching the end.
    if (ag.ncorners == 0) d = glm::distance(V(ag.npos), V(ag.corridor.getTarget()));
    return d;
}

// Brings an angle into [-180, 180): 270 becomes 450, then 90, then -90. fmod keeps the sign of its
// input, so a negative remainder is lifted by 360 before the shift back.
float WrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

}  // namespace

// Detour objects come from its own allocator and have to go back through the matching free
// function, not delete.
void NavSystem::QueryDeleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
void NavSystem::CrowdDeleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

NavSystem::NavSystem(World& w) : world(w) {
    instance = this;
    world.AddSystem(this);
    agents.reserve(256);
    surfaces.reserve(4);
    // Scratch buffers sized once and shared by the path, raycast and remaining distance queries.
    // Each call overwrites them, so results must be copied out before another query runs, and
    // queries must not run concurrently.
    pathPolys.resize(kMaxPathPolys);
    straight.resize(kMaxCorners * 3);
    straightFlags.resize(kMaxCorners);
    straightRefs.resize(kMaxCorners);
}

NavSystem::~NavSystem() {
    world.RemoveSystem(this);
    // Agents can outlive the system; with slot -1 they no longer point into the crowd freed below.
    for (NavMeshAgent* a : agents) a->slot = -1;
    // The crowd and the query both hold a pointer to the mesh, so the mesh goes last.
    crowd.reset();
    query.reset();
    mesh.reset();
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Mesh and surfaces

NavMeshSurface* NavSystem::ActiveSurface() const { return surfaces.empty() ? nullptr : surfaces.front(); }

void NavSystem::AddSurface(NavMeshSurface& surface) {
    // Adding a surface twice changes nothing, so it keeps its place in the queue.
    if (std::find(surfaces.begin(), surfaces.end(), &surface) != surfaces.end()) return;
    surfaces.push_back(&surface);
    if (surfaces.front() == &surface) bakePending = true;
    else
        Log::Warning("NavMeshSurface on " + surface.sceneObject.Path() + " waits: the one on " +
                     surfaces.front()->sceneObject.Path() + " already bakes the navmesh.");
}

void NavSystem::RemoveSurface(NavMeshSurface& surface) {
    // Has to be read before the erase, which may put another surface at the front.
    const bool wasActive = ActiveSurface() == &surface;
    std::erase(surfaces, &surface);
    // The mesh goes with the surface that baked it; agents are left without one until the next
    // bake.
    if (meshOwner == &surface) SetMesh(nullptr, settings, {}, nullptr);
    // The next surface in line does not bake here, it bakes at the next EnsureBaked. Removing a
    // waiting surface leaves the flag alone.
    if (wasActive) bakePending = !surfaces.empty();
}

// Cheap to call before each query: it returns at once unless a bake is due. The flag is cleared
// first, so a bake that finds nothing walkable is not repeated on every call.
void NavSystem::EnsureBaked() {
    if (!bakePending || baking) return;
    bakePending = false;
    if (NavMeshSurface* s = ActiveSurface()) Bake(*s);
}

void NavSystem::Bake(NavMeshSurface& surface) {
    if (baking) return;
    if (ActiveSurface() != &surface) {
        Log::Warning("NavMeshSurface on " + surface.sceneObject.Path() +
                     " cannot bake while another surface is active.");
        return;
    }
    baking = true;
    // An explicit bake also settles a queued one, since it uses the same active surface.
    bakePending = false;
    NavGatherOptions options;
    options.layers = surface.layerMask.bits;
    options.root = surface.collectChildrenOnly ? &surface.sceneObject : nullptr;
    GatherNavGeometry(world, options, geometry);
    const NavBuildSettings s = surface.BuildSettings();
    NavBakeStats stats;
    // The tile cache lives on between bakes, so baking again after a local change redoes only the
    // tiles it touches.
    NavMeshData data = BuildNavMesh(geometry, s, &stats, &tiles);
    surface.stats = stats;
    geometry.Clear();
    baking = false;
    // Also reached with null data, which removes the old mesh: a bake without a result does not
    // leave the previous one in use.
    SetMesh(std::move(data), s, stats, &surface);
}

void NavSystem::SetMesh(NavMeshData data, const NavBuildSettings& s, const NavBakeStats& stats,
                        NavMeshSurface* owner) {
    for (NavMeshAgent* a : agents) {
        // The crowd goes with the old mesh: agents keep their destination for the new one.
        const bool walking = a->slot >= 0 && a->hasDestination && !a->arrived;
        // Worked out before ClearPath and stored after it, so the wish to walk survives the reset.
        // It also keeps a destination that was already waiting for a mesh.
        const bool pending = walking || a->destinationPending;
        a->ClearPath();
        a->destinationPending = pending;
        a->slot = -1;
        // Each new mesh gives an agent a fresh chance to be placed, and to warn once if that
        // fails.
        a->warned = false;
    }
    crowd.reset();
    query.reset();
    mesh = std::move(data);
    settings = s;
    polygons = mesh ? stats.polygons : 0;
    meshOwner = mesh ? owner : nullptr;
    if (mesh) {
        query.reset(dtAllocNavMeshQuery());
        // A mesh without a query is of no use, so a failure here drops both and leaves the same
        // state as having no mesh.
        if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
            Log::Error("The navmesh query could not be set up; navigation is off.");
            query.reset();
            mesh.reset();
            polygons = 0;
            meshOwner = nullptr;
        }
    }
    // Leaves room to grow: 10 agents get 64 slots, 40 agents get 80. Place doubles the crowd when
    // it is full.
    if (mesh) RebuildCrowd(std::max<int>(kInitialCrowd, static_cast<int>(agents.size() * 2)));
    // Makes remaining distances cached on the old mesh stale.
    ++tick;
    ++meshVersion;
    // Agents already enabled step onto the new mesh (or say why they cannot) right away.
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent& a = *agents[i];
        if (!mesh) {
            // With no mesh to wait for, the kept destination is given up.
            a.destinationPending = false;
            continue;
        }
        // The transform sits `baseOffset` above the walked surface, so the offset comes off before
        // the search and Place adds it back.
        Place(a, a.transform.Position() - vec3(0, a.baseOffset, 0), true);
    }
}

// Only takes agents off the old crowd; putting them back is up to the caller, as SetMesh and Place
// do. Coming from SetMesh the slots are already -1 and the loop finds nothing to do.
void NavSystem::RebuildCrowd(int capacity) {
    // Agents on the old crowd go back on the new one where they stand, with their destinations.
    for (NavMeshAgent* a : agents)
        if (a->slot >= 0) {
            const bool walking = a->hasDestination && !a->arrived;
            a->ClearPath();
            a->destinationPending = walking;
            a->slot = -1;
        }
    crowd.reset(dtAllocCrowd());
    crowdCapacity = capacity;
    if (!crowd || !crowd->init(capacity, kCrowdAgentRadius, mesh.get())) {
        Log::Error("The navmesh crowd could not be set up; agents stay idle.");
        crowd.reset();
        crowdCapacity = 0;
        return;
    }
    dtObstacleAvoidanceParams avoidance;
    // Starts from the crowd's own preset 0 so the values not set below keep their defaults. Place
    // gives each agent this preset through `obstacleAvoidanceType`.
    std::memcpy(&avoidance, crowd->getObstacleAvoidanceParams(0), sizeof(avoidance));
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool NavSystem::Nearest(vec3 point, vec3 halfExtents, float maxDistance, uint32_t& ref, vec3& out) const {
    // One test covers all three coordinates: a NaN or an infinity in any of them makes the sum
    // non-finite. A missing query fails here too, so callers may use `query` once Nearest has
    // returned true.
    if (!query || !std::isfinite(point.x + point.y + point.z)) return false;
    NearestQuery nearest(*query, point);
    query->queryPolygons(F(point), F(halfExtents), &Filter(), &nearest);
    // The box only picks candidates; the distance limit then cuts it down to a sphere. With both
    // at 2, a point offset by (2, 0, 2) lies in the box but is 2.83 away and is refused. `ref` and
    // `out` stay untouched on failure.
    if (!nearest.bestRef || nearest.bestDistance > maxDistance) return false;
    ref = nearest.bestRef;
    out = nearest.best;
    return true;
}

std::optional<NavMeshHit> NavSystem::Sample(vec3 point, float maxDistance) {
    EnsureBaked();
    // Written as a negated comparison so that NaN is refused along with negative distances. Zero
    // is allowed.
    if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) return std::nullopt;
    uint32_t ref = 0;
    vec3 found;
    if (!Nearest(point, vec3(maxDistance), maxDistance, ref, found)) return std::nullopt;
    NavMeshHit hit;
    hit.position = found;
    hit.normal = axis::Up;
    hit.distance = glm::distance(found, point);
    return hit;
}

bool NavSystem::CalculatePath(vec3 from, vec3 to, NavMeshPath& path) {
    EnsureBaked();
    path.Clear();
    const vec3 box(NavMesh::kEndSearchHorizontal, NavMesh::kEndSearchVertical, NavMesh::kEndSearchHorizontal);
    uint32_t startRef = 0, endRef = 0;
    vec3 start, end;
    // FLT_MAX leaves the search box as the only limit on how far an end may be from the mesh.
    if (!Nearest(from, box, FLT_MAX, startRef, start) || !Nearest(to, box, FLT_MAX, endRef, end))
        return false;
    int count = 0;
    if (dtStatusFailed(query->findPath(startRef, endRef, F(start), F(end), &Filter(), pathPolys.data(),
                                       &count, kMaxPathPolys)) ||
        count == 0)
        return false;
    // When the goal cannot be reached, findPath still succeeds and leads to the nearest polygon it
    // found, so the last polygon tells the two cases apart.
    const bool partial = pathPolys[static_cast<size_t>(count - 1)] != endRef;
    // The end has to lie on the corridor's last polygon, so it moves to the point there that is
    // closest to the requested target.
    if (partial) query->closestPointOnPoly(pathPolys[static_cast<size_t>(count - 1)], F(to), &end.x, nullptr);
    int corners = 0;
    if (dtStatusFailed(query->findStraightPath(F(start), F(end), pathPolys.data(), count, straight.data(),
                                               straightFlags.data(), straightRefs.data(), &corners,
                                               kMaxCorners)))
        return false;
    for (int i = 0; i < corners; ++i) path.corners.push_back(V(&straight[static_cast<size_t>(i) * 3]));
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

// Returns true when the way is blocked, and treats a start off the mesh or a failed query as
// blocked. `hit` is optional and is filled in on each outcome, with the end point when the way is
// free.
bool NavSystem::Raycast(vec3 from, vec3 to, NavMeshHit* hit) {
    EnsureBaked();
    NavMeshHit result;
    result.position = from;
    const vec3 box(NavMesh::kEndSearchHorizontal, NavMesh::kEndSearchVertical, NavMesh::kEndSearchHorizontal);
    uint32_t startRef = 0;
    vec3 start;
    if (!Nearest(from, box, FLT_MAX, startRef, start)) {
        if (hit) *hit = result;
        return true;
    }
    float t = 0;
    vec3 normal(0);
    int count = 0;
    if (dtStatusFailed(query->raycast(startRef, F(start), F(to), &Filter(), &t, &normal.x, pathPolys.data(),
                                      &count, kMaxPathPolys))) {
        result.position = start;
        if (hit) *hit = result;
        return true;
    }
    // Detour sets t to FLT_MAX when no wall is met, so only values up to 1 are hits. From x = 0
    // towards x = 10, t = 0.4 ends at x = 4.
    const bool blocked = t <= 1.0f;
    vec3 end = blocked ? start + (to - start) * t : to;
    if (count > 0) {
        float y = end.y;
        // The ray is cast in the horizontal plane, so the interpolated height can be off the
        // ground; the last polygon visited gives the real one.
        if (dtStatusSucceed(query->getPolyHeight(pathPolys[static_cast<size_t>(count - 1)], F(end), &y))) end.y = y;
    }
    result.position = end;
    result.normal = blocked ? normal : vec3(0);
    result.distance = glm::distance(start, end);
    if (hit) *hit = result;
    return blocked;
}

// ---------------------------------------------------------------------------------------------
// Agents

void NavSystem::Warn(NavMeshAgent& agent, const char* why) {
    // Placement is retried often, so the flag keeps this to one message until the agent is placed
    // or a new mesh arrives.
    if (agent.warned) return;
    agent.warned = true;
    Log::Warning("NavMeshAgent on " + agent.sceneObject.Path() + " stays idle: " + why);
}

// Tall agents may start further from the mesh: 2 m for a height of 2, and never less than 1 m.
float NavSystem::PlaceRadius(const NavMeshAgent& agent) const {
    return std::max(1.0f, agent.height);
}

void NavSystem::AddAgent(NavMeshAgent& agent) {
    // Listed before EnsureBaked, so a bake started there counts and places this agent too; the
    // slot check below then avoids placing it twice.
    if (std::find(agents.begin(), agents.end(), &agent) == agents.end()) agents.push_back(&agent);
    EnsureBaked();
    // Before any mesh exists (the surface bakes later in the load) placement waits for it.
    if (mesh && agent.slot < 0) Place(agent, agent.transform.Position() - vec3(0, agent.baseOffset, 0), true);
}

void NavSystem::RemoveAgent(NavMeshAgent& agent) {
    Unplace(agent);
    std::erase(agents, &agent);
}

void NavSystem::Unplace(NavMeshAgent& agent) {
    if (agent.slot >= 0 && crowd) crowd->removeAgent(agent.slot);
    agent.slot = -1;
}

// Needs a crowd and a valid slot. `maxSpeed` is how Steer holds, brakes or releases an agent.
void NavSystem::PushParams(NavMeshAgent& a, float maxSpeed) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.slot);
    const float radius = std::max(a.radius, 0.0f);
    const float height = std::max(a.height, 0.01f);
    const float accel = std::max(a.acceleration, 0.0f);
    dtCrowdAgentParams& p = ag->params;
    // Called for each agent in each step, so unchanged values return early.
    if (p.maxSpeed == maxSpeed && p.radius == radius && p.height == height && p.maxAcceleration == accel)
        return;
    dtCrowdAgentParams next = p;
    next.maxSpeed = maxSpeed;
    next.radius = radius;
    next.height = height;
    next.maxAcceleration = accel;
    // Both ranges follow the radius: 0.5 gives 6 m and 15 m. The 0.05 floor keeps them at 0.6 m
    // and 1.5 m for an agent of radius zero.
    next.collisionQueryRange = std::max(radius, 0.05f) * 12.0f;
    next.pathOptimizationRange = std::max(radius, 0.05f) * 30.0f;
    crowd->updateAgentParameters(a.slot, &next);
}

// Puts the agent on the mesh near `at`, a point on the ground without `baseOffset`, and picks up a
// pending destination. When nothing walkable is near, it returns before touching the slot, so an
// agent already on the crowd stays there unless the caller calls Unplace.
bool NavSystem::Place(NavMeshAgent& agent, vec3 at, bool warn) {
    if (!crowd) {
        if (warn) Warn(agent, "there is no navmesh to walk on.");
        agent.destinationPending = false;
        return false;
    }
    uint32_t ref = 0;
    vec3 point;
    const float r = PlaceRadius(agent);
    if (!Nearest(at, vec3(r), r, ref, point)) {
        if (warn) {
            std::string why = "nothing walkable within " + std::to_string(r).substr(0, 4) + " m.";
            Warn(agent, why.c_str());
        }
        agent.destinationPending = false;
        return false;
    }
    if (agent.slot >= 0) crowd->removeAgent(agent.slot);
    dtCrowdAgentParams p{};
    p.radius = std::max(agent.radius, 0.0f);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    // The agent stands still until Steer sets a speed in the next step.
    p.maxSpeed = 0;
    p.collisionQueryRange = std::max(p.radius, 0.05f) * 12.0f;
    p.pathOptimizationRange = std::max(p.radius, 0.05f) * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &agent;
    int slot = crowd->addAgent(F(point), &p);
    if (slot < 0) {
        // Full: a crowd twice the size takes everyone over (rare, allocates once).
        RebuildCrowd(crowdCapacity * 2);
        // RebuildCrowd has reset every slot, so the others are placed again first, from their last
        // written positions. This one follows with the point found above, which still holds
        // because the mesh has not changed.
        if (!crowd) return false;
        for (NavMeshAgent* other : agents)
            if (other != &agent && other->slot < 0 && other->IsActiveAndEnabled())
                Place(*other, other->written - vec3(0, other->baseOffset, 0), false);
        slot = crowd->addAgent(F(point), &p);
        if (slot < 0) return false;
    }
    agent.slot = slot;
    agent.warned = false;
    const vec3 placed = point + vec3(0, agent.baseOffset, 0);
    // Skips tiny corrections, so an agent already standing right does not get its transform
    // written.
    if (glm::distance(agent.transform.Position(), placed) > kMovedThreshold) agent.transform.SetPosition(placed);
    agent.written = placed;
    if (agent.destinationPending) {
        // Cleared before the request so that a refused destination is dropped, not retried at each
        // placement.
        agent.destinationPending = false;
        if (!Request(agent, agent.destination)) agent.ClearPath();
    }
    return true;
}

bool NavSystem::Request(NavMeshAgent& agent, vec3 target) {
    // Wide agents search further around the target, since the mesh keeps its distance from walls.
    const vec3 box(std::max(NavMesh::kEndSearchHorizontal, agent.radius * 2.0f), NavMesh::kEndSearchVertical,
                   std::max(NavMesh::kEndSearchHorizontal, agent.radius * 2.0f));
    uint32_t ref = 0;
    vec3 snapped;
    if (!Nearest(target, box, FLT_MAX, ref, snapped)) return false;
    // The crowd plans the path over its next updates; until then `targetState` is not valid and
    // Steer has no end to brake for. Nothing on the agent changes before this call succeeds, so a
    // refused target leaves the old journey running.
    if (!crowd->requestMoveTarget(agent.slot, ref, F(snapped))) return false;
    agent.destination = snapped;
    agent.hasDestination = true;
    agent.arrived = false;
    agent.approaching = false;
    agent.partial = false;
    // No tick has this value, so a distance cached for the previous target earlier in the same
    // tick is not returned.
    agent.remainingTick = ~0ull;
    return true;
}

bool NavSystem::SetDestination(NavMeshAgent& agent, vec3 target) {
    if (!std::isfinite(target.x + target.y + target.z)) return false;
    EnsureBaked();
    if (agent.slot < 0) {
        // `warned` tells "not baked yet" from "no mesh to be had": AfterLateUpdate warns agents it
        // cannot place. True here means the target was stored, not that it can be reached.
        if (!mesh && !agent.warned) {
            // The mesh is not baked yet (enabled earlier in the same load): go once it is.
            agent.destination = target;
            agent.destinationPending = true;
            return true;
        }
        if (!Place(agent, agent.transform.Position() - vec3(0, agent.baseOffset, 0), true)) return false;
    }
    return Request(agent, target);
}

bool NavSystem::Warp(NavMeshAgent& agent, vec3 position) {
    EnsureBaked();
    if (!crowd) return false;
    uint32_t ref = 0;
    vec3 point;
    const float r = PlaceRadius(agent);
    // Checked before anything is cleared, so a failed warp leaves both the agent and its path as
    // they were.
    if (!Nearest(position, vec3(r), r, ref, point)) return false;
    agent.ClearPath();
    return Place(agent, point, false);
}

void NavSystem::ResetPath(NavMeshAgent& agent) {
    if (agent.slot >= 0 && crowd) crowd->resetMoveTarget(agent.slot);
    agent.ClearPath();
}

const dtCrowdAgent* NavSystem::CrowdAgent(const NavMeshAgent& agent) const {
    if (agent.slot < 0 || !crowd) return nullptr;
    return crowd->getAgent(agent.slot);
}

int NavSystem::CrowdAgentCount() const {
    if (!crowd) return 0;
    int n = 0;
    // getAgentCount gives the crowd's capacity, not the number in use, hence the check on
    // `active`.
    for (int i = 0; i < crowd->getAgentCount(); ++i)
        if (crowd->getAgent(i)->active) ++n;
    return n;
}

float NavSystem::RemainingDistance(const NavMeshAgent& agent) {
    const dtCrowdAgent* ag = CrowdAgent(agent);
    if (!ag || !agent.hasDestination) return 0;
    // Arrival may happen up to kArriveEpsilon away, so the result is capped at the stopping
    // distance. With a stopping distance of 0 and the agent 0.015 off, this gives 0 and a caller's
    // `remaining <= stoppingDistance` test holds.
    if (agent.arrived) return std::min(glm::distance(V(ag->npos), agent.pathEnd), std::max(agent.stoppingDistance, 0.0f));
    // On the last stretch the crowd follows a velocity and no longer updates its corners, so the
    // stored end is measured instead.
    if (agent.approaching) return glm::distance(V(ag->npos), agent.pathEnd);
    // The full path is measured at most once per tick for each agent, however often it is asked
    // for.
    if (agent.remainingTick == tick) return agent.remainingCache;
    float d = 0;
    const dtPathCorridor& corridor = ag->corridor;
    bool toEnd = false;
    const float near = CornerDistance(*ag, toEnd);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && toEnd) {
        d = near;  // the crowd's own corners already reach the end
    } else if (corridor.getPathCount() > 0) {
        int corners = 0;
        query->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                                straight.data(), straightFlags.data(), straightRefs.data(), &corners,
                                kMaxCorners);
        vec3 prev = V(ag->npos);
        for (int i = 0; i < corners; ++i) {
            const vec3 c = V(&straight[static_cast<size_t>(i) * 3]);
            d += glm::distance(prev, c);
            prev = c;
        }
        // A full buffer means the path may go on; the rest is estimated as a straight line.
        if (corners == kMaxCorners) d += glm::distance(prev, V(corridor.getTarget()));
    } else {
        d = glm::distance(V(ag->npos), agent.destination);
    }
    agent.remainingCache = d;
    agent.remainingTick = tick;
    return d;
}

float NavSystem::BrakingSpeed(const NavMeshAgent& a, float distance) const {
    // Aims a little inside the stopping distance so arrival comes while still creeping.
    const float left = distance - std::max(a.stoppingDistance, 0.0f) + kArriveEpsilon;
    if (left <= 0) return 0;
    // The speed from which `acceleration` can still stop within `left`, v = sqrt(2 * a * left). At
    // distance 0.73 with stopping distance 0.5 and acceleration 8, `left` is 0.25 and the speed 2,
    // unless `speed` is lower. The floor on acceleration keeps an agent with none from being stuck
    // at zero.
    return std::min(std::max(a.speed, 0.0f), std::sqrt(2.0f * std::max(a.acceleration, 0.01f) * left));
}

void NavSystem::Arrive(NavMeshAgent& a, const dtCrowdAgent& ag) {
    // An approaching agent already has its end stored; by now the crowd's target is a velocity.
    // Otherwise it must be read before resetMoveTarget below.
    if (!a.approaching) {
        a.partial = ag.partial;
        a.pathEnd = V(ag.corridor.getTarget());
    }
    a.approaching = false;
    a.arrived = true;
    crowd->resetMoveTarget(a.slot);
}

// Chooses one agent's speed before a crowd step. It holds still when idle or arrived, runs at top
// speed while the path is planned or its end is out of sight, brakes once the end is in sight, and
// is steered by velocity on the last stretch.
void NavSystem::Steer(NavMeshAgent& a) {
    const dtCrowdAgent& ag = *crowd->getAgent(a.slot);
    const float top = std::max(a.speed, 0.0f);
    if (a.arrived || !a.hasDestination) {
        PushParams(a, 0);
        return;
    }
    if (!a.approaching) {
        if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) {
            PushParams(a, a.stopped ? 0.0f : top);
            return;
        }
        bool toEnd = false;
        const float d = CornerDistance(ag, toEnd);
        if (toEnd && d <= std::max(a.stoppingDistance, kArriveEpsilon)) {
            Arrive(a, ag);
            PushParams(a, 0);
            return;
        }
        // The crowd slows agents near the end of a path in proportion to the distance left,
        // which never quite gets there; the last straight stretch is steered here instead.
        if (!(toEnd && ag.ncorners <= 1 && d <= std::max(2.0f * a.radius, 0.3f))) {
            PushParams(a, a.stopped ? 0.0f : (toEnd ? BrakingSpeed(a, d) : top));
            return;
        }
        // From here until arrival or a new request the end comes from `pathEnd`. It has to be
        // saved now, because requestMoveVelocity below replaces the crowd's target.
        a.approaching = true;
        a.partial = ag.partial;
        a.pathEnd = V(ag.corridor.getTarget());
    }
    const vec3 pos = V(ag.npos);
    const float d = glm::distance(pos, a.pathEnd);
    if (d <= std::max(a.stoppingDistance, kArriveEpsilon)) {
        Arrive(a, ag);
        PushParams(a, 0);
        return;
    }
    const float v = a.stopped ? 0.0f : BrakingSpeed(a, d);
    // Steers in the horizontal plane only; the crowd keeps the agent's height on the mesh.
    vec3 dir(a.pathEnd.x - pos.x, 0, a.pathEnd.z - pos.z);
    const float flat = glm::length(dir);
    dir = flat > 1e-5f ? dir / flat : vec3(0);
    // Never past the end in one step.
    const vec3 velocity = dir * std::min(v, flat / std::max(stepTime, 1e-4f));
    PushParams(a, std::max(glm::length(velocity), 0.0f));
    crowd->requestMoveVelocity(a.slot, F(velocity));
}

// Set `stepTime` first, since Steer divides by it. Arrival is tested again after the update, so an
// agent that gets there in this step is reported in the same frame.
void NavSystem::Step(float dt) {
    stepTime = dt;
    for (NavMeshAgent* a : agents)
        if (a->slot >= 0) Steer(*a);
    crowd->update(dt, nullptr);
    for (NavMeshAgent* a : agents) {
        if (a->slot < 0 || a->arrived || !a->hasDestination) continue;
        const dtCrowdAgent& ag = *crowd->getAgent(a->slot);
        float d = 0;
        if (a->approaching) {
            d = glm::distance(V(ag.npos), a->pathEnd);
        } else {
            if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) continue;
            bool toEnd = false;
            d = CornerDistance(ag, toEnd);
            if (!toEnd) continue;
        }
        if (d <= std::max(a->stoppingDistance, kArriveEpsilon)) Arrive(*a, ag);
    }
}

void NavSystem::WriteTransform(NavMeshAgent& a, float dt) {
    const dtCrowdAgent* ag = crowd->getAgent(a.slot);
    const vec3 position = V(ag->npos) + vec3(0, a.baseOffset, 0);
    // An exact comparison, so a standing agent causes no transform write. `written` must follow
    // each write, or the next frame takes the crowd's own move for one made by code.
    if (position != a.written) {
        a.transform.SetPosition(position);
        a.written = position;
    }
    if (!a.updateRotation) return;
    const vec3 v = V(ag->vel);
    // Below 0.01 m/s the direction is mostly noise, so the agent keeps its facing.
    if (v.x * v.x + v.z * v.z < 1e-4f) return;
    const vec3 f = a.transform.Forward();
    const float current = glm::degrees(std::atan2(f.x, f.z));
    const float target = glm::degrees(std::atan2(v.x, v.z));
    // Takes the short way round: from 170 to -170 the raw difference is -340, which wraps to a
    // turn of 20.
    const float turn = WrapDegrees(target - current);
    // Uses the whole frame's time, as this runs once after all crowd steps. At 120 degrees per
    // second and 1/60 s the turn is at most 2 degrees.
    const float maxTurn = std::max(a.angularSpeed, 0.0f) * dt;
    if (std::abs(turn) < 1e-3f) return;
    const float yaw = current + std::clamp(turn, -maxTurn, maxTurn);
    a.transform.SetRotation(AngleAxis(yaw, axis::Up));
}

void NavSystem::AfterLateUpdate(float dt) {
    EnsureBaked();
    // Agents enabled before the mesh was baked, or moved by code since the last frame.
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent& a = *agents[i];
        if (a.slot < 0) {
            // An idle agent tries again wherever code puts it (the warning is still given once).
            const vec3 at = a.transform.Position();
            if (!a.warned || glm::distance(at, a.written) > kMovedThreshold) {
                a.written = at;
                Place(a, at - vec3(0, a.baseOffset, 0), true);
            }
            continue;
        }
        const vec3 now = a.transform.Position();
        // A transform that still matches `written` was not touched by other code, so the crowd
        // stays in charge of it.
        if (glm::distance(now, a.written) <= kMovedThreshold) continue;
        const bool keep = a.hasDestination && !a.arrived;
        // Copied out before ClearPath so the journey can resume from the new place.
        const vec3 goal = a.destination;
        a.ClearPath();
        if (!Place(a, now - vec3(0, a.baseOffset, 0), true)) {
            // Place leaves the old slot in use when it fails, and the crowd would pull the agent
            // back to where it was.
            Unplace(a);
            continue;
        }
        if (keep) Request(a, goal);
    }
    // The placement above also runs with zero time; only movement is skipped.
    if (!crowd || !(dt > 0)) return;
    // A dt of 0.12 gives 3 steps of 0.04. The cap of 8 bounds the work in a very slow frame, where
    // steps grow past kMaxCrowdStep: a dt of 1 gives 8 steps of 0.125.
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxCrowdStep)), 1, 8);
    const float h = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) Step(h);
    // Positions have changed, so cached remaining distances expire.
    ++tick;
    for (NavMeshAgent* a : agents)
        if (a->slot >= 0) WriteTransform(*a, dt);
}

}  // namespace engine
