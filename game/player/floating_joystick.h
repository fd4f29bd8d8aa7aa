#pragma once
#include "game/player/on_screen_stick.h"

namespace game {

// The stick appears where the finger first touches the screen and measures the drag from there,
// unless the touch lands on a UI control or on a world object of an ignored layer. Its own
// rectangle must not be a raycast target, or every touch would count as over UI.
class FloatingJoystick : public OnScreenStick {
public:
    static void Describe(engine::TypeBuilder<FloatingJoystick>& type);

    // Run time.
    bool joystickEnabled = false;  // the current touch drives the stick
    engine::vec2 clickPos{0};      // where it began, pixels

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game
