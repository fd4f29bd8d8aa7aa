#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/audio/sfx_clip.h"
#include "game/common/custom_trigger.h"

namespace engine {
class ParticleSystem;
class RigidBody;
}  // namespace engine

namespace game {

struct Pool;

// A pooled cannon ball: launched by an impulse, it stops where its volume first meets something
// on its layers, plays its impact and goes back to its pool; a ball that meets nothing goes back
// after `disableAfter`. Fast balls are swept ahead each physics step, so a thin board is met,
// never jumped over.
class CannonBullet : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CannonBullet>& type);

    engine::Ref<CustomTrigger> trigger;             // designer-set: its layers are what it hits
    engine::Ref<engine::SceneObject> visualsGO;     // designer-set
    engine::Ref<engine::ParticleSystem> hitVFX;     // designer-set
    engine::Ref<engine::ParticleSystem> trailVFX;   // designer-set
    const SFXClip* hitSFX = nullptr;                // designer-set
    float disableAfter = 3;                         // designer-set, seconds
    float fxDuration = 1;                           // designer-set, seconds

    // `owner` holds the pool; a ball whose owner is gone is destroyed instead of returned.
    void Initialize(Pool* pool, engine::Component* owner);
    void Shoot(engine::vec3 direction, float force);
    void ReleaseBullet();

    bool IsReleased() const { return released; }
    bool IsFlying() const { return flying; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPhysicsStep() override;

private:
    void OnHit(engine::Collider* other);
    void SetTriggerOn(bool on);

    Pool* poolHolder = nullptr;
    engine::Ref<engine::Component> poolOwner;
    engine::Ref<engine::RigidBody> rb;
    bool released = true;
    bool flying = false;
};

}  // namespace game
