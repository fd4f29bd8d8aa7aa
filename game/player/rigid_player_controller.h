#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace engine {
class Animator;
class Camera;
class RigidBody;
class Transform;
}  // namespace engine

namespace game {

class InputManager;

// Moves the player as a body hovering on a spring above the ground: probes the ground below and
// ahead, smooths the stick into a speed, turns the model toward the camera-relative direction
// and stops at ledges.
class RigidPlayerController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RigidPlayerController>& type);
    static inline engine::Ref<RigidPlayerController> Instance;

    engine::Event<> OnRunBegin;
    engine::Event<> OnRunEnd;

    float maxMovementSpeed = 5;
    float accelerationSpeed = 0.1f;
    float rotationSpeed = 15;
    float gravityForce = -700;
    float playerHeight = 0.78f;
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
    engine::Ref<engine::SceneObject> playerTransform;
    engine::Ref<engine::Animator> animator;

    void SetControlled(bool controlled);
    void SetCanMove(bool value) { canMove = value; }
    void SetKinematic(bool kinematic);
    void ResetPlayerToLastKnowPosition();
    // The number of the character's physics layer itself, not a bit.
    engine::LayerMask GetPlayerLayer() const;

    bool IsGrounded() const { return isGrounded; }
    bool HasFutureGround() const { return futureGround; }
    bool IsControlled() const { return isControlled; }
    bool IsRunning() const { return isRunning; }
    float CurrentSpeed() const { return curMovementSpeed; }
    engine::vec2 MoveInput() const { return moveInput; }
    engine::RigidBody* Body() const;

    // right x input.x + forward x input.y, with the camera's axes flattened to the ground.
    static engine::vec3 CameraRelativeDirection(const engine::Transform* camera, engine::vec2 input);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

private:
    void ProbeAhead();
    void ProbeGround();

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<InputManager> inputManager;
    engine::vec2 moveInput{0};
    bool futureGround = false;
    bool isGrounded = false;
    bool canMove = true;
    bool isControlled = true;
    float curMovementSpeed = 0;
    bool isRunning = false;
    float velocitySmoothing = 0;
    engine::RaycastHitInfo rayHit;
    engine::vec3 futGroundPos{0};
};

}  // namespace game
