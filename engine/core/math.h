#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

// World axes: +X right, +Y up, +Z forward (left-handed). Euler angles are degrees, applied
// Z, then X, then Y, and read back in [0, 360).
namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

namespace axis {
inline constexpr vec3 Right{1, 0, 0};
inline constexpr vec3 Up{0, 1, 0};
inline constexpr vec3 Forward{0, 0, 1};
}  // namespace axis

inline constexpr quat kIdentityRotation{1, 0, 0, 0};

quat EulerToQuat(vec3 degrees);
vec3 QuatToEuler(quat rotation);          // each component in [0, 360)
quat AngleAxis(float degrees, vec3 axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
quat LookRotation(vec3 forward, vec3 up = axis::Up);
// Unsigned angle in degrees between two vectors.
float Angle(vec3 from, vec3 to);
// Signed angle in degrees from `from` to `to` around `axis` (positive = clockwise seen from +axis
// looking down, as the left-handed convention gives).
float SignedAngle(vec3 from, vec3 to, vec3 axis);
float Angle(quat a, quat b);
quat RotateTowards(quat from, quat to, float maxDegrees);
vec3 MoveTowards(vec3 current, vec3 target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);            // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);  // clamped to [0, 1]
float Clamp01(float v);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);    // shortest difference, in (-180, 180]
vec3 ProjectOnPlane(vec3 v, vec3 normal);
vec3 ClampMagnitude(vec3 v, float maxLength);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);
vec3 SmoothDamp(vec3 current, vec3 target, vec3& velocity, float smoothTime, float dt,
                float maxSpeed = 1e30f);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    vec4 ToVec4() const { return {r, g, b, a}; }
    static Color Lerp(Color a, Color b, float t);
};

// A bit per physics layer.
struct LayerMask {
    uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
    static constexpr LayerMask Everything() { return {0xffffffffu}; }
};

}  // namespace engine
