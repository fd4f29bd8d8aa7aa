/*
 * Moves a bulge between -1 and 1 on a hose deformer with two coroutines that both write through
 * SetBulge. Play starts RunningBulge, for one pass or in a loop, and StopAnimation swaps it for
 * SettlingBulge, which carries the bulge on to the end it was heading for. Both stop the two
 * handles before starting one, so the coroutines do not compete over the position.
 */
#include "game/vacuum/hose_animator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/deformers.h"

namespace game {

void HoseAnimator::Describe(engine::TypeBuilder<HoseAnimator>& type) {
    type.Field("animationDuration", &HoseAnimator::animationDuration)
        .Method("PlaySuckingAnimation", &HoseAnimator::PlaySuckingAnimation)
        .Method("PlaySpittingAnimation", &HoseAnimator::PlaySpittingAnimation)
        .Method("StopAnimation", &HoseAnimator::StopAnimation);
}

void HoseAnimator::OnStart() {
    hose = sceneObject.GetComponent<engine::HoseDeformer>();
    if (engine::HoseDeformer* h = hose.Get()) bulge = h->GetBulgePosition();
    else engine::Log::Warning("HoseAnimator on " + sceneObject.Path() + " has no HoseDeformer.");
}

void HoseAnimator::PlaySuckingAnimation(bool loop) { Play(true, loop); }
void HoseAnimator::PlaySpittingAnimation(bool loop) { Play(false, loop); }

void HoseAnimator::Play(bool sucking, bool loop) {
    if (!hose) hose = sceneObject.GetComponent<engine::HoseDeformer>();
    // A repeated call in the running direction is ignored along with its loop flag, so a single
    // pass does not turn into a loop.
    if (animating && isSucking == sucking) return;
    StopRoutine(running);
    StopRoutine(settling);
    running = StartRoutine(RunningBulge(sucking, loop));
}

void HoseAnimator::StopAnimation() {
    if (!animating) return;
    animating = false;
    StopRoutine(running);
    StopRoutine(settling);
    // Settling takes the full animationDuration however little is left: stopped at 0.5 while
    // sucking, the bulge covers the last 0.5 in the time a run takes for 2.
    settling = StartRoutine(SettlingBulge(bulge, isSucking ? 1.0f : -1.0f));
}

void HoseAnimator::OnDisable() {
    // Deactivation ends the runs without their last step; the hose is idle when it comes back.
    if (!IsRunning(running)) animating = false;
}

void HoseAnimator::SetBulge(float position) {
    bulge = position;
    if (engine::HoseDeformer* h = hose.Get()) h->SetBulgePosition(position);
}

engine::Routine HoseAnimator::RunningBulge(bool sucking, bool loop) {
    animating = true;
    isSucking = sucking;
    const float from = sucking ? -1.0f : 1.0f;
    const float to = -from;
    do {
        const double start = engine::Time::Now();
        for (float elapsed = 0; elapsed < animationDuration;
             elapsed = static_cast<float>(engine::Time::Now() - start)) {
            // With a duration of 0.5 and 0.125 elapsed, sucking gives -1 + 2 * 0.25 = -0.5.
            SetBulge(from + (to - from) * (elapsed / animationDuration));
            co_await engine::NextFrame();
        }
        // The last frame of the loop falls short of the end, so the end is set explicitly. A zero
        // duration skips the loop and its division.
        SetBulge(to);
        // A looping run starts over at once, so the hose is never seen idle between runs; with
        // no duration it still waits a frame per run.
        if (loop && animationDuration <= 0) co_await engine::NextFrame();
    } while (loop);
    animating = false;
}

engine::Routine HoseAnimator::SettlingBulge(float from, float to) {
    const double start = engine::Time::Now();
    for (float elapsed = 0; elapsed < animationDuration;
         elapsed = static_cast<float>(engine::Time::Now() - start)) {
        SetBulge(from + (to - from) * (elapsed / animationDuration));
        co_await engine::NextFrame();
    }
    SetBulge(to);
}

}  // namespace game
