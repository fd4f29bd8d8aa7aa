/*
 * Runs a resource with a single model: it jitters while in harvest range, throws chunks for what
 * each gather removes, and is hidden from depletion until refill. Stock counting is left to
 * ResourceObject; the gather overrides compare curAmount before and after the base call to learn
 * how much was taken. OnStart must run first, since it records the model's rest position and
 * resolves the chunk pool that the other methods use.
 */
#include "game/resources/single_resource.h"

#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"

namespace game {
void SingleResource::Describe(engine::TypeBuilder<SingleResource>& type) {
    type.Base<ResourceObject>()
        .Field("resourceGO", &SingleResource::resourceGO)
        .Field("useVibration", &SingleResource::useVibration)
        .Field("vibrationPower", &SingleResource::vibrationPower)
        .Field("alwaysSpawnOneChunk", &SingleResource::alwaysSpawnOneChunk)
        .Field("torque", &SingleResource::torque)
        .Field("chunksSpawnForce", &SingleResource::chunksSpawnForce)
        .Field("depletVFX", &SingleResource::depletVFX)
        .Field("depletSFX", &SingleResource::depletSFX);
}

void SingleResource::OnStart() {
    ResourceObject::OnStart();
    // This rest position is what each jitter.Stop call receives; without a model it stays at zero.
    if (engine::SceneObject* model = resourceGO.Get()) resourceGOInitialPosition = model->transform.LocalPosition();
    resourcesPool.Resolve(GetResource());
}

void SingleResource::OnResourceEnterHarvestRange() {
    ResourceObject::OnResourceEnterHarvestRange();
    jitter.Start(*this, resourceGO.Get(), useVibration, vibrationPower);
}

void SingleResource::OnResourceExitHarvestRange() {
    ResourceObject::OnResourceExitHarvestRange();
    jitter.Stop(*this, resourceGO.Get(), resourceGOInitialPosition, useVibration);
}

void SingleResource::GatherResource() {
    // Has to be read before the base call, which changes curAmount and returns nothing.
    const int before = curAmount;
    ResourceObject::GatherResource();
    ThrowTaken(before);
}

void SingleResource::GatherResourceOneGo() {
    const int before = curAmount;
    ResourceObject::GatherResourceOneGo();
    ThrowTaken(before);
}

void SingleResource::ThrowTaken(int before) {
    // With 10 before and 7 after, 3 units were taken: three chunks are requested, or one with
    // alwaysSpawnOneChunk.
    const int taken = before - curAmount;
    // Nothing taken (already depleted) throws nothing, even with the one-chunk option.
    if (taken <= 0) return;
    engine::SceneObject* model = resourceGO.Get();
    ThrowChunks(resourcesPool.Get(), GetResource(), alwaysSpawnOneChunk ? 1 : taken,
                model ? *model : sceneObject, chunksSpawnForce, torque, chunkScratch);
}

void SingleResource::OnResourceDeplet(ResourceObject*) {
    PlayDepletion(depletVFX.Get(), depletSFX);
    jitter.Stop(*this, resourceGO.Get(), resourceGOInitialPosition, useVibration);
    if (engine::SceneObject* model = resourceGO.Get()) model->SetActive(false);
}

void SingleResource::RefillResource() {
    ResourceObject::RefillResource();
    if (engine::SceneObject* model = resourceGO.Get()) model->SetActive(true);
    // Depletion stopped the jitter, so a refill while still in range restarts it without waiting
    // for a new range entry.
    if (inHarvestRange) jitter.Start(*this, resourceGO.Get(), useVibration, vibrationPower);
}

}  // namespace game
