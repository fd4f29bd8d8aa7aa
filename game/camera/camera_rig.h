/*
 * Declares the rig that other code reaches through Instance: references and tuning values, calls
 * to switch, shake, warp and blink, and the handles of the routines behind them. Switches and
 * blinks are only started by their calls and finish over later frames. GetActiveVCam therefore
 * still returns the old camera right after a switch is requested, and work that needs a covered
 * screen belongs in Blink's onFadeIn.
 */
#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Camera;
class CameraBrain;
class ImpulseSource;
class UIImage;
class VirtualCamera;
}  // namespace engine

namespace game {

class InputManager;
class RigidPlayerController;

using OnCameraShakeEvent = engine::Event<float>;

// The game's one entry point to the camera system: the follow point with its look-ahead, the
// live virtual camera, the ready signal, shakes and full-screen blinks.
class CameraRig : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CameraRig>& type);
    static inline engine::Ref<CameraRig> Instance;

    // Carries the strength; OnShake listens while the rig is enabled and turns it into an impulse.
    OnCameraShakeEvent OnImpulseStart;
    // Fires once, when the first requested camera is live; a late subscriber has to ask
    // IsInitialized instead.
    engine::Event<> OnInitialized;

    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::SceneObject> camFollow;
    engine::Ref<engine::SceneObject> vCamsHolder;
    engine::Ref<engine::VirtualCamera> sceneStartCam;
    engine::Ref<engine::VirtualCamera> initialCam;
    engine::Ref<engine::ImpulseSource> impulseSource;
    engine::Ref<engine::UIImage> blinkImage;
    // Look-ahead distance across the screen; focusOffsetY is the one along the view.
    float focusOffsetX = 3;
    float focusOffsetY = 0.5f;
    // Follow rate per second without move input; a higher value follows faster.
    float camFollowDampening = 0.4f;
    float movingCamFollowDampening = 4;
    // Half of it replaces each fade time passed to Blink as zero or less.
    float blinkDuration = 0.5f;
    float shakeAmplitude = 1;
    float setInitialCamAfter = 0;

    engine::Camera* Cam() const;
    engine::CameraBrain* CamBrain() const;
    void SetActiveVirtualCamera(engine::VirtualCamera* targetCamera);
    engine::VirtualCamera* GetActiveVCam() const;
    void WarpCamFollow(engine::vec3 targetPosition);
    void ShakeCamera();
    void Blink(float fadeInDuration, float fadeOutDuration, float remainInBlinkDuration,
               std::function<void()> onFadeIn = {}, std::function<void()> onFadeOut = {});
    void SetCameraBlendStyle(int style);
    void ResetCameraBlendStyle();
    bool IsInitialized() const { return initialized; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine SwitchingCamera(engine::Ref<engine::VirtualCamera> target);
    engine::Routine HandingOver(engine::Ref<engine::VirtualCamera> target, float delay);
    engine::Routine Fading(engine::Color from, engine::Color to, float duration);
    engine::Routine Blinking(float fadeIn, float fadeOut, float remain,
                             std::function<void()> onFadeIn, std::function<void()> onFadeOut);
    void OnShake(float strength);

    engine::Ref<engine::CameraBrain> brain;
    engine::Ref<engine::VirtualCamera> activeVCam;
    engine::Ref<RigidPlayerController> playerCtrl;
    engine::Ref<InputManager> inputManager;
    // Zero until the first move input, so the focus starts on the player with no look-ahead.
    engine::vec3 targetMoveDir{0};
    float curXOffset = 0;
    float curYOffset = 0;
    engine::RoutineHandle switching;
    engine::RoutineHandle blinking;
    bool initialized = false;
};

}  // namespace game
