/*
 * Keeps a follow point ahead of the player, makes one virtual camera live by priority, and runs
 * shakes and full-screen blinks. OnCreate registers the rig and finds the brain; OnStart requests
 * the first camera and finds the player, after which OnUpdate eases the follow point. Camera
 * requests go through SetActiveVirtualCamera into a routine that acts a frame later and fires
 * OnInitialized the first time. A blink is another routine, which holds cut blending until it
 * ends. Both keep a handle, so a new request replaces the one still running.
 */
#include "game/camera/camera_rig.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_image.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/impulse_source.h"
#include "engine/vcam/virtual_camera.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec3;

namespace {
// Given to the live camera, while the one it replaces drops back to 0.
constexpr int kLivePriority = 10;
constexpr int kCutStyle = 0;
constexpr int kEaseInOutStyle = 1;
}  // namespace

void CameraRig::Describe(engine::TypeBuilder<CameraRig>& type) {
    type.Field("camera", &CameraRig::camera)
        .Field("camFollow", &CameraRig::camFollow)
        .Field("vCamsHolder", &CameraRig::vCamsHolder)
        .Field("sceneStartCam", &CameraRig::sceneStartCam)
        .Field("initialCam", &CameraRig::initialCam)
        .Field("impulseSource", &CameraRig::impulseSource)
        .Field("blinkImage", &CameraRig::blinkImage)
        .Field("focusOffsetX", &CameraRig::focusOffsetX)
        .Field("focusOffsetY", &CameraRig::focusOffsetY)
        .Field("camFollowDampening", &CameraRig::camFollowDampening)
        .Field("movingCamFollowDampening", &CameraRig::movingCamFollowDampening)
        .Field("blinkDuration", &CameraRig::blinkDuration)
        .Field("shakeAmplitude", &CameraRig::shakeAmplitude)
        .Field("setInitialCamAfter", &CameraRig::setInitialCamAfter)
        .Method("SetActiveVirtualCamera", &CameraRig::SetActiveVirtualCamera)
        .Method("ShakeCamera", &CameraRig::ShakeCamera)
        .Method("SetCameraBlendStyle", &CameraRig::SetCameraBlendStyle)
        .Method("ResetCameraBlendStyle", &CameraRig::ResetCameraBlendStyle);
}

engine::Camera* CameraRig::Cam() const { return camera.Get(); }
engine::CameraBrain* CameraRig::CamBrain() const { return brain.Get(); }
engine::VirtualCamera* CameraRig::GetActiveVCam() const { return activeVCam.Get(); }

void CameraRig::OnCreate() {
    Instance = this;
    if (engine::Camera* cam = camera.Get())
        brain = cam->sceneObject.GetComponent<engine::CameraBrain>();
}

void CameraRig::OnDestroy() {
    // Only the registered rig clears the slot, so destroying an old one leaves a newer one's
    // registration in place.
    if (Instance.Get() == this) Instance.Reset();
}

void CameraRig::OnShake(float strength) {
    if (engine::ImpulseSource* source = impulseSource.Get()) source->GenerateImpulse(strength);
}

void CameraRig::OnEnable() { OnImpulseStart.AddListener(this, &CameraRig::OnShake); }

void CameraRig::OnDisable() {
    // This empties both events, including listeners added by other objects; OnEnable puts back
    // only OnShake.
    OnImpulseStart.RemoveAllListeners();
    OnInitialized.RemoveAllListeners();
}

void CameraRig::OnStart() {
    inputManager = InputManager::Instance;
    if (InputManager* input = inputManager.Get(); input && camera) input->InitializeCam(camera.Get());
    if (engine::SceneObject* holder = vCamsHolder.Get())
        for (const auto& child : holder->Children())
            if (auto* vcam = child->GetComponent<engine::VirtualCamera>()) vcam->SetPriority(0);
    if (sceneStartCam) {
        SetActiveVirtualCamera(sceneStartCam.Get());
        // The opening camera holds for setInitialCamAfter seconds. The handle is not kept, so a
        // switch requested in the meantime does not cancel the handover.
        StartRoutine(HandingOver(initialCam, setInitialCamAfter));
    } else {
        SetActiveVirtualCamera(initialCam.Get());
    }
    // The camera request is already made by now, so a level without a player still gets a live
    // camera; OnUpdate then returns early.
    std::vector<RigidPlayerController*> players;
    GetWorld().FindAllOfType(players);
    if (players.empty()) {
        engine::Log::Error(
            "There is no player in this scene! Make sure that the player object has the "
            "RigidPlayerController component attached to it");
        return;
    }
    playerCtrl = players.front();
    if (engine::SceneObject* follow = camFollow.Get())
        follow->transform.SetPosition(playerCtrl->transform.Position());
}

void CameraRig::SetActiveVirtualCamera(engine::VirtualCamera* targetCamera) {
    if (!targetCamera) return;
    // Of two requests in one frame only the second counts, because the first is still in its
    // one-frame wait.
    StopRoutine(switching);
    switching = StartRoutine(SwitchingCamera(targetCamera));
}

engine::Routine CameraRig::HandingOver(engine::Ref<engine::VirtualCamera> target, float delay) {
    co_await engine::Wait(delay);
    SetActiveVirtualCamera(target.Get());
}

engine::Routine CameraRig::SwitchingCamera(engine::Ref<engine::VirtualCamera> target) {
    co_await engine::NextFrame();
    // The camera may have been destroyed during the wait, hence the Ref parameter and the check
    // here.
    engine::VirtualCamera* next = target.Get();
    if (!next) co_return;
    engine::VirtualCamera* live = activeVCam.Get();
    if (!live) {
        activeVCam = next;
        next->SetPriority(kLivePriority);
    } else if (live != next) {
        live->SetPriority(0);
        activeVCam = next;
        next->SetPriority(kLivePriority);
    }
    if (!initialized) {
        // Set before the event fires, so a listener that asks IsInitialized gets true.
        initialized = true;
        OnInitialized.Invoke();
    }
}

void CameraRig::OnUpdate() {
    engine::SceneObject* follow = camFollow.Get();
    RigidPlayerController* player = playerCtrl.Get();
    if (!follow || !player) return;
    engine::vec2 input = inputManager ? inputManager->GetMoveInput() : engine::vec2(0);
    const float len = glm::length(input);
    input = len > 0 ? input / len : engine::vec2(0);
    const engine::Transform* camTransform = camera ? &camera->transform : nullptr;
    float rate = camFollowDampening;
    if (len > 0) {
        const vec3 dir = RigidPlayerController::CameraRelativeDirection(camTransform, input);
        // Kept after the input stops, so the focus stays ahead in the last direction, approached
        // at the camFollowDampening rate.
        if (glm::length(dir) > 1e-6f) targetMoveDir = glm::normalize(dir);
        vec3 f = camTransform ? camTransform->Forward() : engine::axis::Forward;
        f.y = 0;
        f = glm::length(f) > 1e-6f ? glm::normalize(f) : engine::axis::Forward;
        // The larger look-ahead always lies across the screen.
        if (std::abs(glm::dot(f, engine::axis::Forward)) > 0.5f) {
            // The view lies within 60 degrees of the world's forward or backward, so x runs across
            // the screen. With the defaults, moving along x looks 3 ahead and moving along z 0.5;
            // the other branch swaps them.
            curXOffset = focusOffsetX;
            curYOffset = focusOffsetY;
        } else {
            curXOffset = focusOffsetY;
            curYOffset = focusOffsetX;
        }
        rate = movingCamFollowDampening;
    }
    const vec3 offset{targetMoveDir.x * curXOffset, 0, targetMoveDir.z * curYOffset};
    const vec3 from = follow->transform.Position();
    const vec3 to = player->transform.Position() + offset;
    // The share of the remaining gap closed this frame: 4 * 0.02 s = 0.08 while moving. The clamp
    // keeps a long frame from overshooting, as 4 * 0.5 s would give 2.
    const float t = std::clamp(rate * engine::Time::DeltaTime(), 0.0f, 1.0f);
    follow->transform.SetPosition(from + (to - from) * t);
}

void CameraRig::WarpCamFollow(vec3 targetPosition) {
    engine::SceneObject* follow = camFollow.Get();
    if (!follow) return;
    // Read before the move, since the live camera is told the displacement. OnUpdate goes on
    // easing from the new point towards the player, so the warp lasts only if the player moves
    // too.
    const vec3 old = follow->transform.Position();
    follow->transform.SetPosition(targetPosition);
    if (engine::VirtualCamera* live = activeVCam.Get())
        live->OnTargetObjectWarped(camFollow, targetPosition - old);
}

void CameraRig::ShakeCamera() { OnImpulseStart.Invoke(shakeAmplitude); }

void CameraRig::Blink(float fadeInDuration, float fadeOutDuration, float remainInBlinkDuration,
                      std::function<void()> onFadeIn, std::function<void()> onFadeOut) {
    // A blink cut short does not run its remaining callbacks or restore the blend style; the new
    // blink does the latter at its own end.
    StopRoutine(blinking);
    blinking = StartRoutine(Blinking(fadeInDuration, fadeOutDuration, remainInBlinkDuration,
                                     std::move(onFadeIn), std::move(onFadeOut)));
}

engine::Routine CameraRig::Fading(engine::Color from, engine::Color to, float duration) {
    // Progress comes from the clock, not from counted frames: 0.15 s into a 0.3 s fade, t is 0.5.
    // The colour is set before the exit test, so the last one written is the target.
    const double begin = engine::Time::Now();
    for (;;) {
        // No fade time (a blink of length 0) is an instant change, never a 0 / 0 colour.
        const float t = duration > 0 ? std::clamp(static_cast<float>((engine::Time::Now() - begin) / duration),
                                                  0.0f, 1.0f)
                                     : 1.0f;
        if (engine::UIImage* img = blinkImage.Get()) img->SetColor(engine::Color::Lerp(from, to, t));
        if (t >= 1) co_return;
        co_await engine::NextFrame();
    }
}

engine::Routine CameraRig::Blinking(float fadeIn, float fadeOut, float remain,
                                    std::function<void()> onFadeIn, std::function<void()> onFadeOut) {
    // Camera switches under the blink are instant.
    SetCameraBlendStyle(kCutStyle);
    // Zero or less asks for the default: a blinkDuration of 0.5 gives each fade 0.25 s.
    if (fadeIn <= 0) fadeIn = blinkDuration * 0.5f;
    if (fadeOut <= 0) fadeOut = blinkDuration * 0.5f;
    engine::UIImage* image = blinkImage.Get();
    // Starting from the image's present colour lets a blink that interrupts another go on without
    // a jump in alpha.
    const engine::Color start = image ? image->color : engine::Color{0, 0, 0, 0};
    engine::Color full = start;
    full.a = 1;
    co_await Fading(start, full, fadeIn);
    // The image is opaque here and stays so for remain seconds, which covers a warp or camera
    // switch made in the callback.
    if (onFadeIn) onFadeIn();
    co_await engine::Wait(remain);
    engine::Color clear = full;
    clear.a = 0;
    co_await Fading(full, clear, fadeOut);
    if (onFadeOut) onFadeOut();
    ResetCameraBlendStyle();
}

void CameraRig::SetCameraBlendStyle(int style) {
    if (engine::CameraBrain* b = brain.Get()) b->SetDefaultBlendStyle(style);
}

void CameraRig::ResetCameraBlendStyle() { SetCameraBlendStyle(kEaseInOutStyle); }

}  // namespace game
