/*
 * Forwards the static navmesh queries to the NavSystem instance and supplies the answer when there
 * is none: false, zero, nothing found, a cleared path or a blocked ray. The two questions about
 * the mesh itself call EnsureBaked before they read its state.
 */
#include "engine/nav/nav_mesh.h"

#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"

namespace engine {

float NavMeshPath::Length() const {
    float d = 0;
    // Starting at 1 makes zero or one corner give 0; corners (0,0,0), (3,0,0) and (3,0,4) give 3 +
    // 4 = 7.
    for (size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
    return d;
}

bool NavMesh::IsBuilt() {
    auto* nav = NavSystem::Instance();
    if (!nav) return false;
    nav->EnsureBaked();
    return nav->HasMesh();
}

int NavMesh::PolygonCount() {
    auto* nav = NavSystem::Instance();
    if (!nav) return 0;
    nav->EnsureBaked();
    return nav->PolygonCount();
}

std::optional<NavMeshHit> NavMesh::SampleHit(vec3 point, float maxDistance) {
    auto* nav = NavSystem::Instance();
    return nav ? nav->Sample(point, maxDistance) : std::nullopt;
}

std::optional<vec3> NavMesh::SamplePosition(vec3 point, float maxDistance) {
    if (auto hit = SampleHit(point, maxDistance)) return hit->position;
    return std::nullopt;
}

bool NavMesh::CalculatePath(vec3 from, vec3 to, NavMeshPath& path) {
    auto* nav = NavSystem::Instance();
    if (!nav) {
        path.Clear();
        return false;
    }
    return nav->CalculatePath(from, to, path);
}

bool NavMesh::Raycast(vec3 from, vec3 to, NavMeshHit* hit) {
    auto* nav = NavSystem::Instance();
    if (!nav) {
        // Without a system the ray counts as blocked where it starts, in line with the answer for
        // a start off the mesh.
        if (hit) *hit = NavMeshHit{from, vec3(0), 0};
        return true;
    }
    return nav->Raycast(from, to, hit);
}

void NavMesh::Bake() {
    auto* nav = NavSystem::Instance();
    if (!nav) return;
    if (NavMeshSurface* s = nav->ActiveSurface()) nav->Bake(*s);
}

}  // namespace engine
