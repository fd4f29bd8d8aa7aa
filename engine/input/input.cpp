/*
 * Passes each query to whichever InputSystem is current at the moment of the call, and answers
 * with released keys, centred axes and a zero position when there is none.
 */
#include "engine/input/input.h"

#include "engine/input/input_system.h"

namespace engine {

bool Input::GetPointerDown() {
    const InputSystem* s = InputSystem::Instance();
    return s && s->GetPointerDown();
}

bool Input::GetPointer() {
    const InputSystem* s = InputSystem::Instance();
    return s && s->GetPointer();
}

bool Input::GetPointerUp() {
    const InputSystem* s = InputSystem::Instance();
    return s && s->GetPointerUp();
}

vec2 Input::PointerPosition() {
    const InputSystem* s = InputSystem::Instance();
    return s ? s->PointerPosition() : vec2(0);
}

bool Input::GetKey(std::string_view key) {
    const InputSystem* s = InputSystem::Instance();
    return s && s->GetKey(key);
}

bool Input::GetKeyDown(std::string_view key) {
    const InputSystem* s = InputSystem::Instance();
    return s && s->GetKeyDown(key);
}

bool Input::GetKeyUp(std::string_view key) {
    const InputSystem* s = InputSystem::Instance();
    return s && s->GetKeyUp(key);
}

// Asking for an axis can write to the log: the system reports a name that neither the settings nor
// the defaults know, the first time it is asked for.
float Input::GetAxis(std::string_view axis) {
    const InputSystem* s = InputSystem::Instance();
    return s ? s->GetAxis(axis) : 0.0f;
}

float Input::GetAxisRaw(std::string_view axis) {
    const InputSystem* s = InputSystem::Instance();
    return s ? s->GetAxisRaw(axis) : 0.0f;
}

}  // namespace engine
