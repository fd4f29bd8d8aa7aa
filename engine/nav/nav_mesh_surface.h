#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_mesh_builder.h"

namespace engine {

// Bakes the scene's walkable surface when its scene has been built, and again on Bake().
//
// What is baked: the static colliders (box, sphere, capsule, mesh; not triggers, not under a
// rigid body) on objects marked with NavWalkable (see nav_walkable.h), plus those on the layers
// of `layerMask` (none by default). Upward faces up to `agentMaxSlope` become walkable; steps up
// to `agentMaxClimb` are walked over; everything keeps `agentRadius` of clearance from walls and
// edges and needs `agentHeight` of headroom.
//
// When: as soon as anything asks for the mesh after this surface is enabled (an agent being
// enabled, a query), and at the latest in this component's OnStart. Scene loads build and enable
// every object before that, so the whole level is in. One surface bakes at a time: the first
// one enabled; another takes over when it goes away.
class NavMeshSurface : public Component {
public:
    static void Describe(TypeBuilder<NavMeshSurface>& type);

    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    int tileSize = 128;           // cells
    float minRegionArea = 0.5f;   // m²
    LayerMask layerMask;          // layers baked without a NavWalkable marker
    bool collectChildrenOnly = false;  // only this object's subtree instead of every scene

    // Bakes now from the scene as it stands; agents are placed on the new mesh.
    void Bake();
    NavBuildSettings BuildSettings() const;
    // Of the last bake by this surface (zero when it found nothing walkable).
    const NavBakeStats& LastBakeStats() const { return stats; }

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    NavBakeStats stats;
};

}  // namespace engine
