/*
 * Passes a surface component's enable, start and disable events on to the NavSystem, which does
 * the baking. OnEnable only queues the surface; OnStart makes sure a queued bake has run. Each
 * call does nothing when no NavSystem exists.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/nav/nav_system.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& type) {
    type.Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb)
        .Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("layerMask", &NavMeshSurface::layerMask)
        .Field("collectChildrenOnly", &NavMeshSurface::collectChildrenOnly)
        .Method("Bake", &NavMeshSurface::Bake);
}

// Copies field by field, so a setting added to NavBuildSettings keeps its default here until it
// gets a line of its own.
NavBuildSettings NavMeshSurface::BuildSettings() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    return s;
}

// A disabled surface is ignored; NavSystem::Bake also turns away a surface that is not the active
// one.
void NavMeshSurface::Bake() {
    if (auto* nav = NavSystem::Instance(); nav && IsActiveAndEnabled()) nav->Bake(*this);
}

void NavMeshSurface::OnEnable() {
    if (auto* nav = NavSystem::Instance()) nav->AddSurface(*this);
}

void NavMeshSurface::OnStart() {
    if (auto* nav = NavSystem::Instance()) nav->EnsureBaked();
}

void NavMeshSurface::OnDisable() {
    if (auto* nav = NavSystem::Instance()) nav->RemoveSurface(*this);
}

}  // namespace engine
