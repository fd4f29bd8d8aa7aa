#pragma once

namespace engine {

// Shapes of eased transitions. The UI's animated show/hide and the game's designer-chosen
// easings evaluate the same equations, so a pop-up and a growing area move alike.
enum class EaseKind {
    Linear,
    EaseIn,
    EaseOut,
    EaseInOut,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic,
    EaseInBounce,
    EaseOutBounce,
    EaseInOutBounce,
};

struct EaseParams {
    // Exponent of EaseIn, EaseOut and EaseInOut; values below 1 count as 1.
    int power = 2;
    // Elastic kinds oscillate with period 1 - elasticity. The period is kept at least
    // kMinElasticPeriod, so elasticity at or above 1 is the stiffest spring rather than a
    // division by zero; a non-finite elasticity counts as the default.
    float elasticity = 0.5f;
};

inline constexpr float kDefaultElasticity = 0.5f;
inline constexpr float kMinElasticPeriod = 0.05f;

// e(t) for progress t in [0, 1]. Every kind gives exactly 0 at t = 0 and 1 at t = 1; in between
// elastic kinds overshoot both ends and bounce kinds stay within [0, 1]. t outside [0, 1] is
// clamped and a NaN t counts as finished (1). The result is always finite.
float Ease(EaseKind kind, float t, const EaseParams& params = {});

// t clamped to [0, 1]; NaN (a 0 / 0 progress) counts as finished.
float ClampProgress(float t);

// Progress of a transition: elapsed / duration clamped to [0, 1]. A zero, negative or NaN
// duration means the transition is already over (1), never a division by zero.
float EaseProgress(float elapsed, float duration);

}  // namespace engine
