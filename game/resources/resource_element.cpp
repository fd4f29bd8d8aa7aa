/*
 * Registers kind and amount by name; values set this way bypass the constructor's clamp.
 */
#include "game/resources/resource_element.h"

#include "engine/reflect/type_registry.h"

namespace game {

void ResourceElement::Describe(engine::TypeBuilder<ResourceElement>& type) {
    type.Field("resource", &ResourceElement::resource).Field("amount", &ResourceElement::amount);
}

}  // namespace game
