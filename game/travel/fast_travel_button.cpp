/*
 * Pins one destination button over its station on the screen and moves the player when it is
 * tapped. InitializeButton hands over the station and the player; until then Place returns early
 * and a tap moves nobody. From then on each late update works the position out again, so the
 * button keeps up with the camera. The tap also switches input back on, which the station switched
 * off on entry.
 */
#include "game/travel/fast_travel_button.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "game/camera/camera_rig.h"
#include "game/player/input_manager.h"
#include "game/travel/fast_travel_station.h"

namespace game {

void FastTravelButton::Describe(engine::TypeBuilder<FastTravelButton>& type) {
    type.Base<engine::UIButton>().Method("TransportPlayerToStation", &FastTravelButton::TransportPlayerToStation);
}

engine::UIText* FastTravelButton::ButtonText() const { return buttonText.Get(); }

void FastTravelButton::OnCreate() {
    cameraRig = CameraRig::Instance;
    buttonText = sceneObject.GetComponentInChildren<engine::UIText>(true);
}

void FastTravelButton::InitializeButton(FastTravelStation* station, engine::SceneObject* playerTransform) {
    travelStation = station;
    player = playerTransform;
    if (!buttonText) buttonText = sceneObject.GetComponentInChildren<engine::UIText>(true);
    if (engine::UIText* label = buttonText.Get(); label && station) label->SetText(station->StationName());
    // Placed at once, so the copy need not wait for its first late update to leave the template's
    // position.
    Place();
}

void FastTravelButton::TransportPlayerToStation() {
    FastTravelStation* station = travelStation.Get();
    engine::SceneObject* travelPoint = station ? station->TravelPoint() : nullptr;
    if (engine::SceneObject* p = player.Get(); p && travelPoint) {
        p->transform.SetPosition(travelPoint->transform.Position());
    } else {
        engine::Log::Warning("FastTravelButton on " + sceneObject.Path() +
                             " has no station travel point or no player to move; the player stays.");
    }
    // Input comes back whatever happened to the trip.
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(true);
}

void FastTravelButton::OnDisable() {
    engine::UIButton::OnDisable();
    // This drops the station's listener too. The station adds it once, when it makes the copy, so
    // a button that is disabled and enabled again no longer reports its taps there.
    OnClick.RemoveAllListeners();
}

void FastTravelButton::OnLateUpdate() {
    engine::UIButton::OnLateUpdate();
    Place();
}

// Over the station as the rig's camera sees it; off the screen while the station is behind it.
void FastTravelButton::Place() {
    FastTravelStation* station = travelStation.Get();
    auto* rect = sceneObject.GetComponent<engine::RectTransform>();
    engine::SceneObject* parent = sceneObject.Parent();
    auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    if (!station || !rect || !parentRect) return;
    CameraRig* rig = cameraRig.Get();
    engine::Camera* cam = rig ? rig->Cam() : engine::Camera::Main();
    if (!cam) return;
    const engine::vec3 screen = cam->WorldToScreenPoint(station->transform.Position());
    engine::vec2 local{-100000.0f};
    // A point with z at or below zero lies behind the camera and has no usable screen position.
    // The far value is assigned again because a failed conversion may have written to local.
    if (screen.z <= 0 || !parentRect->ScreenPointToLocalPoint({screen.x, screen.y}, local)) local = engine::vec2(-100000.0f);
    rect->anchoredPosition = rect->AnchoredPositionFor(local);
}

}  // namespace game
