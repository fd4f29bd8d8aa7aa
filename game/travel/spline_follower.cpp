/*
 * Carries an object from t = 0 to t = 1 along a spline. A routine places it once per frame from
 * the elapsed time, so the frame rate changes the number of steps, not the length of the trip.
 */
#include "game/travel/spline_follower.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/travel/bezier_spline.h"

namespace game {

void SplineFollower::Describe(engine::TypeBuilder<SplineFollower>& type) {
    type.Field("spline", &SplineFollower::spline)
        .Field("duration", &SplineFollower::duration)
        .Field("lookForward", &SplineFollower::lookForward)
        .Method("MovePath", &SplineFollower::MovePath);
}

void SplineFollower::MovePath() {
    if (!spline) {
        engine::Log::Warning("SplineFollower on " + sceneObject.Path() + " has no spline to follow.");
        return;
    }
    // Two routines would both set the position; a call during a move starts again from the
    // beginning.
    StopRoutine(moving);
    moving = StartRoutine(FollowingSpline());
}

void SplineFollower::PlaceAt(float t) {
    const BezierSpline* s = spline.Get();
    if (!s) return;
    const engine::vec3 point = s->GetPoint(t);
    transform.SetPosition(point);
    if (lookForward) transform.LookAt(point + s->GetDirection(t));
}

engine::Routine SplineFollower::FollowingSpline() {
    const double begin = engine::Time::Now();
    for (;;) {
        const float elapsed = static_cast<float>(engine::Time::Now() - begin);
        // Written as a negation so that zero, negative and NaN durations all go straight to the
        // end without dividing. With duration 3, 1.5 seconds give t = 0.5.
        if (!(duration > 0) || elapsed >= duration) break;
        PlaceAt(elapsed / duration);
        co_await engine::NextFrame();
    }
    PlaceAt(1);
}

}  // namespace game
