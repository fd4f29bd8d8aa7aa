#pragma once
#include "game/player/on_screen_stick.h"

namespace game {

// The ring stays where it was authored; touches on the stick's own rectangle drive it.
class FixedJoystick : public OnScreenStick {
public:
    static void Describe(engine::TypeBuilder<FixedJoystick>& type);

protected:
    // Switching input off hides the ring; a fixed stick shows it again when input comes back.
    void OnEnable() override;
};

}  // namespace game
