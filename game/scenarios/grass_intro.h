#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class UIElement;
class VirtualCamera;
}  // namespace engine

namespace game {

class CameraRig;
class MovablePlatform;
class RigidPlayerController;

// The first themed level's arrival: on the first visit the character comes in by boat under the
// boat's own camera, then a movement hint waits for the first touch; on later visits the boat
// already lies at the shore and the camera starts on the character.
class GrassIntro : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GrassIntro>& type);

    engine::Ref<CameraRig> camRig;              // designer-set; else the level's rig
    engine::Ref<MovablePlatform> boat;          // designer-set
    engine::Ref<RigidPlayerController> player;  // designer-set; else the level's player
    // Designer-set: where the character stands on the boat for the ride. The boat's passenger
    // carrier takes it along, so the character keeps its own parent throughout.
    engine::Ref<engine::SceneObject> boatSeat;
    engine::Ref<engine::VirtualCamera> boatVCam;     // designer-set
    engine::Ref<engine::VirtualCamera> defaultVCam;  // designer-set; else the rig's initial camera
    engine::Ref<engine::UIElement> movementTutorialUIE;  // designer-set
    engine::Ref<engine::UIElement> blackFadingUIE;       // designer-set
    bool introPlayed = false;
    bool movementTutorialCompleted = false;
    bool tutorialActive = false;

    void IntroPreviouslyPlayed();
    void PlayIntro();
    void FinishIntro();
    void MovementTutorialComplete();

    bool IsPlayingIntro() const { return playing; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    CameraRig* Rig();
    RigidPlayerController* Player();
    void Unsubscribe();

    bool playing = false;
    bool subscribed = false;
};

}  // namespace game
