/*
 * Swings an object's local rotation between two ends, one routine per swing. The rest rotation is
 * captured once, before the first swing, and curRotation records which end was last asked for.
 * When a looping swing lands, it reads curRotation and starts the swing to the other end.
 */
#include "game/animators/rotation_ease_animation.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

void RotationEaseAnimation::Describe(engine::TypeBuilder<RotationEaseAnimation>& type) {
    type.Field("targetTransform", &RotationEaseAnimation::targetTransform)
        .Field("targetEuler", &RotationEaseAnimation::targetEuler)
        .Field("motionDuration", &RotationEaseAnimation::motionDuration)
        .Field("motionType", &RotationEaseAnimation::motionType)
        .Field("loop", &RotationEaseAnimation::loop)
        .Field("playOnStart", &RotationEaseAnimation::playOnStart)
        .Method("GoToTargetRotation", &RotationEaseAnimation::GoToTargetRotation)
        .Method("GoToInitialRotation", &RotationEaseAnimation::GoToInitialRotation);
}

engine::SceneObject* RotationEaseAnimation::Target() {
    engine::SceneObject* t = targetTransform.Get();
    return t ? t : &sceneObject;
}

void RotationEaseAnimation::OnStart() {
    // The flag keeps a later call from taking a half-turned pose for the rest rotation.
    if (!started) intialRotation = Target()->transform.LocalRotation();
    started = true;
    if (playOnStart) GoToTargetRotation();
}

void RotationEaseAnimation::GoToTargetRotation() {
    // A level event may call this before the start hook has run; the rest rotation has to be known
    // before anything turns the object.
    if (!started) OnStart();
    curRotation = 1;
    StartRoutine(Rotating(engine::EulerToQuat(targetEuler)));
}

void RotationEaseAnimation::GoToInitialRotation() {
    if (!started) OnStart();
    curRotation = 0;
    StartRoutine(Rotating(intialRotation));
}

engine::Routine RotationEaseAnimation::Rotating(engine::quat target) {
    engine::SceneObject* object = Target();
    // Starts from the present rotation, not from the opposite end, so a swing asked for midway has
    // no jump at its start.
    const engine::quat start = object->transform.LocalRotation();
    // The short way round: a blend between q and -q would pass through zero.
    if (glm::dot(start, target) < 0) target = -target;
    const double begin = engine::Time::Now();
    for (;;) {
        // With a duration of 2 s, t is 0.25 after half a second; a zero or negative duration
        // counts as finished at once, which also avoids the division.
        const float t = motionDuration > 0
            ? std::clamp(static_cast<float>((engine::Time::Now() - begin) / motionDuration), 0.0f, 1.0f)
            : 1.0f;
        if (t >= 1) break;
        // Unclamped: elastic easings swing past the target and back.
        const float e = motionType.Evaluate(t);
        object->transform.SetLocalRotation(glm::normalize(start * (1 - e) + target * e));
        co_await engine::NextFrame();
    }
    // The loop leaves before drawing t = 1, so this line lands the object exactly on the target.
    object->transform.SetLocalRotation(glm::normalize(target));
    if (!loop) co_return;
    // A swing of no length still takes a frame, or the ping-pong would never give the frame back.
    if (!(motionDuration > 0)) co_await engine::NextFrame();
    // 1 means the target was last asked for, 0 the rest rotation. The next swing is a new routine,
    // and this one ends here.
    if (curRotation == 1) GoToInitialRotation();
    else GoToTargetRotation();
}

}  // namespace game
