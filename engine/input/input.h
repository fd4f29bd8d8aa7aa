#pragma once
#include <string_view>

#include "engine/core/math.h"

namespace engine {

// Game code's view of the current input system (engine/input/input_system.h). Without one,
// nothing is pressed and the pointer sits at the origin.
class Input {
public:
    // Primary pointer: the left mouse button or the first touch.
    static bool GetPointerDown();  // went down this frame
    static bool GetPointer();      // held
    static bool GetPointerUp();    // went up this frame
    static vec2 PointerPosition();  // pixels, origin bottom-left

    static bool GetKey(std::string_view key);
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);

    static float GetAxis(std::string_view axis);     // smoothed, in [-1, 1]
    static float GetAxisRaw(std::string_view axis);  // -1, 0 or 1
};

}  // namespace engine
