/*
 * Measures each frame how far the handle has turned and makes a value, turn events and a release
 * event from it. Trigger volumes keep two counts that decide whether a turn adds to the value,
 * takes from it or leaves it alone and, on a capped switch, whether the body may move. OnUpdate
 * measures, then freezes or frees the body, then counts and reports; once the handle is still, it
 * starts a delayed check that announces the release and may ease this object into a snap pose.
 */
#include "game/devices/rotation_switch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/common/custom_trigger.h"
#include "game/common/ostrig_utilities.h"
#include "game/devices/device_motion.h"

namespace game {

using engine::vec3;

void RotationSwitch::Describe(engine::TypeBuilder<RotationSwitch>& type) {
    type.Event("OnValueChanged", &RotationSwitch::OnValueChanged)
        .Event("OnDeltaValueChanged", &RotationSwitch::OnDeltaValueChanged)
        .Event("OnRelease", &RotationSwitch::OnRelease)
        .Field("capped", &RotationSwitch::capped)
        .Field("minValue", &RotationSwitch::minValue)
        .Field("maxValue", &RotationSwitch::maxValue)
        .Field("releaseCheckDelay", &RotationSwitch::releaseCheckDelay)
        .Field("pushingSwitch", &RotationSwitch::pushingSwitch)
        .Field("rb", &RotationSwitch::rb)
        .Field("positiveTriggers", &RotationSwitch::positiveTriggers)
        .Field("negativeTriggers", &RotationSwitch::negativeTriggers)
        .Field("canSnap", &RotationSwitch::canSnap)
        .Field("snappingEulers", &RotationSwitch::snappingEulers)
        .Field("snappingThreshold", &RotationSwitch::snappingThreshold)
        .Field("snapLerpDuration", &RotationSwitch::snapLerpDuration)
        .Method("SetCurValue", &RotationSwitch::SetCurValue);
}

engine::RigidBody* RotationSwitch::GetRb() const { return rb.Get(); }

engine::Transform* RotationSwitch::GetRotationHandle() const {
    engine::SceneObject* handle = pushingSwitch.Get();
    return handle ? &handle->transform : nullptr;
}

vec3 RotationSwitch::HandleForward() const {
    const engine::Transform* handle = GetRotationHandle();
    return handle ? handle->Forward() : transform.Forward();
}

// With limits of 0 and 720, a value of 180 gives 0.25 and 900 gives 1.25, so listeners have to
// hold the ends themselves.
float RotationSwitch::GetSwitchValue() const {
    // An empty range has no inside: the value is either short of it or past it.
    if (maxValue == minValue) return curValue >= maxValue ? 1.0f : 0.0f;
    return OstrigUtilities::Remap(curValue, minValue, maxValue, 0, 1);
}

void RotationSwitch::OnEnable() {
    for (const auto& t : positiveTriggers)
        if (CustomTrigger* trigger = t.Get()) {
            trigger->OnEnter.AddListener(this, &RotationSwitch::OnPositiveEnter);
            trigger->OnExit.AddListener(this, &RotationSwitch::OnPositiveExit);
        }
    for (const auto& t : negativeTriggers)
        if (CustomTrigger* trigger = t.Get()) {
            trigger->OnEnter.AddListener(this, &RotationSwitch::OnNegativeEnter);
            trigger->OnExit.AddListener(this, &RotationSwitch::OnNegativeExit);
        }
}

void RotationSwitch::OnDisable() {
    for (const auto& t : positiveTriggers)
        if (CustomTrigger* trigger = t.Get()) {
            trigger->OnEnter.RemoveListener(this, &RotationSwitch::OnPositiveEnter);
            trigger->OnExit.RemoveListener(this, &RotationSwitch::OnPositiveExit);
        }
    for (const auto& t : negativeTriggers)
        if (CustomTrigger* trigger = t.Get()) {
            trigger->OnEnter.RemoveListener(this, &RotationSwitch::OnNegativeEnter);
            trigger->OnExit.RemoveListener(this, &RotationSwitch::OnNegativeExit);
        }
    // Exits are no longer heard from here on, so a count kept across the pause could hold a
    // direction with no one in the volume.
    positiveCount = negativeCount = 0;
    // A routine cut short by switching off must not leave the switch waiting or frozen.
    StopRoutine(releaseCheck);
    checkingPushState = false;
    if (IsRunning(snapping)) {
        StopRoutine(snapping);
        if (engine::RigidBody* body = rb.Get()) body->SetKinematic(false);
    }
}

void RotationSwitch::OnPositiveEnter(engine::Collider*) { ++positiveCount; }
void RotationSwitch::OnPositiveExit(engine::Collider*) { positiveCount = positiveCount > 0 ? positiveCount - 1 : 0; }
void RotationSwitch::OnNegativeEnter(engine::Collider*) { ++negativeCount; }
void RotationSwitch::OnNegativeExit(engine::Collider*) { negativeCount = negativeCount > 0 ? negativeCount - 1 : 0; }

void RotationSwitch::OnStart() {
    pushing = false;
    released = true;
    // Without this the first frame would be measured against the default forward and could report
    // a turn nobody made.
    prevForward = HandleForward();
    deltaAngle = prevDeltaAngle = 0;
    curValue = 0;
    if (maxValue == minValue && !warnedEmptyRange) {
        warnedEmptyRange = true;
        engine::Log::Warning("RotationSwitch on " + sceneObject.Path() + " has the same min and max value (" +
                             std::to_string(minValue) + "): its value only reads 0 or 1.");
    }
}

// A kinematic body is a frozen one. When capped, standing in one kind of volume blocks just the
// limit ahead: at 720 of 720 a positive volume freezes the handle, while a negative one leaves it
// free to turn back. In no volume it is frozen, and in both, either limit freezes it.
void RotationSwitch::UpdateFreezing() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    const bool positive = InPositiveTrigger();
    const bool negative = InNegativeTrigger();
    if (capped) {
        bool freeze;
        if (!positive && !negative) freeze = true;
        else if (positive && !negative) freeze = curValue >= maxValue;
        else if (negative && !positive) freeze = curValue <= minValue;
        else freeze = curValue >= maxValue || curValue <= minValue;
        if (body->IsKinematic() != freeze) body->SetKinematic(freeze);
    } else if (body->IsKinematic() && (positive || negative)) {
        body->SetKinematic(false);
    }
}

void RotationSwitch::OnUpdate() {
    const vec3 current = HandleForward();
    const vec3 up = engine::axis::Up;
    // Measured from the handle's forward now to last frame's: the size of the turn, signed by
    // which way round it went.
    const float squared = glm::dot(current, current) * glm::dot(prevForward, prevForward);
    if (squared < 1e-15f) {
        deltaAngle = 0;
    } else {
        const float cosine = glm::dot(current, prevForward) / std::sqrt(squared);
        // Rounding can push the cosine just past 1, where acos would give NaN.
        const float size = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
        // With up along +y, a forward going from +z to +x gives a cross product along -y, so the
        // turn reads -90.
        deltaAngle = glm::dot(up, glm::cross(current, prevForward)) < 0 ? -size : size;
    }

    UpdateFreezing();

    // The previous turn is tested too, so listeners get a closing call with a delta of 0: turns of
    // 3, 0, 0 report twice, and the third frame begins the release check.
    if (prevDeltaAngle != 0 || deltaAngle != 0) {
        pushing = true;
        released = false;
        // The volume sets the direction and the handle gives just the size, so the sign of the
        // turn has no effect on the value; a positive volume wins if both are occupied. In
        // neither, the value stays but the events still go out.
        if (InPositiveTrigger()) curValue += std::abs(deltaAngle);
        else if (InNegativeTrigger()) curValue -= std::abs(deltaAngle);
        OnDeltaValueChanged.Invoke(deltaAngle);
        OnValueChanged.Invoke(GetSwitchValue());
    } else {
        pushing = false;
        if (!checkingPushState && !released) releaseCheck = StartRoutine(CheckingPushState());
    }

    prevDeltaAngle = deltaAngle;
    prevForward = current;
}

engine::Routine RotationSwitch::CheckingPushState() {
    checkingPushState = true;
    co_await OstrigUtilities::GetWaitForSeconds(releaseCheckDelay);
    // If the handle is turning again when the delay ends there is no release, and a later still
    // frame starts a new check.
    if (!pushing && !released) {
        released = true;
        if (canSnap) {
            const int target = devices::FindSnap(snappingEulers, transform, snappingThreshold);
            if (target >= 0) {
                StopRoutine(snapping);
                snapping = StartRoutine(Snapping(snappingEulers[static_cast<size_t>(target)]));
            }
        }
        OnRelease.Invoke();
    }
    checkingPushState = false;
}

// The target is taken by value because a reference into snappingEulers could dangle across the
// waits. Each pose comes from the elapsed time and the starting pose, not from the last pose, so
// errors do not build up. The last step does not wait, so the exact target is set and the body
// freed in that same frame.
engine::Routine RotationSwitch::Snapping(vec3 target) {
    if (engine::RigidBody* body = rb.Get()) body->SetKinematic(true);
    const double start = engine::Time::Now();
    const vec3 from = transform.LocalEulerAngles();
    for (float t = 0; t < 1;) {
        t = devices::Progress(engine::Time::Now() - start, snapLerpDuration);
        transform.SetLocalEulerAngles(from + (target - from) * t);
        if (t < 1) co_await engine::NextFrame();
    }
    transform.SetLocalEulerAngles(target);
    if (engine::RigidBody* body = rb.Get()) body->SetKinematic(false);
}

}  // namespace game
