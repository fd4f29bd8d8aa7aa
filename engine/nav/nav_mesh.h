#pragma once
#include <optional>
#include <vector>

#include "engine/core/math.h"

// Queries on the walkable surface baked by the scene's NavMeshSurface. Game code goes through
// these and NavMeshAgent only. With no surface baked (or nothing walkable) every query answers
// "nothing found" and no call crashes.
namespace engine {

enum class NavPathStatus : uint8_t {
    Complete,  // reaches the requested end point
    Partial,   // ends at the reachable point closest to the requested end
    Invalid,   // no path: an end is off the mesh, or there is no mesh
};

// A path as corner points, start and end included. Reused by the caller to avoid allocations.
struct NavMeshPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<vec3> corners;

    float Length() const;
    void Clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
};

struct NavMeshHit {
    vec3 position{0};  // the point found (for a ray: where it stopped)
    vec3 normal{0};    // for a ray: the normal of the blocking edge, horizontal
    float distance = 0;
};

class NavMesh {
public:
    // How far from an end point a path query or a destination looks for the mesh: half sizes of
    // the search box, metres (horizontal, vertical).
    static constexpr float kEndSearchHorizontal = 2.0f;
    static constexpr float kEndSearchVertical = 4.0f;

    // Whether a mesh with at least one polygon exists now.
    static bool IsBuilt();
    static int PolygonCount();

    // The walkable point closest to `point` within `maxDistance` metres (a sphere), if any.
    static std::optional<vec3> SamplePosition(vec3 point, float maxDistance);
    static std::optional<NavMeshHit> SampleHit(vec3 point, float maxDistance);

    // The shortest path between two points, each snapped to the mesh within the end search
    // box. False (status Invalid, no corners) when either end has no mesh nearby; a partial
    // path to the closest reachable point returns true with status Partial.
    static bool CalculatePath(vec3 from, vec3 to, NavMeshPath& path);

    // Walks a straight line over the surface from `from` (snapped to the mesh) towards `to`.
    // True when a mesh edge stops it before `to`, or when `from` is not on the mesh; `hit` then
    // tells where. False when the line is clear; `hit` then holds the end point.
    static bool Raycast(vec3 from, vec3 to, NavMeshHit* hit = nullptr);

    // Re-bakes from the current scene with the active surface's settings (nothing without one).
    static void Bake();
};

}  // namespace engine
