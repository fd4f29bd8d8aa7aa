/*
 * Lets a rotation switch drive other parts of the level through its events. Two of the listeners
 * take the switch's absolute value, limit it to 0 to 1 and place their part between two angles or
 * two points, so they hold no state of their own. The third adds up the changes in value as turns
 * about an axis and, on release, may glide to a nearby preset angle. All three subscribe while
 * enabled and unsubscribe when disabled, and they do nothing while the part they move is missing.
 */
#include "game/devices/rotation_listeners.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/devices/device_motion.h"
#include "game/devices/rotation_switch.h"

namespace game {

using engine::vec3;

void InteractiveCappedRotation::Describe(engine::TypeBuilder<InteractiveCappedRotation>& type) {
    type.Field("rotationSwitch", &InteractiveCappedRotation::rotationSwitch)
        .Field("rotatingTransform", &InteractiveCappedRotation::rotatingTransform)
        .Field("minRotation", &InteractiveCappedRotation::minRotation)
        .Field("maxRotation", &InteractiveCappedRotation::maxRotation)
        .Method("OnValueChanged", &InteractiveCappedRotation::OnValueChanged);
}

void InteractiveCappedRotation::OnEnable() {
    if (RotationSwitch* s = rotationSwitch.Get())
        s->OnValueChanged.AddListener(this, &InteractiveCappedRotation::OnValueChanged);
}

// Removal names the same object and method as OnEnable did, so the two must be changed together.
void InteractiveCappedRotation::OnDisable() {
    if (RotationSwitch* s = rotationSwitch.Get())
        s->OnValueChanged.RemoveListener(this, &InteractiveCappedRotation::OnValueChanged);
}

void InteractiveCappedRotation::OnValueChanged(float value) {
    engine::SceneObject* part = rotatingTransform.Get();
    if (!part) return;
    const float t = devices::Clamp01(value);
    part->transform.SetLocalEulerAngles(minRotation + t * (maxRotation - minRotation));
}

// ---------------------------------------------------------------------------------------------

void InteractivePositionPlatform::Describe(engine::TypeBuilder<InteractivePositionPlatform>& type) {
    type.Field("rotationSwitch", &InteractivePositionPlatform::rotationSwitch)
        .Field("platform", &InteractivePositionPlatform::platform)
        .Field("startTransform", &InteractivePositionPlatform::startTransform)
        .Field("endTransform", &InteractivePositionPlatform::endTransform)
        .Method("OnValueChanged", &InteractivePositionPlatform::OnValueChanged);
}

void InteractivePositionPlatform::OnEnable() {
    if (RotationSwitch* s = rotationSwitch.Get())
        s->OnValueChanged.AddListener(this, &InteractivePositionPlatform::OnValueChanged);
}

void InteractivePositionPlatform::OnDisable() {
    if (RotationSwitch* s = rotationSwitch.Get())
        s->OnValueChanged.RemoveListener(this, &InteractivePositionPlatform::OnValueChanged);
}

// Both end points are read on every change, so one that has been moved counts from the next change
// on. They must not be children of the platform, or they would shift along with it. Between x = 2
// and x = 10, a value of 0.75 puts the platform at x = 8.
void InteractivePositionPlatform::OnValueChanged(float value) {
    engine::SceneObject* moved = platform.Get();
    const engine::SceneObject* from = startTransform.Get();
    const engine::SceneObject* to = endTransform.Get();
    if (!moved || !from || !to) return;
    const float t = devices::Clamp01(value);
    const vec3 a = from->transform.Position();
    moved->transform.SetPosition(a + t * (to->transform.Position() - a));
}

// ---------------------------------------------------------------------------------------------

void InteractiveRotationPlatform::Describe(engine::TypeBuilder<InteractiveRotationPlatform>& type) {
    type.Field("rotationSwitch", &InteractiveRotationPlatform::rotationSwitch)
        .Field("platformTransform", &InteractiveRotationPlatform::platformTransform)
        .Field("rotationVector", &InteractiveRotationPlatform::rotationVector)
        .Field("rotationSpeed", &InteractiveRotationPlatform::rotationSpeed)
        .Field("canSnap", &InteractiveRotationPlatform::canSnap)
        .Field("snappingEulers", &InteractiveRotationPlatform::snappingEulers)
        .Field("snappingThreshold", &InteractiveRotationPlatform::snappingThreshold)
        .Field("snapLerpDuration", &InteractiveRotationPlatform::snapLerpDuration)
        .Method("OnDeltaValueChanged", &InteractiveRotationPlatform::OnDeltaValueChanged)
        .Method("OnRelease", &InteractiveRotationPlatform::OnRelease);
}

void InteractiveRotationPlatform::OnEnable() {
    if (RotationSwitch* s = rotationSwitch.Get()) {
        s->OnDeltaValueChanged.AddListener(this, &InteractiveRotationPlatform::OnDeltaValueChanged);
        s->OnRelease.AddListener(this, &InteractiveRotationPlatform::OnRelease);
    }
}

void InteractiveRotationPlatform::OnDisable() {
    if (RotationSwitch* s = rotationSwitch.Get()) {
        s->OnDeltaValueChanged.RemoveListener(this, &InteractiveRotationPlatform::OnDeltaValueChanged);
        s->OnRelease.RemoveListener(this, &InteractiveRotationPlatform::OnRelease);
    }
}

void InteractiveRotationPlatform::OnDeltaValueChanged(float delta) {
    // The player's turn takes over from a glide still under way; otherwise the routine would
    // overwrite this rotation on its next frame.
    StopRoutine(snapping);
    engine::SceneObject* spun = platformTransform.Get();
    if (!spun) return;
    const float length = glm::length(rotationVector);
    // A zero axis cannot be normalised. Written this way round, the test also catches a length
    // that is not a number.
    if (!(length > 1e-6f)) {
        if (!warnedNoAxis) {
            warnedNoAxis = true;
            engine::Log::Warning("InteractiveRotationPlatform on " + sceneObject.Path() + " has no rotation axis.");
        }
        return;
    }
    const float degrees = rotationSpeed * delta;
    // Each turn builds on the current rotation, so a single infinite or undefined angle would
    // spoil every later one.
    if (!std::isfinite(degrees)) return;
    // Multiplying on the right turns the part about its own axis as it is now oriented, not about
    // its parent's. Dividing by the length leaves the amount to rotationSpeed alone: at a speed of
    // 90, a delta of 0.5 turns 45 degrees, whether the axis is (0, 1, 0) or (0, 2, 0).
    spun->transform.SetLocalRotation(spun->transform.LocalRotation() *
                                     engine::AngleAxis(degrees, rotationVector / length));
}

void InteractiveRotationPlatform::OnRelease() {
    if (!canSnap) return;
    engine::SceneObject* spun = platformTransform.Get();
    if (!spun) return;
    const int target = devices::FindSnap(snappingEulers, spun->transform, snappingThreshold);
    // A negative index means that no preset angle qualifies, and the part stays where it was let
    // go.
    if (target < 0) return;
    StopRoutine(snapping);
    snapping = StartRoutine(Snapping(snappingEulers[static_cast<size_t>(target)]));
}

// Glides from the angles at release to the target, which is passed by value so that the running
// glide keeps its goal. The first step is taken before any wait. From a yaw of 80 to 90 degrees, a
// t of 0.5 gives 85.
engine::Routine InteractiveRotationPlatform::Snapping(vec3 target) {
    engine::SceneObject* spun = platformTransform.Get();
    if (!spun) co_return;
    const double start = engine::Time::Now();
    const vec3 from = spun->transform.LocalEulerAngles();
    for (float t = 0; t < 1;) {
        t = devices::Progress(engine::Time::Now() - start, snapLerpDuration);
        // The part is looked up on each pass, since it may be destroyed while the routine waits
        // for a frame.
        if (engine::SceneObject* s = platformTransform.Get()) s->transform.SetLocalEulerAngles(from + (target - from) * t);
        if (t < 1) co_await engine::NextFrame();
    }
    // Writes the target itself, so that rounding in the blend leaves no small offset.
    if (engine::SceneObject* s = platformTransform.Get()) s->transform.SetLocalEulerAngles(target);
}

}  // namespace game
