/*
 * Rotation, vector and scalar helpers on top of glm. Angles are in degrees at the interface and in
 * radians inside. EulerToQuat and QuatToEuler share one rotation order and must change together.
 * The stepping functions return the target itself once it is in reach, so repeated calls settle
 * exactly instead of hovering around it.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 below.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360.
    if (d >= 360.0f) d -= 360.0f;
    // Values a hair below 360 from rounding read back as 0.
    if (360.0f - d < 1e-4f) d = 0.0f;
    return d;
}
}  // namespace

quat AngleAxis(float degrees, vec3 a) { return glm::angleAxis(glm::radians(degrees), glm::normalize(a)); }

quat EulerToQuat(vec3 e) {
    const quat qx = glm::angleAxis(glm::radians(e.x), axis::Right);
    const quat qy = glm::angleAxis(glm::radians(e.y), axis::Up);
    const quat qz = glm::angleAxis(glm::radians(e.z), axis::Forward);
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    return qy * qx * qz;
}

vec3 QuatToEuler(quat q) {
    // R = Ry * Rx * Rz; m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine just past 1, where asin would return NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near 90 degrees of pitch, the terms used for y and z both shrink towards zero and their
    // ratios become noise.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold all yaw into y.
        y = std::atan2(-m[0][2], m[0][0]);
        // Yaw and roll turn about the same line here, so only their combination is known. At pitch
        // 90, yaw 30 with roll 10 reads back as yaw 20, roll 0.
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// Builds a rotation whose z axis is the forward direction. The given up vector need only be
// approximate: it fixes the right axis, and the true up is recomputed perpendicular to both.
quat LookRotation(vec3 forward, vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return kIdentityRotation;
    const vec3 f = forward / len;
    vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: pick any right axis.
        r = glm::cross(std::abs(f.y) < 0.9f ? axis::Up : axis::Right, f);
    }
    // A cross product's length is the sine of the angle between its unit inputs, so it falls below
    // 1 unless they are perpendicular.
    r = glm::normalize(r);
    const vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(vec3 from, vec3 to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    // An angle to a zero-length vector is undefined; 0 avoids the division.
    if (denom < 1e-15f) return 0.0f;
    const float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

// Positive when the turn is counter-clockwise about the axis by the right-hand rule: x to y about
// z gives +90.
float SignedAngle(vec3 from, vec3 to, vec3 a) {
    const float unsignedAngle = Angle(from, to);
    const float s = glm::dot(a, glm::cross(from, to));
    return s < 0 ? -unsignedAngle : unsignedAngle;
}

// q and -q are the same rotation, hence the abs. The dot product gives the cosine of half the
// angle, so it is doubled. Differences below roughly 0.16 degrees count as 0, where acos is too
// imprecise in float.
float Angle(quat a, quat b) {
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : glm::degrees(std::acos(d) * 2.0f);
}

quat RotateTowards(quat from, quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Avoids dividing by zero and snaps to the target when the remaining angle is too small to
    // measure.
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

vec3 MoveTowards(vec3 current, vec3 target, float maxDistance) {
    const vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDistance || dist == 0.0f) return target;
    return current + d / dist * maxDistance;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero, so they give 0.
float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}
// floor rounds down, so negative values wrap upwards: Repeat(-30, 360) is 330.
float Repeat(float t, float length) {
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Gives the shorter way round. From 350 to 10 the difference of -340 wraps to 20; from 10 to 350
// it wraps to 340 and becomes -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Dividing by the squared length means n need not be a unit vector.
vec3 ProjectOnPlane(vec3 v, vec3 n) {
    const float sq = glm::dot(n, n);
    if (sq < 1e-15f) return v;
    return v - n * (glm::dot(v, n) / sq);
}

vec3 ClampMagnitude(vec3 v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength ? v / len * maxLength : v;
}

// Steps a critically damped spring towards the target. The velocity is both input and output, so
// the caller must keep it between calls for the motion to stay smooth.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
    if (dt <= 0.0f) return current;  // no time passed: nothing moves, nothing divides by zero
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) cheaply: for x = 0.1 it gives about 0.905. It stays between 0 and 1 for
    // positive x, so long frames do not blow up.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the speed by pulling the working target closer; the real one is kept in original for
    // the overshoot test.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or passed the real target, from either side. The value then snaps
    // there and the velocity becomes 0.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

vec3 SmoothDamp(vec3 current, vec3 target, vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    if (dt <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    vec3 change = current - target;
    const vec3 original = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    const vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    vec3 out = target + (change + temp) * e;
    // The vector form of the overshoot test: a positive dot product means the step ended beyond
    // the target along the direction of travel.
    if (glm::dot(original - current, out - original) > 0.0f) {
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace engine
