#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// One change reported by a device, in the order it happened. Positions are pixels with the
// origin at the bottom-left of the screen.
struct InputEvent {
    enum class Kind : uint8_t { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, ReleaseAll };
    Kind kind = Kind::PointerMove;
    std::string key;  // lower-case key name for key events ("left", "a", "space", "f11")
    vec2 position{0};
};

// Where the input system gets its events from: the SDL window, or a script in tests.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events gathered since the last call, oldest first, and forgets them.
    virtual void TakeEvents(std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
