/*
 * Animates a label's scale out to a peak and back, as a routine that advances once per frame.
 */
#include "game/inventory/text_pulse.h"

#include <algorithm>

#include "engine/core/time.h"

namespace game {

engine::Routine PulsingText(engine::Ref<engine::UIText> text, engine::vec3 rest, engine::vec3 peak,
                            float duration) {
    const double half = duration * 0.5;
    for (int leg = 0; leg < 2; ++leg) {
        const engine::vec3 from = leg == 0 ? rest : peak;
        const engine::vec3 to = leg == 0 ? peak : rest;
        // Taken afresh per leg: with a duration of 0.1 s each leg runs its own 0.05 s.
        const double start = engine::Time::Now();
        while (engine::Time::Now() - start < half) {
            const float t = static_cast<float>(std::clamp((engine::Time::Now() - start) / half, 0.0, 1.0));
            // The label may be destroyed between frames; the routine then runs on without writing.
            if (engine::UIText* label = text.Get()) label->transform.SetLocalScale(from + (to - from) * t);
            co_await engine::NextFrame();
        }
        if (engine::UIText* label = text.Get()) label->transform.SetLocalScale(to);
    }
}

}  // namespace game
