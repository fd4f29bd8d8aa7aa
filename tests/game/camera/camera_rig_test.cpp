/*
 * Runs the camera rig in a loaded level and checks which virtual camera is live, where the follow
 * point goes and what a blink does to the screen. A switch is only a request until the next frame,
 * when the chosen camera gets priority 10 and the one before it drops to 0, so tests call Frame
 * between asking and checking. The follow point is read against the player's position to get the
 * lead. Blinks are sampled frame by frame through the alpha of the overlay image, and the brain's
 * blend style shows whether a camera switch would cut or glide.
 */
#include "game/camera/camera_rig.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_image.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_transition.h"
#include "tests/game/player/player_fixture.h"

using engine::vec2;
using engine::vec3;

namespace {

// Two spare cameras outside the rig's holder, as cannons and cutscenes place them.
const char* kSpareCams = R"(
  { "name": "Cam A", "components": [ { "type": "VirtualCamera", "priority": 0 } ] },
  { "name": "Cam B", "components": [ { "type": "VirtualCamera", "priority": 0 } ] })";

class CameraRigTest : public testsupport::PlayerWorldTest {
protected:
    // extra holds the JSON objects to add to the level, separated by commas. The listener is
    // attached after loading, which is early enough because the rig announces itself a frame
    // later. Each Load fetches the new rig, but the initialized count is not reset.
    void Load(const std::string& extra = kSpareCams, vec3 playerAt = {0, 1.1f, 0}) {
        LoadLevel(extra, playerAt, "LevelCamera");
        rig = game::CameraRig::Instance.Get();
        ASSERT_NE(rig, nullptr);
        rig->OnInitialized.AddListener([this] { ++initialized; });
    }
    // Needs an object of that name in the loaded scene.
    engine::VirtualCamera* Cam(const std::string& name) {
        return Find(name)->GetComponent<engine::VirtualCamera>();
    }
    engine::SceneObject& Follow() { return *rig->camFollow.Get(); }
    engine::UIImage& BlinkImage() { return *rig->blinkImage.Get(); }
    // This is the brain's default blend, which Blink changes for a time and puts back.
    engine::BlendStyle BlendStyle() { return rig->CamBrain()->defaultBlend.style; }

    game::CameraRig* rig = nullptr;
    int initialized = 0;
};

TEST_F(CameraRigTest, FirstCameraGoesLiveAFrameAfterStartAndAnnouncesItOnce) {
    Load();
    EXPECT_EQ(Cam("Follow Camera")->Priority(), 0);
    // Loading alone makes no camera live; the rig has only lowered the cameras in its holder to 0.
    EXPECT_EQ(rig->GetActiveVCam(), nullptr);
    EXPECT_EQ(initialized, 0);
    EXPECT_EQ(Follow().transform.Position(), PlayerPosition());
    Frame();
    EXPECT_EQ(rig->GetActiveVCam(), Cam("Follow Camera"));
    EXPECT_EQ(Cam("Follow Camera")->Priority(), 10);
    EXPECT_EQ(initialized, 1);
    // A later switch must not raise the event again, even after half a second of frames.
    rig->SetActiveVirtualCamera(Cam("Cam A"));
    Step(0.5f);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(CameraRigTest, OnlyTheLastSwitchOfAFrameTakesEffect) {
    Load();
    Frame();
    rig->SetActiveVirtualCamera(Cam("Cam A"));
    rig->SetActiveVirtualCamera(Cam("Cam B"));
    rig->SetActiveVirtualCamera(nullptr);  // ignored, does not cancel B
    EXPECT_EQ(rig->GetActiveVCam(), Cam("Follow Camera"));  // not before the next frame
    Frame();
    EXPECT_EQ(rig->GetActiveVCam(), Cam("Cam B"));
    EXPECT_EQ(Cam("Cam B")->Priority(), 10);
    EXPECT_EQ(Cam("Cam A")->Priority(), 0);
    EXPECT_EQ(Cam("Follow Camera")->Priority(), 0);
    // Asking for the camera that is live already must leave it at 10. If it were treated as both
    // the old and the new camera, it could end up lowered to 0.
    rig->SetActiveVirtualCamera(Cam("Cam B"));
    Frame();
    EXPECT_EQ(Cam("Cam B")->Priority(), 10);
}

TEST_F(CameraRigTest, StartCameraHandsOverToTheFollowCameraAfterItsDelay) {
    // A level with an opening shot: a rig of its own, with the start camera in its holder.
    LoadSceneText(R"({ "objects": [
      { "id": "cam", "name": "Camera", "components": [ { "type": "Camera" }, { "type": "CameraBrain" } ] },
      { "id": "follow", "name": "Follow" },
      { "id": "holder", "name": "Holder" },
      { "id": "opening", "name": "Opening", "parent": "holder", "components": [ { "type": "VirtualCamera" } ] },
      { "id": "main", "name": "Main", "parent": "holder", "components": [ { "type": "VirtualCamera" } ] },
      { "name": "Rig", "components": [ { "type": "CameraRig", "camera": "#cam:Camera",
          "camFollow": "#follow", "vCamsHolder": "#holder", "sceneStartCam": "#opening:VirtualCamera",
          "initialCam": "#main:VirtualCamera", "setInitialCamAfter": 1 } ] } ] })");
    // This scene does not go through Load, so the rig is fetched here and no listener is attached.
    rig = game::CameraRig::Instance.Get();
    EXPECT_EQ(Cam("Opening")->Priority(), 0);
    EXPECT_EQ(Cam("Main")->Priority(), 0);
    Frame();
    EXPECT_EQ(rig->GetActiveVCam(), Cam("Opening"));
    // One frame and 0.9 s stay just under setInitialCamAfter, which is 1 s; the 0.2 s that follow
    // go past it.
    Step(0.9f);
    EXPECT_EQ(rig->GetActiveVCam(), Cam("Opening"));
    Step(0.2f);
    EXPECT_EQ(rig->GetActiveVCam(), Cam("Main"));
    EXPECT_EQ(Cam("Opening")->Priority(), 0);
    EXPECT_EQ(Cam("Main")->Priority(), 10);
    // No player in this level: one error line, and the follow point stays where it was.
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "There is no player in this scene! Make sure that the player object has the "
                        "RigidPlayerController component attached to it"),
              1);
}

TEST_F(CameraRigTest, FollowPointLeadsAcrossTheScreenMoreThanAlongTheView) {
    struct Case { const char* view; vec3 cameraOffset; vec2 stick; vec3 lead; };
    const Case cases[] = {
        {"along Z", {0, 7, -9}, {1, 0}, {3, 0, 0}},       // running right
        {"along Z", {0, 7, -9}, {0.3f, 0}, {3, 0, 0}},    // the lead does not shrink with the stick
        {"along Z", {0, 7, -9}, {0, -1}, {0, 0, -0.5f}},  // running toward the camera
        {"along X", {-9, 7, 0}, {1, 0}, {0, 0, -3}},      // screen right is world -Z
        {"along X", {-9, 7, 0}, {0, 1}, {0.5f, 0, 0}},
    };
    // The lead is 3 across the screen and 0.5 along the view, whatever the strength of the stick.
    // With the camera at x = -9 it looks along +X, so screen right is -Z: stick (1, 0) gives (0,
    // 0, -3), and stick (0, 1) gives (0.5, 0, 0).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << c.view << ", stick " << c.stick.x << ","
                                        << c.stick.y);
        // A fresh level for each case, so that the follow point does not start from the lead of
        // the case before.
        Load();
        Cam("Follow Camera")->followBody.offset = c.cameraOffset;
        player->SetCanMove(false);  // the player stays put, so the lead can be read off
        Step(2);  // the camera settles behind its new offset
        SetStick(c.stick);
        // The follow point eases toward its goal, so it needs this time to come within the 0.01
        // that is allowed.
        Step(4);
        const vec3 lead = Follow().transform.Position() - PlayerPosition();
        EXPECT_NEAR(lead.x, c.lead.x, 0.01f);
        EXPECT_NEAR(lead.z, c.lead.z, 0.01f);
        EXPECT_NEAR(Follow().transform.Position().y, PlayerPosition().y, 0.01f);
    }
}

TEST_F(CameraRigTest, ReleasedStickKeepsTheLeadAndFollowsSlowly) {
    Load();
    player->SetCanMove(false);
    Step(0.5f);
    SetStick({1, 0});
    Step(4);
    SetStick({0, 0});
    // Letting go of the stick must not pull the point back to the player; the lead of 3 is still
    // there two seconds later.
    Step(2);
    EXPECT_NEAR(Follow().transform.Position().x - PlayerPosition().x, 3, 0.01f);
    // A 4 m jump of the player is closed at 0.4 per second: about a third after one second.
    body->Teleport(PlayerPosition() + vec3(0, 0, 4), body->Rotation());
    Step(1);
    const float gap = PlayerPosition().z - Follow().transform.Position().z;
    // What is left of the gap after one second is 4 * e^-0.4, about 2.68, so roughly 1.32 has been
    // closed.
    EXPECT_NEAR(gap, 4 * std::exp(-0.4f), 0.05f);
    // The jump was along Z only, so the lead in X must come through it unchanged.
    EXPECT_NEAR(Follow().transform.Position().x - PlayerPosition().x, 3, 0.01f);
}

TEST_F(CameraRigTest, WarpMovesTheFollowPointAtOnce) {
    Load();
    Frame();
    rig->WarpCamFollow({5, 1, 7});
    // Checked without a frame in between, because a warp must not wait for the slow follow.
    EXPECT_EQ(Follow().transform.Position(), vec3(5, 1, 7));
}

TEST_F(CameraRigTest, ShakeRaisesTheImpulseWithTheAmplitude) {
    Load();
    std::vector<float> shakes;
    rig->OnImpulseStart.AddListener([&](float s) { shakes.push_back(s); });
    rig->shakeAmplitude = 2.5f;
    rig->ShakeCamera();
    // Comparing the whole list also proves that one call raises the event only once.
    EXPECT_EQ(shakes, std::vector<float>{2.5f});
}

TEST_F(CameraRigTest, BlinkFadesInCallsBackHoldsAndFadesOut) {
    struct Case { float blinkDuration, fadeIn, fadeOut, remain, expectIn, expectOut; };
    const Case cases[] = {
        {0.5f, 0, 0, 0, 0.25f, 0.25f},  // zeros take half the blink each
        {0.5f, 0.4f, 0.2f, 0.3f, 0.4f, 0.2f},
        {0, 0, 0, 0, 0, 0},  // no blink time at all: straight to covered and back
    };
    // With both fades at zero, a blink of 0.5 is split into 0.25 in and 0.25 out. Where fade times
    // are given they are used as they are, and the hold comes on top: 0.4 + 0.3 + 0.2 = 0.9 s in
    // the second case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blink " << c.blinkDuration << " in " << c.fadeIn);
        Load();
        Frame();
        rig->blinkDuration = c.blinkDuration;
        // -1 stands for not called yet. Zero would not do, since a blink without any duration may
        // call back at time 0.
        double t0 = engine::Time::Now(), inAt = -1, outAt = -1;
        float alphaAtHalfIn = -1;
        rig->Blink(c.fadeIn, c.fadeOut, c.remain, [&] { inAt = engine::Time::Now() - t0; },
                   [&] { outAt = engine::Time::Now() - t0; });
        // The cut is in force as soon as Blink returns, so a camera switch made under the blink
        // jumps and does not glide.
        EXPECT_EQ(BlendStyle(), engine::BlendStyle::Cut);
        bool finite = true;
        // At 60 frames per second 120 frames are 2 s, more than twice the longest case, so a blink
        // that never ends fails and does not hang the test.
        for (int i = 0; i < 120 && outAt < 0; ++i) {
            Frame();
            const float a = BlinkImage().color.a;
            // A fade of zero length could divide zero by zero, and the alpha would then be NaN;
            // that is what the third case looks for.
            finite = finite && std::isfinite(a) && a >= 0 && a <= 1;
            // Takes the first frame at or past the middle of the fade-in. The small slack keeps
            // rounding in the clock from pushing the sample one frame later.
            if (alphaAtHalfIn < 0 && engine::Time::Now() - t0 >= c.expectIn / 2 - 1e-4) alphaAtHalfIn = a;
            if (inAt < 0) {
                EXPECT_EQ(BlendStyle(), engine::BlendStyle::Cut);
            }
        }
        EXPECT_TRUE(finite);
        const double frame = 1.0 / 60;
        // Callbacks come on frame boundaries, so the first may be up to one frame off. By the end
        // of the blink a second rounding can add up, hence two frames below.
        EXPECT_NEAR(inAt, c.expectIn, frame + 1e-4);
        EXPECT_NEAR(outAt, c.expectIn + c.remain + c.expectOut, 2 * frame + 1e-4);
        // A fade without length has no middle to sample.
        if (c.expectIn > 0) {
            EXPECT_NEAR(alphaAtHalfIn, 0.5f, 0.1f);
        }
        EXPECT_EQ(BlinkImage().color.a, 0);
        // The blend style must be back to what it was, or later camera switches would go on
        // cutting.
        EXPECT_EQ(BlendStyle(), engine::BlendStyle::EaseInOut);
    }
}

TEST_F(CameraRigTest, ANewBlinkReplacesTheRunningOne) {
    Load();
    Frame();
    int firstOut = 0, secondOut = 0;
    // No callback is given for the covered moment, so an empty one has to be accepted.
    rig->Blink(0, 0, 0, {}, [&] { ++firstOut; });
    Step(0.1f);
    // Comes while the first blink is still running. That one is dropped without its end callback,
    // so code waiting for it will not hear from it.
    rig->Blink(0, 0, 0, {}, [&] { ++secondOut; });
    Step(1);
    EXPECT_EQ(firstOut, 0);
    EXPECT_EQ(secondOut, 1);
    EXPECT_EQ(BlinkImage().color.a, 0);
}

TEST_F(CameraRigTest, TransitionVolumesSwitchOnEnterOrOnExit) {
    struct Case { const char* event; bool liveInside, liveAfterLeaving; };
    const Case cases[] = {{"OnEnter", true, true}, {"OnExit", false, true}};
    // OnEnter switches when the player comes in, and leaving does not undo it. OnExit does nothing
    // while the player is inside and switches on the way out. So both end on the gate's camera,
    // and only the check inside the volume tells them apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Load(std::string(kSpareCams) + R"(,
          { "id": "gate", "name": "Gate", "layer": "Triggers", "position": [0, 1, 6], "components": [
              { "type": "BoxCollider", "size": [4, 3, 2] },
              { "type": "CameraTransition", "layers": ["Player"], "targetVCam": "#camA:VirtualCamera",
                "triggerEvent": ")" + c.event + R"(" } ] },
          { "id": "camA", "name": "Gate Cam", "components": [ { "type": "VirtualCamera", "priority": 0 } ] },
          { "id": "blank", "name": "Blank Gate", "layer": "Triggers", "position": [0, 1, -6], "components": [
              { "type": "BoxCollider", "size": [4, 3, 2] },
              { "type": "CameraTransition", "layers": ["Player"] } ] })");
        // The JSON does not mark this box as a trigger, so the transition must do it itself;
        // otherwise the box would be solid to the player.
        EXPECT_TRUE(Find("Gate")->GetComponent<engine::BoxCollider>()->isTrigger);
        Step(0.2f);
        // The gate is 2 deep around z = 6, from 5 to 7, so this is its middle and z = 0 is well
        // outside. The step after each jump lets the physics report the change.
        body->Teleport({0, 1.1f, 6}, body->Rotation());
        Step(0.2f);
        EXPECT_EQ(rig->GetActiveVCam() == Cam("Gate Cam"), c.liveInside);
        body->Teleport({0, 1.1f, 0}, body->Rotation());
        Step(0.2f);
        EXPECT_EQ(rig->GetActiveVCam() == Cam("Gate Cam"), c.liveAfterLeaving);
        // A volume without a target camera changes nothing.
        body->Teleport({0, 1.1f, -6}, body->Rotation());
        // The blank gate covers z = -7 to -5. It is entered and left, so neither event may clear
        // the live camera when no target is set.
        Step(0.2f);
        body->Teleport({0, 1.1f, 0}, body->Rotation());
        Step(0.2f);
        EXPECT_EQ(rig->GetActiveVCam(), Cam("Gate Cam"));
    }
}

}  // namespace
