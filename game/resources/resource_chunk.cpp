/*
 * Prepares a pooled chunk: OnCreate records its scale and parts once, and Initialize readies it
 * for each use.
 */
#include "game/resources/resource_chunk.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"

namespace game {

void ResourceChunk::Describe(engine::TypeBuilder<ResourceChunk>& type) {
    type.Field("insideVacuumScale", &ResourceChunk::insideVacuumScale)
        .Field("spittingScale", &ResourceChunk::spittingScale)
        .Field("useInitialScale", &ResourceChunk::useInitialScale)
        .Method("Collect", &ResourceChunk::Collect);
}

void ResourceChunk::OnCreate() {
    initialScale = transform.LocalScale();
    rb = sceneObject.GetComponent<engine::RigidBody>();
    myCollider = sceneObject.GetComponent<engine::Collider>();
}

// Clears what the last use left behind; without this a reused chunk would still count as collected
// and could keep its former kind.
void ResourceChunk::Initialize(const Resource* resource) {
    isCollected = false;
    if (useInitialScale) transform.SetLocalScale(initialScale);
    myResource = resource;
}

}  // namespace game
