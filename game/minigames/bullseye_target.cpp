/*
 * Raises and lowers a target board, either by switching it on and off at once or by turning it
 * over time. In the turning mode ShowTarget and HideTarget share Flipping, each stopping both
 * routines first, so two flips can't pull at the same board. The manager hears of a hidden target
 * right away in the switching mode, and after the flip down has ended in the turning one.
 */
#include "game/minigames/bullseye_target.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/minigames/minigame_fx.h"

namespace game {

void BullseyeTarget::Describe(engine::TypeBuilder<BullseyeTarget>& type) {
    type.Base<CannonTarget>()
        .Field("targetPivotTransform", &BullseyeTarget::targetPivotTransform)
        .Field("animationType", &BullseyeTarget::animationType)
        .Field("targetHitRotation", &BullseyeTarget::targetHitRotation)
        .Field("showMotionType", &BullseyeTarget::showMotionType);
}

void BullseyeTarget::OnEnable() {
    CannonTarget::OnEnable();
    // A target visible at the start keeps the pose it was placed in; others are laid down or
    // switched off on every enable, not just the first.
    if (visibleAtStart) return;
    engine::SceneObject* board = targetPivotTransform.Get();
    if (!board) return;
    if (animationType == AnimationTypes::Rotation) board->transform.SetLocalEulerAngles(targetHitRotation);
    else board->SetActive(false);
}

void BullseyeTarget::ShowTarget(float duration) {
    // Read before the base class runs; a target that could already be hit does not flip again.
    const bool wasUp = canBeHit;
    CannonTarget::ShowTarget(duration);
    if (wasUp) return;
    engine::SceneObject* board = targetPivotTransform.Get();
    if (animationType == AnimationTypes::Rotation) {
        // Coming up again while still falling: the fall stops where it is.
        StopRoutine(hiding);
        StopRoutine(showing);
        // Standing up is the board's identity rotation, relative to its parent.
        showing = StartRoutine(Flipping(engine::kIdentityRotation, showAnimationDuration, true));
    } else {
        SetVolumeOn(true);
        if (board) board->SetActive(true);
    }
}

void BullseyeTarget::HideTarget() {
    CannonTarget::HideTarget();
    if (animationType == AnimationTypes::Rotation) {
        StopRoutine(showing);
        StopRoutine(hiding);
        hiding = StartRoutine(Flipping(engine::EulerToQuat(targetHitRotation), hideAnimationDuration, false));
        return;
    }
    PlaySound(hideSFX);
    canBeHit = false;
    if (CannonTargetsManager* m = targetsManager.Get()) m->TargetHidden(this);
    if (engine::SceneObject* board = targetPivotTransform.Get()) board->SetActive(false);
}

engine::Routine BullseyeTarget::Flipping(engine::quat to, float duration, bool showingUp) {
    engine::SceneObject* board = targetPivotTransform.Get();
    // The flip starts from the present pose, so one that cuts another short carries on without a
    // jump. It still takes its full duration.
    const engine::quat from = board ? board->transform.LocalRotation() : engine::kIdentityRotation;
    const double start = engine::Time::Now();
    bool volumeOn = false;
    for (;;) {
        const float elapsed = static_cast<float>(engine::Time::Now() - start);
        // This comes before the division below, so a duration of 0 goes straight to the final
        // pose. One long frame can also jump past the end, which is why the volume is checked
        // again after the loop.
        if (elapsed >= duration) break;
        // A flip up of 0.4 seconds makes the board hittable from 0.1 seconds on.
        if (showingUp && !volumeOn && elapsed >= 0.25f * duration) {
            SetVolumeOn(true);
            volumeOn = true;
        }
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        // Unclamped, so an overshooting easing swings the board past its pose.
        if (board) board->transform.SetLocalRotation(glm::slerp(from, to, showMotionType.Evaluate(t)));
        co_await engine::NextFrame();
    }
    if (board) board->transform.SetLocalRotation(to);
    if (showingUp) {
        // An instant flip still ends hittable.
        if (!volumeOn) SetVolumeOn(true);
    } else if (CannonTargetsManager* m = targetsManager.Get()) {
        // A flip down that is stopped by a new ShowTarget doesn't get here, so the manager isn't
        // told that it is hidden.
        m->TargetHidden(this);
    }
}

}  // namespace game
