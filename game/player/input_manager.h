#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace game {

class OnScreenStick;

enum class MoveInput { Keyboard = 0, UI_Joystick = 1 };

// Turns the player's intent into one move vector per frame (x = right, y = forward, length at
// most 1), from the touch stick or the keyboard's movement axes, and owns the switch that turns
// player input off during loads, cutscenes, cannons and menus. Lives on the global manager
// object for the whole run. The switch drives the stick only; the keyboard is always read.
class InputManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InputManager>& type);
    static inline engine::Ref<InputManager> Instance;

    engine::Ref<OnScreenStick> joystick;
    float joystickDeadZone = 0.05f;  // fraction of the ring's radius, copied into the stick
    MoveInput currentMoveInput = MoveInput::Keyboard;
    bool rawKeyboardInput = true;
    // Desktop play: while the stick is idle, the keyboard's axes move the player too.
    bool keyboardWithStick = false;
    bool inputEnabled = true;

    engine::vec2 GetMoveInput() const;
    // The last caller wins. While the application is paused the request is kept and applied
    // when it resumes.
    void SetInput(bool enabled);
    bool InputEnabled() const { return inputEnabled; }
    void InitializeCam(engine::Camera* cam);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void Apply(bool enabled);
    engine::vec2 KeyboardInput() const;
    void InputOff() { SetInput(false); }
    void InputOn() { SetInput(true); }

    bool paused = false;
    bool requested = true;  // the state callers asked for, restored on resume
};

}  // namespace game
