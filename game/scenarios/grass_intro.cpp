/*
 * Plays the boat arrival or sets the level up as if it had already happened, depending on a saved
 * flag read in OnStart. The chosen path runs at once if the camera rig is up, otherwise on its
 * ready signal. PlayIntro takes control from the player and sends the boat off; the end of the
 * boat's movement calls FinishIntro, which gives control back and opens the hint that OnUpdate
 * waits on. playing ties those two together, and subscribed tells whether there are listeners to
 * remove.
 */
#include "game/scenarios/grass_intro.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/common/save_keys.h"
#include "game/devices/platforms.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/scenarios/movement_hint.h"

namespace game {

namespace {
constexpr int kCutStyle = 0;
}

void GrassIntro::Describe(engine::TypeBuilder<GrassIntro>& type) {
    type.Field("camRig", &GrassIntro::camRig)
        .Field("boat", &GrassIntro::boat)
        .Field("player", &GrassIntro::player)
        .Field("boatSeat", &GrassIntro::boatSeat)
        .Field("boatVCam", &GrassIntro::boatVCam)
        .Field("defaultVCam", &GrassIntro::defaultVCam)
        .Field("movementTutorialUIE", &GrassIntro::movementTutorialUIE)
        .Field("blackFadingUIE", &GrassIntro::blackFadingUIE)
        .Method("IntroPreviouslyPlayed", &GrassIntro::IntroPreviouslyPlayed)
        .Method("PlayIntro", &GrassIntro::PlayIntro)
        .Method("FinishIntro", &GrassIntro::FinishIntro)
        .Method("MovementTutorialComplete", &GrassIntro::MovementTutorialComplete);
}

// Fills camRig on first need when the designer left it empty. It can still return null, and then
// the next call looks again.
CameraRig* GrassIntro::Rig() {
    if (!camRig) camRig = CameraRig::Instance;
    return camRig.Get();
}

RigidPlayerController* GrassIntro::Player() {
    if (!player) player = RigidPlayerController::Instance;
    return player.Get();
}

void GrassIntro::OnStart() {
    // Done first, so the level opens out of black even when the missing rig ends the start below.
    FadeInLevel(blackFadingUIE.Get());
    movementTutorialCompleted = engine::Store::GetInt(SaveKeys::MovementTutorialCompleted, 0) > 0;
    introPlayed = engine::Store::GetInt(SaveKeys::LevelOneIntroPlayed, 0) > 0;
    CameraRig* rig = Rig();
    if (!rig) {
        engine::Log::Warning("GrassIntro on " + sceneObject.Path() +
                             " finds no camera rig; the level starts as it stands.");
        return;
    }
    // One pointer serves both the direct call and the ready signal, so the two routes can't choose
    // differently.
    void (GrassIntro::*begin)() =
        introPlayed ? &GrassIntro::IntroPreviouslyPlayed : &GrassIntro::PlayIntro;
    // Added before PlayIntro can move the boat, or an early arrival would go unheard.
    if (!introPlayed)
        if (MovablePlatform* b = boat.Get())
            b->onMovementEnd.AddListener(this, &GrassIntro::FinishIntro);
    subscribed = true;
    // A rig that is already up has raised its ready signal: the arrival begins at once.
    if (rig->IsInitialized())
        (this->*begin)();
    else
        rig->OnInitialized.AddListener(this, begin);
}

void GrassIntro::Unsubscribe() {
    if (!subscribed) return;
    subscribed = false;
    if (MovablePlatform* b = boat.Get())
        b->onMovementEnd.RemoveListener(this, &GrassIntro::FinishIntro);
    // Reads camRig directly, so cleaning up doesn't fetch a rig. Both handlers are removed because
    // which one was added isn't recorded.
    if (CameraRig* rig = camRig.Get()) {
        rig->OnInitialized.RemoveListener(this, &GrassIntro::PlayIntro);
        rig->OnInitialized.RemoveListener(this, &GrassIntro::IntroPreviouslyPlayed);
    }
}

void GrassIntro::OnDisable() {
    Unsubscribe();
}

void GrassIntro::IntroPreviouslyPlayed() {
    // Calling Player() in the condition also fills the player field, which the warp then reads
    // directly.
    if (CameraRig* rig = Rig(); rig && Player()) rig->WarpCamFollow(player->transform.Position());
    MovablePlatform* b = boat.Get();
    engine::Transform* body = b ? b->GetPlatformTransform() : nullptr;
    engine::Transform* end = b ? b->GetEndPosition() : nullptr;
    // Needs both the moving part and its end point; if either is absent, the boat stays where the
    // level put it.
    if (body && end) body->SetPosition(end->Position());
}

void GrassIntro::PlayIntro() {
    MovablePlatform* b = boat.Get();
    // Checked before any control is taken away, since the boat's arrival is what gives it back.
    if (!b) {
        engine::Log::Warning("GrassIntro on " + sceneObject.Path() +
                             " has no boat; the character starts on the shore.");
        return;
    }
    playing = true;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    RigidPlayerController* p = Player();
    if (p) p->SetControlled(false);
    // A seat at height 2 with a playerHeight of 1 and a groundCheckRadius of 0.25 puts the
    // character at 3.25.
    if (p && boatSeat) {
        // The body hovers its own height above the deck, as it does above any ground.
        const engine::vec3 seat = boatSeat->transform.Position() +
                                  engine::vec3(0, p->playerHeight + p->groundCheckRadius, 0);
        if (engine::RigidBody* body = p->Body()) {
            // Zeroed so that no speed from before the intro carries into the ride.
            body->SetVelocity(engine::vec3(0));
            body->Teleport(seat, p->transform.Rotation());
        }
        // Set on the transform too, because the camera warp below takes its position from there.
        p->transform.SetPosition(seat);
    }
    if (CameraRig* rig = Rig()) {
        // The boat's camera takes over at once, behind the fade from black.
        rig->SetCameraBlendStyle(kCutStyle);
        if (engine::VirtualCamera* cam = boatVCam.Get()) rig->SetActiveVirtualCamera(cam);
        if (p) rig->WarpCamFollow(p->transform.Position());
    }
    // Comes last, with the character seated, the camera switched and playing set, so even an
    // immediate arrival finds FinishIntro ready to act.
    b->MoveToEnd();
}

void GrassIntro::FinishIntro() {
    // Ignores an arrival that no intro started, and a repeated one, so later boat trips don't
    // switch the camera or bring the hint back.
    if (!playing) return;
    playing = false;
    if (MovablePlatform* b = boat.Get())
        b->onMovementEnd.RemoveListener(this, &GrassIntro::FinishIntro);
    if (CameraRig* rig = Rig()) {
        // Reset before the switch, so the change to the shore camera no longer uses the intro's
        // cut.
        rig->ResetCameraBlendStyle();
        engine::VirtualCamera* cam = defaultVCam ? defaultVCam.Get() : rig->initialCam.Get();
        if (cam) rig->SetActiveVirtualCamera(cam);
    }
    if (RigidPlayerController* p = Player()) p->SetControlled(true);
    if (!movementTutorialCompleted) {
        if (engine::UIElement* hint = movementTutorialUIE.Get()) hint->Show();
        // Set even when there is no hint element, so the player's first step is still recorded.
        tutorialActive = true;
    }
    // The hint depends on this as well: MovementHintDismissed reports no keyboard step while input
    // is off.
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(true);
    introPlayed = true;
}

void GrassIntro::OnUpdate() {
    // After the first answer movementTutorialCompleted stays true, so the hint is hidden and the
    // flag stored just once.
    if (!tutorialActive || movementTutorialCompleted || !MovementHintDismissed()) return;
    if (engine::UIElement* hint = movementTutorialUIE.Get()) hint->Hide();
    movementTutorialCompleted = true;
    tutorialActive = false;
    engine::Store::SetInt(SaveKeys::MovementTutorialCompleted, 1);
}

void GrassIntro::MovementTutorialComplete() {
    engine::Store::SetInt(SaveKeys::LevelOneIntroPlayed, 1);
}

}  // namespace game
