#include "game/animators/camera_shake.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

void CameraShake::Describe(engine::TypeBuilder<CameraShake>& type) {
    type.Field("cam", &CameraShake::cam)
        .Field("cameraShakeStrength", &CameraShake::cameraShakeStrength)
        .Field("cameraShakeDuration", &CameraShake::cameraShakeDuration)
        .Method("ShakeCamera", &CameraShake::ShakeCameraDefault);
}

void CameraShake::OnCreate() { Instance = this; }

void CameraShake::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void CameraShake::OnDisable() {
    // The shakes end with the object: put the camera back where it rests.
    if (running > 0)
        if (engine::SceneObject* c = cam.Get()) c->transform.SetLocalPosition(rest);
    running = 0;
}

void CameraShake::ShakeCamera(float duration, float strength) {
    if (duration == 0) duration = cameraShakeDuration;
    if (strength == 0) strength = cameraShakeStrength;
    if (!cam || !sceneObject.ActiveInHierarchy()) return;
    StartRoutine(Shaking(duration, strength));
}

engine::Routine CameraShake::Shaking(float duration, float strength) {
    // The first shake takes the rest position; the ones that join it must not take a shaken one.
    if (running++ == 0)
        if (engine::SceneObject* c = cam.Get()) rest = c->transform.LocalPosition();
    float elapsed = 0;
    while (elapsed < duration) {
        if (engine::SceneObject* c = cam.Get())
            c->transform.SetLocalPosition(rest + engine::vec3(engine::Random::Range(-1.0f, 1.0f) * strength,
                                                             engine::Random::Range(-1.0f, 1.0f) * strength, 0));
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    // The last shake to end puts the camera back; earlier ones leave it to those still going.
    if (--running == 0)
        if (engine::SceneObject* c = cam.Get()) c->transform.SetLocalPosition(rest);
}

}  // namespace game
