#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/audio/sfx_clip.h"
#include "game/resources/chunk_throw.h"
#include "game/resources/resource.h"
#include "game/resources/resource_object.h"

namespace game {

struct Pool;

// A resource object that lives in a spawnable pool: taken out and respawned on demand (spawners,
// rotation devices, factories), harvested, and released back to its pool when empty.
class SpawnableResource : public ResourceObject {
public:
    static void Describe(engine::TypeBuilder<SpawnableResource>& type);

    const SpawnableScriptableResource* spawnableResourceScriptable = nullptr;  // designer-set
    engine::Ref<engine::SceneObject> resourceGO;  // designer-set: the visible model
    bool useVibration = false;                    // designer-set
    float vibrationPower = 0.0f;                  // designer-set, local units
    bool alwaysSpawnOneChunk = false;             // designer-set
    float torque = 0.0f;                          // designer-set
    float chunksSpawnForce = 0.0f;                // designer-set

    // Restocks and shows the object; its taker places it afterwards.
    void Respawn();
    const SpawnableScriptableResource* GetSpawnableScriptable() const {
        return spawnableResourceScriptable;
    }
    // The whole remaining stock at once, thrown as chunks like a portion.
    void GatherResourceOneGo() override;
    // Never restocks by itself: only Respawn refills it.
    void RefillResource() override;

protected:
    void OnStart() override;
    void OnResourceDeplet(ResourceObject* resource) override;
    void OnResourceEnterHarvestRange() override;
    void OnResourceExitHarvestRange() override;
    void GatherResource() override;

private:
    void GivePortion(int portion);

    PoolLink resourcesPool;
    PoolLink spawnableResourcesPool;
    engine::vec3 resourceGOInitialPosition{0.0f};
    ModelJitter jitter;
    std::vector<engine::SceneObject*> chunkScratch;
};

// Puts one spawnable resource object at a point on request (bound to events in the level).
class ResourceSpawner : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceSpawner>& type);

    const SFXClip* spawnSFX = nullptr;                          // designer-set
    const SpawnableScriptableResource* resourceToSpawn = nullptr;  // designer-set
    engine::Ref<engine::SceneObject> spawnPosition;             // designer-set

    void SpawnResource();

protected:
    void OnStart() override;

private:
    void ResolvePool();

    PoolLink resourcesPool;
    bool resolved = false;
};

}  // namespace game
