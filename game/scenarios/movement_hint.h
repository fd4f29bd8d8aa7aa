#pragma once

namespace engine {
class UIElement;
}

namespace game {

// Shows the black cover at once and fades it away, so a level opens out of black.
void FadeInLevel(engine::UIElement* blackFading);

// The player has answered the movement hint this frame: a touch or click, or a step taken with
// the keyboard (desktop players never touch the screen).
bool MovementHintDismissed();

}  // namespace game
