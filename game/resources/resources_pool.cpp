/*
 * Recycles scene objects so that repeated spawns reuse existing copies. A Pool takes the oldest
 * waiting object from a ring of references and instantiates its template only when no usable one
 * waits; Release parks an object under the holder for a later GetOne. ResourcesPool owns the
 * designer-filled pools and builds two maps from description to pool in OnCreate. Both
 * GetResourcePool lookups read those maps, so they find nothing until OnCreate has run.
 */
#include "game/resources/resources_pool.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"

namespace game {

void Pool::Describe(engine::TypeBuilder<Pool>& type) {
    type.Field("pooledObject", &Pool::pooledObject);
}

void Pool::EnsureHolder() {
    // Created on first need, so a pool that is never used adds no holder to the world.
    if (poolParentHolder) return;
    const std::string name = (pooledObject ? pooledObject->name : std::string("Unnamed")) + " Pool Holder";
    poolParentHolder = &engine::World::Instance().CreateObject(name);
}

size_t Pool::WaitingCount() const { return queueCount; }

// Scans poolList, which records copies when they are instantiated and keeps them while handed out,
// so the cost grows with the number created.
bool Pool::Holds(const engine::SceneObject* obj) const {
    if (!obj) return false;
    for (const auto& made : poolList)
        if (made.Get() == obj) return true;
    return false;
}

engine::SceneObject* Pool::GetOne() {
    EnsureHolder();
    // Waiting objects destroyed by someone else (a scene unload) are skipped, never handed out.
    while (queueCount > 0) {
        engine::SceneObject* obj = poolStack[queueHead].Get();
        // Emptying the slot before moving the head keeps the ring's unused slots null. With 8
        // slots and the head at 7, the next head is (7 + 1) % 8 = 0.
        poolStack[queueHead] = nullptr;
        queueHead = (queueHead + 1) % poolStack.size();
        --queueCount;
        if (obj && !obj->IsDestroyed()) {
            obj->SetActive(true);
            return obj;
        }
    }
    if (!pooledObject) {
        engine::Log::Error("Pool has no template to copy.");
        return nullptr;
    }
    engine::SceneObject* obj = engine::Instantiate(pooledObject, &poolParentHolder->transform);
    // Recorded here and not on release, so that Clear can also reach copies that are still handed
    // out.
    if (obj) poolList.emplace_back(obj);
    return obj;
}

// A copy that GetOne could not supply is left out, so `out` can end up shorter than `amount`; zero
// or a negative amount leaves it empty.
void Pool::Get(int amount, std::vector<engine::SceneObject*>& out) {
    out.clear();
    for (int i = 0; i < amount; ++i)
        if (engine::SceneObject* obj = GetOne()) out.push_back(obj);
}

void Pool::Release(engine::SceneObject* obj) {
    if (!obj || obj->IsDestroyed()) return;
    // Released twice, it would be handed out to two takers at once.
    for (size_t i = 0; i < queueCount; ++i)
        if (poolStack[(queueHead + i) % poolStack.size()].Get() == obj) {
            engine::Log::Warning("Pool: " + obj->name + " was released again while waiting; ignored.");
            return;
        }
    EnsureHolder();
    // Must run before the slot is computed below: an empty ring has size 0, which equals the
    // count, and the modulo would then divide by zero. Growth goes from 0 to at least 8 slots,
    // then at least doubles.
    if (queueCount == poolStack.size()) {
        // Grow the ring, keeping queue order.
        std::vector<engine::Ref<engine::SceneObject>> grown;
        grown.reserve(poolStack.empty() ? 8 : poolStack.size() * 2);
        for (size_t i = 0; i < queueCount; ++i)
            grown.push_back(poolStack[(queueHead + i) % poolStack.size()]);
        // Fills the rest of the reserved space with null references, because the ring's length is
        // its size and not its capacity.
        grown.resize(grown.capacity());
        poolStack = std::move(grown);
        queueHead = 0;
    }
    // The tail is derived from head and count. With 8 slots, head 6 and 3 waiting in slots 6, 7
    // and 0, the new object goes to (6 + 3) % 8 = 1.
    poolStack[(queueHead + queueCount) % poolStack.size()] = obj;
    ++queueCount;
    obj->transform.SetParent(&poolParentHolder->transform);
    obj->SetActive(false);
}

// Destroys the recorded copies, waiting or handed out, then resets the ring without shrinking it.
// With no world left nothing is destroyed, but the records are still dropped. The holder stays for
// later use.
void Pool::Clear() {
    engine::World* world = engine::World::InstanceOrNull();
    for (auto& ref : poolList)
        if (engine::SceneObject* obj = ref.Get(); obj && world) world->Destroy(obj);
    poolList.clear();
    for (auto& ref : poolStack) ref = nullptr;
    queueHead = 0;
    queueCount = 0;
}

void ResourcesPool::ResourcePool::Describe(engine::TypeBuilder<ResourcePool>& type) {
    type.Field("resource", &ResourcePool::resource).Field("resourcePool", &ResourcePool::resourcePool);
}

void ResourcesPool::SpawnableResourcePool::Describe(engine::TypeBuilder<SpawnableResourcePool>& type) {
    type.Field("resourceScriptable", &SpawnableResourcePool::resourceScriptable)
        .Field("resourcePool", &SpawnableResourcePool::resourcePool);
}

void ResourcesPool::Describe(engine::TypeBuilder<ResourcesPool>& type) {
    type.Field("resourcesPools", &ResourcesPool::resourcesPools)
        .Field("spawnableResourcesPools", &ResourcesPool::spawnableResourcesPools)
        .Field("resourceUIEPool", &ResourcesPool::resourceUIEPool)
        .Method("ClearAllPools", &ResourcesPool::ClearAllPools);
}

void ResourcesPool::OnCreate() {
    // A second instance destroys its whole scene object and returns before filling its maps, so
    // the first one stays registered.
    if (Instance && Instance.Get() != this) {
        GetWorld().Destroy(&sceneObject);
        return;
    }
    Instance = this;
    // The maps store addresses of pools inside the vectors, so the vectors must not grow, shrink
    // or be reordered afterwards. For a kind listed twice, emplace keeps the first pool and the
    // later one is not reachable by lookup.
    for (ResourcePool& p : resourcesPools) {
        if (!resourcesPoolsDictionary.emplace(p.resource, &p.resourcePool).second)
            engine::Log::Error("ResourcesPool on " + sceneObject.Path() + " lists the kind " +
                               (p.resource ? p.resource->Id() : std::string("(none)")) + " twice.");
    }
    for (SpawnableResourcePool& p : spawnableResourcesPools) {
        if (!spawnableResourcesPoolsDictionary.emplace(p.resourceScriptable, &p.resourcePool).second)
            engine::Log::Error("ResourcesPool on " + sceneObject.Path() +
                               " lists a spawnable description twice.");
    }
}

void ResourcesPool::OnDestroy() {
    // The check keeps a rejected duplicate from clearing the registration of the instance in use.
    if (Instance.Get() == this) Instance = nullptr;
}

Pool* ResourcesPool::GetResourcePool(const Resource* resource) {
    auto it = resourcesPoolsDictionary.find(resource);
    if (it != resourcesPoolsDictionary.end()) return it->second;
    engine::Log::Error("No chunk pool for the resource " +
                       (resource ? resource->Id() : std::string("(none)")) + ".");
    return nullptr;
}

Pool* ResourcesPool::GetResourcePool(const SpawnableScriptableResource* spawnable) {
    auto it = spawnableResourcesPoolsDictionary.find(spawnable);
    if (it != spawnableResourcesPoolsDictionary.end()) return it->second;
    engine::Log::Error("No spawnable pool for " +
                       (spawnable ? spawnable->path : std::string("(none)")) + ".");
    return nullptr;
}

void ResourcesPool::ClearAllPools() {
    // Walks the lists and not the maps, so a pool left out of a map as a duplicate is cleared too.
    for (ResourcePool& p : resourcesPools) p.resourcePool.Clear();
    for (SpawnableResourcePool& p : spawnableResourcesPools) p.resourcePool.Clear();
    resourceUIEPool.Clear();
}

}  // namespace game
