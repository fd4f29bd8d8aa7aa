/*
 * Checks how a camera brain picks one virtual camera, blends towards it when the choice changes
 * and writes the resulting pose to its own object. Tests create fixed cameras with priorities, run
 * a frame so that the brain settles on one, then change priorities or activity and step through
 * the blend. That first frame matters: the first camera is shown at once, and later changes blend
 * from what is on show. Positions are chosen so that the share of the way covered can be read from
 * one coordinate.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/virtual_camera.h"
#include "tests/support/world_fixture.h"

using engine::BlendStyle;
using engine::CameraBrain;
using engine::VirtualCamera;
using engine::vec3;

namespace {

class CameraBrainTest : public testsupport::WorldTest {
protected:
    // A fixed camera standing at `position`.
    VirtualCamera& Camera(const std::string& name, vec3 position, int priority) {
        engine::SceneObject& o = World().CreateObject(name);
        o.transform.SetPosition(position);
        auto* cam = o.AddComponent<VirtualCamera>();
        cam->SetPriority(priority);
        return *cam;
    }
    CameraBrain& Brain(BlendStyle style = BlendStyle::Linear, float time = 1.0f) {
        auto* b = World().CreateObject("Game Camera").AddComponent<CameraBrain>();
        b->defaultBlend = {style, time};
        return *b;
    }
    // The brain's result is the pose of its own object, so that is what the tests read.
    static vec3 Shown(const CameraBrain& b) { return b.transform.Position(); }
};

TEST_F(CameraBrainTest, HighestPriorityIsShownAndTiesGoToTheLatestActivation) {
    VirtualCamera& low = Camera("Low", {1, 0, 0}, 1);
    VirtualCamera& high = Camera("High", {5, 0, 0}, 5);
    Camera("Middle", {3, 0, 0}, 3);
    CameraBrain& brain = Brain();
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> activations;
    // The listener gets the camera now active and the one before it, which is null for the first.
    brain.OnCameraActivated.AddListener(
        [&](VirtualCamera* now, VirtualCamera* before) { activations.push_back({now, before}); });
    Frame();
    // The first camera is shown at once, with no blend from nowhere.
    EXPECT_EQ(brain.ActiveVirtualCamera(), &high);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(Shown(brain), vec3(5, 0, 0));

    // Equal priority: the camera raised last wins; re-setting the same value is no raise.
    low.SetPriority(4);
    // Low now ties with High at 5 and wins because its raise came later.
    low.SetPriority(5);
    Frame();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low);
    // High already has priority 5, so this must not move it ahead of Low.
    high.SetPriority(5);
    Frame();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low);
    // A camera enabled later also wins a tie; a disabled one is never shown.
    high.SetEnabled(false);
    // No frame runs between off and on, so enabling by itself must count as a new activation.
    high.SetEnabled(true);
    Frame();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &high);
    high.SetEnabled(false);
    // One camera is out through its component and the other through its object; both ways must
    // leave Middle, whose priority is lower than theirs.
    low.sceneObject.SetActive(false);
    Frame();
    EXPECT_EQ(brain.ActiveVirtualCamera()->sceneObject.name, "Middle");

    using Pair = std::pair<VirtualCamera*, VirtualCamera*>;
    // Frames that keep the same camera add nothing: five frames ran, and the one after the
    // repeated priority raised no event.
    ASSERT_EQ(activations.size(), 4u);
    EXPECT_EQ(activations[0], (Pair{&high, nullptr}));
    EXPECT_EQ(activations[1], (Pair{&low, &high}));
    EXPECT_EQ(activations[2], (Pair{&high, &low}));
    EXPECT_EQ(activations[3].second, &high);
}

TEST_F(CameraBrainTest, PriorityChangeBlendsWithTheDefaultStyleAndTime) {
    struct Case {
        BlendStyle style;
        float quarter, half, threeQuarters;  // share of the way at those points of a 1 s blend
    };
    // The numbers fit t * t * (3 - 2t) for EaseInOut, t cubed for HardIn, and for EaseIn the mean
    // of t squared and the EaseInOut value. The Out rows mirror the In rows: EaseOut at a quarter
    // is 1 - 0.703125 = 0.296875.
    const Case cases[] = {
        {BlendStyle::Linear, 0.25f, 0.5f, 0.75f},
        // Symmetric about the middle, slow at both ends.
        {BlendStyle::EaseInOut, 0.15625f, 0.5f, 0.84375f},
        {BlendStyle::EaseIn, 0.109375f, 0.375f, 0.703125f},
        {BlendStyle::EaseOut, 0.296875f, 0.625f, 0.890625f},
        {BlendStyle::HardIn, 0.015625f, 0.125f, 0.421875f},
        {BlendStyle::HardOut, 0.578125f, 0.875f, 0.984375f},
        {BlendStyle::Cut, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(c.style));
        VirtualCamera& from = Camera("From", {0, 0, 0}, 5);
        VirtualCamera& to = Camera("To", {10, 0, 0}, 1);
        from.lens.fieldOfView = 40;
        to.lens.fieldOfView = 80;
        CameraBrain& brain = Brain(c.style, 1.0f);
        // Lets the brain settle on From; without this frame To would be the first camera and
        // appear with no blend.
        Frame();
        ASSERT_EQ(Shown(brain).x, 0.0f);
        to.SetPriority(6);
        const float points[] = {c.quarter, c.half, c.threeQuarters};
        for (float share : points) {
            Step(0.25f);
            EXPECT_NEAR(Shown(brain).x, 10.0f * share, 1e-3f);
            // The lens follows the same curve as the position: half way on Linear is 40 + 20 = 60
            // degrees.
            EXPECT_NEAR(brain.CurrentLens().fieldOfView, 40.0f + 40.0f * share, 1e-3f);
            // A cut has already arrived at the first check, so it does not count as a blend.
            EXPECT_EQ(brain.IsBlending(), c.style != BlendStyle::Cut);
        }
        Step(0.25f);
        EXPECT_FALSE(brain.IsBlending());
        // The blend is over, so the target is compared exactly and not within a tolerance.
        EXPECT_EQ(Shown(brain), vec3(10, 0, 0));
        EXPECT_EQ(brain.CurrentLens().fieldOfView, 80.0f);
        // Removed at once, because a leftover To with priority 6 would beat the next style's From.
        for (engine::SceneObject* o : {&from.sceneObject, &to.sceneObject, &brain.sceneObject})
            World().DestroyImmediate(o);
    }
}

TEST_F(CameraBrainTest, ChangingTheDefaultBlendMidBlendKeepsTheRunningOne) {
    Camera("A", {0, 0, 0}, 5);
    VirtualCamera& b = Camera("B", {10, 0, 0}, 1);
    CameraBrain& brain = Brain(BlendStyle::Linear, 1.0f);
    Frame();
    b.SetPriority(6);
    Step(0.5f);
    brain.SetDefaultBlendStyle(static_cast<int>(BlendStyle::Cut));
    brain.SetDefaultBlendTime(0.1f);
    Step(0.25f);
    EXPECT_TRUE(brain.IsBlending());
    // 0.75 s into the original 1 s linear blend is 7.5. Had the new values applied, the camera
    // would already stand at 10.
    EXPECT_NEAR(Shown(brain).x, 7.5f, 1e-3f);
    EXPECT_EQ(brain.defaultBlend.style, BlendStyle::Cut);
    // Bad values are refused with a warning.
    brain.SetDefaultBlendStyle(9);
    brain.SetDefaultBlendTime(-1.0f);
    EXPECT_EQ(brain.defaultBlend.style, BlendStyle::Cut);
    EXPECT_EQ(brain.defaultBlend.time, 0.1f);
    // One warning for each refused value; the valid changes above gave none.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

TEST_F(CameraBrainTest, BlendStartedMidBlendStartsFromTheShownPose) {
    VirtualCamera& a = Camera("A", {0, 0, 0}, 5);
    VirtualCamera& b = Camera("B", {10, 0, 0}, 1);
    VirtualCamera& c = Camera("C", {0, 0, 10}, 1);
    CameraBrain& brain = Brain(BlendStyle::EaseInOut, 1.0f);
    Frame();
    b.SetPriority(6);
    Step(0.5f);
    // Half way through the ease the camera stands at (5, 0, 0), the pose the next blend must start
    // from.
    const vec3 before = Shown(brain);
    ASSERT_NEAR(before.x, 5.0f, 1e-3f);
    c.SetPriority(7);
    // An ease in-out blend over 1 s moves at most 1.5 times the distance per second.
    const float largestAllowed = glm::length(vec3(0, 0, 10) - before) * 1.5f / 60.0f;
    // From (5, 0, 0) to (0, 0, 10) is about 11.18 units, which allows about 0.28 per frame. A
    // blend starting from A or B instead would jump 5 units in its first frame and break the
    // limit.
    float largestStep = 0;
    vec3 last = before;
    // Sixty frames make up the 1 s of the blend, so the last position must be C's own.
    for (int i = 0; i < 60; ++i) {
        Frame();
        largestStep = std::max(largestStep, glm::length(Shown(brain) - last));
        last = Shown(brain);
    }
    EXPECT_LT(largestStep, largestAllowed + 1e-3f);
    EXPECT_NEAR(glm::length(last - vec3(0, 0, 10)), 0.0f, 1e-4f);
    EXPECT_FALSE(brain.IsBlending());
    // Back to the first camera after the blend: from C, which keeps being evaluated.
    a.SetPriority(8);
    Step(0.5f);
    // Half way from C at (0, 0, 10) to A at the origin.
    EXPECT_NEAR(glm::length(Shown(brain) - vec3(0, 0, 5)), 0.0f, 1e-3f);
}

TEST_F(CameraBrainTest, BrainWritesPoseAndHoldsItWhenNoCameraIsLeft) {
    VirtualCamera& a = Camera("A", {2, 3, 4}, 5);
    // A turn of 90 degrees tells a copied rotation apart from the brain's untouched one.
    a.transform.SetEulerAngles({0, 90, 0});
    CameraBrain& brain = Brain();
    Frame();
    EXPECT_LT(engine::Angle(brain.transform.Rotation(), a.transform.Rotation()), 1e-3f);
    a.sceneObject.SetActive(false);
    Frame();
    EXPECT_EQ(brain.ActiveVirtualCamera(), nullptr);
    // With no camera left the brain reports null but leaves its object at the last pose.
    EXPECT_EQ(Shown(brain), vec3(2, 3, 4));
    // A camera coming back after that blends in from the held pose.
    VirtualCamera& b = Camera("B", {12, 3, 4}, 1);
    Step(0.5f);
    // Half way from the held x of 2 to 12; appearing at once, as a first camera does, would give
    // 12.
    EXPECT_NEAR(Shown(brain).x, 7.0f, 1e-3f);
    // The camera is destroyed half way through its blend, so the brain must let go of both the
    // camera and the running blend without logging an error.
    World().Destroy(&b.sceneObject);
    Step(0.1f);
    EXPECT_EQ(brain.ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
