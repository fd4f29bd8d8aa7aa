#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game/audio/sfx_clip.h"

namespace engine {
class Animator;
class Camera;
class RigidBody;
}  // namespace engine

namespace game {

class InputManager;
class SFXManager;

// The rideable dinosaur's body: hovers on a spring above the ground like the player, is steered
// by the same stick while ridden, and refuses to walk where the probe ahead finds no ground.
// Unridden it stands still, but the spring (or gravity) still holds it.
class DinoController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DinoController>& type);
    static inline engine::Ref<DinoController> Instance;

    engine::Event<> OnRunBegin;
    engine::Event<> OnRunEnd;

    float maxMovementSpeed = 5;
    float accelerationSpeed = 0.1f;  // seconds to smooth the speed over
    float rotationSpeed = 15;
    float gravityForce = -700;
    float playerHeight = 0.78f;  // hover height above the ground hit
    float springStrength = 1000;
    float springDamper = 10;
    float runningThreshold = 4;
    float groundCheckRadius = 0.3f;
    float groundCheckRange = 2;
    engine::LayerMask groundLayers;
    engine::Ref<engine::SceneObject> groundRaycasterTransform;
    engine::Ref<engine::SceneObject> futureGroundRaycasterTransform;
    float futureGroundCheckRadius = 0.3f;
    float futureGroundCheckRange = 2;
    engine::Ref<engine::SceneObject> playerTransform;  // the body turned toward the movement
    engine::Ref<engine::Animator> animator;            // "Move Blend", "Attack"
    const SFXClip* runSFX = nullptr;

    // Let go, it stands: its "Move Blend" drops to 0 at once, as the player's does.
    void SetControlled(bool controlled);
    void SetCanMove(bool value) { canMove = value; }
    void Attack();
    void PlayRunSFX();
    void ResetPlayerToLastKnowPosition();
    // The number of the dinosaur's physics layer itself, not a bit.
    engine::LayerMask GetPlayerLayer() const;

    bool IsControlled() const { return isControlled; }
    bool IsGrounded() const { return isGrounded; }
    bool HasFutureGround() const { return futureGround; }
    bool IsRunning() const { return isRunning; }
    float CurrentSpeed() const { return curMovementSpeed; }
    engine::vec3 FutureGroundPosition() const { return futGroundPos; }
    engine::RigidBody* Body() const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

private:
    bool Probe(engine::SceneObject* origin, float radius, float range, engine::RaycastHitInfo& hit) const;
    engine::vec3 Direction() const;

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<SFXManager> sfxManager;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<InputManager> inputManager;
    engine::vec2 moveInput{0};
    engine::vec3 futGroundPos{0};
    bool futureGround = false;
    bool isGrounded = false;
    float airborne = 0;  // seconds off the ground
    static constexpr float kStrideOverACrack = 0.25f;  // seconds off the ground before it falls
    bool canMove = false;
    bool isControlled = false;
    float curMovementSpeed = 0;
    bool isRunning = false;
    float velocitySmoothing = 0;
    engine::RaycastHitInfo groundHit;
};

}  // namespace game
