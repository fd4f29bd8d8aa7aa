#pragma once
#include "engine/core/math.h"
#include "engine/input/scripted_input.h"

namespace app {

// Moves the player the way a person at the keyboard would: holds the arrow keys, which the
// player's controls read relative to the game camera. Only changes are sent, so a key held over
// many frames is one press.
class KeySteering {
public:
    explicit KeySteering(engine::ScriptedInput& keys) : keys(keys) {}

    void Hold(bool right, bool left, bool up, bool down);
    void Release() { Hold(false, false, false, false); }
    // Eight-way: the key combination closest to the world direction on the ground; a zero
    // direction lets go.
    void Toward(engine::vec3 direction);

    // The camera's right and forward on the ground (unit length), as the controls use them;
    // false when no camera is up.
    static bool CameraAxes(engine::vec3& right, engine::vec3& forward);

private:
    engine::ScriptedInput& keys;
    bool held[4] = {false, false, false, false};
};

}  // namespace app
