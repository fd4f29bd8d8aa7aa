#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/input_source.h"

// SDL stays out of this header: only the input module and the app's event loop see it.
union SDL_Event;

namespace engine {

// Reads the SDL window's events: the left mouse button, the first finger on a touch screen
// (touches are read directly; the mouse events SDL makes up from them are ignored) and the
// keyboard. The app passes every SDL_Event to HandleEvent. Positions are converted to drawable
// pixels with the origin at the bottom-left. Losing focus lets go of everything, so no key
// stays stuck down.
class SdlInputSource : public InputSource {
public:
    // Window size in SDL's window coordinates and the drawable size in pixels (they differ on
    // high-density displays).
    void SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    void HandleEvent(const SDL_Event& event);
    void TakeEvents(std::vector<InputEvent>& out) override;

    // SDL's key name (of an SDL_Keycode), lower-cased: "left", "a", "space", "escape", "f11".
    static std::string KeyName(int32_t key);

private:
    vec2 FromWindow(float x, float y) const;
    vec2 FromTouch(float x, float y) const;
    void Push(InputEvent::Kind kind, vec2 position, std::string key = {});

    std::vector<InputEvent> queued;
    vec2 windowSize{1280, 720};
    vec2 pixelSize{1280, 720};
    vec2 lastPosition{0};
    int64_t finger = -1;  // the touch that drives the pointer
    bool fingerActive = false;
    bool mouseHeld = false;
};

}  // namespace engine
