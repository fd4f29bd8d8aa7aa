/*
 * Works out a virtual camera's position, rotation and lens, at most once a frame unless damping is
 * reset. UpdateState places the body first, aims from that new position, then checks the lens.
 * Follow, dolly and look-at share one scheme: they remember the last desired point and the damped
 * point, and DampGap shrinks the distance between the two. While hasState is false that memory is
 * not used and the next evaluation snaps to its targets. Warps reported between evaluations wait
 * in the camera until UpdateState has used them.
 */
#include "engine/vcam/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/dolly_track.h"

namespace engine {

namespace {

// Shared by all virtual cameras and raised before use, so the first order given out is 1 and a
// higher number means more recent.
uint64_t nextActivation = 0;

// ln(100): damping seconds are the time to close all but 1% of a gap.
constexpr float kGapRate = 4.60517019f;

// The gap between where the camera should be and where it is, one frame later. The camera
// closes the gap at a rate proportional to it while the desired point moves by `move` at a steady
// speed over the frame; solving that exactly keeps the result the same at any frame rate.
float DampGap(float gap, float move, float damping, float dt) {
    // Rigid following leaves no gap; returning here also avoids dividing by zero.
    if (damping <= 0.0f) return 0.0f;
    // No time to close anything, so the whole move is added to the gap.
    if (dt <= 0.0f) return gap + move;
    const float x = kGapRate * dt / damping;
    const float keep = std::exp(-x);
    // The share of this frame's move still open at its end. With damping 1 and dt 1, x is 4.605,
    // `keep` is 0.01 and `carry` is 0.99 / 4.605, about 0.215. expm1 keeps precision for small x,
    // and near zero the first terms of the series replace a division of two tiny numbers.
    const float carry = x > 1e-5f ? -std::expm1(-x) / x : 1.0f - 0.5f * x;
    return gap * keep + move * carry;
}

vec3 DampGap(vec3 gap, vec3 move, vec3 damping, float dt) {
    return {DampGap(gap.x, move.x, damping.x, dt), DampGap(gap.y, move.y, damping.y, dt),
            DampGap(gap.z, move.z, damping.z, dt)};
}

bool Finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Lens::Describe(TypeBuilder<Lens>& type) {
    type.Field("fieldOfView", &Lens::fieldOfView)
        .Field("nearClip", &Lens::nearClip)
        .Field("farClip", &Lens::farClip);
}

Lens Lens::Lerp(const Lens& a, const Lens& b, float t) {
    return {LerpUnclamped(a.fieldOfView, b.fieldOfView, t), LerpUnclamped(a.nearClip, b.nearClip, t),
            LerpUnclamped(a.farClip, b.farClip, t)};
}

// Rotation goes along the arc by slerp, while position moves in a straight line. The position
// formula does not clamp `t`.
CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    return {a.position + (b.position - a.position) * t, glm::slerp(a.rotation, b.rotation, t),
            Lens::Lerp(a.lens, b.lens, t)};
}

void FollowBody::Describe(TypeBuilder<FollowBody>& type) {
    type.Field("offset", &FollowBody::offset)
        .Field("space", &FollowBody::space)
        .Field("damping", &FollowBody::damping);
}

void DollyBody::Describe(TypeBuilder<DollyBody>& type) {
    type.Field("track", &DollyBody::track)
        .Field("pathPosition", &DollyBody::pathPosition)
        .Field("units", &DollyBody::units)
        .Field("autoDolly", &DollyBody::autoDolly)
        .Field("damping", &DollyBody::damping);
}

void AimSettings::Describe(TypeBuilder<AimSettings>& type) {
    type.Field("offset", &AimSettings::offset).Field("damping", &AimSettings::damping);
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& type) {
    RegisterEnum<CameraBody>({{"Fixed", CameraBody::Fixed},
                              {"Follow", CameraBody::Follow},
                              {"TrackedDolly", CameraBody::TrackedDolly}});
    RegisterEnum<CameraAim>({{"None", CameraAim::None},
                             {"LookAt", CameraAim::LookAt},
                             {"SameAsFollowTarget", CameraAim::SameAsFollowTarget}});
    RegisterEnum<FollowSpace>(
        {{"World", FollowSpace::World}, {"TargetLocal", FollowSpace::TargetLocal}});
    RegisterEnum<DollyUnits>(
        {{"Normalised", DollyUnits::Normalised}, {"Distance", DollyUnits::Distance}});
    // `priority` is private; it can be named here because Describe is a member of the class.
    type.Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("body", &VirtualCamera::body)
        .Field("followBody", &VirtualCamera::followBody)
        .Field("trackedDolly", &VirtualCamera::trackedDolly)
        .Field("aim", &VirtualCamera::aim)
        .Field("aimSettings", &VirtualCamera::aimSettings)
        .Field("lens", &VirtualCamera::lens)
        .Method("SetPriority", &VirtualCamera::SetPriority)
        .Method("ResetDamping", &VirtualCamera::ResetDamping);
}

// Setting the same value again returns early, so it does not move the camera ahead of others with
// equal priority.
void VirtualCamera::SetPriority(int value) {
    if (value == priority) return;
    priority = value;
    activationOrder = ++nextActivation;
}

// Clearing hasState makes a re-enabled camera start at its targets rather than glide from where it
// was when disabled. Warps noted in the meantime are dropped, and the new order is in place before
// the camera is added to the system.
void VirtualCamera::OnEnable() {
    activationOrder = ++nextActivation;
    hasState = false;
    followWarped = false;
    followWarp = lookAtWarp = vec3(0);
    CameraBrainSystem::For(GetWorld()).AddCamera(this);
}

void VirtualCamera::OnDisable() { CameraBrainSystem::For(GetWorld()).RemoveCamera(this); }

void VirtualCamera::OnTargetObjectWarped(Ref<SceneObject> target, vec3 delta) {
    SceneObject* t = target.Get();
    if (!t) return;
    if (!Finite(delta)) {
        Log::Warning("Virtual camera '" + sceneObject.Path() +
                     "' was told its target jumped by a distance that is not a number; ignored.");
        return;
    }
    // Both tests run, since one object may be the follow and the look-at target. Several warps
    // before an evaluation add up. The flag is kept apart from the sum because jumps of +5 and -5
    // cancel to zero, yet the dolly must still see that a warp happened.
    if (t == follow.Get()) {
        followWarp += delta;
        followWarped = true;
    }
    if (t == lookAt.Get()) lookAtWarp += delta;
}

// Each fault is one bit in `warned`, so a camera logs it once instead of every frame. Messages
// that share a bit also share that single warning: after one about a missing follow target, the
// others stay silent.
void VirtualCamera::Warn(Fault fault, const char* what) {
    if (warned & fault) return;
    warned |= fault;
    Log::Warning("Virtual camera '" + sceneObject.Path() + "' " + what);
}

float VirtualCamera::CheckedDamping(float seconds) {
    if (seconds >= 0.0f && std::isfinite(seconds)) return seconds;
    Warn(kBadDamping, "has a damping time below zero or not a number; it follows rigidly.");
    return 0.0f;
}

Lens VirtualCamera::CheckedLens() {
    Lens l = lens;
    const bool fovOk = l.fieldOfView >= 1.0f && l.fieldOfView <= 179.0f;
    const bool nearOk = l.nearClip > 0.0f && std::isfinite(l.nearClip);
    // An unusable near plane cannot serve as the lower limit, so far is then compared with 0.
    const bool farOk = std::isfinite(l.farClip) && l.farClip > (nearOk ? l.nearClip : 0.0f);
    if (fovOk && nearOk && farOk) return l;
    Warn(kBadLens, "has an unusable lens (field of view 1..179 degrees, 0 < near < far); using "
                   "the default values for the bad parts.");
    const Lens fallback;
    if (!fovOk) l.fieldOfView = fallback.fieldOfView;
    if (!nearOk) l.nearClip = fallback.nearClip;
    // Tested again because near may have just been replaced. A bad near with far 0.05 passes the
    // first far test, but near is now 0.1, so far becomes 1000. With near 500 and far 100, the
    // tenfold rule gives 5000, which keeps far beyond near.
    if (!(std::isfinite(l.farClip) && l.farClip > l.nearClip))
        l.farClip = std::max(fallback.farClip, l.nearClip * 10.0f);
    return l;
}

// Follow and TrackedDolly both keep their memory in bodyDesired and bodyPosition. The fallbacks to
// the object's own position return without touching it.
vec3 VirtualCamera::BodyPosition(float dt, bool snap) {
    switch (body) {
        case CameraBody::Fixed:
            return transform.Position();
        case CameraBody::Follow: {
            SceneObject* target = follow.Get();
            if (!target) {
                Warn(kNoFollowTarget, "follows nothing; it stays at its own position.");
                return transform.Position();
            }
            const quat axes = followBody.space == FollowSpace::TargetLocal
                                  ? target->transform.Rotation()
                                  : kIdentityRotation;
            const vec3 desired = target->transform.Position() + axes * followBody.offset;
            vec3 position = desired;
            if (!snap) {
                // A warp moves the memory along with the target, so the jump itself has no lag.
                bodyDesired += followWarp;
                // Shifting both points leaves their gap as it was and takes the jump out of
                // `desired - bodyDesired`.
                bodyPosition += followWarp;
                const quat toAxes = glm::inverse(axes);
                const vec3 damping{CheckedDamping(followBody.damping.x),
                                   CheckedDamping(followBody.damping.y),
                                   CheckedDamping(followBody.damping.z)};
                // The gap is turned into the follow axes so that each damping value acts on its
                // own axis, then turned back. On one axis with damping 1 and dt 1, going from
                // desired 8 and position 7 to desired 10 gives 1 * 0.01 + 2 * 0.215 = 0.44, so the
                // camera ends at 9.56.
                const vec3 gap = DampGap(toAxes * (bodyDesired - bodyPosition),
                                         toAxes * (desired - bodyDesired), damping, dt);
                position = desired - axes * gap;
            }
            bodyDesired = desired;
            bodyPosition = position;
            return position;
        }
        case CameraBody::TrackedDolly: {
            DollyTrack* track = trackedDolly.track.Get();
            if (!track) {
                Warn(kNoTrack, "rides no dolly track; it stays at its own position.");
                return transform.Position();
            }
            const bool distanceUnits = trackedDolly.units == DollyUnits::Distance;
            if (trackedDolly.autoDolly) {
                if (SceneObject* target = follow.Get()) {
                    const float n = track->FindNearestNormalised(target->transform.Position());
                    // Written back in the chosen units, so the conversion below reads it correctly
                    // and the last position found remains if the follow target goes away.
                    trackedDolly.pathPosition = distanceUnits ? track->NormalisedToDistance(n) : n;
                } else {
                    Warn(kNoFollowTarget, "keeps to the track point nearest its follow target "
                                          "but follows nothing; it keeps its track position.");
                }
            }
            const float n = distanceUnits ? track->DistanceToNormalised(trackedDolly.pathPosition)
                                          : trackedDolly.pathPosition;
            const vec3 desired = track->EvaluatePosition(n);
            vec3 position = desired;
            // A warped target takes the camera straight to its new track point.
            if (!snap && !followWarped) {
                const float d = CheckedDamping(trackedDolly.damping);
                // The lag is a straight line between world points, not a distance along the track,
                // so a damped camera can leave the curve on a bend.
                position = desired - DampGap(bodyDesired - bodyPosition, desired - bodyDesired,
                                             vec3(d), dt);
            }
            bodyDesired = desired;
            bodyPosition = position;
            return position;
        }
    }
    // Reached only when `body` holds a value outside the enum, as each case above returns.
    return transform.Position();
}

// `position` must be this frame's body position, since LookAt takes its direction from there.
// LookAt damps the point looked at, while SameAsFollowTarget damps the rotation itself.
quat VirtualCamera::AimRotation(vec3 position, float dt, bool snap) {
    switch (aim) {
        case CameraAim::None:
            return transform.Rotation();
        case CameraAim::LookAt: {
            SceneObject* target = lookAt.Get();
            if (!target) {
                Warn(kNoLookAtTarget, "looks at nothing; it keeps its own rotation.");
                return transform.Rotation();
            }
            const vec3 desired = target->transform.Position() + aimSettings.offset;
            vec3 point = desired;
            if (!snap) {
                aimDesired += lookAtWarp;
                aimPoint += lookAtWarp;
                const float d = CheckedDamping(aimSettings.damping);
                point = desired - DampGap(aimDesired - aimPoint, desired - aimDesired, vec3(d), dt);
            }
            aimDesired = desired;
            aimPoint = point;
            // The limit below is on the squared length, so it stands for a distance of 0.00001
            // units. On a snap there is no last rotation to keep, and the object's own is used.
            const vec3 toPoint = point - position;
            // Standing on the point gives no direction: keep the last one.
            if (glm::dot(toPoint, toPoint) > 1e-10f) aimRotation = LookRotation(toPoint, axis::Up);
            else if (snap) aimRotation = transform.Rotation();
            return aimRotation;
        }
        case CameraAim::SameAsFollowTarget: {
            SceneObject* target = follow.Get();
            if (!target) {
                Warn(kNoFollowTarget, "turns with its follow target but follows nothing; it keeps "
                                      "its own rotation.");
                return transform.Rotation();
            }
            const quat desired = target->transform.Rotation();
            const float d = CheckedDamping(aimSettings.damping);
            if (snap || d <= 0.0f) {
                aimRotation = desired;
            } else if (dt > 0.0f) {
                // Blends from the desired rotation back towards the old one by the share of the
                // turn still left. With damping 0.5 and dt 0.25 that share is 0.1. When dt is 0
                // neither branch runs and the rotation holds.
                aimRotation = glm::slerp(desired, aimRotation, std::exp(-kGapRate * dt / d));
            }
            return aimRotation;
        }
    }
    return transform.Rotation();
}

void VirtualCamera::UpdateState(float dt) {
    const uint64_t frame = Time::FrameCount();
    // hasState is part of the test so that the first evaluation is not skipped on frame 0, and so
    // that ResetDamping takes effect even within a frame already evaluated.
    if (hasState && evaluatedFrame == frame) return;
    evaluatedFrame = frame;
    // The negated comparison also catches NaN, which then counts as no time passed.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    const bool snap = !hasState;
    state.position = BodyPosition(dt, snap);
    state.rotation = AimRotation(state.position, dt, snap);
    state.lens = CheckedLens();
    hasState = true;
    // Warps apply to one evaluation; left in place, they would shift the memory again next frame.
    followWarped = false;
    followWarp = lookAtWarp = vec3(0);
}

}  // namespace engine
