#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/resources/chunk_throw.h"
#include "game/resources/resource_object.h"

namespace game {

// A resource whose look changes in stages (its visuals follow the harvest and restock events)
// while every portion sprays chunks from a fixed point.
class StagedResource : public ResourceObject {
public:
    static void Describe(engine::TypeBuilder<StagedResource>& type);

    float torque = 0.0f;                                    // designer-set
    float chunksSpawnForce = 0.0f;                          // designer-set
    float chunksSpawnRadius = 0.0f;                         // designer-set
    engine::Ref<engine::SceneObject> chunksSpawnTransform;  // designer-set: centre of the spray

    void GatherResourceOneGo() override;

protected:
    void OnStart() override;
    void GatherResource() override;

private:
    void SprayTaken(int before);

    PoolLink resourcesPool;
    std::vector<engine::SceneObject*> chunkScratch;
};

}  // namespace game
