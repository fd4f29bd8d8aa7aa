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

// A cluster of pieces that vanish one per portion; all show again on restock.
class SingleResourceGroup : public ResourceObject {
public:
    static void Describe(engine::TypeBuilder<SingleResourceGroup>& type);

    std::vector<engine::Ref<engine::SceneObject>> resourcesGOList;  // designer-set: the pieces
    bool useVibration = false;                                      // designer-set
    float vibrationPower = 0.0f;                                    // designer-set
    bool alwaysSpawnOneChunk = false;                               // designer-set
    float torque = 0.0f;                                            // designer-set
    float chunksSpawnForce = 0.0f;                                  // designer-set
    engine::Ref<engine::ParticleSystem> depletVFX;                  // designer-set, optional
    const SFXClip* depletSFX = nullptr;                             // designer-set

    void GatherResourceOneGo() override;
    void RefillResource() override;

    int GetCurResourceGOIndex() const { return curResourceGOIndex; }

protected:
    void OnStart() override;
    void OnResourceDeplet(ResourceObject* resource) override;
    void OnResourceEnterHarvestRange() override;
    void OnResourceExitHarvestRange() override;
    void GatherResource() override;

private:
    engine::SceneObject* CurrentPiece() const;
    void StartJitter();
    void StopJitter();
    // Throws the units taken since `before` from the current piece, then hides that piece and
    // moves on to the next; returns whether anything was thrown.
    bool ThrowFromCurrentPiece(int before);

    PoolLink resourcesPool;
    std::vector<engine::vec3> resourceGOInitialPositions;
    int curResourceGOIndex = 0;
    ModelJitter jitter;
    std::vector<engine::SceneObject*> chunkScratch;
};

}  // namespace game
