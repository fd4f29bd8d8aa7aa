/*
 * Switches virtual cameras from a trigger volume and, separately, moves a following object with
 * its own camera shake. CameraTransition subscribes Switch to either the enter or the exit event
 * and hands its target camera to CameraRig. CameraMan eases its own transform towards target each
 * frame, while a shake routine offsets the local position of cam around a stored rest point.
 * shakeRest and shakingNow are shared by that routine, a restarted shake and OnDisable.
 */
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_transition.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"

namespace game {

void CameraTransition::Describe(engine::TypeBuilder<CameraTransition>& type) {
    engine::RegisterEnum<TransitionTriggerEvent>(
        {{"OnEnter", TransitionTriggerEvent::OnEnter}, {"OnExit", TransitionTriggerEvent::OnExit}});
    type.Base<CustomTrigger>()
        .Field("targetVCam", &CameraTransition::targetVCam)
        .Field("triggerEvent", &CameraTransition::triggerEvent);
}

void CameraTransition::OnCreate() {
    CustomTrigger::OnCreate();
    if (auto* box = sceneObject.GetComponent<engine::BoxCollider>()) box->SetTrigger(true);
}

void CameraTransition::OnStart() { cameraRig = CameraRig::Instance; }

void CameraTransition::OnEnable() {
    if (triggerEvent == TransitionTriggerEvent::OnExit) OnExit.AddListener(this, &CameraTransition::Switch);
    else OnEnter.AddListener(this, &CameraTransition::Switch);
}

void CameraTransition::OnDisable() {
    // Both events are emptied, so it does not matter which one triggerEvent named when the
    // listener was added.
    OnEnter.RemoveAllListeners();
    OnExit.RemoveAllListeners();
}

void CameraTransition::Switch(engine::Collider*) {
    if (!targetVCam) return;
    // Falls back to the current rig when none existed at OnStart or the stored one is gone.
    CameraRig* rig = cameraRig ? cameraRig.Get() : CameraRig::Instance.Get();
    if (rig) rig->SetActiveVirtualCamera(targetVCam.Get());
}

void CameraMan::Describe(engine::TypeBuilder<CameraMan>& type) {
    type.Field("target", &CameraMan::target)
        .Field("movementLerpSpeed", &CameraMan::movementLerpSpeed)
        .Field("cam", &CameraMan::cam)
        .Field("cameraShakeStrength", &CameraMan::cameraShakeStrength)
        .Field("cameraShakeDuration", &CameraMan::cameraShakeDuration);
}

void CameraMan::OnCreate() { Instance = this; }

void CameraMan::OnUpdate() {
    engine::SceneObject* t = target.Get();
    if (!t) return;
    // With a speed of 5 and a 0.02 s frame a tenth of the gap closes; the clamp keeps a long frame
    // from passing the target.
    const float k = std::clamp(movementLerpSpeed * engine::Time::DeltaTime(), 0.0f, 1.0f);
    const engine::vec3 p = transform.Position();
    transform.SetPosition(p + (t->transform.Position() - p) * k);
}

void CameraMan::OnDisable() {
    // A shake cut short by the object going away leaves the camera at rest, not mid-shake.
    if (!shakingNow) return;
    if (engine::SceneObject* c = cam.Get()) c->transform.SetLocalPosition(shakeRest);
    shakingNow = false;
}

void CameraMan::ShakeCamera(float duration, float strength) {
    // One unusable value replaces both: ShakeCamera(0, 2) runs with the two default fields. The
    // negated tests also catch NaN.
    if (!(duration > 0) || !(strength > 0)) {
        duration = cameraShakeDuration;
        strength = cameraShakeStrength;
    }
    StopRoutine(shaking);
    shaking = StartRoutine(Shaking(duration, strength));
}

engine::Routine CameraMan::Shaking(float duration, float strength) {
    engine::SceneObject* c = cam.Get();
    if (!c) co_return;
    // A restart finds cam displaced by the earlier shake; reading its position then would make
    // that offset the new rest point.
    if (!shakingNow) shakeRest = c->transform.LocalPosition();
    shakingNow = true;
    float elapsed = 0;
    while (elapsed < duration) {
        // Each offset is taken from the rest point, so they do not add up: with strength 0.2, x
        // and y stay within 0.2 of shakeRest.
        if (engine::SceneObject* shaken = cam.Get())
            shaken->transform.SetLocalPosition(shakeRest + engine::vec3(engine::Random::Range(-1.0f, 1.0f) * strength,
                                                                       engine::Random::Range(-1.0f, 1.0f) * strength, 0));
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    if (engine::SceneObject* shaken = cam.Get()) shaken->transform.SetLocalPosition(shakeRest);
    shakingNow = false;
}

}  // namespace game
