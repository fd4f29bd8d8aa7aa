/*
 * Chooses one move vector from the touch stick or the keyboard axes and keeps the on/off state of
 * player input. Level loading drives the switch through listeners added in OnStart, and other
 * callers reach it through SetInput. Every change ends in Apply, which shows or hides the stick
 * and clears its value. The requested state and the applied state are stored apart, so a pause can
 * override input without losing what callers asked for.
 */
#include "game/player/input_manager.h"

#include "game/flow/level_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "game/player/on_screen_stick.h"

namespace game {

using engine::vec2;

void InputManager::Describe(engine::TypeBuilder<InputManager>& type) {
    engine::RegisterEnum<MoveInput>({{"Keyboard", MoveInput::Keyboard}, {"UI_Joystick", MoveInput::UI_Joystick}});
    type.Field("joystick", &InputManager::joystick)
        .Field("joystickDeadZone", &InputManager::joystickDeadZone)
        .Field("currentMoveInput", &InputManager::currentMoveInput)
        .Field("rawKeyboardInput", &InputManager::rawKeyboardInput)
        .Field("keyboardWithStick", &InputManager::keyboardWithStick)
        .Method("SetInput", &InputManager::SetInput)
        .Method("InitializeCam", &InputManager::InitializeCam);
}

void InputManager::OnStart() {
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLoadStart.AddListener(this, &InputManager::InputOff);
        levels->OnLoadEnd.AddListener(this, &InputManager::InputOn);
    }
}

void InputManager::OnDestroy() {
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLoadStart.RemoveListener(this, &InputManager::InputOff);
        levels->OnLoadEnd.RemoveListener(this, &InputManager::InputOn);
    }
    // Cleared only when this object is still the registered one, so a manager that has since taken
    // over Instance stays reachable.
    if (Instance.Get() == this) Instance.Reset();
}

void InputManager::OnCreate() {
    Instance = this;
    // The flag's starting value becomes the first request; without this, a pause and resume would
    // switch on input that was set to start disabled.
    requested = inputEnabled;
    if (!joystick) {
        engine::Log::Error(
            "Joystick is missing! Unless you're using keyboard controls, make sure that the "
            "OnScreenStick is referenced");
        return;
    }
    float deadZone = joystickDeadZone;
    if (!std::isfinite(deadZone) || deadZone < 0 || deadZone > 1) {
        // Out-of-range values go to the nearest end, so 1.4 becomes 1 and -0.2 becomes 0, while
        // NaN or infinity falls back to 0.05. The field itself keeps its value; only the stick
        // gets the corrected one.
        deadZone = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 1.0f) : 0.05f;
        engine::Log::Warning("The joystick dead zone " + std::to_string(joystickDeadZone) +
                             " is outside 0..1; using " + std::to_string(deadZone) + ".");
    }
    joystick->SetDeadZone(deadZone);
}

vec2 InputManager::GetMoveInput() const {
    if (currentMoveInput == MoveInput::UI_Joystick) {
        const OnScreenStick* stick = joystick.Get();
        const vec2 fromStick = stick ? stick->Direction() : vec2(0);
        // An idle stick reads exactly zero because its dead zone zeroes small drags, so the
        // keyboard takes over only when the stick gives nothing. A missing stick counts as idle.
        if (!keyboardWithStick || glm::dot(fromStick, fromStick) > 0) return fromStick;
    }
    return KeyboardInput();
}

vec2 InputManager::KeyboardInput() const {
    if (rawKeyboardInput) {
        const vec2 raw{engine::Input::GetAxisRaw("Horizontal"), engine::Input::GetAxisRaw("Vertical")};
        const float length = glm::length(raw);
        // Scaled to unit length so that diagonals are no faster: (1, 1) becomes about (0.71,
        // 0.71). The length test avoids dividing by zero when no key is held.
        return length > 0.00001f ? raw / length : vec2(0);
    }
    const vec2 smooth{engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
    const float squared = glm::dot(smooth, smooth);
    // Only vectors longer than 1 are shortened, which keeps the gradual ramp of the smoothed axes:
    // (0.3, 0) passes unchanged, while (0.8, 0.8) becomes about (0.71, 0.71).
    return squared > 1 ? smooth / std::sqrt(squared) : smooth;
}

void InputManager::SetInput(bool enabled) {
    requested = enabled;
    if (!paused) Apply(enabled);
}

void InputManager::Apply(bool enabled) {
    inputEnabled = enabled;
    OnScreenStick* stick = joystick.Get();
    if (!stick) return;
    stick->sceneObject.SetActive(enabled);
    // GetMoveInput does not look at inputEnabled, so a drag held at switch-off would go on
    // steering the player if the stick's value were not zeroed here.
    if (!enabled) stick->ResetJoystickInput();
}

void InputManager::InitializeCam(engine::Camera* cam) {
    if (OnScreenStick* stick = joystick.Get()) stick->InitializeCamera(cam);
}

// Input goes off while the game is in the background and comes back as it was: a pause during a
// cutscene must not hand control back to the player on resume.
void InputManager::OnApplicationPause(bool pausing) {
    // A repeated notice of the same state must not run Apply again, since that would reset or
    // reactivate the stick for no change.
    if (pausing == paused) return;
    paused = pausing;
    Apply(pausing ? false : requested);
}

}  // namespace game
