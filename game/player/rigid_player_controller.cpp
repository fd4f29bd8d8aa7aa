/*
 * Drives the player's body from the move input. Each frame OnUpdate reads the input, smooths it
 * into a speed, probes the ground, raises the run events and turns the model. OnPhysicsStep then
 * uses that input and speed to set the body's velocity and to hold it at hover height, repeating
 * the probes because several steps may share one frame. The body itself is moved only by forces
 * and velocity, while only the visible model is rotated. Losing control stops the speed, the
 * forces and the input together.
 */
#include "game/player/rigid_player_controller.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "game/camera/camera_rig.h"
#include "game/player/input_manager.h"

namespace game {

using engine::vec2;
using engine::vec3;

namespace {
// Hashed once here so the per-frame SetFloat does not have to look the parameter up by its text.
const int moveBlendId = engine::Animator::StringToHash("Move Blend");
}

void RigidPlayerController::Describe(engine::TypeBuilder<RigidPlayerController>& type) {
    type.Event("OnRunBegin", &RigidPlayerController::OnRunBegin)
        .Event("OnRunEnd", &RigidPlayerController::OnRunEnd)
        .Field("maxMovementSpeed", &RigidPlayerController::maxMovementSpeed)
        .Field("accelerationSpeed", &RigidPlayerController::accelerationSpeed)
        .Field("rotationSpeed", &RigidPlayerController::rotationSpeed)
        .Field("gravityForce", &RigidPlayerController::gravityForce)
        .Field("playerHeight", &RigidPlayerController::playerHeight)
        .Field("springStrength", &RigidPlayerController::springStrength)
        .Field("springDamper", &RigidPlayerController::springDamper)
        .Field("runningThreshold", &RigidPlayerController::runningThreshold)
        .Field("groundCheckRadius", &RigidPlayerController::groundCheckRadius)
        .Field("groundCheckRange", &RigidPlayerController::groundCheckRange)
        .Field("groundLayers", &RigidPlayerController::groundLayers)
        .Field("groundRaycasterTransform", &RigidPlayerController::groundRaycasterTransform)
        .Field("futureGroundRaycasterTransform", &RigidPlayerController::futureGroundRaycasterTransform)
        .Field("futureGroundCheckRadius", &RigidPlayerController::futureGroundCheckRadius)
        .Field("futureGroundCheckRange", &RigidPlayerController::futureGroundCheckRange)
        .Field("playerTransform", &RigidPlayerController::playerTransform)
        .Field("animator", &RigidPlayerController::animator)
        .Method("SetControlled", &RigidPlayerController::SetControlled)
        .Method("SetCanMove", &RigidPlayerController::SetCanMove)
        .Method("SetKinematic", &RigidPlayerController::SetKinematic)
        .Method("ResetPlayerToLastKnowPosition", &RigidPlayerController::ResetPlayerToLastKnowPosition);
}

// Each flattened axis is brought back to length 1, so a tilted camera does not slow the player: at
// 45 degrees down, the forward axis keeps only 0.71 of its length before this. An axis with no
// horizontal part becomes zero instead of dividing by zero. Without a camera the world axes are
// used.
vec3 RigidPlayerController::CameraRelativeDirection(const engine::Transform* camera, vec2 input) {
    vec3 forward = camera ? camera->Forward() : engine::axis::Forward;
    vec3 right = camera ? camera->Right() : engine::axis::Right;
    forward.y = 0;
    right.y = 0;
    forward = glm::length(forward) > 0.00001f ? glm::normalize(forward) : vec3(0);
    right = glm::length(right) > 0.00001f ? glm::normalize(right) : vec3(0);
    return right * input.x + forward * input.y;
}

engine::RigidBody* RigidPlayerController::Body() const { return rb.Get(); }

void RigidPlayerController::OnCreate() { Instance = this; }

void RigidPlayerController::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void RigidPlayerController::OnStart() {
    if (CameraRig* rig = CameraRig::Instance.Get()) mainCamera = rig->Cam();
    // Fallback for when there is no rig or the rig has no camera to give.
    if (!mainCamera) mainCamera = engine::Camera::Main();
    canMove = true;
    isControlled = true;
    // InputManager registers itself in OnCreate, so it can be picked up here, one stage later.
    inputManager = InputManager::Instance;
    rb = sceneObject.GetComponent<engine::RigidBody>();
}

void RigidPlayerController::OnUpdate() {
    const float dt = engine::Time::DeltaTime();
    ProbeGround();

    if (isControlled) {
        InputManager* input = inputManager.Get();
        moveInput = input ? input->GetMoveInput() : vec2(0);
        // The squared input length softens small deflections: at the default speed of 5, half
        // stick gives a target of 1.25. The direction used in OnPhysicsStep is also scaled by the
        // input, so the body then settles at 0.5 x 1.25 = 0.625.
        const float target = maxMovementSpeed * glm::dot(moveInput, moveInput);
        curMovementSpeed =
            engine::SmoothDamp(curMovementSpeed, target, velocitySmoothing, accelerationSpeed, dt);
    } else {
        // Dropped to zero without smoothing, so with a positive threshold the check below ends a
        // run in this same frame.
        curMovementSpeed = 0;
        moveInput = vec2(0);
    }

    // Must follow the input read above, since it looks along this frame's move direction.
    ProbeAhead();

    // The flag flips before the event fires, so begin and end strictly alternate and listeners
    // already see the new state. With the defaults, a speed of 4 out of 5 needs an input length of
    // about 0.9.
    if (isRunning && curMovementSpeed < runningThreshold) {
        isRunning = false;
        OnRunEnd.Invoke();
    } else if (!isRunning && curMovementSpeed >= runningThreshold) {
        isRunning = true;
        OnRunBegin.Invoke();
    }

    if (isControlled) {
        if (engine::Animator* anim = animator.Get()) {
            const float ratio = maxMovementSpeed != 0 ? curMovementSpeed / maxMovementSpeed : 0;
            // Smoothing creeps toward zero, so a ratio under 0.01 is written as exactly 0 to let
            // the blend come fully to rest.
            anim->SetFloat(moveBlendId, ratio < 0.01f ? 0 : ratio);
        }
    }

    // Inputs of length 0.1 or less do not turn the model, so it keeps its last facing when the
    // player lets go.
    if (glm::dot(moveInput, moveInput) > 0.01f) {
        if (engine::SceneObject* model = playerTransform.Get()) {
            const vec3 dir = CameraRelativeDirection(
                mainCamera ? &mainCamera->transform : nullptr, moveInput);
            // The direction can vanish despite real input, for instance when the camera looks
            // straight down, and a zero vector has no rotation.
            if (glm::dot(dir, dir) > 1e-8f) {
                const engine::quat target = engine::LookRotation(dir, engine::axis::Up);
                // The fraction is capped at 1 so a long frame cannot turn past the target: at the
                // default 15, a 0.016 s frame covers 0.24 of the way, while 0.1 s would give 1.5.
                model->transform.SetRotation(glm::slerp(model->transform.Rotation(), target,
                                                        std::min(1.0f, rotationSpeed * dt)));
            }
        }
    }
}

void RigidPlayerController::ProbeGround() {
    // Measured from the body, which moves during a frame's physics steps while the probe's
    // transform still stands where the frame began.
    engine::SceneObject* origin = groundRaycasterTransform.Get();
    const vec3 at = rb ? rb->Position() : transform.Position();
    // Only the probe's offset from this object is taken from the transforms; it is then added to
    // the body's current position.
    const vec3 from = origin ? at + (origin->transform.Position() - transform.Position()) : at;
    engine::RaycastHitInfo hit;
    isGrounded = engine::Physics::SphereCast(from, groundCheckRadius, {0, -1, 0}, hit, groundCheckRange,
                                             groundLayers, false);
    // A miss leaves the previous hit in place, so rayHit may be read only while isGrounded is
    // true.
    if (isGrounded) rayHit = hit;
}

void RigidPlayerController::ProbeAhead() {
    // The probe keeps its authored reach and height but looks where the body is about to go: the
    // model it hangs on turns toward a new direction over several frames, and a probe still
    // facing along a ledge would let the player walk off it sideways.
    engine::SceneObject* ahead = futureGroundRaycasterTransform.Get();
    const vec3 at = rb ? rb->Position() : transform.Position();
    vec3 from = ahead ? ahead->transform.Position() : at;
    const vec3 moveDir = CameraRelativeDirection(mainCamera ? &mainCamera->transform : nullptr, moveInput);
    if (ahead && glm::dot(moveDir, moveDir) > 1e-6f) {
        const vec3 offset = from - transform.Position();
        // Horizontal distance only. An offset of (0.3, 0.5, 0.4) has a reach of 0.5, so when
        // moving along x the probe starts at the body plus (0.5, 0.5, 0).
        const float reach = glm::length(vec3(offset.x, 0, offset.z));
        from = at + vec3(0, offset.y, 0) + glm::normalize(moveDir) * reach;
    }
    engine::RaycastHitInfo hit;
    futureGround = engine::Physics::SphereCast(from, futureGroundCheckRadius, {0, -1, 0}, hit,
                                               futureGroundCheckRange, groundLayers, false);
    // Kept when the probe misses, so it remains the last ground point seen ahead;
    // ResetPlayerToLastKnowPosition depends on that.
    if (futureGround) futGroundPos = hit.point;
}

void RigidPlayerController::OnPhysicsStep() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    const float m = body->mass;
    const float step = engine::Time::FixedDeltaTime();
    // Again before each step: in a long frame several steps run on one frame's probe, and the
    // body would cover the probe's reach and walk off the ledge it has not seen yet.
    if (isControlled && canMove && glm::dot(moveInput, moveInput) > 0) ProbeAhead();
    if (isControlled && canMove && futureGround) {
        const vec3 d = CameraRelativeDirection(mainCamera ? &mainCamera->transform : nullptr, moveInput);
        // The force that reaches the wanted velocity within one step: with mass 2, a difference of
        // 3 and a step of 0.02, it is 2 x 3 / 0.02 = 300. The direction is flat, so vertical
        // velocity is cancelled too, and the lift or fall comes from the forces added below.
        body->AddForce(m * (d * curMovementSpeed - body->Velocity()) / step);
    } else {
        // Without control, permission to move or ground ahead, the body stops dead, which is what
        // holds the player at a ledge.
        body->SetVelocity(vec3(0));
    }
    // An uncontrolled body gets neither gravity nor spring from here, so other code can place it
    // without this one pulling on it.
    if (!isControlled) return;
    // The hover spring feels the ground of this step: in a long frame, one frame's height for
    // several steps overshoots and the player bounces ever higher.
    ProbeGround();
    if (!isGrounded) {
        // Multiplied by mass, so the fall is the same for any mass. Because the code above cancels
        // vertical velocity each step, the speed does not build up: -700 over a 0.02 s step gives
        // 14 downward.
        body->AddForce({0, gravityForce * m, 0});
    } else {
        const float h = rayHit.distance;
        const float vy = body->Velocity().y;
        // A damped spring around playerHeight that pushes up when too low and pulls down when too
        // high. With the defaults, a distance of 0.68 gives 0.1 x 1000 = 100, and rising at 2
        // takes off 20, leaving 80 times the mass.
        body->AddForce({0, m * ((playerHeight - h) * springStrength - vy * springDamper), 0});
    }
}

void RigidPlayerController::SetControlled(bool controlled) {
    isControlled = controlled;
    // OnUpdate stops writing the blend while uncontrolled, so without this the walk animation
    // would freeze at its last value.
    if (!controlled)
        if (engine::Animator* anim = animator.Get()) anim->SetFloat(moveBlendId, 0);
}

void RigidPlayerController::SetKinematic(bool kinematic) {
    if (engine::RigidBody* body = rb.Get()) body->SetKinematic(kinematic);
}

void RigidPlayerController::ResetPlayerToLastKnowPosition() {
    if (engine::RigidBody* body = rb.Get()) {
        // Cleared before the move so that the old motion does not carry the player on from the
        // restored spot.
        body->SetVelocity(vec3(0));
        body->Teleport(futGroundPos, transform.Rotation());
    }
}

engine::LayerMask RigidPlayerController::GetPlayerLayer() const {
    // Layer 3 yields the value 3, not the bit 8, so it cannot be used directly as a filter such as
    // groundLayers.
    return {static_cast<uint32_t>(sceneObject.Layer())};
}

}  // namespace game
