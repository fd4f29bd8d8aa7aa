/*
 * Turns pointer positions into a stick vector and places the knob to match. A press or drag goes
 * through DragFrom, which measures the pointer against the ring's centre, drops a disabled axis,
 * lets HandleInput apply its limits and then moves the knob. The result stays in the shared input
 * field until the next drag, release or reset. Readers get it through Horizontal and Vertical,
 * which may snap it to whole steps without changing the stored value.
 */
#include "game/player/on_screen_stick.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace game {

using engine::vec2;

void OnScreenStick::Describe(engine::TypeBuilder<OnScreenStick>& type) {
    engine::RegisterEnum<AxisOptions>(
        {{"Both", AxisOptions::Both}, {"Horizontal", AxisOptions::Horizontal}, {"Vertical", AxisOptions::Vertical}});
    type.Field("handleRange", &OnScreenStick::handleRange)
        .Field("deadZone", &OnScreenStick::deadZone)
        .Field("axisOptions", &OnScreenStick::axisOptions)
        .Field("snapX", &OnScreenStick::snapX)
        .Field("snapY", &OnScreenStick::snapY)
        .Field("background", &OnScreenStick::background)
        .Field("handle", &OnScreenStick::handle)
        .Field("ignoreLayers", &OnScreenStick::ignoreLayers)
        .Method("ResetJoystickInput", &OnScreenStick::ResetJoystickInput)
        .Method("InitializeCamera", &OnScreenStick::InitializeCamera);
}

void OnScreenStick::SetHandleRange(float value) { handleRange = std::abs(value); }

void OnScreenStick::SetDeadZone(float value) { deadZone = std::abs(value); }

void OnScreenStick::InitializeCamera(engine::Camera* cam) { mainCam = cam; }

// Called on every drag, so the reportedParts flag keeps a badly set up stick from filling the log.
// It is mutable because this check is const.
bool OnScreenStick::HasParts() const {
    if (background && handle) return true;
    if (!reportedParts) {
        reportedParts = true;
        engine::Log::Error("The joystick " + sceneObject.Path() +
                           " needs its background and handle set; it gives no input.");
    }
    return false;
}

void OnScreenStick::OnStart() {
    // The fields are also exposed through Describe and can be set without the setters, so the sign
    // is removed again here.
    handleRange = std::abs(handleRange);
    deadZone = std::abs(deadZone);
    baseRect = sceneObject.GetComponent<engine::RectTransform>();
    // Without a canvas the stick still works; DragFrom then takes a scale of 1.
    canvas = sceneObject.GetComponentInParent<engine::Canvas>();
    if (!canvas) engine::Log::Error("The Joystick is not placed inside a canvas");
    if (!HasParts()) return;
    // Centre pivots and anchors make an anchoredPosition of zero mean the middle of the ring,
    // which DragFrom and the resets rely on.
    background->pivot = vec2(0.5f);
    handle->anchorMin = handle->anchorMax = handle->pivot = vec2(0.5f);
    handle->anchoredPosition = vec2(0);
}

float OnScreenStick::Horizontal() const { return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x; }

float OnScreenStick::Vertical() const { return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y; }

// Turns one axis into -1, 0 or 1. With a single axis enabled, any nonzero value becomes its sign.
// With both enabled, the drag's angle from straight up decides whether an axis counts: input (0.2,
// 0.9) lies about 12.5 degrees from up, so the horizontal axis gives 0 and the vertical one gives
// 1.
float OnScreenStick::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0) return value;
    const float sign = value > 0 ? 1.0f : -1.0f;
    if (axisOptions != AxisOptions::Both) return sign;
    const float angle = glm::length(input) > 0 ? engine::Angle(engine::vec3(input, 0), engine::axis::Up) : 0.0f;
    // Within 22.5 degrees of straight up or down the drag counts as purely vertical.
    if (snapAxis == AxisOptions::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    // Within 22.5 degrees of level, to either side, the drag counts as purely horizontal.
    if (snapAxis == AxisOptions::Vertical) return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
    return value;
}

void OnScreenStick::ResetJoystickInput() {
    input = vec2(0);
    if (background) background->sceneObject.SetActive(false);
    if (handle) handle->anchoredPosition = vec2(0);
}

vec2 OnScreenStick::ScreenPointToAnchoredPosition(vec2 screenPosition) const {
    if (!background) return vec2(0);
    // The ring's anchored position is measured in its parent's rectangle.
    const engine::SceneObject* parent = background->sceneObject.Parent();
    const engine::RectTransform* space = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    // A ring whose parent has no rectangle is measured in the stick's own one, which is known only
    // after OnStart.
    if (!space) space = baseRect.Get();
    vec2 local{0};
    if (!space || !space->ScreenPointToLocalPoint(screenPosition, local)) return vec2(0);
    return background->AnchoredPositionFor(local);
}

void OnScreenStick::DragFrom(vec2 centre, vec2 p) {
    if (!HasParts()) return;
    const vec2 radius = background->Size() * 0.5f;
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // The radius is in canvas units and the pointer in screen pixels. With a radius of 100 and a
    // scale of 2, the reach is 200 pixels, so a 100 pixel drag reads as 0.5.
    const vec2 reach = radius * scale;
    // A ring without size gives no direction to measure.
    input = reach.x > 0 && reach.y > 0 ? (p - centre) / reach : vec2(0);
    // The disabled axis is removed before the length is taken, so movement along it can neither
    // pass the dead zone nor cause clamping.
    if (axisOptions == AxisOptions::Horizontal) input.y = 0;
    else if (axisOptions == AxisOptions::Vertical) input.x = 0;
    const float magnitude = glm::length(input);
    const vec2 normalised = magnitude > 0.00001f ? input / magnitude : vec2(0);
    HandleInput(magnitude, normalised, radius, mainCam.Get());
    // Placed after HandleInput so the knob shows the final value: centred inside the dead zone and
    // held at handleRange radii at full deflection.
    handle->anchoredPosition = input * radius * handleRange;
}

void OnScreenStick::HandleInput(float magnitude, vec2 normalised, vec2, engine::Camera*) {
    // Values just above the dead zone are not rescaled: with 0.05, a length of 0.04 gives zero and
    // 0.06 stays 0.06.
    if (magnitude <= deadZone) input = vec2(0);
    else if (magnitude > 1) input = normalised;
}

// A press is handled as a drag, so touching the ring off centre gives a direction at once, before
// the finger moves.
void OnScreenStick::OnPointerDown(const engine::PointerEventData& data) { OnDrag(data); }

void OnScreenStick::OnDrag(const engine::PointerEventData& data) {
    if (!HasParts()) return;
    DragFrom(background->ScreenPosition(), data.position);
}

// Unlike ResetJoystickInput, a release leaves the ring visible.
void OnScreenStick::OnPointerUp(const engine::PointerEventData&) {
    input = vec2(0);
    if (handle) handle->anchoredPosition = vec2(0);
}

}  // namespace game
