/*
 * Bends a deformer toward a target while attracted and eases it back to zero after release.
 * Attract stores the target and settings and raises `attracted`, after which OnUpdate moves the
 * bend angle and direction each frame. Release hands the deformer to the ResettingBend routine,
 * and Attract stops that routine first, so the two do not compete for the same bend. The base
 * class does this work; the subclasses vary the measuring point, the choice of deformer and what
 * happens on disabling.
 */
#include "game/vacuum/attractable.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

using engine::vec3;

// The members belong to the base while the builder is for T, so the field types are spelled out.
// The cast picks the Attract without arguments from the two overloads.
template <class T>
void AttractableBase::DescribeCommon(engine::TypeBuilder<T>& type) {
    using Base = AttractableBase;
    type.template Field<engine::Ref<engine::BendDeformer>>("bendableObject", &Base::bendableObject)
        .template Field<engine::Ref<engine::SceneObject>>("lookPivot", &Base::lookPivot)
        .template Field<float>("maxAngle", &Base::maxAngle)
        .template Field<float>("resetBendDuration", &Base::resetBendDuration)
        .template Field<EasingType>("resetBendMotion", &Base::resetBendMotion)
        .template Field<float>("angleLerpSpeed", &Base::angleLerpSpeed)
        .template Field<float>("minDistance", &Base::minDistance)
        .template Field<engine::Ref<engine::SceneObject>>("target", &Base::target)
        .Method("Attract", static_cast<void (Base::*)()>(&Base::Attract))
        .Method("Release", &Base::Release)
        .Method("ResetAttraction", &Base::ResetAttraction);
}

void Attractable::Describe(engine::TypeBuilder<Attractable>& type) {
    DescribeCommon(type);
    type.Event("OnAttractableDisabled", &Attractable::OnAttractableDisabled);
}

void AttractableChain::Describe(engine::TypeBuilder<AttractableChain>& type) {
    DescribeCommon(type);
    type.Field("bendables", &AttractableChain::bendables);
}

void AttractableBase::OnStart() {
    if (!bendableObject)
        engine::Log::Warning(std::string(TypeName()) + " on " + sceneObject.Path() +
                             " has no bend deformer to drive.");
}

void AttractableChain::OnStart() {
    // The first entry replaces a bendableObject set by hand, and must do so before the base checks
    // for a missing deformer.
    if (!bendables.empty() && bendables.front()) bendableObject = bendables.front();
    AttractableBase::OnStart();
}

vec3 AttractableBase::MeasuringPoint() const {
    if (engine::BendDeformer* d = bendableObject.Get()) return d->transform.Position();
    return transform.Position();
}

vec3 AttractableChain::MeasuringPoint() const { return transform.Position(); }

vec3 AttractableBase::RestDirection() const {
    if (engine::SceneObject* pivot = lookPivot.Get()) return pivot->transform.Forward();
    if (engine::BendDeformer* d = bendableObject.Get()) return d->transform.Up();
    return transform.Up();
}

vec3 AttractableBase::PivotPosition() const {
    if (engine::SceneObject* pivot = lookPivot.Get()) return pivot->transform.Position();
    return MeasuringPoint();
}

// Measures the signed angle about the up axis from the deformer's forward to the target's level
// direction and adds 90 degrees, so a target straight ahead gives 90. On false `direction` is left
// untouched, which ResettingBend relies on.
bool AttractableBase::DirectionToTarget(float& direction) const {
    engine::SceneObject* t = target.Get();
    engine::BendDeformer* d = bendableObject.Get();
    if (!t || !d) return false;
    const vec3 origin = MeasuringPoint();
    vec3 level = t->transform.Position();
    level.y = origin.y;
    const vec3 toLevel = level - origin;
    const float length = glm::length(toLevel);
    // A target straight above or below has no level direction, and dividing by a zero length would
    // give NaN.
    if (length < 1e-6f) return false;
    direction = engine::SignedAngle(d->transform.Forward(), toLevel / length, engine::axis::Up) + 90.0f;
    return true;
}

void AttractableBase::Attract(engine::SceneObject* attractTo, float lerpSpeed, float stopDistance) {
    // A spring-back still running would overwrite the bend that OnUpdate sets. Once stopped it
    // cannot clear its own flag, so `resettingBend` is cleared below.
    StopRoutine(resetting);
    target = attractTo;
    angleLerpSpeed = lerpSpeed;
    minDistance = stopDistance;
    resettingBend = false;
    attracted = true;
}

void AttractableBase::Attract() { Attract(target.Get(), angleLerpSpeed, minDistance); }

void AttractableBase::Release() {
    attracted = false;
    // A second Release lets the running spring-back finish instead of starting it over from a
    // half-way bend.
    if (resettingBend) return;
    StopRoutine(resetting);
    resetting = StartRoutine(ResettingBend());
}

void AttractableBase::OnUpdate() {
    if (!attracted) return;
    engine::SceneObject* t = target.Get();
    engine::BendDeformer* d = bendableObject.Get();
    if (!t || !d) return;
    if (!lookPivot && !warnedNoPivot) {
        warnedNoPivot = true;
        engine::Log::Warning(std::string(TypeName()) + " on " + sceneObject.Path() +
                             " has no look pivot; the deformer's up is its rest direction.");
    }
    const vec3 origin = MeasuringPoint();
    const vec3 targetPosition = t->transform.Position();
    const vec3 level{targetPosition.x, origin.y, targetPosition.z};

    const vec3 rest = RestDirection();
    const vec3 toTarget = targetPosition - PivotPosition();
    // A vector of almost no length has no usable angle; 0 makes the bend step below be skipped.
    const float angle = glm::length(rest) < 1e-6f || glm::length(toTarget) < 1e-6f
                            ? 0.0f
                            : engine::Angle(rest, toTarget);
    // With a maxAngle of 65, a target 90 degrees off the rest direction asks for a bend of 65.
    const float wanted = std::min(angle, maxAngle);
    // Straight below the nozzle, or close enough to it, the plant holds its bend.
    if (wanted > 0.1f && glm::length(origin - level) > minDistance) {
        // The share of the remaining gap closed in this frame. A speed of 5 and a frame of 0.02
        // seconds give 0.1, so a bend of 20 with 60 wanted becomes 24. The upper limit keeps a
        // long frame from overshooting.
        const float rate = std::clamp(angleLerpSpeed * engine::Time::DeltaTime(), 0.0f, 1.0f);
        d->SetBendAngle(d->GetBendAngle() + (wanted - d->GetBendAngle()) * rate);
    }
    // The direction goes on following the target even while the angle is held.
    float direction = 0;
    if (DirectionToTarget(direction)) d->SetBendDirection(direction);
}

engine::Routine AttractableBase::ResettingBend() {
    resettingBend = true;
    engine::BendDeformer* d = bendableObject.Get();
    if (!d) {
        resettingBend = false;
        co_return;
    }
    // Each step is computed from these starting values rather than from the last bend, so the
    // course follows elapsed time and not the frame count. From 40 degrees, an eased value of 0.25
    // gives 30.
    const float startAngle = d->GetBendAngle();
    const float startDirection = d->GetBendDirection();
    float finalDirection = startDirection;
    // Read once, so a target that moves on does not steer the spring-back. If it fails, the
    // starting direction stays and just the angle changes.
    DirectionToTarget(finalDirection);
    const double start = engine::Time::Now();
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::Now() - start);
        // Tested before the division, so a duration of zero or less goes straight to the final
        // bend.
        if (elapsed >= resetBendDuration) break;
        const float e = resetBendMotion.Evaluate(elapsed / resetBendDuration);
        d->SetBendAngle(startAngle * (1.0f - e));
        d->SetBendDirection(startDirection + e * (finalDirection - startDirection));
        co_await engine::NextFrame();
        // The deformer may have gone during the wait, so the pointer is fetched anew after each
        // frame.
        d = bendableObject.Get();
        if (!d) {
            resettingBend = false;
            co_return;
        }
    }
    // The loop ends without evaluating the easing at its end, so the exact final values are set
    // here.
    d->SetBendAngle(0.0f);
    d->SetBendDirection(finalDirection);
    resettingBend = false;
}

void AttractableBase::CopyAttractableAttributes(AttractableBase* other) {
    engine::BendDeformer* mine = bendableObject.Get();
    engine::BendDeformer* theirs = other ? other->bendableObject.Get() : nullptr;
    // Only the pose is carried over. Target, settings and `attracted` are not, so the receiver
    // needs its own Attract to go on bending.
    if (!mine || !theirs) return;
    mine->SetBendAngle(theirs->GetBendAngle());
    mine->SetBendDirection(theirs->GetBendDirection());
}

// Clears the pose alone: `attracted` and a running spring-back stay as they are and may write the
// bend again.
void AttractableBase::ResetAttraction() {
    if (engine::BendDeformer* d = bendableObject.Get()) {
        d->SetBendAngle(0.0f);
        d->SetBendDirection(0.0f);
    }
}

void AttractableBase::OnDisable() {
    // Only deactivation ends routines by itself; a disabled component stops springing back too.
    StopRoutine(resetting);
    resettingBend = false;
    attracted = false;
}

void Attractable::OnDisable() {
    // Listeners are told while `attracted` and `resettingBend` still hold their values, and are
    // dropped last. A subscription thus lasts for one disabling and has to be made again
    // afterwards.
    OnAttractableDisabled.Invoke(this);
    AttractableBase::OnDisable();
    OnAttractableDisabled.RemoveAllListeners();
}

}  // namespace game
