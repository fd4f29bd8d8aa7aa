#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"
#include "game/common/animator_event_trigger.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

namespace game {

class CustomTrigger;
class RigidPlayerController;

// Events fired by the player's animation clips, by index or by id.
class PlayerAnimationEvents : public AnimatorEventTrigger {
public:
    static void Describe(engine::TypeBuilder<PlayerAnimationEvents>& type);
};

// The footstep loop: plays while the player runs, silent while sound effects are muted.
class PlayerSoundEffects : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PlayerSoundEffects>& type);

    engine::Ref<RigidPlayerController> playerController;  // designer-set
    engine::Ref<engine::AudioSource> footStepsSource;     // designer-set

    bool IsMuted() const { return muted; }

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnRunBegin();
    void OnRunEnd();
    void OnSFXStateChanged(bool state);
    bool muted = false;
};

// Carries the player along with a moving object while the player stands in its volume.
class ParentPlayerToTransform : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ParentPlayerToTransform>& type);

    engine::Ref<CustomTrigger> parentTrigger;        // designer-set
    engine::Ref<engine::SceneObject> targetParent;   // designer-set

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnEntered(engine::Collider* other);
    void OnExited(engine::Collider* other);
    engine::Ref<engine::SceneObject> playerTransform;
    engine::Ref<engine::SceneObject> defaultPlayerParent;
    // Accepted colliders inside now, and when the last one came in: leaving an inner volume hands
    // the player to the latest-entered volume that still holds it (a carriage on a boat).
    int occupants = 0;
    uint64_t enteredAt = 0;
    static inline uint64_t entryCount = 0;
};

// A wind or stream zone: pushes every body that stays in it along a direction.
class RigidPusher : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RigidPusher>& type);

    engine::Ref<CustomTrigger> trigger;              // designer-set
    engine::Ref<engine::SceneObject> forceForward;   // designer-set
    float force = 10;                                // designer-set
    engine::ForceMode forceMode = engine::ForceMode::Force;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStaying(engine::Collider* other);
};

}  // namespace game
