/*
 * Ties each navigation component class to the string it is looked up by; changing a string breaks
 * data that uses the old one.
 */
#include "engine/nav/nav_registration.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_walkable.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void RegisterNavTypes(TypeRegistry& registry) {
    registry.Register<NavMeshSurface>("NavMeshSurface");
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavWalkable>("NavWalkable");
}

}  // namespace engine
