/*
 * Runs through the list in a single routine: each object is eased from startScale to targetScale,
 * then comes the pause, then the next object. Objects further down keep the scale they have until
 * their turn. The two events bracket the whole sequence, not each object.
 */
#include "game/animators/scaling_animation.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

void ScalingAnimation::Describe(engine::TypeBuilder<ScalingAnimation>& type) {
    type.Field("transforms", &ScalingAnimation::transforms)
        .Field("startScale", &ScalingAnimation::startScale)
        .Field("targetScale", &ScalingAnimation::targetScale)
        .Field("scaleDuration", &ScalingAnimation::scaleDuration)
        .Field("delayBetweenTransforms", &ScalingAnimation::delayBetweenTransforms)
        .Field("motionType", &ScalingAnimation::motionType)
        .Event("OnScaleStart", &ScalingAnimation::OnScaleStart)
        .Event("OnScaleComplete", &ScalingAnimation::OnScaleComplete)
        .Method("Scale", &ScalingAnimation::Scale);
}

void ScalingAnimation::Scale() {
    // A second call starts the sequence over rather than running two against each other.
    StopRoutine(scaling);
    scaling = StartRoutine(Scaling());
}

engine::Routine ScalingAnimation::Scaling() {
    OnScaleStart.Invoke();
    // The loop holds its place in the list across frames, so transforms must not grow or shrink
    // while a sequence runs.
    for (const auto& ref : transforms) {
        const double begin = engine::Time::Now();
        for (;;) {
            const float t = scaleDuration > 0
                ? std::clamp(static_cast<float>((engine::Time::Now() - begin) / scaleDuration), 0.0f, 1.0f)
                : 1.0f;
            // Looked up again after each wait, since the object may be destroyed meanwhile; a
            // missing one ends its turn early.
            engine::SceneObject* object = ref.Get();
            if (!object || t >= 1) break;
            // The eased value is not clamped, so an easing that returns 1.1 takes a scale from 0
            // to 1 briefly to 1.1.
            object->transform.SetLocalScale(startScale + motionType.Evaluate(t) * (targetScale - startScale));
            co_await engine::NextFrame();
        }
        if (engine::SceneObject* object = ref.Get()) object->transform.SetLocalScale(targetScale);
        // The pause follows the last object and missing ones too, so OnScaleComplete comes one
        // delay after the final scaling.
        co_await engine::Wait(delayBetweenTransforms);
    }
    OnScaleComplete.Invoke();
}

}  // namespace game
