#pragma once
#include "engine/core/component.h"

namespace engine {

enum class NavArea : uint8_t {
    Walkable,     // its upward faces can be walked on; its sides block
    NotWalkable,  // blocks agents, never walked on (roofs, rocks that must not be climbed)
    Ignore,       // left out of the mesh: agents pass through it
};

// Marks level geometry for the navmesh. The static colliders on this object (and, with
// `includeChildren`, on its whole subtree) are baked by the scene's NavMeshSurface. A marker
// lower in the tree overrides one above it, so a level root can be marked Walkable and a few
// props under it NotWalkable or Ignore. Colliders on the surface's `layerMask` layers are baked
// without a marker.
class NavWalkable : public Component {
public:
    static void Describe(TypeBuilder<NavWalkable>& type);

    NavArea area = NavArea::Walkable;
    bool includeChildren = true;
};

}  // namespace engine
