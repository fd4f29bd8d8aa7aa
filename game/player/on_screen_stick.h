#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_handler.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace game {

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

// An on-screen touch stick on a screen canvas: a ring (background) with a knob (handle) inside.
// The value grows with the drag up to the ring's radius and is clamped to length 1 beyond it,
// while the knob stops at handleRange radii. This base answers the UI's pointer notifications
// over its own rectangle, which is how the fixed stick works; the floating stick reads the
// pointer itself.
class OnScreenStick : public engine::Component, public engine::PointerHandler {
public:
    static void Describe(engine::TypeBuilder<OnScreenStick>& type);

    float handleRange = 1;  // in ring radii
    float deadZone = 0;     // set by the input manager
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::RectTransform> handle;
    // A touch that starts over a world object on these layers does not start the stick.
    engine::LayerMask ignoreLayers;

    // Run time.
    engine::Ref<engine::RectTransform> baseRect;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Camera> mainCam;
    engine::vec2 input{0};

    float Horizontal() const;
    float Vertical() const;
    engine::vec2 Direction() const { return {Horizontal(), Vertical()}; }

    float HandleRange() const { return handleRange; }
    void SetHandleRange(float value);
    float DeadZone() const { return deadZone; }
    void SetDeadZone(float value);
    AxisOptions GetAxisOptions() const { return axisOptions; }
    void SetAxisOptions(AxisOptions value) { axisOptions = value; }
    bool SnapX() const { return snapX; }
    void SetSnapX(bool value) { snapX = value; }
    bool SnapY() const { return snapY; }
    void SetSnapY(bool value) { snapY = value; }

    // The game camera, handed over by the camera rig.
    void InitializeCamera(engine::Camera* cam);
    // Hides the ring, zeroes the value and centres the knob.
    void ResetJoystickInput();
    // The ring's anchored position that puts its centre under a screen point.
    engine::vec2 ScreenPointToAnchoredPosition(engine::vec2 screenPosition) const;

    void OnDrag(const engine::PointerEventData& data) override;
    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;

protected:
    void OnStart() override;
    // Applies the dead zone and the clamp to length 1.
    virtual void HandleInput(float magnitude, engine::vec2 normalised, engine::vec2 radius,
                             engine::Camera* cam);
    // One drag step for pointer p against the ring centre `centre` (both screen pixels).
    void DragFrom(engine::vec2 centre, engine::vec2 p);
    // Whether the ring and knob are there to drive; logs the authoring fault once.
    bool HasParts() const;

private:
    float SnapFloat(float value, AxisOptions snapAxis) const;
    mutable bool reportedParts = false;
};

}  // namespace game
