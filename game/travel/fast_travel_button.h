#pragma once
#include "engine/core/object.h"
#include "engine/ui/ui_button.h"

namespace engine {
class UIText;
}  // namespace engine

namespace game {

class CameraRig;
class FastTravelStation;

// One station's button in a station's overview: labelled with the station's name, it floats
// over the station on the screen, and a tap puts the player on the station's travel point.
class FastTravelButton : public engine::UIButton {
public:
    static void Describe(engine::TypeBuilder<FastTravelButton>& type);

    void InitializeButton(FastTravelStation* station, engine::SceneObject* playerTransform);
    // Bound to the button's own click in its template.
    void TransportPlayerToStation();

    FastTravelStation* TravelStation() const { return travelStation.Get(); }
    engine::UIText* ButtonText() const;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void Place();

    engine::Ref<CameraRig> cameraRig;
    engine::Ref<engine::SceneObject> player;
    engine::Ref<FastTravelStation> travelStation;
    engine::Ref<engine::UIText> buttonText;
};

}  // namespace game
