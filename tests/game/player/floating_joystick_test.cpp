/*
 * Drives a stick whose ring appears under the touch and hides on release, using scripted pointer
 * events with a frame after each so that the stick can react. The tests follow the value from the
 * drag through the stick to the input manager, and check when no stick may start: on a button, on
 * an ignored object, or without a camera. Switching input off must clear a drag that is still
 * going on.
 */
#include <gtest/gtest.h>

#include "game/player/floating_joystick.h"
#include "tests/game/player/stick_fixture.h"

using engine::vec2;

namespace {
// Anchors at opposite corners with no extra size stretch the stick's area over its whole parent,
// so a touch is not tied to one corner.
const char* kFullScreen = R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])";
const vec2 kCentre{1280, 720};

void ExpectVec(vec2 actual, vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}
}  // namespace

class FloatingJoystickTest : public testsupport::StickTest {
protected:
    void SetUp() override {
        LoadStick("FloatingJoystick", kFullScreen);
        // The stick needs this before it answers touches; handing over null leaves it idle, as a
        // later test shows.
        manager->InitializeCam(camera);
    }
    bool RingShown() const { return ring->sceneObject.ActiveSelf(); }
};

TEST_F(FloatingJoystickTest, ValueGrowsWithTheDragAndIsClampedBeyondTheRing) {
    EXPECT_FALSE(RingShown());
    EXPECT_EQ(knob->anchoredPosition, vec2(0));  // centred at start
    EXPECT_EQ(stick->DeadZone(), 0.05f);          // from the input manager
    struct Case {
        vec2 dragInRadii;
        float handleRange;
        vec2 value, knob;
    };
    // The handle range scales only the knob's travel, not the value: a drag of 2 radii down is
    // clamped to -1, and range 0.5 puts the knob at -50 of 100 units. The diagonal (-2, -2) has
    // length 2.83 and keeps its direction when cut to length 1. Past the 0.05 dead zone the value
    // is not rescaled: 0.06 stays 0.06.
    const Case cases[] = {
        {{0.5f, 0}, 1, {0.5f, 0}, {50, 0}},
        {{0, 2}, 1, {0, 1}, {0, 100}},
        {{0, -2}, 0.5f, {0, -1}, {0, -50}},
        {{-2, -2}, 1, {-0.70711f, -0.70711f}, {-70.711f, -70.711f}},
        {{0.04f, 0}, 1, {0, 0}, {0, 0}},  // inside the dead zone
        {{0, 0.06f}, 1, {0, 0.06f}, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragInRadii.x << "," << c.dragInRadii.y);
        stick->SetHandleRange(-c.handleRange);  // stored as its absolute value
        script.PointerDown(kCentre);
        Frame();
        EXPECT_TRUE(RingShown());
        ExpectVec(ring->ScreenRect().Center(), kCentre);  // the ring's centre is under the touch
        // The ring is centred on the touch, so a press without a drag has no direction yet.
        ExpectVec(stick->Direction(), vec2(0));
        script.PointerMove(kCentre + c.dragInRadii * kRadiusPixels);
        Frame();
        ExpectVec(stick->Direction(), c.value);
        ExpectVec(manager->GetMoveInput(), c.value);
        ExpectVec(knob->anchoredPosition, c.knob);
        script.PointerUp();
        Frame();
        EXPECT_FALSE(RingShown());
        EXPECT_EQ(stick->Direction(), vec2(0));
        EXPECT_EQ(knob->anchoredPosition, vec2(0));
    }
}

TEST_F(FloatingJoystickTest, TouchesOnUIOrIgnoredObjectsStartNoStick) {
    // `clicks` is the expected button count and also picks the gesture: 0 means the pointer is
    // dragged away before release, 1 means it is released where it went down.
    struct Case {
        const char* where;
        vec2 start;
        int clicks;
    };
    const Case cases[] = {
        {"a tap on the button", {2500, 1400}, 1},
        {"a drag from the button", {2500, 1400}, 0},
        {"a drag from an ignored-layer object", {150, 720}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The counter lives in the fixture, so it is reset to keep one case's click out of the
        // next.
        clicks = 0;
        script.PointerDown(c.start);
        Frame();
        if (c.clicks == 0) {
            // Ends one radius right of the centre, over open ground: a stick must not start midway
            // through a touch that began elsewhere.
            script.PointerMove(kCentre + vec2(kRadiusPixels, 0));
            Frame();
        }
        EXPECT_FALSE(RingShown());
        EXPECT_EQ(stick->Direction(), vec2(0));
        script.PointerUp();
        Frame();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(stick->Direction(), vec2(0));
    }
    // The next touch on open ground works again.
    script.PointerDown(kCentre);
    Frame();
    EXPECT_TRUE(RingShown());
}

TEST_F(FloatingJoystickTest, NothingHappensUntilTheCameraIsHandedOver) {
    manager->InitializeCam(nullptr);
    script.PointerDown(kCentre);
    Frame();
    script.PointerMove(kCentre + vec2(kRadiusPixels, 0));
    Frame();
    EXPECT_FALSE(RingShown());
    EXPECT_EQ(stick->Direction(), vec2(0));
}

TEST_F(FloatingJoystickTest, SwitchingInputOffMidDragHidesTheRingAndZeroesAtOnce) {
    script.PointerDown(kCentre);
    Frame();
    script.PointerMove(kCentre + vec2(0, kRadiusPixels));
    Frame();
    ASSERT_EQ(manager->GetMoveInput(), vec2(0, 1));
    // No frame runs between this call and the checks below, so the ring and the value must be
    // cleared by the call itself.
    manager->SetInput(false);
    EXPECT_FALSE(manager->InputEnabled());
    EXPECT_FALSE(RingShown());
    EXPECT_FALSE(stick->sceneObject.ActiveSelf());
    EXPECT_EQ(manager->GetMoveInput(), vec2(0));
    EXPECT_EQ(knob->anchoredPosition, vec2(0));
    // The pointer is still down; moving it on must not revive the drag.
    script.PointerMove(kCentre + vec2(kRadiusPixels, 0));
    Frame();
    EXPECT_EQ(manager->GetMoveInput(), vec2(0));
    manager->SetInput(true);
    EXPECT_TRUE(stick->sceneObject.ActiveSelf());
    EXPECT_FALSE(RingShown());  // until the next touch
}
