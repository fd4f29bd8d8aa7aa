/*
 * Moves an object straight toward its current waypoint each frame while turning it at a limited
 * rate, and wraps to the first point after the last. PauseMovement sets both the flag that stops
 * OnUpdate and the animator's blend, so the two stay in step.
 */
#include "game/minigames/target_walker.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"

namespace game {

using engine::vec3;

void TargetWalker::Describe(engine::TypeBuilder<TargetWalker>& type) {
    type.Field("waypoints", &TargetWalker::waypoints)
        .Field("speed", &TargetWalker::speed)
        .Field("turnSpeed", &TargetWalker::turnSpeed)
        .Field("animator", &TargetWalker::animator)
        .Field("moveBlendName", &TargetWalker::moveBlendName)
        .Field("pausedAtStart", &TargetWalker::pausedAtStart)
        .Method("PauseMovement", &TargetWalker::PauseMovement);
}

void TargetWalker::OnStart() {
    if (pausedAtStart) PauseMovement(true);
}

void TargetWalker::PauseMovement(bool value) {
    paused = value;
    SetBlend(paused ? 0.0f : 1.0f);
}

void TargetWalker::SetBlend(float value) {
    if (engine::Animator* a = animator.Get()) a->SetFloat(moveBlendName, value);
}

void TargetWalker::OnUpdate() {
    if (paused || waypoints.empty()) return;
    // Brings the index back in range after the skip below runs past the end or the list has
    // shrunk.
    next %= waypoints.size();
    const engine::SceneObject* goal = waypoints[next].Get();
    if (!goal) {
        ++next;
        return;
    }
    const vec3 here = transform.Position();
    vec3 to = goal->transform.Position() - here;
    // Height is left out, so a waypoint above or below the walker changes neither its y nor its
    // arrival.
    to.y = 0;
    const float dist = glm::length(to);
    const float step = speed * engine::Time::DeltaTime();
    // At speed 1.2 a 0.1 s frame gives a step of 0.12, so a point 0.1 away is snapped to, not
    // overshot. The 0.05 floor also keeps dist above zero for the division below.
    if (dist <= std::max(step, 0.05f)) {
        transform.SetPosition(vec3(goal->transform.Position().x, here.y, goal->transform.Position().z));
        next = (next + 1) % waypoints.size();
        return;
    }
    const vec3 dir = to / dist;
    const engine::quat facing = engine::LookRotation(dir);
    transform.SetRotation(engine::RotateTowards(transform.Rotation(), facing, turnSpeed * engine::Time::DeltaTime()));
    transform.SetPosition(here + dir * step);
}

}  // namespace game
