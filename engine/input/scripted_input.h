#pragma once
#include <string_view>
#include <vector>

#include "engine/input/input_source.h"

namespace engine {

// An input source driven by code: tests press keys and touch the screen through it. Events
// take effect at the input system's next BeginFrame.
class ScriptedInput : public InputSource {
public:
    void PressKey(std::string_view key);
    void ReleaseKey(std::string_view key);
    void PointerDown(vec2 position);
    void PointerMove(vec2 position);
    void PointerUp(vec2 position);
    void PointerUp();  // at the last position given
    // Lets go of every key and the pointer, as when the window loses focus.
    void ReleaseAll();

    void TakeEvents(std::vector<InputEvent>& out) override;

private:
    std::vector<InputEvent> queued;
    vec2 lastPosition{0};
};

}  // namespace engine
