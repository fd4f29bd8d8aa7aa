#pragma once
#include "engine/core/object.h"
#include "game/common/custom_trigger.h"

namespace engine {
class VirtualCamera;
}

namespace game {

class CameraRig;

enum class TransitionTriggerEvent { OnEnter = 0, OnExit = 1 };

// A volume that makes a virtual camera live when an accepted object enters or leaves it.
class CameraTransition : public CustomTrigger {
public:
    static void Describe(engine::TypeBuilder<CameraTransition>& type);

    engine::Ref<engine::VirtualCamera> targetVCam;
    TransitionTriggerEvent triggerEvent = TransitionTriggerEvent::OnEnter;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Switch(engine::Collider* other);
    engine::Ref<CameraRig> cameraRig;
};

// A plain follower with a shake, for levels that place one instead of the rig.
class CameraMan : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CameraMan>& type);
    static inline engine::Ref<CameraMan> Instance;

    engine::Ref<engine::SceneObject> target;
    float movementLerpSpeed = 1;
    engine::Ref<engine::SceneObject> cam;
    float cameraShakeStrength = 0.03f;
    float cameraShakeDuration = 0.04f;

    void ShakeCamera() { ShakeCamera(cameraShakeDuration, cameraShakeStrength); }
    void ShakeCamera(float duration, float strength);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    engine::Routine Shaking(float duration, float strength);
    engine::RoutineHandle shaking;
    // Where the camera rests: a shake started over a running one must not take a shaken spot.
    engine::vec3 shakeRest{0};
    bool shakingNow = false;
};

}  // namespace game
