/*
 * Walks a creature to a waiting point over the nav mesh, then turns it to the point's rotation,
 * raising an event after each stage, or puts it there in one step. MoveToPoint and
 * ManualMoveToPoint differ only in their guard; both go through GoToPoint, which pauses the
 * creature's controller and starts the GoingToPoint routine. The triggered flag ties them
 * together: it turns new requests away while the routine runs, and the routine clears it on each
 * of its own exits.
 */
#include "game/creatures/wait_at_point_behaviour.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/type_registry.h"
#include "game/creatures/ai_controller.h"

namespace game {

namespace {
// Normalised linear interpolation along the shorter way round.
engine::quat Nlerp(engine::quat a, engine::quat b, float t) {
    // A quaternion and its negation are the same rotation, so flipping b when the dot product is
    // negative (-0.9 becomes 0.9) changes only the path taken.
    if (glm::dot(a, b) < 0) b = -b;
    // Blending component by component shortens the result, so it has to be brought back to unit
    // length to remain a rotation.
    return glm::normalize(engine::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                       a.z + (b.z - a.z) * t));
}
}  // namespace

void WaitAtPointBehaviour::Describe(engine::TypeBuilder<WaitAtPointBehaviour>& type) {
    type.Field("listensToTriggers", &WaitAtPointBehaviour::listensToTriggers)
        .Field("waitingPoint", &WaitAtPointBehaviour::waitingPoint)
        .Field("aiTransform", &WaitAtPointBehaviour::aiTransform)
        .Field("navAgent", &WaitAtPointBehaviour::navAgent)
        .Field("animator", &WaitAtPointBehaviour::animator)
        .Field("rotationToWaitingPointDirectionDuration",
               &WaitAtPointBehaviour::rotationToWaitingPointDirectionDuration)
        .Field("goingToPointMovementBlend", &WaitAtPointBehaviour::goingToPointMovementBlend)
        .Event("onPointReached", &WaitAtPointBehaviour::onPointReached)
        .Event("onRotationDone", &WaitAtPointBehaviour::onRotationDone)
        .Method("MoveToPoint", &WaitAtPointBehaviour::MoveToPoint)
        .Method("ManualMoveToPoint", &WaitAtPointBehaviour::ManualMoveToPoint)
        .Method("SnapToPoint", &WaitAtPointBehaviour::SnapToPoint)
        .Method("DisableNavAgent", &WaitAtPointBehaviour::DisableNavAgent);
}

void WaitAtPointBehaviour::OnCreate() { moveBlendHash = engine::Animator::StringToHash("Move Blend"); }

void WaitAtPointBehaviour::SetMoveBlend(float value) {
    if (engine::Animator* a = animator.Get()) a->SetFloat(moveBlendHash, value);
}

void WaitAtPointBehaviour::MoveToPoint() {
    if (triggered || !listensToTriggers) return;
    GoToPoint();
}

void WaitAtPointBehaviour::ManualMoveToPoint() {
    if (triggered) return;
    GoToPoint();
}

void WaitAtPointBehaviour::GoToPoint() {
    engine::NavMeshAgent* agent = navAgent.Get();
    // Checked before anything is changed: on this exit the controller has not been paused and
    // triggered is still false, so a later call can try again.
    if (!waitingPoint || !aiTransform || !agent) {
        engine::Log::Warning("WaitAtPointBehaviour on " + sceneObject.Path() +
                             " misses its waiting point, creature or agent; the creature stays where it is.");
        return;
    }
    if (auto* controller = aiTransform->GetComponent<AI_Controller>(); controller && !controller->IsPaused())
        controller->PauseMovement(true);
    agent->radius = 0.1f;
    // The old handle is stopped first so that two walks never drive the same agent.
    StopRoutine(goingToPoint);
    goingToPoint = StartRoutine(GoingToPoint());
}

engine::Routine WaitAtPointBehaviour::GoingToPoint() {
    triggered = true;
    engine::NavMeshAgent* agent = navAgent.Get();
    // DisableNavAgent may have switched the agent off earlier; a new walk needs it on before it
    // gets a destination.
    if (!agent->IsEnabled()) agent->SetEnabled(true);
    if (!agent->SetDestination(waitingPoint->transform.Position())) {
        engine::Log::Error("WaitAtPointBehaviour on " + sceneObject.Path() + ": the waiting point " +
                           waitingPoint->Path() + " is off the walkable surface; the creature stands.");
        agent->SetIsStopped(true);
        SetMoveBlend(0);
        triggered = false;
        co_return;
    }
    // Walks although its controller is paused.
    agent->SetIsStopped(false);
    SetMoveBlend(goingToPointMovementBlend);
    // Being within the stopping distance is not enough: the path must be computed, and the agent
    // must have dropped it or come to a full stop. At 0.4 from the goal with a stopping distance
    // of 0.5, a creature still moving has not arrived.
    auto arrived = [](const engine::NavMeshAgent& a) {
        return !a.PathPending() && a.RemainingDistance() <= a.stoppingDistance &&
               (!a.HasPath() || a.Velocity() == engine::vec3(0));
    };
    // The references are fetched again after each frame, since the agent, the point or the
    // creature may be destroyed during the walk.
    do {
        co_await engine::NextFrame();
        agent = navAgent.Get();
        if (!agent || !waitingPoint || !aiTransform) {
            triggered = false;
            co_return;
        }
    } while (!arrived(*agent));
    SetMoveBlend(0);
    agent->SetIsStopped(true);
    onPointReached.Invoke();
    // Listeners of onPointReached have just run and may have destroyed the point or the creature.
    if (!waitingPoint || !aiTransform) {
        triggered = false;
        co_return;
    }
    const double start = engine::Time::Now();
    const double duration = rotationToWaitingPointDirectionDuration;
    const engine::quat from = aiTransform->transform.Rotation();
    // A duration of 0 skips the loop, so the division below is never reached with it. With 2
    // seconds, t is 0.25 after half a second.
    while (engine::Time::Now() < start + duration && waitingPoint && aiTransform) {
        const float t = static_cast<float>((engine::Time::Now() - start) / duration);
        aiTransform->transform.SetRotation(Nlerp(from, waitingPoint->transform.Rotation(), t));
        co_await engine::NextFrame();
    }
    // The last frame of the loop falls short of t = 1, so the exact facing is set here.
    if (waitingPoint && aiTransform) aiTransform->transform.SetRotation(waitingPoint->transform.Rotation());
    // The flag is still set while these listeners run, so a move request made from one of them is
    // ignored.
    onRotationDone.Invoke();
    triggered = false;
}

void WaitAtPointBehaviour::SnapToPoint() {
    // A walk still under way would end in an arrival and clear the flag this sets.
    StopRoutine(goingToPoint);
    triggered = true;
    engine::SceneObject* creature = aiTransform.Get();
    if (creature) {
        if (auto* controller = creature->GetComponent<AI_Controller>(); controller && !controller->IsPaused())
            controller->PauseMovement(true);
    }
    // Switched off before the transform is written, so the agent is no longer steering when the
    // creature is placed.
    if (engine::NavMeshAgent* agent = navAgent.Get()) agent->SetEnabled(false);
    SetMoveBlend(0);
    if (creature && waitingPoint)
        creature->transform.SetPositionAndRotation(waitingPoint->transform.Position(),
                                                   waitingPoint->transform.Rotation());
}

void WaitAtPointBehaviour::DisableNavAgent() {
    // Stopped before the agent goes off, since the walk's loop would otherwise go on polling it.
    StopRoutine(goingToPoint);
    if (engine::NavMeshAgent* agent = navAgent.Get()) agent->SetEnabled(false);
}

}  // namespace game
