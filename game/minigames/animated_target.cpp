/*
 * Drives a walking creature through getting up and falling over, on top of the shared target
 * behaviour. ShowTarget and HideTarget each run the base class first, then stop both routines and
 * start their own, so one motion at most is in progress. The alive flag records the last pose
 * asked of the animator, which keeps a trigger from being sent twice.
 */
#include "game/minigames/animated_target.h"

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/creatures/ai_controller.h"
#include "game/minigames/cannon_targets_manager.h"

namespace game {

void AnimatedTarget::Describe(engine::TypeBuilder<AnimatedTarget>& type) {
    type.Base<CannonTarget>()
        .Field("animator", &AnimatedTarget::animator)
        .Field("aiCtrl", &AnimatedTarget::aiCtrl)
        .Field("walkingParamName", &AnimatedTarget::walkingParamName)
        .Field("deathParamName", &AnimatedTarget::deathParamName);
}

void AnimatedTarget::OnCreate() {
    // The names are hashed once, so changing them after creation has no effect on the triggers.
    walkingParamId = engine::Animator::StringToHash(walkingParamName);
    deathParamId = engine::Animator::StringToHash(deathParamName);
}

void AnimatedTarget::OnStart() {
    if (visibleAtStart) {
        alive = true;
        return;
    }
    // A target hidden at the start is sent into its fallen pose with its walking paused, ready for
    // ShowTarget to raise it.
    PauseWalker(true);
    Trigger(deathParamId);
    alive = false;
}

void AnimatedTarget::PauseWalker(bool paused) {
    if (AI_Controller* brain = aiCtrl.Get()) brain->PauseMovement(paused);
}

void AnimatedTarget::Trigger(int id) {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(id);
}

void AnimatedTarget::ShowTarget(float duration) {
    // Read before the base class runs, so it tells how the target stood when the call came.
    const bool wasUp = canBeHit;
    CannonTarget::ShowTarget(duration);
    if (wasUp) return;
    // Up again before the last fall was over: that fall no longer hands it back.
    StopRoutine(hiding);
    StopRoutine(showing);
    showing = StartRoutine(GettingUp());
}

engine::Routine AnimatedTarget::GettingUp() {
    const double start = engine::Time::Now();
    if (!alive) {
        Trigger(walkingParamId);
        alive = true;
    }
    bool awake = false;
    for (;;) {
        const float elapsed = static_cast<float>(engine::Time::Now() - start);
        // With a one-second show animation, hits and walking begin at 0.25 seconds. A duration of
        // 0 passes both tests on the first round, so the creature is awake at once.
        if (!awake && elapsed >= 0.25f * showAnimationDuration) {
            SetVolumeOn(true);
            PauseWalker(false);
            awake = true;
        }
        if (elapsed >= showAnimationDuration) break;
        co_await engine::NextFrame();
    }
}

void AnimatedTarget::HideTarget() {
    CannonTarget::HideTarget();
    // A wake-up still pending would set the creature walking again during its fall.
    StopRoutine(showing);
    StopRoutine(hiding);
    hiding = StartRoutine(FallingDown());
}

engine::Routine AnimatedTarget::FallingDown() {
    PauseWalker(true);
    if (alive) {
        Trigger(deathParamId);
        alive = false;
    }
    canBeHit = false;
    co_await engine::Wait(hideAnimationDuration);
    if (CannonTargetsManager* m = targetsManager.Get()) m->TargetHidden(this);
}

}  // namespace game
