/*
 * Runs a visit to a station from the trigger's enter event to the tap that ends it. Entry switches
 * input off, remembers the camera in use, blinks to the overview and makes the buttons. The tapped
 * button moves the player and restores input itself, while OnButtonClicked here blinks back to the
 * remembered camera and removes the copies. The list of active buttons doubles as the visit's
 * state: while it holds anything, new entries are ignored.
 */
#include "game/travel/fast_travel_station.h"

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/common/custom_trigger.h"
#include "game/mounts/dino_controller.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/travel/fast_travel_button.h"

namespace game {

void FastTravelStation::Describe(engine::TypeBuilder<FastTravelStation>& type) {
    type.Field("fastTravelCanvas", &FastTravelStation::fastTravelCanvas)
        .Field("travelPoint", &FastTravelStation::travelPoint)
        .Field("buttonTemplate", &FastTravelStation::buttonTemplate)
        .Field("targetVCam", &FastTravelStation::targetVCam)
        .Field("stationName", &FastTravelStation::stationName)
        .Field("targetStations", &FastTravelStation::targetStations);
}

void FastTravelStation::OnCreate() {
    travelCamTrigger = sceneObject.GetComponent<CustomTrigger>();
    if (!travelCamTrigger)
        engine::Log::Warning("FastTravelStation on " + sceneObject.Path() + " has no CustomTrigger; nobody can use it.");
}

void FastTravelStation::OnEnable() {
    if (CustomTrigger* t = travelCamTrigger.Get()) t->OnEnter.AddListener(this, &FastTravelStation::OnPlayerEntered);
}

void FastTravelStation::OnDisable() {
    if (CustomTrigger* t = travelCamTrigger.Get()) t->OnEnter.RemoveListener(this, &FastTravelStation::OnPlayerEntered);
}

void FastTravelStation::OnStart() { cameraRig = CameraRig::Instance; }

// Looks the rig up again when OnStart found none or the one it found is gone. Callers still have
// to expect null.
CameraRig* FastTravelStation::Rig() {
    if (!cameraRig) cameraRig = CameraRig::Instance;
    return cameraRig.Get();
}

// The callback holds Refs and copies instead of this, so it needs neither the station nor the
// current value of traveller when it runs. An empty camera Ref leaves the active camera as it is.
// Without a rig nothing blinks, but the rest of the visit goes on.
void FastTravelStation::Blink(engine::Ref<engine::VirtualCamera> to, bool warpToPlayer) {
    CameraRig* rig = Rig();
    if (!rig) return;
    engine::Ref<CameraRig> rigRef = rig;
    engine::Ref<engine::SceneObject> who = traveller;
    // Zero times: the rig's own fade times, no hold.
    rig->Blink(0, 0, 0, [rigRef, to, who, warpToPlayer] {
        CameraRig* r = rigRef.Get();
        if (!r) return;
        // The follow point jumps with the player, so the view does not sweep across the level.
        if (engine::SceneObject* p = who.Get(); p && warpToPlayer) r->WarpCamFollow(p->transform.Position());
        if (engine::VirtualCamera* cam = to.Get()) r->SetActiveVirtualCamera(cam);
    });
}

void FastTravelStation::OnPlayerEntered(engine::Collider* other) {
    if (!other) return;
    auto* player = other->sceneObject.GetComponent<RigidPlayerController>();
    if (!player) return;
    // A rider stays with its mount: a trip moves the character alone, which would leave the
    // saddle's rider far from its dinosaur, out over nothing.
    if (player->sceneObject.GetComponentInParent<DinoController>()) return;
    // Already choosing: a second entry would stack buttons and lose the camera to come back to.
    if (IsChoosing()) return;
    InputManager* input = InputManager::Instance.Get();
    if (input) input->SetInput(false);
    // Set before any Blink of this visit, because Blink copies traveller when it is called.
    traveller = &player->sceneObject;
    CameraRig* rig = Rig();
    // Must be read before the blink to the overview; afterwards the overview itself could be
    // recorded as the camera to come back to.
    previousCam = rig ? rig->GetActiveVCam() : nullptr;
    Blink(targetVCam, false);
    bool any = CreateButton(this, &player->sceneObject);
    for (const auto& target : targetStations) {
        if (!target) {
            // Logged once per station; later visits skip the gap silently and still offer the
            // other targets.
            if (!reportedMissingTarget)
                engine::Log::Warning("FastTravelStation on " + sceneObject.Path() + " lists a target station that is missing.");
            reportedMissingTarget = true;
            continue;
        }
        // CreateButton stands left of the || on purpose: with any first, short-circuiting would
        // stop making buttons after the first success.
        any = CreateButton(target.Get(), &player->sceneObject) || any;
    }
    if (!any) {
        // Nothing to tap: give the player back at once rather than leave them in the overview.
        if (input) input->SetInput(true);
        Blink(previousCam, false);
    }
}

// Returns true only for a button that is set up, listened to and recorded in both lists. Both
// error cases share one flag, so a station logs at most one of them, once.
bool FastTravelStation::CreateButton(FastTravelStation* station, engine::SceneObject* player) {
    engine::Canvas* canvas = fastTravelCanvas.Get();
    if (!buttonTemplate || !canvas) {
        if (!reportedNoButtons)
            engine::Log::Error("FastTravelStation on " + sceneObject.Path() + " needs a button template and a canvas.");
        reportedNoButtons = true;
        return false;
    }
    // The button may sit on a child of the copy, so the copy's root is kept separately in
    // buttonCopies; destroying the root removes the whole copy.
    engine::SceneObject* copy = engine::Instantiate(buttonTemplate, &canvas->transform);
    FastTravelButton* button = copy ? copy->GetComponentInChildren<FastTravelButton>(true) : nullptr;
    if (!button) {
        if (!reportedNoButtons)
            engine::Log::Error("FastTravelStation on " + sceneObject.Path() + ": its button template " +
                               buttonTemplate->path + " carries no FastTravelButton.");
        reportedNoButtons = true;
        if (copy) GetWorld().Destroy(copy);
        return false;
    }
    button->InitializeButton(station, player);
    button->OnClick.AddListener(this, &FastTravelStation::OnButtonClicked);
    activeFastTravelButtons.emplace_back(button);
    buttonCopies.emplace_back(copy);
    return true;
}

// Serves every button of the visit, this station's own included. The warp uses the player's
// position at the time the blink's callback runs, not at the time of this call. Clearing the
// active list makes IsChoosing false, which lets the next entry start a visit.
void FastTravelStation::OnButtonClicked() {
    Blink(previousCam, true);
    for (const auto& copy : buttonCopies)
        if (engine::SceneObject* o = copy.Get()) GetWorld().Destroy(o);
    buttonCopies.clear();
    activeFastTravelButtons.clear();
}

}  // namespace game
