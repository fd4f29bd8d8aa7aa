/*
 * Registers the designer-set fields of both resource assets under the names by which the
 * reflection layer knows them.
 */
#include "game/resources/resource.h"

#include "engine/reflect/type_registry.h"

namespace game {

void Resource::Describe(engine::TypeBuilder<Resource>& type) {
    type.Field("id", &Resource::id).Field("resourceIcon", &Resource::resourceIcon);
}

void SpawnableScriptableResource::Describe(engine::TypeBuilder<SpawnableScriptableResource>& type) {
    type.Field("resourceType", &SpawnableScriptableResource::resourceType);
}

}  // namespace game
