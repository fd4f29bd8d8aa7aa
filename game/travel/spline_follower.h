#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class BezierSpline;

// Moves its object along a spline in a fixed time when the level asks (MovePath), optionally
// turned along the way. Positions are the spline's world points, so it is right under any parent.
class SplineFollower : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SplineFollower>& type);

    engine::Ref<BezierSpline> spline;  // designer-set
    float duration = 3;                // designer-set, seconds
    bool lookForward = false;          // designer-set

    void MovePath();
    bool IsMoving() const { return IsRunning(moving); }

private:
    engine::Routine FollowingSpline();
    void PlaceAt(float t);

    engine::RoutineHandle moving;
};

}  // namespace game
