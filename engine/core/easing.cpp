/*
 * Turns linear progress into eased progress. Ease clamps its input and answers both ends itself,
 * so the curve helpers work strictly between 0 and 1 and need not hit the ends exactly. The in-out
 * kinds join two half-scale curves at the midpoint.
 */
#include "engine/core/easing.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kTwoPi = 6.2831853071795864f;

float Power(float base, int power) {
    return static_cast<float>(std::pow(static_cast<double>(base), std::max(power, 1)));
}

// The finite check comes first because a NaN would otherwise pass into the period. An elasticity
// of 0.97 gives 0.03, which is raised to 0.05.
float ElasticPeriod(float elasticity) {
    if (!std::isfinite(elasticity)) elasticity = kDefaultElasticity;
    return std::max(1.0f - elasticity, kMinElasticPeriod);
}

// sin((u - period / 4) * 2pi / period), written so that a huge period cannot overflow.
float ElasticWave(float u, float period) { return std::sin((u / period - 0.25f) * kTwoPi); }

// As t nears 1, u nears 0 and the wave nears sin(-pi / 2) = -1, so the leading minus brings the
// curve to 1.
float InElastic(float t, float period) {
    const float u = t - 1.0f;
    return -std::exp2(10.0f * u) * ElasticWave(u, period);
}

float OutElastic(float t, float period) {
    return std::exp2(-10.0f * t) * ElasticWave(t, period) + 1.0f;
}

// Both halves meet at u = 0: the wave is -1 there, giving 0.5 from either side.
float InOutElastic(float t, float period) {
    const float u = 2.0f * t - 1.0f;
    if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * ElasticWave(u, period);
    return 0.5f * std::exp2(-10.0f * u) * ElasticWave(u, period) + 1.0f;
}

// Four parabolic arcs that touch 1 at 4/11, 8/11, 10/11 and 1. Rounding near those points can
// land a hair above 1, which a bounce must never do.
float OutBounce(float t) {
    // This is (11 / 4) squared, so the first arc reaches 1 exactly at t = 4/11.
    constexpr float n = 7.5625f;
    float v;
    if (t < 4.0f / 11.0f) {
        v = n * t * t;
    } else if (t < 8.0f / 11.0f) {
        // Measures from the arc's lowest point. At either edge the distance is 2/11, and 7.5625 *
        // 4/121 + 0.75 = 1, so neighbouring arcs join.
        t -= 6.0f / 11.0f;
        v = n * t * t + 0.75f;
    } else if (t < 10.0f / 11.0f) {
        t -= 9.0f / 11.0f;
        v = n * t * t + 0.9375f;
    } else {
        t -= 21.0f / 22.0f;
        v = n * t * t + 0.984375f;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

}  // namespace

float ClampProgress(float t) {
    if (std::isnan(t)) return 1.0f;
    return std::clamp(t, 0.0f, 1.0f);
}

float EaseProgress(float elapsed, float duration) {
    // Written as a negation so that NaN, which fails any comparison, also returns 1.
    if (!(duration > 0.0f)) return 1.0f;
    return ClampProgress(elapsed / duration);
}

float Ease(EaseKind kind, float t, const EaseParams& params) {
    t = ClampProgress(t);
    // The formulas miss the ends slightly: InElastic with period 0.5 would give about 0.001 at t =
    // 0.
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    switch (kind) {
        case EaseKind::Linear: return t;
        case EaseKind::EaseIn: return Power(t, params.power);
        // The base is negative, so an odd power is too; abs makes both parities work. With t = 0.5
        // and power 3, -0.125 becomes 0.875.
        case EaseKind::EaseOut: return 1.0f - std::abs(Power(t - 1.0f, params.power));
        case EaseKind::EaseInOut:
            if (t < 0.5f) return Power(2.0f * t, params.power) * 0.5f;
            return 0.5f + 0.5f * (1.0f - std::abs(Power(2.0f * t - 2.0f, params.power)));
        case EaseKind::EaseInElastic: return InElastic(t, ElasticPeriod(params.elasticity));
        case EaseKind::EaseOutElastic: return OutElastic(t, ElasticPeriod(params.elasticity));
        case EaseKind::EaseInOutElastic: return InOutElastic(t, ElasticPeriod(params.elasticity));
        case EaseKind::EaseInBounce: return InBounce(t);
        case EaseKind::EaseOutBounce: return OutBounce(t);
        case EaseKind::EaseInOutBounce:
            if (t < 0.5f) return 0.5f * InBounce(2.0f * t);
            return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    return 0.0f;
}

}  // namespace engine
