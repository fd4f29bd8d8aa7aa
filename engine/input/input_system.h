#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/ui/pointer_source.h"

namespace engine {

struct InputAxisSettings;

// Turns device events into per-frame input state: keys and the primary pointer (left mouse
// button or first touch) held, pressed this frame and released this frame, and the movement
// axes of the project settings.
//
// The runner calls BeginFrame(dt) once per frame, before World::Frame(dt), with the same dt:
// state changes land at the start of the frame, so every component sees the same input for the
// whole frame. Down and up flags hold for exactly that one frame. A release that arrives in the
// same frame as its press waits for the next frame (with what follows on that control), so even the
// shortest tap is seen pressed for one frame and released in the next.
//
// Constructing an InputSystem makes it the one `Input` and the UI read; destroying it restores
// the previous one.
class InputSystem : public PointerSource {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Instance() { return current; }

    // Not owned. Null means no device: nothing is pressed.
    void SetSource(InputSource* source) { this->source = source; }
    InputSource* Source() const { return source; }

    // Applies the events gathered since the last frame and moves the axes by dt game seconds
    // (dt is the frame's unscaled time; the time scale is applied as Time::DeltaTime() will be).
    void BeginFrame(float dt);
    // Lets go of everything at once (focus lost, application paused); up flags fire next frame.
    void ReleaseAll();

    bool GetPointerDown() const { return pointerDown; }
    bool GetPointer() const { return pointerHeld; }
    bool GetPointerUp() const { return pointerUp; }
    vec2 PointerPosition() const { return pointerPosition; }
    PointerState Pointer() const override {
        return {pointerPosition, pointerDown, pointerHeld, pointerUp};
    }

    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    bool GetKeyUp(std::string_view key) const;

    // "Horizontal" and "Vertical" fall back to the arrow keys and WASD when the project settings
    // leave them out. Smoothed toward the keys' target by the axis's sensitivity, back to 0 by its gravity, and
    // snapped to 0 when the opposite key takes over (when the axis snaps). Unknown axes read 0
    // and are reported once.
    float GetAxis(std::string_view axis) const;
    // -1, 0 or 1 from the keys held now.
    float GetAxisRaw(std::string_view axis) const;

private:
    struct KeyState {
        std::string name;
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct AxisState {
        std::string name;
        float value = 0;
        float raw = 0;
        float dead = 0;
    };

    KeyState* FindKey(std::string_view key);
    const KeyState* FindKey(std::string_view key) const;
    KeyState& Key(std::string_view key);
    // False when the event would undo a change made earlier this frame.
    bool Apply(const InputEvent& event);
    void UpdateAxes(float dt);
    void UpdateAxis(const InputAxisSettings& axis, float dt);
    const AxisState* FindAxis(std::string_view axis) const;

    static inline InputSystem* current = nullptr;
    InputSystem* previous = nullptr;
    InputSource* source = nullptr;

    std::vector<InputEvent> incoming;
    std::vector<InputEvent> carried;
    std::vector<std::string> blocked;
    std::vector<KeyState> keys;
    std::vector<AxisState> axes;
    mutable std::vector<std::string> reportedAxes;

    vec2 pointerPosition{0};
    bool pointerHeld = false;
    bool pointerDown = false;
    bool pointerUp = false;
    bool releaseAllPending = false;
};

}  // namespace engine
