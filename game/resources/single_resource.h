#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "game/audio/sfx_clip.h"
#include "game/resources/chunk_throw.h"
#include "game/resources/resource_object.h"

namespace game {

// A hand-placed resource with one model that bursts chunks on every portion and hides while
// depleted.
class SingleResource : public ResourceObject {
public:
    static void Describe(engine::TypeBuilder<SingleResource>& type);

    engine::Ref<engine::SceneObject> resourceGO;        // designer-set: the model
    bool useVibration = false;                          // designer-set
    float vibrationPower = 0.0f;                        // designer-set, local units
    bool alwaysSpawnOneChunk = false;                   // designer-set
    float torque = 0.0f;                                // designer-set
    float chunksSpawnForce = 0.0f;                      // designer-set
    engine::Ref<engine::ParticleSystem> depletVFX;      // designer-set, optional
    const SFXClip* depletSFX = nullptr;                 // designer-set

    void GatherResourceOneGo() override;
    void RefillResource() override;

protected:
    void OnStart() override;
    void OnResourceDeplet(ResourceObject* resource) override;
    void OnResourceEnterHarvestRange() override;
    void OnResourceExitHarvestRange() override;
    void GatherResource() override;

private:
    void ThrowTaken(int before);

    PoolLink resourcesPool;
    engine::vec3 resourceGOInitialPosition{0.0f};
    ModelJitter jitter;
    std::vector<engine::SceneObject*> chunkScratch;
};

}  // namespace game
