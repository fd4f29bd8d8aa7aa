/*
 * Runs resources that live in a pool, and the spawner that takes them out of it. ResourceSpawner
 * gets an object from the pool, calls Respawn to restore its stock and model, then places it.
 * Gathers go through GivePortion, which takes stock, marks depletion and throws chunks;
 * OnResourceDeplet hides the model and releases the object for a later spawn. Respawn is the path
 * back to full stock here, because RefillResource is overridden to do nothing.
 */
#include "game/resources/spawnable_resource.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/resources/resources_pool.h"

namespace game {

void SpawnableResource::Describe(engine::TypeBuilder<SpawnableResource>& type) {
    type.Base<ResourceObject>()
        .Field("spawnableResourceScriptable", &SpawnableResource::spawnableResourceScriptable)
        .Field("resourceGO", &SpawnableResource::resourceGO)
        .Field("useVibration", &SpawnableResource::useVibration)
        .Field("vibrationPower", &SpawnableResource::vibrationPower)
        .Field("alwaysSpawnOneChunk", &SpawnableResource::alwaysSpawnOneChunk)
        .Field("torque", &SpawnableResource::torque)
        .Field("chunksSpawnForce", &SpawnableResource::chunksSpawnForce)
        .Method("Respawn", &SpawnableResource::Respawn);
}

void SpawnableResource::OnStart() {
    ResourceObject::OnStart();
    if (engine::SceneObject* model = resourceGO.Get()) resourceGOInitialPosition = model->transform.LocalPosition();
    resourcesPool.Resolve(GetResource());
    spawnableResourcesPool.Resolve(spawnableResourceScriptable);
}

void SpawnableResource::OnResourceEnterHarvestRange() {
    ResourceObject::OnResourceEnterHarvestRange();
    jitter.Start(*this, resourceGO.Get(), useVibration, vibrationPower);
}

void SpawnableResource::OnResourceExitHarvestRange() {
    ResourceObject::OnResourceExitHarvestRange();
    jitter.Stop(*this, resourceGO.Get(), resourceGOInitialPosition, useVibration);
}

void SpawnableResource::GatherResource() {
    // The base gather is not called, so this guard is what keeps a depleted object from giving
    // another portion.
    if (isDepleted) return;
    GivePortion(NextPortionSize(harvesterLevel));
}

void SpawnableResource::GatherResourceOneGo() {
    if (isDepleted) return;
    GivePortion(curAmount);
}

void SpawnableResource::GivePortion(int portion) {
    const int taken = TakePortion(portion);
    // No restock wait, whatever autoRecharge says: the object goes back to its pool instead.
    if (curAmount < 1) MarkDepleted();
    // Without a model no chunks are thrown. The one-chunk option applies only when something was
    // taken: 4 units become 1 chunk, but 0 stays 0.
    if (engine::SceneObject* model = resourceGO.Get())
        ThrowChunks(resourcesPool.Get(), GetResource(), taken > 0 && alwaysSpawnOneChunk ? 1 : taken,
                    *model, chunksSpawnForce, torque, chunkScratch);
}

void SpawnableResource::OnResourceDeplet(ResourceObject*) {
    // Done before the release, so the model is not handed out again with its jitter still running.
    jitter.Stop(*this, resourceGO.Get(), resourceGOInitialPosition, useVibration);
    if (engine::SceneObject* model = resourceGO.Get()) model->SetActive(false);
    // Without a pool the object is only deactivated, which hides it but leaves it unavailable to
    // spawners.
    if (Pool* pool = spawnableResourcesPool.Get()) pool->Release(&sceneObject);
    else sceneObject.SetActive(false);
}

// Deliberately empty: a refill call must not restore an object that may be waiting in its pool.
// Respawn calls the base version directly.
void SpawnableResource::RefillResource() {}

void SpawnableResource::Respawn() {
    ResourceObject::RefillResource();
    if (engine::SceneObject* model = resourceGO.Get()) model->SetActive(true);
    if (inHarvestRange) jitter.Start(*this, resourceGO.Get(), useVibration, vibrationPower);
}

void ResourceSpawner::Describe(engine::TypeBuilder<ResourceSpawner>& type) {
    type.Field("spawnSFX", &ResourceSpawner::spawnSFX)
        .Field("resourceToSpawn", &ResourceSpawner::resourceToSpawn)
        .Field("spawnPosition", &ResourceSpawner::spawnPosition)
        .Method("SpawnResource", &ResourceSpawner::SpawnResource);
}

void ResourceSpawner::OnStart() { ResolvePool(); }

void ResourceSpawner::ResolvePool() {
    resourcesPool.Resolve(resourceToSpawn);
    // Set even if no pool was found, so later spawns do not repeat the lookup.
    resolved = true;
}

void ResourceSpawner::SpawnResource() {
    // Levels may bind spawns to events that fire before this spawner's start.
    if (!resolved) ResolvePool();
    // Played before the pool is checked, so the sound is heard even when nothing can be spawned.
    if (SFXManager* sfx = SFXManager::Instance.Get(); sfx && spawnSFX) sfx->PlayClip(spawnSFX);
    Pool* pool = resourcesPool.Get();
    if (!pool) return;
    engine::SceneObject* obj = pool->GetOne();
    if (!obj) return;
    // Needed for recycled objects, which come back depleted with their model hidden; GetOne only
    // reactivates the outer object.
    if (auto* spawnable = obj->GetComponent<SpawnableResource>()) spawnable->Respawn();
    else
        engine::Log::Error("ResourceSpawner on " + sceneObject.Path() +
                           " took an object without a SpawnableResource from its pool.");
    const engine::SceneObject* at = spawnPosition.Get();
    // Sets the position on each spawn, since a recycled object still has its earlier one. Without
    // a spawnPosition the spawner's own position is used.
    obj->transform.SetPosition(at ? at->transform.Position() : transform.Position());
}

}  // namespace game
