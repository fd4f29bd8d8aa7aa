/*
 * Lets the player take over a cannon, aim its barrel and fire pooled balls. ControlCannon takes
 * the seat, handing camera and controls to the cannon, and LeaveCannon gives them back; in
 * between, OnUpdate runs Aim and then AfterAiming. All cannons share one static list, through
 * which each can tell a cannon's view from an ordinary camera and so avoid returning the player to
 * one. Shoot is not called from the update here, and the ball it takes from the pool is given that
 * pool at launch.
 */
#include "game/minigames/cannon_base.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_system.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/minigames/cannon_bullet.h"
#include "game/minigames/minigame_fx.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec2;
using engine::vec3;

void CannonBase::Describe(engine::TypeBuilder<CannonBase>& type) {
    type.Field("vCam", &CannonBase::vCam)
        .Field("cannonTransform", &CannonBase::cannonTransform)
        .Field("aimVFX", &CannonBase::aimVFX)
        .Field("minRot", &CannonBase::minRot)
        .Field("maxRot", &CannonBase::maxRot)
        .Field("rotSpeed", &CannonBase::rotSpeed)
        .Field("keyboardAimSpeed", &CannonBase::keyboardAimSpeed)
        .Field("shootMuzzle", &CannonBase::shootMuzzle)
        .Field("bulletsPool", &CannonBase::bulletsPool)
        .Field("shotForce", &CannonBase::shotForce)
        .Field("shootVFX", &CannonBase::shootVFX)
        .Field("shootSFX", &CannonBase::shootSFX)
        .Event("OnControlStart", &CannonBase::OnControlStart)
        .Event("OnControlEnd", &CannonBase::OnControlEnd)
        .Event("OnFire", &CannonBase::OnFire)
        .Method("ControlCannon", &CannonBase::ControlCannon)
        .Method("LeaveCannon", &CannonBase::LeaveCannon);
}

float CannonBase::ClampAngle(float angle, float min, float max) {
    // Limits given in the wrong order are swapped, since std::clamp needs the lower one first.
    if (min > max) std::swap(min, max);
    // The turn of the angle nearest the middle of the range, so a limit never wraps away.
    const float middle = 0.5f * (min + max);
    // For limits -10 and 30 the middle is 10. An angle of 355 lies 15 below it, so it becomes -5
    // and stays within range, where a plain clamp would have thrown it to 30.
    const float near = middle + engine::DeltaAngle(middle, angle);
    return std::clamp(near, min, max);
}

bool CannonBase::IsCannonCamera(const engine::VirtualCamera* camera) {
    // Without this test a null camera would match any cannon that has no vCam.
    if (!camera) return false;
    return std::any_of(cannons.begin(), cannons.end(),
                       [camera](const CannonBase* c) { return c->vCam.Get() == camera; });
}

void CannonBase::OnCreate() { cannons.push_back(this); }

void CannonBase::OnDestroy() {
    // The list holds plain pointers, so a cannon has to leave it before it is gone.
    std::erase(cannons, this);
    bulletsPool.Clear();
}

void CannonBase::OnStart() {
    inputManager = InputManager::Instance;
    cameraRig = CameraRig::Instance;
    std::vector<RigidPlayerController*> players;
    GetWorld().FindAllOfType(players);
    if (!players.empty()) playerController = players.front();
    // One ball made now: its template loads with the level, and its weight sets the launch speed.
    if (bulletsPool.pooledObject) {
        if (engine::SceneObject* ball = bulletsPool.GetOne()) {
            // A mass of 0 or less is ignored, as LaunchSpeed divides by ballMass.
            if (const auto* body = ball->GetComponent<engine::RigidBody>(); body && body->mass > 0)
                ballMass = body->mass;
            if (!ball->GetComponent<CannonBullet>())
                engine::Log::Error("The cannon ball template " + bulletsPool.pooledObject->name + " of " +
                                   sceneObject.Path() + " has no CannonBullet.");
            // The trial ball goes back, so the first shot can use it.
            bulletsPool.Release(ball);
        }
    } else {
        engine::Log::Warning("Cannon " + sceneObject.Path() + " has no cannon ball template to fire.");
    }
}

CameraRig* CannonBase::Rig() const {
    // The reference kept by OnStart comes first. If it is empty, because OnStart hasn't run or the
    // rig has since been replaced, the current Instance is used; Player and Input work the same
    // way.
    if (CameraRig* rig = cameraRig.Get()) return rig;
    return CameraRig::Instance.Get();
}

RigidPlayerController* CannonBase::Player() const {
    if (RigidPlayerController* p = playerController.Get()) return p;
    return RigidPlayerController::Instance.Get();
}

InputManager* CannonBase::Input() const {
    if (InputManager* i = inputManager.Get()) return i;
    return InputManager::Instance.Get();
}

engine::VirtualCamera* CannonBase::CameraToReturnTo(CameraRig& rig) const {
    engine::VirtualCamera* live = rig.GetActiveVCam();
    // Another cannon's view is never a camera to come back to: go where that cannon would.
    for (const CannonBase* c : cannons)
        if (live && c->vCam.Get() == live) {
            // The search includes this cannon, so when its own view is live the answer is the
            // camera it remembered earlier. Just one step is taken: if that camera is again a
            // cannon's, or there is none, the rig's initial camera is the answer.
            live = c->prevVCam.Get();
            break;
        }
    if (!live || IsCannonCamera(live)) live = rig.initialCam.Get();
    return live;
}

// Falls back from muzzle to barrel to the cannon itself, so the result is not null and Shoot can
// use it unchecked.
engine::SceneObject* CannonBase::Muzzle() const {
    if (engine::SceneObject* m = shootMuzzle.Get()) return m;
    if (engine::SceneObject* b = cannonTransform.Get()) return b;
    return &sceneObject;
}

engine::VirtualCamera* CannonBase::ReturnCamera() const { return prevVCam.Get(); }

// A shotForce of 20 and a ball of mass 2 give a speed of 10. OnStart reads the mass from the
// template, so later changes to a ball's mass don't show here.
float CannonBase::LaunchSpeed() const { return shotForce / ballMass; }

void CannonBase::ControlCannon() {
    // TakeSeat makes the same test, but without this one OnSeated would run again for a player
    // already seated.
    if (controlled) return;
    TakeSeat();
    OnSeated();
}

void CannonBase::TakeSeat() {
    if (controlled) return;
    OnControlStart.Invoke();
    if (CameraRig* rig = Rig()) {
        // The camera to return to is noted before the view changes; afterwards the live camera
        // would be the cannon's own.
        prevVCam = CameraToReturnTo(*rig);
        if (vCam) rig->SetActiveVirtualCamera(vCam.Get());
    }
    if (RigidPlayerController* p = Player()) p->SetControlled(false);
    if (InputManager* i = Input()) i->SetInput(false);
    controlled = true;
    // A drag begun before taking the seat doesn't count; the barrel waits for a new press.
    dragging = false;
    PlayEffect(aimVFX);
}

void CannonBase::LeaveCannon() {
    if (!controlled) return;
    OnControlEnd.Invoke();
    StopRoutine(shooting);
    if (CameraRig* rig = Rig()) {
        engine::VirtualCamera* back = prevVCam.Get();
        // The remembered camera may be gone by now, or be some cannon's view, and then the rig's
        // initial camera takes its place.
        if (!back || IsCannonCamera(back)) back = rig->initialCam.Get();
        rig->SetActiveVirtualCamera(back);
        // Tells OnUpdate that this cannon has just given up its view, so if its camera still reads
        // as live next frame, that isn't taken for a new handover.
        reclaimingView = true;
    }
    if (RigidPlayerController* p = Player()) p->SetControlled(true);
    if (InputManager* i = Input()) i->SetInput(true);
    controlled = false;
    dragging = false;
    StopEffect(aimVFX, true);
    OnLeft();
}

void CannonBase::OnUpdate() {
    if (!controlled) {
        // A cutscene or another cannon may hand the view back to this one after it was left:
        // a cannon's view never stays live without the player in the seat.
        CameraRig* rig = Rig();
        const bool live = rig && vCam && rig->GetActiveVCam() == vCam.Get();
        // One attempt is made per handover. The first frame with the view live switches away and
        // sets the flag; the flag blocks further tries until the view is seen not live, which
        // readies it for the next handover.
        if (live && !reclaimingView) rig->SetActiveVirtualCamera(CameraToReturnTo(*rig));
        reclaimingView = live;
        return;
    }
    // Aiming comes first, so AfterAiming sees this frame's barrel direction.
    Aim();
    AfterAiming();
}

void CannonBase::Aim() {
    if (engine::Input::GetPointerDown()) {
        // A press on a button (leaving, the settings) is the button's, not a drag of the barrel.
        engine::UISystem* ui = engine::UISystem::Instance();
        if (!ui || !ui->IsPointerOverUI()) {
            // Starting from the press position makes the first movement count from there, and not
            // from where the last drag ended.
            prevPointerPosition = engine::Input::PointerPosition();
            dragging = true;
            OnAimPressed();
        }
    }
    if (!engine::Input::GetPointer()) dragging = false;
    const float keysX = engine::Input::GetAxis("Horizontal");
    const float keysY = engine::Input::GetAxis("Vertical");
    const bool keys = keysX != 0.0f || keysY != 0.0f;
    engine::SceneObject* barrel = cannonTransform.Get();
    if (!barrel || (!dragging && !keys)) return;

    vec2 delta{0};
    if (dragging) {
        const vec2 now = engine::Input::PointerPosition();
        delta = now - prevPointerPosition;
        prevPointerPosition = now;
    }
    const glm::ivec2 screen = engine::Camera::ScreenSize();
    // At least 1, so a screen size of 0 can't lead to a division by zero.
    const float width = static_cast<float>(std::max(screen.x, 1));
    const float height = static_cast<float>(std::max(screen.y, 1));
    const bool world = AimsInWorldAngles();
    const vec3 angles = world ? barrel->transform.EulerAngles() : barrel->transform.LocalEulerAngles();
    const float dt = engine::Time::DeltaTime();
    // Drag is measured as a share of the screen, so rotSpeed is degrees per full screen: at 90,
    // dragging 192 of 1920 pixels sideways turns the barrel 9 degrees. Drag is already a distance
    // per frame, while the keys give a rate and need the frame time.
    float pitch = angles.x - delta.y / height * rotSpeed - keysY * keyboardAimSpeed * dt;
    float yaw = angles.y + delta.x / width * rotSpeed + keysX * keyboardAimSpeed * dt;
    pitch = ClampAngle(pitch, minRot.x, maxRot.x);
    yaw = ClampAngle(yaw, minRot.y, maxRot.y);
    // The roll is passed through unchanged; just pitch and yaw are aimed.
    const vec3 aimed{pitch, yaw, angles.z};
    if (world) barrel->transform.SetEulerAngles(aimed);
    else barrel->transform.SetLocalEulerAngles(aimed);
}

void CannonBase::Shoot() {
    engine::SceneObject* ball = bulletsPool.GetOne();
    if (!ball) return;
    auto* bullet = ball->GetComponent<CannonBullet>();
    if (!bullet) {
        if (!warnedNoBullet)
            engine::Log::Error("Cannon " + sceneObject.Path() + " fired a ball without a CannonBullet.");
        warnedNoBullet = true;
        // The unusable ball is returned, or each failed shot would take another one out of the
        // pool. The error is logged once per cannon.
        bulletsPool.Release(ball);
        return;
    }
    const engine::SceneObject* muzzle = Muzzle();
    bullet->Initialize(&bulletsPool, this);
    // The ball is placed at the muzzle before it is launched, since a pooled ball may still lie
    // where its last flight ended.
    ball->transform.SetPositionAndRotation(muzzle->transform.Position(), muzzle->transform.Rotation());
    bullet->Shoot(muzzle->transform.Forward(), shotForce);
    PlayEffect(shootVFX);
    PlaySound(shootSFX);
}

}  // namespace game
