#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"

class dtNavMeshQuery;
class dtCrowd;
struct dtCrowdAgent;

namespace engine {

class NavMeshAgent;
class NavMeshSurface;

// Owns the baked mesh, its query object and the crowd of agents. The crowd moves once per
// frame after the late updates (game seconds), so destinations set in updates and routines take
// effect the same frame and cameras following an agent see its new place.
class NavSystem : public WorldSystem {
public:
    explicit NavSystem(World& world);
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;
    static NavSystem* Instance() { return instance; }

    void AfterLateUpdate(float dt) override;

    // Mesh
    bool HasMesh() const { return mesh != nullptr; }
    int PolygonCount() const { return polygons; }
    const NavBuildSettings& Settings() const { return settings; }
    // Runs a bake asked for by a newly enabled surface, if one is waiting.
    void EnsureBaked();
    void Bake(NavMeshSurface& surface);
    NavMeshSurface* ActiveSurface() const;
    void AddSurface(NavMeshSurface& surface);
    void RemoveSurface(NavMeshSurface& surface);

    // Queries (see NavMesh)
    std::optional<NavMeshHit> Sample(vec3 point, float maxDistance);
    bool CalculatePath(vec3 from, vec3 to, NavMeshPath& path);
    bool Raycast(vec3 from, vec3 to, NavMeshHit* hit);

    // Agents
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, vec3 target);
    bool Warp(NavMeshAgent& agent, vec3 position);
    void ResetPath(NavMeshAgent& agent);
    const dtCrowdAgent* CrowdAgent(const NavMeshAgent& agent) const;
    float RemainingDistance(const NavMeshAgent& agent);
    size_t AgentCount() const { return agents.size(); }
    // Occupied crowd slots (equals the agents standing on the mesh).
    int CrowdAgentCount() const;
    uint64_t Tick() const { return tick; }
    // Counts the meshes set (bakes, clears): what was found on one mesh may not hold on the next.
    uint64_t MeshVersion() const { return meshVersion; }

private:
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const;
    };
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const;
    };

    void SetMesh(NavMeshData data, const NavBuildSettings& s, const NavBakeStats& stats,
                 NavMeshSurface* owner);
    void RebuildCrowd(int capacity);
    bool Nearest(vec3 point, vec3 halfExtents, float maxDistance, uint32_t& ref, vec3& out) const;
    float PlaceRadius(const NavMeshAgent& agent) const;
    bool Place(NavMeshAgent& agent, vec3 at, bool warn);
    bool Request(NavMeshAgent& agent, vec3 target);
    void Unplace(NavMeshAgent& agent);
    void PushParams(NavMeshAgent& agent, float maxSpeed);
    float BrakingSpeed(const NavMeshAgent& agent, float distance) const;
    void Steer(NavMeshAgent& agent);
    void Arrive(NavMeshAgent& agent, const dtCrowdAgent& ag);
    void Step(float dt);
    void WriteTransform(NavMeshAgent& agent, float dt);
    void Warn(NavMeshAgent& agent, const char* why);

    static inline NavSystem* instance = nullptr;
    World& world;
    NavMeshData mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int crowdCapacity = 0;
    NavBuildSettings settings;
    int polygons = 0;
    NavMeshSurface* meshOwner = nullptr;
    std::vector<NavMeshSurface*> surfaces;
    bool bakePending = false;
    bool baking = false;
    NavGeometry geometry;
    NavTileCache tiles;  // the last bake's tiles: a bake again redoes only what changed

    std::vector<NavMeshAgent*> agents;
    uint64_t tick = 0;
    uint64_t meshVersion = 0;
    float stepTime = 0;
    // Scratch for path queries, sized once.
    std::vector<uint32_t> pathPolys;
    std::vector<float> straight;
    std::vector<unsigned char> straightFlags;
    std::vector<uint32_t> straightRefs;
};

}  // namespace engine
