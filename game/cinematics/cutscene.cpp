/*
 * Runs a timed camera takeover as one routine: wait, switch to the cutscene camera, wait, raise
 * the start event, hold for the duration, hand back, raise the end event. PlayCutscene starts it
 * and may take player input first; HandingBack undoes both and is reached from the routine's end
 * or from OnDisable. The flags switched and tookInput record what has really been taken, so a run
 * stopped early gives back just that.
 */
#include "game/cinematics/cutscene.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"

namespace game {

namespace {
// Either singleton may be absent; the other is still set.
void SetPlayerInput(bool enabled) {
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(enabled);
    if (RigidPlayerController* player = RigidPlayerController::Instance.Get()) player->SetControlled(enabled);
}
}  // namespace

void Cutscene::Describe(engine::TypeBuilder<Cutscene>& type) {
    type.Field("cutsceneVCam", &Cutscene::cutsceneVCam)
        .Field("delayBeforeSwitchingToCutsceneCam", &Cutscene::delayBeforeSwitchingToCutsceneCam)
        .Field("delayBeforeStartingCutscene", &Cutscene::delayBeforeStartingCutscene)
        .Field("disablePlayerInput", &Cutscene::disablePlayerInput)
        .Field("cutsceneDuration", &Cutscene::cutsceneDuration)
        .Field("camBlendStyle", &Cutscene::camBlendStyle)
        .Event("OnCutsceneStart", &Cutscene::OnCutsceneStart)
        .Event("OnCutsceneEnd", &Cutscene::OnCutsceneEnd)
        .Method("PlayCutscene", &Cutscene::PlayCutscene);
}

void Cutscene::OnStart() { camRig = CameraRig::Instance; }

// If OnStart found no rig, the lookup is tried again on use. The result can still be null, so
// callers test it.
CameraRig* Cutscene::Rig() {
    if (!camRig) camRig = CameraRig::Instance;
    return camRig.Get();
}

void Cutscene::PlayCutscene() {
    if (!sceneObject.ActiveInHierarchy()) {
        engine::Log::Warning("Cutscene '" + sceneObject.Path() + "' is switched off and cannot play.");
        return;
    }
    if (!cutsceneVCam) engine::Log::Warning("Cutscene '" + sceneObject.Path() + "' has no camera; it plays on the live one.");
    if (disablePlayerInput) {
        SetPlayerInput(false);
        tookInput = true;
    }
    // A second call mid-run starts the timing again from the first delay; switched and tookInput
    // carry over from the stopped run.
    StopRoutine(playingCutscene);
    playing = true;
    playingCutscene = StartRoutine(PlayingCutscene());
}

engine::Routine Cutscene::PlayingCutscene() {
    co_await engine::Wait(delayBeforeSwitchingToCutsceneCam);
    if (CameraRig* rig = Rig()) {
        // A replay mid-run keeps the camera the first run came from, not its own.
        if (!switched) prevActiveVCam = rig->GetActiveVCam();
        rig->SetCameraBlendStyle(static_cast<int>(camBlendStyle));
        rig->SetActiveVirtualCamera(cutsceneVCam.Get());
        switched = true;
    }
    co_await engine::Wait(delayBeforeStartingCutscene);
    OnCutsceneStart.Invoke();
    co_await engine::Wait(cutsceneDuration);
    // Comes before the end event, so its listeners find playing false and the camera and input
    // already handed back.
    HandingBack();
    OnCutsceneEnd.Invoke();
    // The cutscene's blend style stays set for a moment after the camera is handed back, and is
    // reset after that.
    co_await engine::Wait(0.1f);
    if (CameraRig* rig = Rig()) rig->ResetCameraBlendStyle();
}

void Cutscene::HandingBack() {
    // A run stopped during the first delay has changed no camera, so the rig is left alone.
    if (CameraRig* rig = Rig(); rig && switched) {
        // Started before any camera was live: back to the level's follow camera.
        engine::VirtualCamera* back = prevActiveVCam ? prevActiveVCam.Get() : rig->initialCam.Get();
        rig->SetActiveVirtualCamera(back);
    }
    switched = false;
    if (tookInput) SetPlayerInput(true);
    tookInput = false;
    playing = false;
}

void Cutscene::OnDisable() {
    // Switched off mid-run (the level ending, the object hidden): the player is never left
    // without the camera or the controls.
    if (!playing) return;
    StopRoutine(playingCutscene);
    HandingBack();
    if (CameraRig* rig = Rig()) rig->ResetCameraBlendStyle();
}

}  // namespace game
