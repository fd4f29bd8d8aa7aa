/*
 * Queues events from plain calls until the input system collects them, and stamps key and
 * release-all events with the last pointer position given, as those calls name none.
 */
#include "engine/input/scripted_input.h"

#include <string>

namespace engine {

void ScriptedInput::PressKey(std::string_view key) {
    queued.push_back({InputEvent::Kind::KeyDown, std::string(key), lastPosition});
}

void ScriptedInput::ReleaseKey(std::string_view key) {
    queued.push_back({InputEvent::Kind::KeyUp, std::string(key), lastPosition});
}

void ScriptedInput::PointerDown(vec2 position) {
    lastPosition = position;
    queued.push_back({InputEvent::Kind::PointerDown, {}, position});
}

void ScriptedInput::PointerMove(vec2 position) {
    lastPosition = position;
    queued.push_back({InputEvent::Kind::PointerMove, {}, position});
}

void ScriptedInput::PointerUp(vec2 position) {
    lastPosition = position;
    queued.push_back({InputEvent::Kind::PointerUp, {}, position});
}

void ScriptedInput::PointerUp() { PointerUp(lastPosition); }

void ScriptedInput::ReleaseAll() {
    queued.push_back({InputEvent::Kind::ReleaseAll, {}, lastPosition});
}

// Appends rather than assigns, because the input system passes a list that may already hold events
// carried over from the frame before.
void ScriptedInput::TakeEvents(std::vector<InputEvent>& out) {
    for (auto& e : queued) out.push_back(std::move(e));
    queued.clear();
}

}  // namespace engine
