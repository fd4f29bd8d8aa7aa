/*
 * Registers the names of the area values and then the marker's two fields with the reflection
 * layer; no baking happens here.
 */
#include "engine/nav/nav_walkable.h"

#include "engine/reflect/type_registry.h"

namespace engine {

void NavWalkable::Describe(TypeBuilder<NavWalkable>& type) {
    RegisterEnum<NavArea>({{"Walkable", NavArea::Walkable},
                           {"NotWalkable", NavArea::NotWalkable},
                           {"Ignore", NavArea::Ignore}});
    type.Field("area", &NavWalkable::area).Field("includeChildren", &NavWalkable::includeChildren);
}

}  // namespace engine
