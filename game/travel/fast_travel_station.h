#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class Canvas;
class Collider;
class Template;
class VirtualCamera;
}  // namespace engine

namespace game {

class CameraRig;
class CustomTrigger;
class FastTravelButton;

// A travel station: stepping on it switches to its overview camera and puts a labelled button
// over this station and every station reachable from here; tapping one moves the player there.
// This station's own button comes first and serves as the way out, so input and the player's
// camera always come back, even when the station reaches nowhere.
class FastTravelStation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FastTravelStation>& type);

    engine::Ref<engine::Canvas> fastTravelCanvas;              // designer-set: parent of the buttons
    engine::Ref<engine::SceneObject> travelPoint;              // designer-set
    const engine::Template* buttonTemplate = nullptr;          // designer-set
    engine::Ref<engine::VirtualCamera> targetVCam;             // designer-set: the overview
    std::string stationName;                                   // designer-set: its button's label
    std::vector<engine::Ref<FastTravelStation>> targetStations;  // designer-set, in button order

    engine::SceneObject* TravelPoint() const { return travelPoint.Get(); }
    const std::string& StationName() const { return stationName; }
    // The buttons on screen now, this station's own first.
    const std::vector<engine::Ref<FastTravelButton>>& ActiveButtons() const { return activeFastTravelButtons; }
    bool IsChoosing() const { return !activeFastTravelButtons.empty(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void OnPlayerEntered(engine::Collider* other);
    bool CreateButton(FastTravelStation* station, engine::SceneObject* player);
    void OnButtonClicked();
    void Blink(engine::Ref<engine::VirtualCamera> to, bool warpToPlayer);
    CameraRig* Rig();

    engine::Ref<CameraRig> cameraRig;
    engine::Ref<CustomTrigger> travelCamTrigger;
    engine::Ref<engine::VirtualCamera> previousCam;
    engine::Ref<engine::SceneObject> traveller;
    std::vector<engine::Ref<FastTravelButton>> activeFastTravelButtons;
    std::vector<engine::Ref<engine::SceneObject>> buttonCopies;  // what the template copies made
    bool reportedNoButtons = false;
    bool reportedMissingTarget = false;
};

}  // namespace game
