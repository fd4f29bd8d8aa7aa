/*
 * Drives a stick whose ring stays in place with scripted touches, and checks the direction it
 * reports and the knob's offset. Touches are in screen pixels and knob offsets in UI units, two
 * pixels to the unit here.
 */
#include <gtest/gtest.h>

#include "game/player/fixed_joystick.h"
#include "tests/game/player/stick_fixture.h"

using engine::vec2;

class FixedJoystickTest : public testsupport::StickTest {
protected:
    // A 300-unit stick area in the bottom-left corner, its ring centred on it at (400, 400) px.
    void SetUp() override {
        LoadStick("FixedJoystick",
                  R"("anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200],
                     "sizeDelta": [300, 300])",
                  R"(, { "type": "UIImage" })");
        // With the pivot in its middle, the ring's screen position is its centre, the point drags
        // are measured from.
        ring->pivot = vec2(0.5f);
        ring->anchoredPosition = vec2(0);
    }
};

TEST_F(FixedJoystickTest, PressAndDragOnTheStickDriveItFromTheRingsCentre) {
    ASSERT_EQ(ring->ScreenPosition(), vec2(400, 400));
    EXPECT_EQ(stick->GetAxisOptions(), game::AxisOptions::Both);
    // 100 px right of the centre is 50 units; on a 100-unit radius that gives 0.5.
    script.PointerDown({500, 400});
    Frame();
    EXPECT_EQ(stick->Direction(), vec2(0.5f, 0));
    EXPECT_EQ(knob->anchoredPosition, vec2(50, 0));
    script.PointerMove({400, 1000});  // dragged far outside the stick: clamped
    Frame();
    EXPECT_EQ(stick->Direction(), vec2(0, 1));
    script.PointerUp();
    Frame();
    EXPECT_EQ(stick->Direction(), vec2(0));
    EXPECT_EQ(knob->anchoredPosition, vec2(0));
    EXPECT_EQ(ring->ScreenPosition(), vec2(400, 400));  // the ring never moves
}

TEST_F(FixedJoystickTest, RingComesBackWhenInputIsSwitchedOnAgain) {
    manager->SetInput(false);
    EXPECT_FALSE(ring->sceneObject.ActiveSelf());
    // The same press position rule holds after the switch: 100 px below the centre gives -0.5.
    manager->SetInput(true);
    EXPECT_TRUE(ring->sceneObject.ActiveInHierarchy());
    script.PointerDown({400, 300});
    Frame();
    EXPECT_EQ(stick->Direction(), vec2(0, -0.5f));
}
