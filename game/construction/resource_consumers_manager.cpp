/*
 * Gives each consumer in the list its storage key at creation and deletes those keys again on a
 * reset. The key is built from the list position alone, in the same way in OnCreate() and in both
 * resets, so the three must change together. Both resets drop a consumer's waiting save before its
 * key is deleted.
 */
#include "game/construction/resource_consumers_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/construction/resource_consumer.h"

namespace game {

void ResourceConsumersManager::Describe(engine::TypeBuilder<ResourceConsumersManager>& type) {
    type.Field("ResourceConsumers", &ResourceConsumersManager::ResourceConsumers)
        .Field("resetConsumerIndex", &ResourceConsumersManager::resetConsumerIndex)
        .Method("ResetResourceConsumers", &ResourceConsumersManager::ResetResourceConsumers)
        .Method("ResetSpecificConsumer", &ResourceConsumersManager::ResetSpecificConsumer);
}

void ResourceConsumersManager::OnCreate() {
    Instance = this;
    for (size_t i = 0; i < ResourceConsumers.size(); ++i) {
        const std::string index = std::to_string(i);
        ResourceConsumer* consumer = ResourceConsumers[i].Get();
        if (!consumer) {
            engine::Log::Warning("ResourceConsumersManager on " + sceneObject.Path() + " has no consumer at position " +
                                 index + "; that position's progress is left alone.");
            // Skipping does not shift the numbering: with position 1 empty, the consumers at 0 and
            // 2 still get the keys ending in 0 and 2.
            continue;
        }
        consumer->Initialize(SaveKeys::ResourceConsumerPrefix + index, index);
    }
}

void ResourceConsumersManager::ResetResourceConsumers() {
    for (size_t i = 0; i < ResourceConsumers.size(); ++i) {
        // A delivery save still waiting would bring the key back after the delete.
        if (ResourceConsumer* consumer = ResourceConsumers[i].Get()) consumer->StopPendingWork();
        engine::Store::DeleteKey(SaveKeys::ResourceConsumerPrefix + std::to_string(i));
    }
}

void ResourceConsumersManager::ResetSpecificConsumer() {
    // The sign is tested before the cast, because -1 turned into a size_t would be a huge index.
    if (resetConsumerIndex < 0) {
        engine::Log::Warning("ResourceConsumersManager on " + sceneObject.Path() + " has the reset position " +
                             std::to_string(resetConsumerIndex) + ", which names no consumer.");
        return;
    }
    const size_t index = static_cast<size_t>(resetConsumerIndex);
    // A position past the end of the list has no consumer to stop, but its key is still deleted
    // below.
    if (index < ResourceConsumers.size())
        if (ResourceConsumer* consumer = ResourceConsumers[index].Get()) consumer->StopPendingWork();
    engine::Store::DeleteKey(SaveKeys::ResourceConsumerPrefix + std::to_string(resetConsumerIndex));
}

}  // namespace game
