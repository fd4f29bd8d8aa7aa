/*
 * Evaluates a chain of cubic Bezier curves, giving a world-space position or direction for a t
 * that spans the whole chain. GetPoint and GetDirection both have Curve pick the segment and the
 * local parameter, then work on four neighbouring points. Too few points lead to a fallback value
 * and a single warning.
 */
#include "game/travel/bezier_spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace game {

using engine::vec3;

void BezierSpline::Describe(engine::TypeBuilder<BezierSpline>& type) {
    type.Field("points", &BezierSpline::points);
}

// Neighbouring curves share a point, so each one after the first adds three: 4 points make 1
// curve, 7 make 2. The size test comes first because size() - 1 is unsigned and would wrap round
// on an empty list.
int BezierSpline::CurveCount() const { return points.size() < 4 ? 0 : static_cast<int>((points.size() - 1) / 3); }

void BezierSpline::WarnIfShort() const {
    if (warned) return;
    warned = true;
    engine::Log::Warning("BezierSpline on " + sceneObject.Path() + " has " + std::to_string(points.size()) +
                         " points; a curve needs four (3n + 1).");
}

// Needs at least one curve; both callers test CurveCount first. With 7 points, t = 0.75 scales to
// 1.5, so the result is curve 1, first point 3, local 0.5. A t below 0 is held at the start.
int BezierSpline::Curve(float t, float& local) const {
    const int n = CurveCount();
    if (!(t < 1.0f)) {  // at the end (and for NaN): the last curve's end
        local = 1;
        return static_cast<int>(points.size()) - 4;
    }
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(n);
    // The cap at n - 1 keeps the index i * 3 + 3 inside the array.
    const int i = std::min(static_cast<int>(std::floor(t)), n - 1);
    local = t - static_cast<float>(i);
    return i * 3;
}

vec3 BezierSpline::GetPoint(float t) const {
    if (CurveCount() == 0) {
        WarnIfShort();
        return points.empty() ? transform.Position() : transform.TransformPoint(points.front());
    }
    float u = 0;
    const int i = Curve(t, u);
    const float v = 1 - u;
    // The four weights add up to 1. At u = 0.5 they are 1/8, 3/8, 3/8 and 1/8; at u = 0 or 1 only
    // an end point counts, so the route passes through the shared points.
    const vec3 p = v * v * v * points[i] + 3 * v * v * u * points[i + 1] + 3 * v * u * u * points[i + 2] +
                   u * u * u * points[i + 3];
    return transform.TransformPoint(p);
}

vec3 BezierSpline::GetDirection(float t) const {
    if (CurveCount() == 0) {
        WarnIfShort();
        return transform.Forward();
    }
    float u = 0;
    const int i = Curve(t, u);
    const float v = 1 - u;
    const vec3 d = 3 * v * v * (points[i + 1] - points[i]) + 6 * v * u * (points[i + 2] - points[i + 1]) +
                   3 * u * u * (points[i + 3] - points[i + 2]);
    // d is a difference, not a place: taking the object's position off again removes the
    // translation and leaves only rotation and scale.
    const vec3 world = transform.TransformPoint(d) - transform.Position();
    const float len = glm::length(world);
    // Control points that coincide can make the derivative zero, which has no direction and cannot
    // be normalised.
    return len > 1e-6f ? world / len : transform.Forward();
}

}  // namespace game
