/*
 * Plays a two-part scale pop as one routine that waits on Scaling twice, out and then back.
 * Animate captures the rest scale if the start hook has not yet done so, and replaces a pop still
 * running.
 */
#include "game/animators/ui_click_scale_animation.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

void UIClickScaleAnimation::Describe(engine::TypeBuilder<UIClickScaleAnimation>& type) {
    type.Field("targetScale", &UIClickScaleAnimation::targetScale)
        .Field("duration", &UIClickScaleAnimation::duration)
        .Method("Animate", &UIClickScaleAnimation::Animate);
}

void UIClickScaleAnimation::OnStart() {
    if (!started) initialScale = transform.LocalScale();
    started = true;
}

void UIClickScaleAnimation::Animate() {
    if (!sceneObject.ActiveInHierarchy()) return;
    // The rest scale must be read before the first pop changes it; started makes repeated calls
    // harmless.
    OnStart();
    StopRoutine(popping);
    popping = StartRoutine(Popping());
}

engine::Routine UIClickScaleAnimation::Scaling(engine::vec3 from, engine::vec3 to, float time) {
    const double begin = engine::Time::Now();
    for (;;) {
        const float t = time > 0 ? std::clamp(static_cast<float>((engine::Time::Now() - begin) / time), 0.0f, 1.0f)
                                 : 1.0f;
        // Written before the end test, so the last write is the one for t = 1. From 1 to 1.15, t =
        // 0.5 gives 1.075; a time of zero jumps to the end without waiting a frame.
        transform.SetLocalScale(from + (to - from) * t);
        if (t >= 1) co_return;
        co_await engine::NextFrame();
    }
}

engine::Routine UIClickScaleAnimation::Popping() {
    // A duration of 0.2 s gives 0.1 s out and 0.1 s back.
    const float half = duration * 0.5f;
    // From the scale reached: a second click mid-pop goes on from there, and always ends at rest.
    co_await Scaling(transform.LocalScale(), targetScale, half);
    co_await Scaling(targetScale, initialScale, half);
}

}  // namespace game
