/*
 * Translates SDL events into InputEvents as they arrive and holds them until the input system
 * takes them. Mouse and touch share one pointer: whichever presses first keeps it until its
 * release or a loss of focus, tracked by mouseHeld and fingerActive, and presses from the other
 * are dropped meanwhile. Positions are converted on arrival, so the sizes set through
 * SetWindowSize must already match the window by then.
 */
#include "engine/input/sdl_input_source.h"

#include <cctype>
#include <string>
#include <type_traits>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_touch.h>
#include <SDL2/SDL_video.h>

namespace engine {

// A window size of zero or less is ignored because FromWindow divides by it. Without a usable
// drawable size, one window unit counts as one pixel.
void SdlInputSource::SetWindowSize(int windowWidth, int windowHeight, int pixelWidth,
                                   int pixelHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return;
    windowSize = {static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
    pixelSize = pixelWidth > 0 && pixelHeight > 0
                    ? vec2(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight))
                    : windowSize;
}

// The header declares KeyName with int32_t to avoid including SDL, so the build must stop if the
// two types differ.
static_assert(std::is_same_v<SDL_Keycode, int32_t>, "KeyName takes an SDL_Keycode");

std::string SdlInputSource::KeyName(int32_t key) {
    std::string name = SDL_GetKeyName(key);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and bytes of non-ASCII key names can be negative as char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Scales to pixels and flips y. With a 1280x720 window and a 2560x1440 drawable, (320, 180)
// becomes (640, 1440 - 360) = (640, 1080).
vec2 SdlInputSource::FromWindow(float x, float y) const {
    return {x * pixelSize.x / windowSize.x, pixelSize.y - y * pixelSize.y / windowSize.y};
}

// SDL gives touches as fractions of the window with y pointing down, so only the drawable size
// matters: (0.25, 0.25) on 2560x1440 is (640, 1080).
vec2 SdlInputSource::FromTouch(float x, float y) const {
    return {x * pixelSize.x, (1.0f - y) * pixelSize.y};
}

void SdlInputSource::Push(InputEvent::Kind kind, vec2 position, std::string key) {
    lastPosition = position;
    queued.push_back({kind, std::move(key), position});
}

void SdlInputSource::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.repeat == 0)
                Push(InputEvent::Kind::KeyDown, lastPosition, KeyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            Push(InputEvent::Kind::KeyUp, lastPosition, KeyName(e.key.keysym.sym));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                fingerActive)
                break;
            mouseHeld = true;
            Push(InputEvent::Kind::PointerDown,
                 FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // Requiring mouseHeld drops the release of a press that was ignored, or that a loss of
            // focus has already ended.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseHeld)
                break;
            mouseHeld = false;
            Push(InputEvent::Kind::PointerUp,
                 FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerActive) break;
            Push(InputEvent::Kind::PointerMove,
                 FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
            // Further fingers are ignored, and one still down does not take over when the first
            // lifts.
            if (fingerActive || mouseHeld) break;
            fingerActive = true;
            finger = e.tfinger.fingerId;
            Push(InputEvent::Kind::PointerDown, FromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (fingerActive && e.tfinger.fingerId == finger)
                Push(InputEvent::Kind::PointerMove, FromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (!fingerActive || e.tfinger.fingerId != finger) break;
            fingerActive = false;
            Push(InputEvent::Kind::PointerUp, FromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Forgetting the holder here lets the next press start afresh, and a late button
                // or finger release then adds nothing.
                fingerActive = mouseHeld = false;
                Push(InputEvent::Kind::ReleaseAll, lastPosition);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The window size stands in for the drawable size if the window can't be found.
                int pw = e.window.data1, ph = e.window.data2;
                if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID))
                    SDL_GL_GetDrawableSize(w, &pw, &ph);
                SetWindowSize(e.window.data1, e.window.data2, pw, ph);
            }
            break;
        default:
            break;
    }
}

void SdlInputSource::TakeEvents(std::vector<InputEvent>& out) {
    for (auto& e : queued) out.push_back(std::move(e));
    queued.clear();
}

}  // namespace engine
