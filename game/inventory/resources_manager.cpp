/*
 * Keeps the one registry of resource records and finds a record by its resource pointer. OnStart
 * builds the lookup from resourceItems, so until then GetResourceItem returns null. The map stores
 * pointers into that vector; adding or removing items after OnStart can leave them dangling.
 */
#include "game/inventory/resources_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "game/inventory/inventory.h"

namespace game {

void ResourcesManager::ResourceItem::Describe(engine::TypeBuilder<ResourceItem>& type) {
    type.Field("resource", &ResourceItem::resource)
        .Field("resourceBar", &ResourceItem::resourceBar)
        .Field("chunkTemplate", &ResourceItem::chunkTemplate)
        .Field("poolHolder", &ResourceItem::poolHolder)
        .Field("resourcePool", &ResourceItem::resourcePool)
        .Field("additionColor", &ResourceItem::additionColor)
        .Field("defaultColor", &ResourceItem::defaultColor);
}

void ResourcesManager::Describe(engine::TypeBuilder<ResourcesManager>& type) {
    type.Field("resourceItems", &ResourcesManager::resourceItems);
}

void ResourcesManager::OnCreate() {
    if (Instance && Instance.Get() != this) {
        // Returns before Instance is touched, so the first registry stays in charge.
        GetWorld().Destroy(this);
        return;
    }
    Instance = this;
}

void ResourcesManager::OnStart() {
    inventory = Inventory::Instance;
    resourceItemsDictionary.clear();
    // Taken by reference, because the address stored below must be that of the vector's own
    // element.
    for (ResourceItem& item : resourceItems) {
        if (!item.resource) {
            engine::Log::Error("ResourcesManager on " + sceneObject.Path() + " lists an item with no resource.");
            continue;
        }
        // emplace keeps the entry already there, so for a kind listed twice the first record wins.
        if (!resourceItemsDictionary.emplace(item.resource, &item).second)
            engine::Log::Error("ResourcesManager on " + sceneObject.Path() + " lists the resource " +
                               item.resource->Id() + " twice.");
    }
}

void ResourcesManager::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the registry in use.
    if (Instance.Get() == this) Instance.Reset();
}

ResourcesManager::ResourceItem* ResourcesManager::GetResourceItem(const Resource* resource) {
    auto it = resourceItemsDictionary.find(resource);
    return it == resourceItemsDictionary.end() ? nullptr : it->second;
}

}  // namespace game
