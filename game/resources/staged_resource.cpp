/*
 * Throws chunks for whatever a harvest takes from the stock: both harvest overrides note the
 * stock, let the base class do its work, then pass the earlier figure to one shared helper.
 */
#include "game/resources/staged_resource.h"

#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"

namespace game {

void StagedResource::Describe(engine::TypeBuilder<StagedResource>& type) {
    type.Base<ResourceObject>()
        .Field("torque", &StagedResource::torque)
        .Field("chunksSpawnForce", &StagedResource::chunksSpawnForce)
        .Field("chunksSpawnRadius", &StagedResource::chunksSpawnRadius)
        .Field("chunksSpawnTransform", &StagedResource::chunksSpawnTransform);
}

void StagedResource::OnStart() {
    ResourceObject::OnStart();
    resourcesPool.Resolve(GetResource());
}

void StagedResource::GatherResource() {
    // Must be read before the base call, since the spray is the drop in curAmount across it.
    const int before = curAmount;
    ResourceObject::GatherResource();
    SprayTaken(before);
}

void StagedResource::GatherResourceOneGo() {
    const int before = curAmount;
    ResourceObject::GatherResourceOneGo();
    SprayTaken(before);
}

void StagedResource::SprayTaken(int before) {
    // Without a centre object the spray starts at this object's own position. A stock that went
    // from 10 to 7 sprays 3.
    const engine::SceneObject* centre = chunksSpawnTransform.Get();
    SprayChunks(resourcesPool.Get(), GetResource(), before - curAmount,
                centre ? centre->transform.Position() : transform.Position(), chunksSpawnRadius,
                chunksSpawnForce, torque, chunkScratch);
}

}  // namespace game
