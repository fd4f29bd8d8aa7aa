#pragma once
#include <unordered_map>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/resources/resource.h"

namespace game {

// Copies of one template, recycled: released objects wait (inactive, under the holder) and the
// one released earliest is handed out first. Grows on demand; never shrinks; Clear destroys all.
struct Pool {
    static void Describe(engine::TypeBuilder<Pool>& type);

    const engine::Template* pooledObject = nullptr;  // designer-set

    engine::SceneObject* GetOne();
    // Fills `out` (cleared first) with `amount` objects, each as GetOne gives it.
    void Get(int amount, std::vector<engine::SceneObject*>& out);
    void Release(engine::SceneObject* obj);
    void Clear();

    engine::SceneObject* Holder() const { return poolParentHolder.Get(); }
    size_t CreatedCount() const { return poolList.size(); }
    size_t WaitingCount() const;
    // Whether `obj` is one of this pool's copies, handed out or waiting.
    bool Holds(const engine::SceneObject* obj) const;

private:
    void EnsureHolder();

    engine::Ref<engine::SceneObject> poolParentHolder;
    // First-in first-out queue kept as a ring over `poolStack`, so reuse never allocates.
    std::vector<engine::Ref<engine::SceneObject>> poolStack;
    size_t queueHead = 0;
    size_t queueCount = 0;
    std::vector<engine::Ref<engine::SceneObject>> poolList;
};

// The game's pools: one chunk pool per resource kind, one pool per spawnable description, and
// the pop-up pool.
class ResourcesPool : public engine::Component {
public:
    struct ResourcePool {
        static void Describe(engine::TypeBuilder<ResourcePool>& type);
        const Resource* GetResource() const { return resource; }
        Pool& GetResourcePool() { return resourcePool; }
        const Resource* resource = nullptr;
        Pool resourcePool;
    };
    struct SpawnableResourcePool {
        static void Describe(engine::TypeBuilder<SpawnableResourcePool>& type);
        const SpawnableScriptableResource* GetResourceScriptable() const { return resourceScriptable; }
        Pool& GetResourcePool() { return resourcePool; }
        const SpawnableScriptableResource* resourceScriptable = nullptr;
        Pool resourcePool;
    };

    static void Describe(engine::TypeBuilder<ResourcesPool>& type);

    static inline engine::Ref<ResourcesPool> Instance;

    std::vector<ResourcePool> resourcesPools;                    // designer-set
    std::vector<SpawnableResourcePool> spawnableResourcesPools;  // designer-set
    Pool resourceUIEPool;                                        // designer-set

    // Null (with an error line) for a kind or description without a pool.
    Pool* GetResourcePool(const Resource* resource);
    Pool* GetResourcePool(const SpawnableScriptableResource* spawnable);
    Pool* GetResourceUIEPool() { return &resourceUIEPool; }
    void ClearAllPools();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::unordered_map<const Resource*, Pool*> resourcesPoolsDictionary;
    std::unordered_map<const SpawnableScriptableResource*, Pool*> spawnableResourcesPoolsDictionary;
};

}  // namespace game
