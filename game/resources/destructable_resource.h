#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/audio/sfx_clip.h"

namespace game {

class SFXManager;

// A break-apart effect triggered from level events: hidden pieces appear, fall apart under
// physics and optionally shrink away, then reassemble hidden.
class DestructableResource : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DestructableResource>& type);

    engine::Ref<engine::SceneObject> destructableParent;              // designer-set
    std::vector<engine::Ref<engine::SceneObject>> destructableChunks;  // designer-set, with bodies
    bool scaleToZero = false;                                         // designer-set
    float durationToZeroScale = 2.0f;                                 // designer-set, seconds
    const SFXClip* destructionSFX = nullptr;                          // designer-set

    void DestroyResource();
    void ResetDestructable();

protected:
    void OnStart() override;

private:
    engine::Routine ScalingToZero();

    std::vector<engine::vec3> destructableChunksInitialPosition;
    std::vector<engine::Ref<engine::RigidBody>> destructableChunksRb;
    engine::Ref<SFXManager> sfxManager;
    engine::RoutineHandle scalingRoutine;
};

}  // namespace game
