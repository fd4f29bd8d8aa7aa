#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

// A smooth route through authored points: 3n + 1 control points in the object's own space make
// n cubic curves that share their end points. Asked at t in [0, 1], it answers in world space.
class BezierSpline : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BezierSpline>& type);

    std::vector<engine::vec3> points;  // designer-set, local space

    int CurveCount() const;
    // With fewer than four points there is no curve: the first point (or the object's position).
    engine::vec3 GetPoint(float t) const;
    // Unit length; the object's forward without a curve.
    engine::vec3 GetDirection(float t) const;

private:
    // The first control point of the curve that t falls in, and t within that curve.
    int Curve(float t, float& local) const;
    void WarnIfShort() const;
    mutable bool warned = false;
};

}  // namespace game
