/*
 * Plays a cutscene in a loaded player level and checks when the camera, player input and blend
 * style change and come back, then tests a dolly camera driven by height and overlapping camera
 * shakes. Each cutscene test calls Load first, since it fills the pointers and hooks the listeners
 * that record event times. The tests then step frames themselves and compare what they see with
 * the delays written in the scene text.
 */
#include "game/cinematics/cutscene.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/dolly_track.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/camera/camera_transition.h"
#include "game/animators/camera_shake.h"
#include "game/cinematics/spiral_dolly_cam.h"
#include "tests/game/player/player_fixture.h"

using engine::vec3;

namespace {

class CutsceneTest : public testsupport::PlayerWorldTest {
protected:
    // The delays add up: 0.5 s to the camera switch, 0.5 s more to the start and 2 s of running,
    // so a play at 0 switches at 0.5, starts at 1.0 and ends at 3.0. takeInput is spliced into the
    // JSON as a bare true or false.
    void Load(bool takeInput) {
        LoadLevel(std::string(R"(
          { "id": "gateCam", "name": "Gate Cam", "components": [ { "type": "VirtualCamera", "priority": 0 } ] },
          { "name": "Gate Cutscene", "components": [ { "type": "Cutscene", "cutsceneVCam": "#gateCam:VirtualCamera",
              "delayBeforeSwitchingToCutsceneCam": 0.5, "delayBeforeStartingCutscene": 0.5, "cutsceneDuration": 2,
              "camBlendStyle": "Cut", "disablePlayerInput": )") + (takeInput ? "true" : "false") + " } ] }",
                  {0, 1.1f, 0}, "LevelCamera");
        rig = game::CameraRig::Instance.Get();
        cutscene = Find("Gate Cutscene")->GetComponent<game::Cutscene>();
        gateCam = Find("Gate Cam")->GetComponent<engine::VirtualCamera>();
        followCam = Find("Follow Camera")->GetComponent<engine::VirtualCamera>();
        cutscene->OnCutsceneStart.AddListener([this] { startedAt = engine::Time::Now(); });
        cutscene->OnCutsceneEnd.AddListener([this] {
            endedAt = engine::Time::Now();
            liveAtEnd = rig->GetActiveVCam();
        });
        // Gives the follow camera time to go live, which the first test asserts before it plays
        // anything.
        Step(0.2f);
    }
    engine::BlendStyle Style() { return rig->CamBrain()->defaultBlend.style; }

    game::CameraRig* rig = nullptr;
    game::Cutscene* cutscene = nullptr;
    engine::VirtualCamera* gateCam = nullptr;
    engine::VirtualCamera* followCam = nullptr;
    double startedAt = -1, endedAt = -1;
    engine::VirtualCamera* liveAtEnd = nullptr;
};

TEST_F(CutsceneTest, SwitchesAtHalfASecondStartsAtOneReturnsAtThreeAndResetsTheBlendAfter) {
    for (const bool takeInput : {true, false}) {
        SCOPED_TRACE(takeInput ? "taking input" : "leaving input");
        Load(takeInput);
        ASSERT_EQ(rig->GetActiveVCam(), followCam);
        const double t0 = engine::Time::Now();
        cutscene->PlayCutscene();
        // A value of -1 means not seen yet, and each moment is recorded once. The conditions chain
        // them: without the check on switchedAt, the follow camera live in the first frames would
        // count as the return.
        double switchedAt = -1, backAt = -1, resetAt = -1;
        while (engine::Time::Now() - t0 < 3.5) {
            Frame();
            const double now = engine::Time::Now() - t0;
            if (switchedAt < 0 && rig->GetActiveVCam() == gateCam) {
                switchedAt = now;
                EXPECT_EQ(Style(), engine::BlendStyle::Cut);
            }
            if (switchedAt >= 0 && backAt < 0 && rig->GetActiveVCam() == followCam) backAt = now;
            if (backAt >= 0 && resetAt < 0 && Style() == engine::BlendStyle::EaseInOut) resetAt = now;
            // Keeps 0.05 s clear of both ends, as the exact frame in which input is taken or given
            // back is not tested here.
            if (now > 0.05 && now < 2.95) {
                EXPECT_EQ(player->IsControlled(), !takeInput);
                EXPECT_EQ(game::InputManager::Instance->InputEnabled(), !takeInput);
            }
        }
        // The rig makes a camera live a frame after it is asked.
        EXPECT_NEAR(switchedAt, 0.5, 0.04);
        // The listeners store absolute times, so t0 comes off here; switchedAt, backAt and resetAt
        // are already relative to it.
        EXPECT_NEAR(startedAt - t0, 1.0, 0.02);
        EXPECT_NEAR(endedAt - t0, 3.0, 0.02);
        EXPECT_NEAR(backAt, 3.0, 0.04);
        // The blend style must outlast the return by about 0.1 s. Had it been reset by then,
        // resetAt would be taken in the same frame as backAt, at 3.04 at the latest, below the
        // 3.07 accepted here.
        EXPECT_NEAR(resetAt, 3.1, 0.03);
        EXPECT_TRUE(player->IsControlled());
        EXPECT_TRUE(game::InputManager::Instance->InputEnabled());
    }
}

TEST_F(CutsceneTest, PlayedAgainMidRunItStillReturnsToThePlayersCamera) {
    Load(true);
    cutscene->PlayCutscene();
    Step(1.5f);
    ASSERT_EQ(rig->GetActiveVCam(), gateCam);
    cutscene->PlayCutscene();
    Step(3.5f);
    EXPECT_EQ(rig->GetActiveVCam(), followCam);
    EXPECT_TRUE(player->IsControlled());
    EXPECT_TRUE(game::InputManager::Instance->InputEnabled());
}

TEST_F(CutsceneTest, SwitchedOffMidRunItHandsEverythingBack) {
    Load(true);
    cutscene->PlayCutscene();
    Step(1.5f);
    // Only 1.7 s have passed at the checks, well before the normal end at 3.0, so the hand-back
    // has to come from the deactivation.
    cutscene->sceneObject.SetActive(false);
    Step(0.2f);
    EXPECT_EQ(rig->GetActiveVCam(), followCam);
    EXPECT_TRUE(player->IsControlled());
    EXPECT_TRUE(game::InputManager::Instance->InputEnabled());
}

class SpiralDollyCamTest : public testsupport::WorldTest {};

// The path position is the climber's height over the track's top, held within 0 to 1: with a top
// of 20, height 5 gives 0.25, 25 gives 1 and -3 gives 0.
TEST_F(SpiralDollyCamTest, RidesTheTrackByTheClimbersHeight) {
    LoadSceneText(R"({ "objects": [
      { "id": "climber", "name": "Climber" },
      { "id": "track", "name": "Spiral", "components": [ { "type": "DollyTrack",
          "waypoints": [ [4, 0, 0], [0, 5, 4], [-4, 10, 0], [0, 15, -4], [4, 20, 0] ] } ] },
      { "id": "cam", "name": "Spiral Cam", "components": [
          { "type": "VirtualCamera", "body": "TrackedDolly", "follow": "#climber",
            "trackedDolly": { "track": "#track:DollyTrack", "units": "Distance" } },
          { "type": "SpiralDollyCam", "vCam": "#cam:VirtualCamera", "dollyPath": "#track:DollyTrack" } ] } ] })");
    auto* spiral = Find("Spiral Cam")->GetComponent<game::SpiralDollyCam>();
    auto* cam = Find("Spiral Cam")->GetComponent<engine::VirtualCamera>();
    EXPECT_FLOAT_EQ(spiral->MaxPathHeight(), 20.0f);
    // The scene text asks for Distance, so the component must have overridden it; otherwise 0.5
    // would mean a length along the track, not half of it.
    EXPECT_EQ(cam->trackedDolly.units, engine::DollyUnits::Normalised);
    struct Case { float height, position; };
    for (const Case c : {Case{10, 0.5f}, Case{25, 1}, Case{0, 0}, Case{-3, 0}, Case{5, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << "climber at " << c.height);
        Find("Climber")->transform.SetPosition(vec3(0, c.height, 0));
        Frame();
        EXPECT_FLOAT_EQ(cam->trackedDolly.pathPosition, c.position);
    }
}

// Shakes that overlap leave the camera where it rested before the first, for the rig's plain
// follower and for the general shaker alike.
class OverlappingShakesTest : public testsupport::WorldTest {};

TEST_F(OverlappingShakesTest, ReturnTheCameraToItsOneRestPosition) {
    LoadSceneText(R"({ "objects": [
      { "id": "cam", "name": "Cam", "position": [1, 2, 3] },
      { "name": "Man", "components": [ { "type": "CameraMan", "cam": "#cam" } ] },
      { "name": "Shaker", "components": [ { "type": "CameraShake", "cam": "#cam" } ] } ] })");
    auto* man = Find("Man")->GetComponent<game::CameraMan>();
    auto* shaker = Find("Shaker")->GetComponent<game::CameraShake>();
    const vec3 rest{1, 2, 3};
    using Shake = std::function<void(float, float)>;
    const std::pair<const char*, Shake> shakers[] = {
        {"camera man", [man](float d, float s) { man->ShakeCamera(d, s); }},
        {"camera shake", [shaker](float d, float s) { shaker->ShakeCamera(d, s); }}};
    for (const auto& [name, shake] : shakers) {
        SCOPED_TRACE(name);
        // Counted from this call, the first shake ends at 0.3 s, the second runs from 0.1 to 0.6
        // and the third from 0.35 to 0.45, inside the second. All are over at 1.05 s, when the
        // position is read.
        shake(0.3f, 0.5f);
        Step(0.1f);
        EXPECT_NE(Find("Cam")->transform.LocalPosition(), rest);
        shake(0.5f, 0.5f);  // starts from a shaken position
        Step(0.25f);
        shake(0.1f, 0.5f);  // and one that ends first
        Step(0.7f);
        // Compared exactly, so even a small rounding error left over from the offsets fails.
        EXPECT_EQ(Find("Cam")->transform.LocalPosition(), rest);
    }
    EXPECT_EQ(shaker->RunningShakes(), 0);
}

}  // namespace
