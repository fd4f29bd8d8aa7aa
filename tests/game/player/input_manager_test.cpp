/*
 * Checks the move input from its two sources, keyboard and on-screen stick, and the switch that
 * turns the stick off. The switch is also tied to application pause, which forces it off and later
 * restores the state last asked for. Axis snapping is tested on a bare stick by writing its input
 * directly, without touches.
 */
#include <gtest/gtest.h>

#include "game/player/floating_joystick.h"
#include "game/player/input_manager.h"
#include "tests/game/player/stick_fixture.h"

using engine::vec2;

namespace {
void ExpectVec(vec2 actual, vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}
}  // namespace

class InputManagerTest : public testsupport::StickTest {};

TEST_F(InputManagerTest, KeyboardMoveInputHasLengthAtMostOne) {
    auto& o = World().CreateObject("Input");
    // This local manager hides the fixture's; it has no stick, which logs the one error, and shows
    // that the keyboard works alone.
    auto* manager = o.AddComponent<game::InputManager>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);  // no stick referenced
    struct Case {
        std::vector<const char*> keys;
        bool raw;
        float seconds;
        vec2 expected;
    };
    // Raw up and right give (1, 1), length 1.41, cut to 0.70711 each. Smoothed axes reach 0.3
    // after 0.1 s; that pair has length 0.42, so it passes unchanged. After a full second both
    // axes are high enough for the clamp to apply.
    const Case cases[] = {
        {{"up", "right"}, true, 0.05f, {0.70711f, 0.70711f}},
        {{"d"}, true, 0.05f, {1, 0}},
        {{"left", "right"}, true, 0.05f, {0, 0}},
        {{}, true, 0.05f, {0, 0}},
        {{"w", "a"}, false, 0.1f, {-0.3f, 0.3f}},          // smoothed, as read
        {{"w", "a"}, false, 1.0f, {-0.70711f, 0.70711f}},  // clamped to length 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, raw " << c.raw);
        manager->rawKeyboardInput = c.raw;
        for (const char* k : c.keys) script.PressKey(k);
        // The frame length is fixed at 0.05 s, so 0.1 s is two frames and the smoothed value is
        // repeatable.
        Step(c.seconds, 0.05f);
        ExpectVec(manager->GetMoveInput(), c.expected);
        for (const char* k : c.keys) script.ReleaseKey(k);
        // Without this wait, a smoothed axis could carry part of its value into the next case.
        Step(1.0f, 0.05f);  // axes settle back to zero
    }
    // The switch does not touch the keyboard, and needs no stick.
    manager->rawKeyboardInput = true;
    manager->SetInput(false);
    script.PressKey("up");
    Frame();
    EXPECT_EQ(manager->GetMoveInput(), vec2(0, 1));
    // Still the one error from creation: switching input without a stick logs no other.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(InputManagerTest, ResumingRestoresTheSwitchAsItWasBeforeThePause) {
    LoadStick("FloatingJoystick", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])");
    struct Case {
        bool before;
        int duringPause;  // -1: no call, else the SetInput argument
        bool after;
    };
    const Case cases[] = {
        {true, -1, true},
        {false, -1, false},  // a pause during a cutscene keeps the player out of control
        {false, 1, true},    // the last caller wins, even while paused
        {true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << " during " << c.duringPause);
        manager->SetInput(c.before);
        World().BroadcastApplicationPause(true);
        EXPECT_FALSE(manager->InputEnabled());
        EXPECT_FALSE(stick->sceneObject.ActiveSelf());
        if (c.duringPause >= 0) manager->SetInput(c.duringPause == 1);
        // A request made during the pause is kept for later but not applied: the stick stays off
        // even when it asked for on.
        EXPECT_FALSE(manager->InputEnabled());
        // If this notice saved the switch again, it would save the paused off state, and the first
        // case would resume with input off.
        World().BroadcastApplicationPause(true);  // a second notice changes nothing
        World().BroadcastApplicationPause(false);
        EXPECT_EQ(manager->InputEnabled(), c.after);
        EXPECT_EQ(stick->sceneObject.ActiveSelf(), c.after);
    }
}

TEST_F(InputManagerTest, StickAxisSnapping) {
    auto& o = World().CreateObject("Stick");
    auto* stick = o.AddComponent<game::OnScreenStick>();
    struct Case {
        game::AxisOptions axes;
        vec2 input;
        vec2 snapped;
    };
    // Snapping drops the stick's length: on a single axis 0.2 becomes 1 and -0.1 becomes -1. With
    // both axes the angle decides whether the smaller part is dropped, as 0.2 is beside 0.9, or
    // raised to a full diagonal; a zero input stays zero.
    const Case cases[] = {
        {game::AxisOptions::Both, {0.9f, 0.2f}, {1, 0}},      // 77 degrees from up: sideways
        {game::AxisOptions::Both, {0.3f, 0.9f}, {0, 1}},      // 18 degrees: straight up
        {game::AxisOptions::Both, {-0.5f, -0.5f}, {-1, -1}},  // 135 degrees: a diagonal
        {game::AxisOptions::Both, {0, 0}, {0, 0}},
        {game::AxisOptions::Horizontal, {0.2f, 0}, {1, 0}},
        {game::AxisOptions::Vertical, {0, -0.1f}, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input.x << "," << c.input.y);
        stick->SetAxisOptions(c.axes);
        stick->input = c.input;
        // Snapping is still on from the previous case, so it is switched off first to see the
        // plain input come through.
        stick->SetSnapX(false);
        stick->SetSnapY(false);
        EXPECT_EQ(stick->Direction(), c.input);
        stick->SetSnapX(true);
        stick->SetSnapY(true);
        EXPECT_EQ(stick->Direction(), c.snapped);
    }
}
