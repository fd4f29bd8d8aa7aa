#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

class dtNavMesh;

namespace engine {

class SceneObject;
class World;

// What the agents of one mesh are like, and how finely the level is sampled.
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;   // tallest step walked up, metres
    float agentMaxSlope = 45.0f;  // steepest walkable slope, degrees
    float cellSize = 0.2f;        // horizontal sampling, metres
    float cellHeight = 0.1f;      // vertical sampling, metres
    int tileSize = 128;           // cells along a tile's side
    float minRegionArea = 0.5f;   // walkable islands smaller than this (m²) are dropped
};

// World-space triangles with, per triangle, whether its upward faces may be walked on.
// Front faces wind as in the mesh library: cross(c - a, b - a) points outward.
// A solid is a closed shape baked as filled from its lowest to its highest face in every
// column, so that its hollow inside never shows up as a walkable room; other triangles are baked
// as open surfaces (terrain, model meshes).
struct NavGeometry {
    struct Solid {
        int firstTriangle = 0;
        int triangleCount = 0;
    };
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle
    std::vector<uint8_t> walkable;  // 1 = walkable surface, 0 = blocks only
    std::vector<Solid> solids;

    void Clear();
    bool Empty() const { return triangles.empty(); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Adds `local` triangles placed by `toWorld`; a mirroring transform keeps faces outward.
    void AddMesh(const std::vector<vec3>& local, const std::vector<uint32_t>& indices,
                 const glm::mat4& toWorld, bool walkableSurface, bool solid);
    void AddBox(const glm::mat4& toWorld, vec3 size, bool walkableSurface);
};

// Which static colliders go into the mesh: those on `layers`, and those under a NavWalkable
// marker (the nearest marker decides). Triggers, disabled or inactive colliders and colliders
// moved by a rigid body (their own or an ancestor's) are left out.
struct NavGatherOptions {
    uint32_t layers = 0;
    SceneObject* root = nullptr;  // only this subtree; null: every loaded scene
};
void GatherNavGeometry(World& world, const NavGatherOptions& options, NavGeometry& out);

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshData = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct NavBakeStats {
    int tiles = 0;
    int polygons = 0;
    int triangles = 0;
    int reusedTiles = 0;  // tiles taken from the cache as they were
};

// The tiles of earlier bakes, each with a digest of everything that went into it (the
// settings, its place and every triangle and solid that reaches it). A level that changes in
// one place (an island grows, a gate opens) bakes again only the tiles there; the others are
// copied, byte for byte what a fresh bake makes of the same input.
class NavTileCache {
public:
    NavTileCache();
    ~NavTileCache();
    NavTileCache(const NavTileCache&) = delete;
    NavTileCache& operator=(const NavTileCache&) = delete;
    void Clear();

private:
    friend NavMeshData BuildNavMesh(const NavGeometry&, const NavBuildSettings&, NavBakeStats*,
                                    NavTileCache*);
    struct Tile;
    std::vector<Tile> tiles;
};

// A digest of every tile's data in tile order: bakes of the same input digest the same.
uint64_t NavMeshDigest(const dtNavMesh& mesh);

// Bakes the walkable surface of `geometry`. Null when nothing is walkable (not an error) or
// when the bake fails (one error line says why). With `cache`, unchanged tiles are reused and
// the cache then holds this bake's tiles.
NavMeshData BuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings,
                         NavBakeStats* stats = nullptr, NavTileCache* cache = nullptr);

}  // namespace engine
