/*
 * Checks the small animation components by loading them from scene text and stepping the world's
 * clock. Most tests read the resulting text, scale or rotation at moments where the value can be
 * worked out from the authored durations. Others interrupt an animation, switch its object off, or
 * give it no duration, to see that it still ends in a defined state. The last one checks which
 * parts of a transform are copied and which are kept.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui_text.h"
#include "game/animators/dots_animation.h"
#include "game/animators/follow_target.h"
#include "game/animators/rotation_ease_animation.h"
#include "game/animators/scaling_animation.h"
#include "game/animators/transform_controls.h"
#include "game/animators/ui_click_scale_animation.h"
#include "tests/support/world_fixture.h"

using engine::vec3;

namespace {

class AnimatorsTest : public testsupport::WorldTest {};

TEST_F(AnimatorsTest, DotsCountUpToThreeAndClearEveryStep) {
    LoadSceneText(R"({ "objects": [ { "id": "label", "name": "Waiting", "components": [
        { "type": "UIText", "text": "stale" },
        { "type": "DotsAnimation", "dotsText": "#label:UIText", "speed": 0.5 } ] } ] })");
    auto* text = Find("Waiting")->GetComponent<engine::UIText>();
    // One dot at once, then a step every half second, round and round.
    EXPECT_EQ(text->Text(), ".");
    std::vector<std::string> seen;
    // Eight steps cover the cycle of four texts twice, including the wrap from three dots to none.
    for (int step = 0; step < 8; ++step) {
        Step(0.5f);
        seen.push_back(text->Text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"..", "...", "", ".", "..", "...", "", "."}));
    // Switched off and on again it starts over.
    engine::SceneObject* label = Find("Waiting");
    label->SetActive(false);
    label->SetActive(true);
    EXPECT_EQ(text->Text(), ".");
}

TEST_F(AnimatorsTest, ScalingGoesThroughItsObjectsInTurnAndCompletesAfterTheLastPause) {
    LoadSceneText(R"({ "objects": [
      { "id": "a", "name": "A", "scale": [0.5, 0.5, 0.5] }, { "id": "b", "name": "B" }, { "id": "c", "name": "C" },
      { "name": "Pop", "components": [ { "type": "ScalingAnimation", "transforms": ["#a", "#b", "#c"],
          "startScale": [0, 0, 0], "targetScale": [2, 2, 2], "scaleDuration": 0.5, "delayBetweenTransforms": 0.2,
          "motionType": "Linear" } ] } ] })");
    auto* pop = Find("Pop")->GetComponent<game::ScalingAnimation>();
    double started = -1, completed = -1;
    // The listeners are attached before Scale is called, so an event raised inside that call is
    // not missed.
    pop->OnScaleStart.AddListener([&] { started = engine::Time::Now(); });
    pop->OnScaleComplete.AddListener([&] { completed = engine::Time::Now(); });
    pop->Scale();
    Step(0.25f);
    // Halfway through 0.5 s, a linear move from 0 to 2 stands at 1. Starting from A's own scale of
    // 0.5 it would be 1.25, outside the tolerance.
    EXPECT_NEAR(Find("A")->transform.LocalScale().x, 1.0f, 0.05f);  // from its start scale, not snapped
    EXPECT_EQ(Find("B")->transform.LocalScale(), vec3(1));          // not yet begun
    Step(2.0f);
    // Each of the three objects takes 0.5 s plus a 0.2 s pause, 2.1 s in all. Leaving out the last
    // pause would give 1.9. The tolerance allows for events landing on whole frames.
    EXPECT_NEAR(completed - started, 3 * (0.5 + 0.2), 0.04);
    for (const char* n : {"A", "B", "C"}) EXPECT_EQ(Find(n)->transform.LocalScale(), vec3(2)) << n;
}

TEST_F(AnimatorsTest, ALoopingRotationSwingsWithoutRestingAtEitherEnd) {
    LoadSceneText(R"({ "objects": [ { "name": "Sign", "components": [ { "type": "RotationEaseAnimation",
        "targetEuler": [0, 0, 30], "motionDuration": 0.5, "motionType": "Linear", "loop": true } ] } ] })");
    auto* swing = Find("Sign")->GetComponent<game::RotationEaseAnimation>();
    swing->GoToTargetRotation();
    float last = 0;
    int still = 0;
    // At 60 fps this is 2.5 s, or five swings of 0.5 s, so both ends are reached more than once.
    for (int frame = 0; frame < 150; ++frame) {
        Frame();
        float z = Find("Sign")->transform.LocalEulerAngles().z;
        // Angles may be read back as 0 to 360, so a value just below zero would show up as nearly
        // 360 and has to be folded back.
        if (z > 180) z -= 360;
        EXPECT_GE(z, -0.01f);
        EXPECT_LE(z, 30.01f);
        // A linear swing covers 30 degrees in 30 frames, one degree a frame, so a change this
        // small means that the sign stood still.
        if (std::abs(z - last) < 1e-4f) ++still;
        last = z;
    }
    EXPECT_LE(still, 2);  // at most the frame that lands exactly on an end

    // A swing of no length flips once a frame instead of never giving the frame back.
    swing->motionDuration = 0;
    swing->GoToTargetRotation();
    Step(0.1f);
    // With no length there is nothing between the ends, so the progress can only be 0 or 1.
    EXPECT_TRUE(swing->CurRotation() == 0 || swing->CurRotation() == 1);
}

TEST_F(AnimatorsTest, AClickPopAlwaysEndsAtTheRestScaleAndIgnoresHiddenButtons) {
    LoadSceneText(R"({ "objects": [ { "name": "Button", "components": [
        { "type": "UIClickScaleAnimation", "targetScale": [1.4, 1.4, 1.4], "duration": 0.4 } ] } ] })");
    auto* pop = Find("Button")->GetComponent<game::UIClickScaleAnimation>();
    pop->Animate();
    Step(0.1f);
    const float reached = Find("Button")->transform.LocalScale().x;
    // The pop grows to 1.4 in the first half of its 0.4 s and shrinks in the second. After 0.1 s
    // it is halfway up, at 1.2.
    EXPECT_NEAR(reached, 1.2f, 0.03f);
    pop->Animate();  // a quick second click goes on from the scale reached
    Frame();
    // Starting again from the rest scale would make the button jump back below the scale it had
    // reached.
    EXPECT_GT(Find("Button")->transform.LocalScale().x, reached);
    Step(0.5f);
    // The scale must match exactly, or repeated clicks could slowly change the button's size.
    EXPECT_EQ(Find("Button")->transform.LocalScale(), vec3(1));
    engine::SceneObject* button = Find("Button");
    button->SetActive(false);
    // A call on an inactive object is dropped, not kept for later, so switching the button back on
    // starts no pop.
    pop->Animate();
    button->SetActive(true);
    Step(0.1f);
    EXPECT_EQ(Find("Button")->transform.LocalScale(), vec3(1));
}

TEST_F(AnimatorsTest, FollowersAndTransformControlsCopyOnlyWhatTheyAreAskedTo) {
    LoadSceneText(R"({ "objects": [
      { "id": "t", "name": "Target", "position": [3, 1, 2], "rotation": [10, 40, 20] },
      { "id": "holder", "name": "Holder", "position": [0, 5, 0] },
      { "name": "Follower", "rotation": [0, 0, 5], "components": [ { "type": "FollowTarget", "target": "#t",
          "updateMode": "LateUpdate", "customRotation": true, "followYRotation": true } ] },
      { "name": "Mover", "position": [1, 0, 0], "components": [ { "type": "TransformControls" } ] } ] })");
    // The follower moves in LateUpdate, so a whole frame has to run before its pose is read.
    Frame();
    engine::Transform& f = Find("Follower")->transform;
    EXPECT_NEAR(glm::length(f.Position() - vec3(3, 1, 2)), 0, 1e-4f);
    // Only the y rotation was asked for: 40 comes from the target, z keeps the follower's own 5,
    // and x stays 0 instead of taking the target's 10.
    EXPECT_NEAR(f.EulerAngles().y, 40, 0.01f);
    EXPECT_NEAR(f.EulerAngles().z, 5, 0.01f);
    EXPECT_NEAR(std::fmod(f.EulerAngles().x + 360, 360), 0, 0.01f);

    auto* mover = Find("Mover")->GetComponent<game::TransformControls>();
    mover->SetParent(Find("Holder"));
    // Plain parenting keeps the world position, so under the holder at (0, 5, 0) the local
    // position becomes (1, -5, 0).
    EXPECT_NEAR(glm::length(mover->transform.Position() - vec3(1, 0, 0)), 0, 1e-4f);
    mover->SetParentAndResetTransform(Find("Holder"));
    // The reset clears the local position, which puts the mover exactly on its holder.
    EXPECT_NEAR(glm::length(mover->transform.Position() - vec3(0, 5, 0)), 0, 1e-4f);
    mover->SetPositionAndRotationToTarget(Find("Target"));
    // The target's position is applied in world space, although the mover is still a child of the
    // holder.
    EXPECT_NEAR(glm::length(mover->transform.Position() - vec3(3, 1, 2)), 0, 1e-4f);
    EXPECT_NEAR(mover->transform.EulerAngles().y, 40, 0.01f);
}

}  // namespace
