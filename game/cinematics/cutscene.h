#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/vcam/camera_brain.h"

namespace engine {
class VirtualCamera;
}  // namespace engine

namespace game {

class CameraRig;

// Shows something happening elsewhere (a gate opening, a bridge appearing) through its own
// camera, then hands the camera, and input when it took it, back to the player.
class Cutscene : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Cutscene>& type);

    engine::Ref<engine::VirtualCamera> cutsceneVCam;  // designer-set
    float delayBeforeSwitchingToCutsceneCam = 0;      // designer-set, seconds
    float delayBeforeStartingCutscene = 0;            // designer-set, seconds
    bool disablePlayerInput = true;                   // designer-set
    float cutsceneDuration = 2;                       // designer-set, seconds
    engine::BlendStyle camBlendStyle = engine::BlendStyle::EaseInOut;  // designer-set
    engine::Event<> OnCutsceneStart;
    engine::Event<> OnCutsceneEnd;

    void PlayCutscene();
    bool IsPlaying() const { return playing; }

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    engine::Routine PlayingCutscene();
    void HandingBack();
    CameraRig* Rig();

    engine::Ref<engine::VirtualCamera> prevActiveVCam;
    engine::Ref<CameraRig> camRig;
    engine::RoutineHandle playingCutscene;
    bool playing = false;
    bool tookInput = false;
    bool switched = false;
};

}  // namespace game
