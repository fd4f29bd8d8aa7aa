/*
 * Drives a ridden mount in two halves. Each frame OnUpdate probes the ground, turns the stick into
 * a smoothed speed, raises the run events and turns playerTransform; each physics step
 * OnPhysicsStep turns that speed into a force and holds the body over the ground with a damped
 * spring. The halves share moveInput, curMovementSpeed and the probe results, so a step works with
 * the input of the latest frame. SetControlled switches the input on and off, while the spring and
 * gravity work either way.
 */
#include "game/mounts/dino_controller.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "game/audio/sfx_manager.h"
#include "game/camera/camera_rig.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec2;
using engine::vec3;

namespace {
const int moveBlendId = engine::Animator::StringToHash("Move Blend");
const int attackId = engine::Animator::StringToHash("Attack");
}  // namespace

void DinoController::Describe(engine::TypeBuilder<DinoController>& type) {
    type.Event("OnRunBegin", &DinoController::OnRunBegin)
        .Event("OnRunEnd", &DinoController::OnRunEnd)
        .Field("maxMovementSpeed", &DinoController::maxMovementSpeed)
        .Field("accelerationSpeed", &DinoController::accelerationSpeed)
        .Field("rotationSpeed", &DinoController::rotationSpeed)
        .Field("gravityForce", &DinoController::gravityForce)
        .Field("playerHeight", &DinoController::playerHeight)
        .Field("springStrength", &DinoController::springStrength)
        .Field("springDamper", &DinoController::springDamper)
        .Field("runningThreshold", &DinoController::runningThreshold)
        .Field("groundCheckRadius", &DinoController::groundCheckRadius)
        .Field("groundCheckRange", &DinoController::groundCheckRange)
        .Field("groundLayers", &DinoController::groundLayers)
        .Field("groundRaycasterTransform", &DinoController::groundRaycasterTransform)
        .Field("futureGroundRaycasterTransform", &DinoController::futureGroundRaycasterTransform)
        .Field("futureGroundCheckRadius", &DinoController::futureGroundCheckRadius)
        .Field("futureGroundCheckRange", &DinoController::futureGroundCheckRange)
        .Field("playerTransform", &DinoController::playerTransform)
        .Field("animator", &DinoController::animator)
        .Field("runSFX", &DinoController::runSFX)
        .Method("SetControlled", &DinoController::SetControlled)
        .Method("SetCanMove", &DinoController::SetCanMove)
        .Method("Attack", &DinoController::Attack)
        .Method("PlayRunSFX", &DinoController::PlayRunSFX)
        .Method("ResetPlayerToLastKnowPosition", &DinoController::ResetPlayerToLastKnowPosition);
}

engine::RigidBody* DinoController::Body() const { return rb.Get(); }

void DinoController::OnCreate() { Instance = this; }

void DinoController::OnDestroy() {
    // Cleared only by its current owner: when a newer controller has taken Instance over,
    // destroying the older one must not empty it.
    if (Instance.Get() == this) Instance.Reset();
}

void DinoController::OnStart() {
    sfxManager = SFXManager::Instance;
    if (CameraRig* rig = CameraRig::Instance.Get()) mainCamera = rig->Cam();
    if (!mainCamera) mainCamera = engine::Camera::Main();
    inputManager = InputManager::Instance;
    rb = sceneObject.GetComponent<engine::RigidBody>();
    if (!rb) engine::Log::Error("DinoController on " + sceneObject.Path() + " has no RigidBody; it cannot move.");
    // Start leaves movement allowed, so a SetCanMove(false) made before this point does not last.
    canMove = true;
}

bool DinoController::Probe(engine::SceneObject* origin, float radius, float range,
                           engine::RaycastHitInfo& hit) const {
    // Measured from the body, which moves during a frame's physics steps while the probe's
    // transform still stands where the frame began.
    const vec3 at = rb ? rb->Position() : transform.Position();
    // Only the offset between the two transforms is used. With the body at x 5, its transform at x
    // 4 and the origin at x 4.5, the probe starts at x 5.5.
    const vec3 from = origin ? at + (origin->transform.Position() - transform.Position()) : at;
    return engine::Physics::SphereCast(from, radius, {0, -1, 0}, hit, range, groundLayers, false);
}

vec3 DinoController::Direction() const {
    return RigidPlayerController::CameraRelativeDirection(mainCamera ? &mainCamera->transform : nullptr, moveInput);
}

void DinoController::OnUpdate() {
    const float dt = engine::Time::DeltaTime();
    engine::RaycastHitInfo hit;
    isGrounded = Probe(groundRaycasterTransform.Get(), groundCheckRadius, groundCheckRange, hit);
    if (isGrounded) groundHit = hit;
    futureGround = Probe(futureGroundRaycasterTransform.Get(), futureGroundCheckRadius, futureGroundCheckRange, hit);
    // Kept from the last hit when the probe misses, so ResetPlayerToLastKnowPosition still has
    // ground to return to.
    if (futureGround) futGroundPos = hit.point;

    if (isControlled) {
        InputManager* input = inputManager.Get();
        moveInput = input ? input->GetMoveInput() : vec2(0);
        // The squared stick length: half a deflection asks for a quarter of the top speed.
        const float target = maxMovementSpeed * glm::dot(moveInput, moveInput);
        curMovementSpeed = engine::SmoothDamp(curMovementSpeed, target, velocitySmoothing, accelerationSpeed, dt);
    } else {
        // Dropped at once rather than smoothed, so with a positive runningThreshold a running
        // mount let go of raises OnRunEnd in this same update.
        curMovementSpeed = 0;
        moveInput = vec2(0);
    }

    if (!isRunning && curMovementSpeed >= runningThreshold) {
        // The flag turns before the event and each branch tests it, so an event comes once per
        // crossing of the threshold, not once per frame.
        isRunning = true;
        OnRunBegin.Invoke();
    } else if (isRunning && curMovementSpeed < runningThreshold) {
        isRunning = false;
        OnRunEnd.Invoke();
    }

    if (isControlled)
        if (engine::Animator* anim = animator.Get()) {
            // A top speed of 0 would divide by zero. Ratios under 0.01 become 0, because the
            // smoothing creeps toward rest and would leave a trace of walk in the blend.
            const float ratio = maxMovementSpeed != 0 ? curMovementSpeed / maxMovementSpeed : 0;
            anim->SetFloat(moveBlendId, ratio < 0.01f ? 0 : ratio);
        }

    // The squared length is compared, so the stick must be pushed more than 0.1 before the body
    // turns.
    if (glm::dot(moveInput, moveInput) > 0.01f)
        if (engine::SceneObject* body = playerTransform.Get()) {
            const vec3 dir = Direction();
            // A direction of almost no length gives no heading to look along, so the present
            // rotation stays.
            if (glm::dot(dir, dir) > 1e-8f) {
                const engine::quat target = engine::LookRotation(dir, engine::axis::Up);
                // The factor is capped at 1 so a long frame cannot turn past the target: with
                // rotationSpeed 10, a 0.02 s frame covers 0.2 of the way, and a 0.2 s frame asks
                // for 2 but gets 1.
                body->transform.SetRotation(
                    glm::slerp(body->transform.Rotation(), target, std::min(1.0f, rotationSpeed * dt)));
            }
        }
}

void DinoController::OnPhysicsStep() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    const float m = body->mass;
    const float step = engine::Time::FixedDeltaTime();
    // On the ground the velocity is brought to the wanted one in one step, its vertical part
    // included; off it for longer than a stride over a crack (carried over an edge) the body keeps
    // falling, ridden or not, rather than running on through the air.
    airborne = isGrounded ? 0.0f : airborne + step;
    // Only downward speed is carried over: -3 stays -3, while +2 becomes 0. Until the stride time
    // has passed the wanted vertical speed is 0.
    const float fall = airborne > kStrideOverACrack ? std::min(body->Velocity().y, 0.0f) : 0.0f;
    if (isControlled && canMove && futureGround) {
        // Mass times the missing velocity over the step time is the force that closes the gap in
        // one step: mass 2, from 1 to 3 m/s in 0.02 s, takes 200. Without ground under the second
        // probe this branch is skipped and the mount stops sideways.
        body->AddForce(m * (Direction() * curMovementSpeed + vec3(0, fall, 0) - body->Velocity()) / step);
    } else {
        body->SetVelocity(vec3(0, fall, 0));
    }
    // Ridden or not, the spring holds the body up (or it falls); it feels the ground of this step,
    // since one frame's height for several steps overshoots and bounces.
    engine::RaycastHitInfo hit;
    isGrounded = Probe(groundRaycasterTransform.Get(), groundCheckRadius, groundCheckRange, hit);
    if (isGrounded) groundHit = hit;
    if (isGrounded) {
        // Positive x pushes down, negative up. With playerHeight 1, springStrength 100 and no
        // vertical speed, a distance of 1.2 gives 20 and pulls the body down, 0.8 gives -20 and
        // lifts it. The damper term adds a push against the vertical motion, which settles the
        // bounce. Multiplying by the mass makes the response the same for a heavy or a light body.
        const float x = (groundHit.distance - playerHeight) * springStrength + body->Velocity().y * springDamper;
        body->AddForce(vec3(0, -1, 0) * x * m);
    } else {
        // Goes in as the y part with its sign unchanged, so a downward pull needs a negative
        // gravityForce.
        body->AddForce({0, gravityForce * m, 0});
    }
}

void DinoController::SetControlled(bool controlled) {
    isControlled = controlled;
    // OnUpdate writes the blend only while controlled, so without this reset the animator would
    // keep walking at its last value.
    if (!controlled)
        if (engine::Animator* anim = animator.Get()) anim->SetFloat(moveBlendId, 0);
}

void DinoController::Attack() {
    if (engine::Animator* anim = animator.Get()) anim->SetTrigger(attackId);
}

void DinoController::PlayRunSFX() {
    if (SFXManager* sfx = sfxManager.Get(); sfx && runSFX) sfx->PlayClip(runSFX);
}

void DinoController::ResetPlayerToLastKnowPosition() {
    if (engine::RigidBody* body = rb.Get()) {
        // Cleared before the move, so the speed of the fall is not carried to the new place. The
        // heading is kept.
        body->SetVelocity(vec3(0));
        body->Teleport(futGroundPos, transform.Rotation());
    }
}

engine::LayerMask DinoController::GetPlayerLayer() const {
    return {static_cast<uint32_t>(sceneObject.Layer())};
}

}  // namespace game
