/*
 * Opens a level out of black and tells from the current input whether the player has begun to
 * move.
 */
#include "game/scenarios/movement_hint.h"

#include "engine/input/input.h"
#include "engine/ui/ui_element.h"
#include "game/player/input_manager.h"

namespace game {

void FadeInLevel(engine::UIElement* blackFading) {
    if (!blackFading) return;
    blackFading->ShowImmediately();
    blackFading->Hide();
}

bool MovementHintDismissed() {
    if (engine::Input::GetPointerDown()) return true;
    const InputManager* input = InputManager::Instance.Get();
    if (!input || !input->InputEnabled()) return false;
    const engine::vec2 move = input->GetMoveInput();
    // Compares the squared length, so 0.01 stands for a move longer than 0.1: (0.06, 0.06) gives
    // 0.0072 and doesn't count.
    return move.x * move.x + move.y * move.y > 0.01f;
}

}  // namespace game
