#pragma once
#include <cstdint>

#include "engine/anim/animation_curve.h"

namespace game {

// Which curve an eased transition follows. The numbers are what data files may store.
enum class MotionKind : int32_t {
    Custom = 0,
    Linear = 1,
    EaseIn = 2,
    EaseOut = 3,
    EaseInOut = 4,
    EaseInElastic = 5,
    EaseOutElastic = 6,
    EaseInOutElastic = 7,
    EaseInBounce = 8,
    EaseOutBounce = 9,
    EaseInOutBounce = 10,
};

struct CustomParameters {
    static void Describe(engine::TypeBuilder<CustomParameters>& type);
    // Drawn over 0..1; the default is the straight line from (0, 0) to (1, 1).
    engine::AnimationCurve Curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
};

struct EaseInOutParameters {
    static void Describe(engine::TypeBuilder<EaseInOutParameters>& type);
    int32_t EasingPower = 2;  // at least 1
};

struct EaseInOutElasticParameters {
    static void Describe(engine::TypeBuilder<EaseInOutElasticParameters>& type);
    float ElasticityPower = 0.5f;  // below 1; higher springs faster
};

// One parameter set per parameterised kind, so switching kinds in a level keeps each one's tuning.
struct EasingEquationsParameters {
    static void Describe(engine::TypeBuilder<EasingEquationsParameters>& type);
    CustomParameters Custom;
    EaseInOutParameters EaseIn;
    EaseInOutParameters EaseOut;
    EaseInOutParameters EaseInOut;
    EaseInOutElasticParameters EaseInElastic;
    EaseInOutElasticParameters EaseOutElastic;
    EaseInOutElasticParameters EaseInOutElastic;
};

// A designer-chosen easing for a timed transition. Callers blend start + e(t) * (end - start)
// without clamping e, so elastic and bounce kinds overshoot, and set the end value exactly when
// the time is up.
//
// In data files: { "motionKind": "EaseOut", "easingEquationsParameters": { "EaseOut":
// { "EasingPower": 3 } } }, or just the kind's name: "EaseOutBounce". A custom curve goes in
// { "Custom": { "Curve": { "keys": [[0, 0, 0, 0], [1, 1, 0, 0]] } } }.
struct EasingType {
    static void Describe(engine::TypeBuilder<EasingType>& type);

    MotionKind motionKind = MotionKind::Custom;
    EasingEquationsParameters easingEquationsParameters;

    // e(t) for progress t; t outside [0, 1] is clamped. A kind value outside the list gives 0.
    float Evaluate(float t) const;
};

}  // namespace game
