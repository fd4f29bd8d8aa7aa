#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/audio/sfx_clip.h"

namespace engine {
class ParticleSystem;
class RigidBody;
}  // namespace engine

namespace game {

// A blast: after its delay it flings bodies away from its centre, then shrinks them to nothing
// and switches them off. It blasts its own targets, or the bodies a wall hands it.
class Bomb : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Bomb>& type);

    std::vector<engine::Ref<engine::RigidBody>> targets;  // designer-set
    engine::Ref<engine::SceneObject> bombTransform;       // designer-set: the blast's centre
    float explosionDelay = 0;                             // designer-set, seconds
    float explosionForce = 8;                             // designer-set: impulse
    float radius = 4;                                     // designer-set, metres
    float hideAfter = 1.5f;                               // designer-set, seconds
    float hidingDuration = 0.8f;                          // designer-set, seconds
    const SFXClip* explosionSFX = nullptr;                // designer-set
    engine::Ref<engine::ParticleSystem> explosionVFX;     // designer-set, may be empty
    engine::Event<> OnExplode;

    void Explode();
    void Explode(const std::vector<engine::Ref<engine::RigidBody>>& bodies);
    // New own targets, their scales taken now.
    void SetTargets(const std::vector<engine::Ref<engine::RigidBody>>& bodies);

    const std::vector<engine::vec3>& InitialScales() const { return initialScales; }

protected:
    void OnStart() override;

private:
    engine::Routine Exploding(std::vector<engine::Ref<engine::RigidBody>> bodies, bool own);
    void RecordScales();

    std::vector<engine::vec3> initialScales;
};

}  // namespace game
