/*
 * Turns the scene's colliders into world-space triangles and bakes them with Recast into a tiled
 * Detour mesh. GatherNavGeometry walks the objects and fills a NavGeometry; BuildNavMesh sorts its
 * triangles into walkable and blocking, lays a tile grid over their bounds, has BuildTile build
 * the tiles on several threads and adds them to the mesh in grid order on the calling thread. The
 * workers share one read-only input and write only to the job they took. With a cache, a tile
 * whose digest is unchanged is copied instead of built.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/assets/mesh_data.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_walkable.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Geometry

void NavGeometry::Clear() {
    // The lists refer to one another (triangles index vertices, walkable has one entry per
    // triangle, solids are ranges of triangles), so they are emptied together.
    vertices.clear();
    triangles.clear();
    walkable.clear();
    solids.clear();
}

namespace {
// Appends one placed mesh, shifting its indices by the vertices already stored: with 8 vertices
// present, local triangle 0, 1, 2 becomes 8, 9, 10. A solid's triangles form one contiguous range,
// which RasterizeSolids later fills from bottom to top, so an open surface must be passed with
// solid false or the space under its overhangs would be closed.
void AddPlaced(NavGeometry& g, std::span<const vec3> local, std::span<const uint32_t> indices,
               const glm::mat4& toWorld, bool walkableSurface, bool solid) {
    if (local.empty() || indices.size() < 3) return;
    const int firstTriangle = g.TriangleCount();
    const int base = static_cast<int>(g.vertices.size() / 3);
    for (const vec3& p : local) {
        const glm::vec4 w = toWorld * glm::vec4(p, 1.0f);
        g.vertices.insert(g.vertices.end(), {w.x, w.y, w.z});
    }
    // A mirroring transform turns the faces inside out; swapping two corners turns them back.
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0.0f;
    const size_t count = local.size();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index outside the mesh is dropped before anything is pushed, which
        // keeps three indices for each walkable entry.
        if (a >= count || b >= count || c >= count) continue;
        g.triangles.push_back(base + static_cast<int>(a));
        g.triangles.push_back(base + static_cast<int>(mirrored ? c : b));
        g.triangles.push_back(base + static_cast<int>(mirrored ? b : c));
        g.walkable.push_back(walkableSurface ? 1 : 0);
    }
    // The range is counted from what was really added, so dropped triangles do not stretch it into
    // the next shape, and a shape with none left makes no solid.
    if (solid && g.TriangleCount() > firstTriangle)
        g.solids.push_back({firstTriangle, g.TriangleCount() - firstTriangle});
}

void AddMeshData(NavGeometry& g, const MeshData& mesh, const glm::mat4& toWorld, bool walkable) {
    std::vector<vec3> positions;
    positions.reserve(mesh.vertices.size());
    for (const Vertex& v : mesh.vertices) positions.push_back(v.position);
    AddPlaced(g, positions, mesh.indices, toWorld, walkable, true);
}

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }
}  // namespace

void NavGeometry::AddMesh(const std::vector<vec3>& local, const std::vector<uint32_t>& indices,
                          const glm::mat4& toWorld, bool walkableSurface, bool solid) {
    AddPlaced(*this, local, indices, toWorld, walkableSurface, solid);
}

void NavGeometry::AddBox(const glm::mat4& toWorld, vec3 size, bool walkableSurface) {
    AddMeshData(*this, MakeBox(size), toWorld, walkableSurface);
}

namespace {

// Coarse stand-ins are enough: the bake samples at a fifth of a metre anyway.
constexpr int kRoundSegments = 12;

// Boxes and meshes go through the full object matrix, so uneven scale and shear carry over.
// Spheres and capsules get their scale worked into their dimensions instead and are placed by a
// matrix without scale, which keeps them round.
void AddCollider(NavGeometry& g, const Collider& c, bool walkable) {
    const ColliderShape shape = c.Shape();
    const glm::mat4& m = c.transform.LocalToWorld();
    const vec3 scale = c.transform.LossyScale();
    const vec3 centre = vec3(m * glm::vec4(c.center, 1.0f));
    const glm::mat4 turn = glm::mat4_cast(c.transform.Rotation());
    switch (shape.type) {
        case ShapeType::Box:
            g.AddBox(m * glm::translate(glm::mat4(1.0f), c.center), shape.size, walkable);
            break;
        case ShapeType::Sphere: {
            // The largest absolute axis scale applies: radius 0.5 under scale (1, -3, 2) gives
            // 1.5.
            const float r = shape.radius * std::max(MaxAbs(scale.x, scale.y), std::abs(scale.z));
            AddMeshData(g, MakeSphere(r, kRoundSegments, kRoundSegments / 2),
                        glm::translate(glm::mat4(1.0f), centre), walkable);
            break;
        }
        case ShapeType::Capsule: {
            // The mesh library's capsule stands along Y; lay it along the collider's axis.
            float r = 0, h = 0;
            glm::mat4 axisTurn(1.0f);
            // The radius follows the larger scale across the axis and the height the scale along
            // it. Which way the quarter turn goes does not matter, as a capsule looks the same
            // from both ends.
            switch (shape.axis) {
                case Axis::X:
                    r = shape.radius * MaxAbs(scale.y, scale.z);
                    h = shape.height * std::abs(scale.x);
                    axisTurn = glm::mat4_cast(AngleAxis(90.0f, axis::Forward));
                    break;
                case Axis::Y:
                    r = shape.radius * MaxAbs(scale.x, scale.z);
                    h = shape.height * std::abs(scale.y);
                    break;
                case Axis::Z:
                    r = shape.radius * MaxAbs(scale.x, scale.y);
                    h = shape.height * std::abs(scale.z);
                    axisTurn = glm::mat4_cast(AngleAxis(90.0f, axis::Right));
                    break;
            }
            // The height is raised to at least the diameter, so r = 0.5 with h = 0.6 is built with
            // 1.0. The matrices act from right to left: onto the collider's axis, then the
            // object's rotation, then out to the centre.
            AddMeshData(g, MakeCapsule(r, std::max(h, 2.0f * r), kRoundSegments),
                        glm::translate(glm::mat4(1.0f), centre) * turn * axisTurn, walkable);
            break;
        }
        case ShapeType::Mesh: {
            // The mesh library's shapes are closed; model files may be open terrain.
            const auto* mc = dynamic_cast<const MeshCollider*>(&c);
            const bool model = mc && (mc->mesh.ends_with(".gltf") || mc->mesh.ends_with(".glb"));
            AddPlaced(g, shape.vertices, shape.indices,
                      m * glm::translate(glm::mat4(1.0f), c.center), walkable, !model);
            break;
        }
    }
}

// Ancestors count as well, because a body carries the colliders of its children with it. A shape
// that moves would leave its bake-time outline in the mesh, so Visit leaves it out.
bool MovedByBody(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (RigidBody* b = p->GetComponent<RigidBody>(); b && b->IsEnabled()) return true;
    return false;
}

// Walks the hierarchy depth first, handing down the marker that applies to the children. The
// collider list is one buffer shared by the whole recursion: Visit must be done with it before it
// descends, since each visited child clears it.
struct Gatherer {
    const NavGatherOptions& options;
    NavGeometry& out;
    std::vector<Collider*> colliders;

    void Visit(SceneObject& o, const NavWalkable* inherited) {
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
        const NavWalkable* own = o.GetComponent<NavWalkable>();
        // A disabled marker counts as absent, so the inherited one applies to the object again.
        if (own && !own->IsEnabled()) own = nullptr;
        const NavWalkable* here = own ? own : inherited;
        colliders.clear();
        o.GetComponents<Collider>(colliders);
        for (Collider* c : colliders) {
            if (!c->IsEnabled() || c->isTrigger) continue;
            bool walkable = true;
            // A marker in force replaces the layer mask, so an object on an excluded layer still
            // takes part if it has one. Ignore removes the shape altogether, while an area that is
            // neither Ignore nor Walkable keeps it as an obstacle.
            if (here) {
                if (here->area == NavArea::Ignore) continue;
                walkable = here->area == NavArea::Walkable;
            } else if (!((options.layers >> (o.Layer() & 31)) & 1u)) {
                continue;
            }
            if (MovedByBody(o)) continue;
            AddCollider(out, *c, walkable);
        }
        // A marker without includeChildren speaks for its own object only. Its children then fall
        // back to the marker from further up, not to none.
        const NavWalkable* forChildren = own && own->includeChildren ? own : inherited;
        for (size_t i = 0; i < o.Children().size(); ++i) Visit(*o.Children()[i], forChildren);
    }
};

// Finds the marker that Visit would have handed down had the walk begun at the top, for a bake
// that starts in the middle of a hierarchy. As in Visit, an enabled marker that does not include
// children is passed over and the search goes on upwards.
const NavWalkable* MarkerAbove(const SceneObject& o) {
    for (const SceneObject* p = o.Parent(); p; p = p->Parent())
        if (const NavWalkable* w = p->GetComponent<NavWalkable>(); w && w->IsEnabled()) {
            if (w->includeChildren) return w;
        }
    return nullptr;
}

}  // namespace

// Replaces whatever out held. With a root set only its subtree is gathered, and an inactive root
// leaves the geometry empty; otherwise the roots of all the world's scenes are walked.
void GatherNavGeometry(World& world, const NavGatherOptions& options, NavGeometry& out) {
    out.Clear();
    Gatherer g{options, out, {}};
    if (options.root) {
        g.Visit(*options.root, MarkerAbove(*options.root));
        return;
    }
    for (const auto& scene : world.Scenes())
        for (size_t i = 0; i < scene->Roots().size(); ++i) g.Visit(*scene->Roots()[i], nullptr);
}

// ---------------------------------------------------------------------------------------------
// Bake

void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

namespace {

// Tiles are built on several threads: a context gathers a tile's errors, which the caller logs
// in tile order once the builds are back.
class BakeContext : public rcContext {
public:
    // Logging has to stay enabled for Recast to call doLog at all; only the timers are turned off.
    BakeContext() : rcContext(true) { enableTimer(false); }

    // Points at the list of the job being built and is switched by the worker for each job. A
    // worker has its own context, so no lock is needed; while this is null, messages are dropped.
    std::vector<std::string>* errors = nullptr;
    void Fail(const std::string& message) {
        if (errors) errors->push_back("Navmesh bake: " + message);
    }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) Fail(std::string(msg, static_cast<size_t>(len)));
    }
};

struct RcFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

// Detour's default query filter passes a polygon only if its flags share a bit with the include
// flags, so a polygon with flags 0 is left out.
constexpr unsigned short kWalkFlag = 1;

struct SolidBounds {
    int firstTriangle, triangleCount;
    float min[3], max[3];
};

// What the workers read, mostly as references into BuildNavMesh's locals, so it must not outlive
// that call. areas has an entry for each triangle of the geometry, while the surface lists cover
// only triangles outside solids and have their own numbering. Anything added here that changes
// BuildTile's result must also go into TileDigest, or the cache would return outdated tiles.
struct TileInput {
    const NavGeometry& geometry;
    const std::vector<unsigned char>& areas;
    const std::vector<int>& surfaceTriangles;
    const std::vector<unsigned char>& surfaceAreas;
    const std::vector<SolidBounds>& solids;
    rcConfig base;
    float worldMin[3];
    float worldMax[3];
    float agentHeight, agentRadius, agentClimb;
    // Each surface triangle's footprint: min x, max x, min z, max z.
    const std::vector<float>& bounds;
};

// Each solid goes through a scratch field over its own footprint; every column it touches is
// then filled from its lowest to its highest span, the area of the top one winning.
bool RasterizeSolids(BakeContext& ctx, const TileInput& in, const rcConfig& cfg, rcHeightfield& out) {
    const NavGeometry& g = in.geometry;
    const int vertexCount = static_cast<int>(g.vertices.size() / 3);
    for (const SolidBounds& s : in.solids) {
        if (s.max[0] < cfg.bmin[0] || s.min[0] > cfg.bmax[0] || s.max[2] < cfg.bmin[2] ||
            s.min[2] > cfg.bmax[2])
            continue;
        // Maps a world coordinate to a column and clamps it to the field: with cs = 0.2, a point
        // 0.5 from the origin falls in column 2, and a solid that begins before the field starts
        // at column 0.
        auto cell = [&](float v, float origin, int limit) {
            return std::clamp(static_cast<int>(std::floor((v - origin) / cfg.cs)), 0, limit - 1);
        };
        const int x0 = cell(s.min[0], cfg.bmin[0], cfg.width), x1 = cell(s.max[0], cfg.bmin[0], cfg.width);
        const int z0 = cell(s.min[2], cfg.bmin[2], cfg.height), z1 = cell(s.max[2], cfg.bmin[2], cfg.height);
        // The scratch field begins on a cell boundary of the tile's grid, so its column (x, z) is
        // exactly column (x0 + x, z0 + z) of the tile. It also shares the tile's vertical origin,
        // so span heights carry over unconverted.
        const float min[3] = {cfg.bmin[0] + static_cast<float>(x0) * cfg.cs, cfg.bmin[1],
                              cfg.bmin[2] + static_cast<float>(z0) * cfg.cs};
        const float max[3] = {cfg.bmin[0] + static_cast<float>(x1 + 1) * cfg.cs, cfg.bmax[1],
                              cfg.bmin[2] + static_cast<float>(z1 + 1) * cfg.cs};
        // The solid needs a field of its own. In the tile's field the lowest and highest spans of
        // a column may belong to different shapes, and filling between them would close the gap
        // under a bridge.
        RcPtr<rcHeightfield> scratch(rcAllocHeightfield());
        if (!scratch || !rcCreateHeightfield(&ctx, *scratch, x1 - x0 + 1, z1 - z0 + 1, min, max, cfg.cs, cfg.ch))
            return false;
        if (!rcRasterizeTriangles(&ctx, g.vertices.data(), vertexCount, &g.triangles[static_cast<size_t>(s.firstTriangle) * 3],
                                  &in.areas[static_cast<size_t>(s.firstTriangle)], s.triangleCount, *scratch,
                                  cfg.walkableClimb))
            return false;
        for (int z = 0; z < scratch->height; ++z)
            for (int x = 0; x < scratch->width; ++x) {
                const rcSpan* span = scratch->spans[x + z * scratch->width];
                if (!span) continue;
                // Spans 2 to 3 (blocking) and 9 to 10 (walkable) become one span from 2 to 10 that
                // is walkable. Without this the hollow inside of a closed shape could pass for a
                // floor with headroom.
                unsigned int lo = span->smin, hi = span->smax, area = span->area;
                for (; span; span = span->next) {
                    lo = std::min<unsigned int>(lo, span->smin);
                    if (span->smax >= hi) {
                        hi = span->smax;
                        area = span->area;
                    }
                }
                // Where the new span overlaps one already in the column and their tops lie within
                // walkableClimb of each other, Recast keeps the higher area value, so walkable
                // wins over blocking.
                if (!rcAddSpan(&ctx, out, x0 + x, z0 + z, static_cast<unsigned short>(lo),
                               static_cast<unsigned short>(hi), static_cast<unsigned char>(area),
                               cfg.walkableClimb))
                    return false;
            }
    }
    return true;
}

// Builds one tile's Detour data, or null when the tile has nothing walkable. `failed` is set when
// a Recast step fails (as opposed to an empty tile).
unsigned char* BuildTile(BakeContext& ctx, const TileInput& in, int tx, int ty, int& dataSize,
                         int& polygons, bool& failed) {
    rcConfig cfg = in.base;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The field is wider than the tile by the border on each side, so that erosion and regions
    // near the edge see the neighbours' geometry and adjoining tiles meet. With cs = 0.2, tileSize
    // 64 and borderSize 6, tile 1 spans 12.8 to 25.6 from worldMin and its field 11.6 to 26.8.
    cfg.bmin[0] = in.worldMin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[1] = in.worldMin[1];
    cfg.bmin[2] = in.worldMin[2] + static_cast<float>(ty) * tileWorld - border;
    cfg.bmax[0] = in.worldMin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[1] = in.worldMax[1];
    cfg.bmax[2] = in.worldMin[2] + static_cast<float>(ty + 1) * tileWorld + border;

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        failed = true;
        return nullptr;
    }
    const NavGeometry& g = in.geometry;
    const int vertexCount = static_cast<int>(g.vertices.size() / 3);
    // Only the triangles that reach this tile's field, in their order: the others would be
    // clipped away one by one.
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (size_t i = 0; i < in.surfaceAreas.size(); ++i) {
        const float* b = &in.bounds[i * 4];
        if (b[1] < cfg.bmin[0] || b[0] > cfg.bmax[0] || b[3] < cfg.bmin[2] || b[2] > cfg.bmax[2]) continue;
        tris.insert(tris.end(), {in.surfaceTriangles[i * 3], in.surfaceTriangles[i * 3 + 1], in.surfaceTriangles[i * 3 + 2]});
        areas.push_back(in.surfaceAreas[i]);
    }
    // Having no surface triangles does not end the build, since a tile may consist of solids
    // alone.
    if (!areas.empty() &&
        !rcRasterizeTriangles(&ctx, g.vertices.data(), vertexCount, tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb)) {
        failed = true;
        return nullptr;
    }
    // Solids must be in the field before the filters run, because those judge a span by its
    // neighbours and by the room above it.
    if (!RasterizeSolids(ctx, in, cfg, *solid)) {
        failed = true;
        return nullptr;
    }
    // The first filter can turn a low obstacle walkable when it lies within climbing height of
    // walkable ground; the next two take walkability away at ledges and where headroom is missing.
    // They come last so that they also judge the spans the first one has just promoted.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        failed = true;
        return nullptr;
    }
    // The span field is finished with once the compact one exists; freeing it now matters because
    // several threads may each hold one.
    solid.reset();
    // Null with failed left false means an empty tile, which is a normal result. The later checks
    // for no contours and no polygons follow the same rule.
    if (chf->spanCount == 0) return nullptr;
    // Erosion pulls the walkable area back from walls and edges by the agent's radius, so that
    // paths can treat the agent as a point. It has to come before the distance field, which the
    // regions are then grown from.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        failed = true;
        return nullptr;
    }
    RcPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        failed = true;
        return nullptr;
    }
    if (contours->nconts == 0) return nullptr;
    RcPtr<rcPolyMesh> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        failed = true;
        return nullptr;
    }
    RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        failed = true;
        return nullptr;
    }
    if (poly->npolys == 0) return nullptr;
    // Detour indexes a tile's vertices with 16 bits and refuses this many; testing here gives a
    // message that names the remedy.
    if (poly->nverts >= 0xffff) {
        ctx.Fail("a tile has too many vertices; use a smaller tileSize.");
        failed = true;
        return nullptr;
    }
    for (int i = 0; i < poly->npolys; ++i)
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    // Span tops round up to the next cell, so the surface floats up to a cell above the ground;
    // half a cell down centres that error.
    const float lower = cfg.ch * 0.5f;
    // Polygon vertices are cell counts relative to bmin, so lowering bmin lowers them all. Detail
    // vertices are world positions and have to be moved one by one. With ch = 0.2 both drop by
    // 0.1.
    poly->bmin[1] -= lower;
    poly->bmax[1] -= lower;
    for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= lower;

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour wants the agent's sizes in world units, not the cell counts held in cfg.
    params.walkableHeight = in.agentHeight;
    params.walkableRadius = in.agentRadius;
    params.walkableClimb = in.agentClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    // On success the block comes from Detour's allocator and belongs to the caller, who must give
    // it to a mesh or release it with dtFree.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        ctx.Fail("a tile's data could not be built.");
        failed = true;
        return nullptr;
    }
    polygons = poly->npolys;
    return data;
}

// The number of bits needed to tell v things apart: 1 gives 0, 5 gives 3 and 8 gives 3. It expects
// v to be at most 2^30, beyond which the shift would overflow.
int CeilLog2(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

// A 64-bit digest of a tile's input, fed value by value.
struct Digest {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    void Add(uint64_t v) {
        // The state is mixed with shifted copies of itself, so the result depends on the order of
        // the values as well as on the values.
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
    }
    void Add(float f) {
        uint32_t bits = 0;
        // The bits are compared, not the number, so 0 and -0 count as different. Such a mismatch
        // costs a rebuild and nothing more.
        std::memcpy(&bits, &f, sizeof bits);
        Add(static_cast<uint64_t>(bits));
    }
    // Going through 32 unsigned bits avoids sign extension: -1 is fed as 0xffffffff.
    void Add(int i) { Add(static_cast<uint64_t>(static_cast<uint32_t>(i))); }
    // Feeds positions and not vertex indices, because the indices shift whenever a shape gathered
    // earlier gains or loses vertices.
    void AddTriangle(const NavGeometry& g, int t) {
        for (int k = 0; k < 3; ++k) {
            const float* p =
                &g.vertices[static_cast<size_t>(
                                g.triangles[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)]) *
                            3];
            Add(p[0]), Add(p[1]), Add(p[2]);
        }
    }
};

// Everything BuildTile reads for tile (tx, ty): the configuration and place, the agent, the
// surface triangles that reach its field (with their areas) and the whole of every solid that
// does, since a solid is filled over its own footprint.
uint64_t TileDigest(const TileInput& in, int tx, int ty) {
    const rcConfig& c = in.base;
    Digest d;
    for (int v :
         {tx, ty, c.width, c.height, c.tileSize, c.borderSize, c.walkableHeight, c.walkableClimb,
          c.walkableRadius, c.maxEdgeLen, c.minRegionArea, c.mergeRegionArea, c.maxVertsPerPoly})
        d.Add(v);
    // worldMin is included because tile positions are counted from it, so ground added beyond the
    // low corner changes every digest. Of worldMax only the height matters to a tile; its x and z
    // decide just how many tiles there are. The slope limit needs no entry, as it shows in the
    // triangles' areas.
    for (float v : {c.cs, c.ch, c.maxSimplificationError, c.detailSampleDist,
                    c.detailSampleMaxError, in.agentHeight, in.agentRadius, in.agentClimb,
                    in.worldMin[0], in.worldMin[1], in.worldMin[2], in.worldMax[1]})
        d.Add(v);
    // These must stay the same expressions as the field bounds in BuildTile. If they differed, a
    // triangle at the edge could shape a tile without counting in its digest.
    const float tileWorld = static_cast<float>(c.tileSize) * c.cs;
    const float border = static_cast<float>(c.borderSize) * c.cs;
    const float x0 = in.worldMin[0] + static_cast<float>(tx) * tileWorld - border;
    const float x1 = in.worldMin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    const float z0 = in.worldMin[2] + static_cast<float>(ty) * tileWorld - border;
    const float z1 = in.worldMin[2] + static_cast<float>(ty + 1) * tileWorld + border;
    const NavGeometry& g = in.geometry;
    const size_t count = in.surfaceAreas.size();
    for (size_t i = 0; i < count; ++i) {
        const float* b = &in.bounds[i * 4];
        if (b[1] < x0 || b[0] > x1 || b[3] < z0 || b[2] > z1) continue;
        // Their order counts (spans merge in it), their places in the whole list do not: ground
        // that comes or goes elsewhere leaves this tile's digest alone.
        d.Add(static_cast<int>(in.surfaceAreas[i]));
        for (int k = 0; k < 3; ++k) {
            const float* p = &g.vertices[static_cast<size_t>(
                                             in.surfaceTriangles[i * 3 + static_cast<size_t>(k)]) *
                                         3];
            d.Add(p[0]), d.Add(p[1]), d.Add(p[2]);
        }
    }
    for (const SolidBounds& sb : in.solids) {
        if (sb.max[0] < x0 || sb.min[0] > x1 || sb.max[2] < z0 || sb.min[2] > z1) continue;
        // The count keeps neighbouring solids apart: two solids of 12 triangles are filled
        // separately and must not digest like one solid of 24.
        d.Add(sb.triangleCount);
        for (int t = sb.firstTriangle; t < sb.firstTriangle + sb.triangleCount; ++t) {
            d.Add(static_cast<int>(in.areas[static_cast<size_t>(t)]));
            d.AddTriangle(g, t);
        }
    }
    return d.h;
}

}  // namespace

// One tile as it was last built, for the cell tx along x and ty along world z. The data is the
// cache's own copy, never the block a mesh uses.
struct NavTileCache::Tile {
    int tx = 0, ty = 0;
    uint64_t digest = 0;
    std::vector<unsigned char> data;  // empty: nothing walkable there
    int polygons = 0;
};

// Defined after Tile because creating and destroying the list of tiles needs the complete type.
NavTileCache::NavTileCache() = default;
NavTileCache::~NavTileCache() = default;
void NavTileCache::Clear() {
    tiles.clear();
}

// Returns null for empty geometry, settings out of range, nothing walkable or a failed step; stats
// then stay zeroed. The cache is replaced only once all tiles have been put together, so a bake
// that fails earlier leaves its contents as they were.
NavMeshData BuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& s,
                         NavBakeStats* stats, NavTileCache* cache) {
    if (stats) *stats = {};
    if (geometry.Empty()) return nullptr;
    // A NaN or infinity in one term makes the whole sum non-finite, so a single test covers all
    // six values.
    const bool sane = s.agentRadius >= 0 && s.agentHeight > 0 && s.agentMaxClimb >= 0 &&
                      s.cellSize > 0.001f && s.cellHeight > 0.001f && s.tileSize >= 16 &&
                      std::isfinite(s.agentRadius + s.agentHeight + s.agentMaxClimb +
                                    s.agentMaxSlope + s.cellSize + s.cellHeight);
    if (!sane) {
        Log::Error("Navmesh bake: the agent or cell settings are out of range (radius >= 0, "
                   "height > 0, climb >= 0, cell sizes > 0.001, tileSize >= 16); nothing baked.");
        return nullptr;
    }

    // Upward faces not steeper than the slope limit are walkable; everything else only blocks.
    const float cosSlope = std::cos(glm::radians(std::clamp(s.agentMaxSlope, 0.0f, 89.9f)));
    const int triangleCount = geometry.TriangleCount();
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    float worldMin[3] = {1e30f, 1e30f, 1e30f}, worldMax[3] = {-1e30f, -1e30f, -1e30f};
    bool anyWalkable = false;
    const float* v = geometry.vertices.data();
    for (int t = 0; t < triangleCount; ++t) {
        const int* tri = &geometry.triangles[static_cast<size_t>(t) * 3];
        const vec3 a(v[tri[0] * 3], v[tri[0] * 3 + 1], v[tri[0] * 3 + 2]);
        const vec3 b(v[tri[1] * 3], v[tri[1] * 3 + 1], v[tri[1] * 3 + 2]);
        const vec3 c(v[tri[2] * 3], v[tri[2] * 3 + 1], v[tri[2] * 3 + 2]);
        for (const vec3& p : {a, b, c})
            for (int k = 0; k < 3; ++k) {
                worldMin[k] = std::min(worldMin[k], p[k]);
                worldMax[k] = std::max(worldMax[k], p[k]);
            }
        // Comes after the bounds, so that shapes that only block are covered by the tile grid as
        // well.
        if (!geometry.walkable[static_cast<size_t>(t)]) continue;
        const vec3 n = FaceNormal(a, b, c);
        const float len = glm::length(n);
        // The length test keeps a degenerate triangle, which has no direction, out of the
        // division. It stays in the geometry as blocking, as do faces that point down.
        if (len > 1e-12f && n.y / len >= cosSlope) {
            areas[static_cast<size_t>(t)] = RC_WALKABLE_AREA;
            anyWalkable = true;
        }
    }
    if (!anyWalkable || !std::isfinite(worldMin[0] + worldMin[1] + worldMin[2] + worldMax[0] +
                                       worldMax[1] + worldMax[2]))
        return nullptr;
    // Room above the highest surface for an agent to stand on it.
    worldMax[1] += s.agentHeight;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so rounding never grants the agent more
    // than its size allows: with cells of 0.2, height 1.9 becomes 10 cells and climb 0.5 becomes
    // 2. The 1e-4 absorbs float noise, so a quotient of 10.00001 does not turn into 11.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight - 1e-4f));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight + 1e-4f));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // The setting is an area in world units while Recast counts cells: 2 at a cell size of 0.25
    // gives 32.
    cfg.minRegionArea = std::max(0, static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize)));
    cfg.mergeRegionArea = 400;
    // Six is the most vertices Detour accepts in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // Must exceed the erosion radius, so that what happens at the field's outer edge stays outside
    // the tile. A radius of 3 cells gives a border of 6, and a tileSize of 64 then a field 76
    // cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    // Recast stores span heights in a limited number of bits. The level's height already includes
    // the room added above its highest point.
    if (cfg.walkableHeight > RC_SPAN_MAX_HEIGHT ||
        (worldMax[1] - worldMin[1]) / s.cellHeight > static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        Log::Error("Navmesh bake: the level is too tall for cellHeight " +
                   std::to_string(s.cellHeight) + "; nothing baked.");
        return nullptr;
    }

    int gridW = 0, gridH = 0;
    rcCalcGridSize(worldMin, worldMax, cfg.cs, &gridW, &gridH);
    // Rounds up to whole tiles: 130 cells with a tileSize of 64 need 3. The minimum of 1 covers a
    // level thinner than a cell.
    const int tilesX = std::max(1, (gridW + cfg.tileSize - 1) / cfg.tileSize);
    const int tilesZ = std::max(1, (gridH + cfg.tileSize - 1) / cfg.tileSize);
    // Polygon references are 32 bits: tile and polygon indices share 22 of them.
    const int tileBits = CeilLog2(tilesX * tilesZ);
    if (tileBits > 14) {
        Log::Error("Navmesh bake: the level spans " + std::to_string(tilesX * tilesZ) +
                   " tiles, more than 16384; raise cellSize or tileSize. Nothing baked.");
        return nullptr;
    }
    // 100 tiles take 7 bits and leave 15, or 32768 polygons per tile; a single tile takes none and
    // is capped at 16. The other 10 bits of a reference hold Detour's salt, and init fails with
    // fewer.
    const int polyBits = std::min(16, 22 - tileBits);

    NavMeshData mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    // The mesh origin must be the corner BuildTile counts from, or the tiles' coordinates would
    // not match their places. Detour's tileHeight is the extent along z.
    rcVcopy(params.orig, worldMin);
    params.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.tileHeight = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.maxTiles = tilesX * tilesZ;
    params.maxPolys = 1 << polyBits;
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        Log::Error("Navmesh bake: the mesh could not be set up.");
        return nullptr;
    }

    // Triangles of solids are filled per shape; the rest are rasterised as they are.
    std::vector<uint8_t> inSolid(static_cast<size_t>(triangleCount), 0);
    std::vector<SolidBounds> solids;
    solids.reserve(geometry.solids.size());
    for (const NavGeometry::Solid& solid : geometry.solids) {
        SolidBounds b{solid.firstTriangle, solid.triangleCount, {1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        for (int t = solid.firstTriangle; t < solid.firstTriangle + solid.triangleCount; ++t) {
            inSolid[static_cast<size_t>(t)] = 1;
            for (int k = 0; k < 3; ++k) {
                const float* p = &v[geometry.triangles[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)] * 3];
                for (int a = 0; a < 3; ++a) {
                    b.min[a] = std::min(b.min[a], p[a]);
                    b.max[a] = std::max(b.max[a], p[a]);
                }
            }
        }
        solids.push_back(b);
    }
    std::vector<int> surfaceTriangles;
    std::vector<unsigned char> surfaceAreas;
    for (int t = 0; t < triangleCount; ++t) {
        if (inSolid[static_cast<size_t>(t)]) continue;
        for (int k = 0; k < 3; ++k) surfaceTriangles.push_back(geometry.triangles[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)]);
        surfaceAreas.push_back(areas[static_cast<size_t>(t)]);
    }

    // Each surface triangle's footprint, for telling which tiles it reaches.
    std::vector<float> bounds(surfaceAreas.size() * 4);
    for (size_t i = 0; i < surfaceAreas.size(); ++i) {
        float* b = &bounds[i * 4];
        b[0] = b[2] = 1e30f;
        b[1] = b[3] = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* p = &v[static_cast<size_t>(surfaceTriangles[i * 3 + static_cast<size_t>(k)]) * 3];
            b[0] = std::min(b[0], p[0]), b[1] = std::max(b[1], p[0]);
            b[2] = std::min(b[2], p[2]), b[3] = std::max(b[3], p[2]);
        }
    }

    const TileInput input{geometry, areas, surfaceTriangles, surfaceAreas, solids, cfg,
                          {worldMin[0], worldMin[1], worldMin[2]},
                          {worldMax[0], worldMax[1], worldMax[2]},
                          s.agentHeight, s.agentRadius, s.agentMaxClimb, bounds};
    // Which tiles the cache still holds, then the others built side by side, then all of them
    // put together in order: the same mesh as building one after the other.
    struct TileJob {
        int tx = 0, tz = 0;
        uint64_t digest = 0;
        // Points into the cache's list, which therefore must not change until the tiles have been
        // put together.
        const NavTileCache::Tile* kept = nullptr;
        unsigned char* data = nullptr;
        int size = 0, polygons = 0;
        bool failed = false;
        std::vector<std::string> errors;
    };
    // Sized once and never grown, because toBuild keeps pointers to its elements.
    std::vector<TileJob> jobs(static_cast<size_t>(tilesX * tilesZ));
    std::vector<TileJob*> toBuild;
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx) {
            TileJob& job = jobs[static_cast<size_t>(tz * tilesX + tx)];
            job.tx = tx, job.tz = tz;
            if (cache) {
                job.digest = TileDigest(input, tx, tz);
                for (const NavTileCache::Tile& t : cache->tiles)
                    if (t.tx == tx && t.ty == tz && t.digest == job.digest) job.kept = &t;
            }
            if (!job.kept) toBuild.push_back(&job);
        }
    // Hands out the jobs: each increment yields an index that no other thread gets, so a job is
    // written by one thread and needs no lock. A worker ends when its index is past the list.
    std::atomic<size_t> next{0};
    auto work = [&] {
        BakeContext ctx;
        for (size_t i = next++; i < toBuild.size(); i = next++) {
            TileJob& job = *toBuild[i];
            ctx.errors = &job.errors;
            job.data = BuildTile(ctx, input, job.tx, job.tz, job.size, job.polygons, job.failed);
        }
    };
    // This thread builds too; a helper that cannot be started leaves its share to the others.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = toBuild.size() > 1 ? std::min(toBuild.size(), cores) - 1 : 0;
    std::vector<std::thread> threads;
    // Reserving first means that adding a thread never has to grow the list while others already
    // run.
    threads.reserve(helpers);
    try {
        for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    // From here on the jobs belong to this thread alone and can be read without synchronisation.
    for (std::thread& t : threads) t.join();

    // For the early returns below: blocks from later jobs have no other owner yet, while those
    // already added are released along with the mesh.
    auto freeFrom = [&](size_t from) {
        for (size_t i = from; i < jobs.size(); ++i)
            if (jobs[i].data) dtFree(jobs[i].data);
    };
    std::vector<NavTileCache::Tile> made;
    if (cache) made.reserve(jobs.size());
    int tiles = 0, polygons = 0, reused = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        TileJob& job = jobs[j];
        for (const std::string& e : job.errors) Log::Error(e);
        int size = job.size, tilePolys = job.polygons;
        unsigned char* data = job.data;
        job.data = nullptr;
        if (const NavTileCache::Tile* kept = job.kept) {
            ++reused;
            if (!kept->data.empty()) {
                size = static_cast<int>(kept->data.size());
                // The mesh releases its tiles through Detour's allocator, so a cached tile is
                // copied into a block from there and the cache keeps its own. A kept tile without
                // data counts as reused too, but adds nothing to the mesh.
                data = static_cast<unsigned char*>(dtAlloc(kept->data.size(), DT_ALLOC_PERM));
                if (!data) {
                    Log::Error("Navmesh bake: out of memory for a tile.");
                    freeFrom(j + 1);
                    return nullptr;
                }
                std::memcpy(data, kept->data.data(), kept->data.size());
                tilePolys = kept->polygons;
            }
        }
        // One failed tile discards the whole bake, since a mesh without it would have a hole that
        // looks like unwalkable ground.
        if (job.failed) {
            if (data) dtFree(data);
            freeFrom(j + 1);
            return nullptr;
        }
        if (cache) {
            NavTileCache::Tile& t = made.emplace_back();
            t.tx = job.tx, t.ty = job.tz, t.digest = job.digest, t.polygons = tilePolys;
            // Copied before addTile, which writes its links into the block; the cache has to hold
            // the tile as it was built. An empty tile is stored as well, so that it is not built
            // again next time.
            if (data) t.data.assign(data, data + size);
        }
        if (!data) continue;
        // A successful addTile passes the block to the mesh through DT_TILE_FREE_DATA. On failure
        // it is still ours, hence the dtFree.
        if (tilePolys >= params.maxPolys ||
            dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            freeFrom(j + 1);
            Log::Error("Navmesh bake: a tile could not be added; use a smaller tileSize.");
            return nullptr;
        }
        ++tiles;
        polygons += tilePolys;
    }
    // Replaces the list as a whole, so tiles that have left the grid drop out. The kept pointers
    // are invalid from here on.
    if (cache) cache->tiles = std::move(made);
    if (polygons == 0) return nullptr;
    if (stats) *stats = {tiles, polygons, triangleCount, reused};
    return mesh;
}

// Feeds the slot, size and bytes of each tile in use. The bytes include the links written when
// tiles are added, so two meshes compare equal only if their tiles also went in with the same
// result, which the fixed order in BuildNavMesh provides.
uint64_t NavMeshDigest(const dtNavMesh& mesh) {
    Digest d;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header || !tile->data) continue;
        d.Add(i);
        d.Add(tile->dataSize);
        for (int b = 0; b < tile->dataSize; ++b) d.Add(static_cast<int>(tile->data[b]));
    }
    return d.h;
}

}  // namespace engine
