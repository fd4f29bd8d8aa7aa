#include "app/autoplay_popups.h"

#include "game/ui/popup_queue.h"

namespace app {

bool PopupCloser::Update(engine::ScriptedInput& keys) {
    const game::PopupQueue* popups = game::PopupQueue::Instance.Get();
    const bool up = popups && popups->IsShowing();
    // A press a frame, let go the next: each press is one Escape.
    if (pressed) keys.ReleaseKey("escape");
    else if (up) keys.PressKey("escape");
    pressed = up && !pressed;
    return up;
}

}  // namespace app
