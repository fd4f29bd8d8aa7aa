#pragma once
#include "engine/input/scripted_input.h"

namespace app {

// A popup (the rating or the thanks popup at a level start) stands the game still until it is
// closed; the bot closes it as a player can, with Escape, before it goes on playing.
class PopupCloser {
public:
    // True while a popup is up: the bot does nothing else this frame.
    bool Update(engine::ScriptedInput& keys);

private:
    bool pressed = false;
};

}  // namespace app
