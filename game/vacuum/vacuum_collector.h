#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/resources/resource.h"

namespace game {

class ResourceChunk;

// Animates chunk traffic through the vacuum: harvested chunks are pulled into the see-through
// tank, delivered units are shot out of the mouth to their taker. Only a picture: the inventory
// has already changed.
class VacuumCollector : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VacuumCollector>& type);

    static inline engine::Ref<VacuumCollector> Instance;

    void CollectChunk(ResourceChunk* chunk);
    void SpitChunk(const Resource* chunkResourceType, engine::SceneObject* target);
};

}  // namespace game
