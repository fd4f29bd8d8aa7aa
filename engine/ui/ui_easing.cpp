/*
 * Maps normalised time to eased progress for the UI's animation curves. Ease cleans its input,
 * settles both ends itself and then picks a formula, so the formulas only ever see values strictly
 * between 0 and 1.
 */
#include "engine/ui/ui_easing.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kBack = 1.70158f;
constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, each shifted so that neighbours meet at 1. At t = 2/2.75 the
// second arc gives 7.5625 * (0.5/2.75)^2 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    auto arc = [](float u, float top) { return n * u * u + top; };
    if (t < 1 / d) return arc(t, 0);
    if (t < 2 / d) return arc(t - 1.5f / d, 0.75f);
    if (t < 2.5f / d) return arc(t - 2.25f / d, 0.9375f);
    return arc(t - 2.625f / d, 0.984375f);
}
}  // namespace

float Ease(UIEase ease, float t) {
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
    // Pins the ends exactly; the elastic formula alone would finish near 1.0005.
    if (t <= 0.0f || t >= 1.0f) return t;
    switch (ease) {
        case UIEase::Linear: return t;
        case UIEase::InQuad: return t * t;
        case UIEase::OutQuad: return 1 - (1 - t) * (1 - t);
        // The halves mirror each other: 0.25 gives 0.125 and 0.75 gives 0.875.
        case UIEase::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case UIEase::InCubic: return t * t * t;
        case UIEase::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case UIEase::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * std::pow(1 - t, 3.0f);
        // Dips below zero first: t = 0.25 gives about -0.064.
        case UIEase::InBack: return t * t * ((kBack + 1) * t - kBack);
        case UIEase::OutBack: {
            const float u = t - 1;
            return 1 + u * u * ((kBack + 1) * u + kBack);
        }
        case UIEase::InOutBack: {
            constexpr float c = kBack * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case UIEase::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case UIEase::OutBounce: return OutBounce(t);
    }
    return t;
}

}  // namespace engine
