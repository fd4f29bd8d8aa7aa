/*
 * Turns a designer's choice of motion kind and its parameters into an eased progress value. When
 * an easing is read from data, CheckRead runs after the fields are filled, reports bad values and
 * replaces them with defaults. Evaluate then clamps the progress and hands it to the custom curve
 * or to the engine's easing function, with the parameter set that belongs to the chosen kind. A
 * new kind has to be added to the enum, to the name table in EasingType::Describe, to the range
 * test in CheckRead and to the switch in Evaluate.
 */
#include "game/common/easing_type.h"

#include <string>

#include "engine/core/easing.h"
#include "engine/reflect/load_context.h"
#include "engine/reflect/type_registry.h"

namespace game {

namespace {

float Power(engine::EaseKind kind, float t, const EaseInOutParameters& p) {
    // Only the power is set here; the other easing options keep their defaults.
    return engine::Ease(kind, t, {.power = p.EasingPower});
}

float Elastic(engine::EaseKind kind, float t, const EaseInOutElasticParameters& p) {
    return engine::Ease(kind, t, {.elasticity = p.ElasticityPower});
}

void CheckPower(EaseInOutParameters& p, const char* name, engine::LoadContext& ctx) {
    // 1 is the lowest power let through; 0 or -3 is reported and becomes 2.
    if (p.EasingPower >= 1) return;
    ctx.Error(std::string("easingEquationsParameters.") + name + ".EasingPower " +
              std::to_string(p.EasingPower) + " is below 1; using 2");
    // Takes the value from a freshly built struct, so it follows the default in the header. The
    // message above spells that number out and has to be changed along with it.
    p.EasingPower = EaseInOutParameters{}.EasingPower;
}

void CheckElasticity(EaseInOutElasticParameters& p, const char* name, engine::LoadContext& ctx) {
    // Tests for the good case, so NaN, which fails every ordered comparison, is replaced along
    // with 1 and above. Negative values pass.
    if (p.ElasticityPower < 1.0f) return;
    ctx.Error(std::string("easingEquationsParameters.") + name + ".ElasticityPower " +
              std::to_string(p.ElasticityPower) + " is not below 1; using 0.5");
    // As with the power, the default comes from the struct while the message repeats it as text.
    p.ElasticityPower = EaseInOutElasticParameters{}.ElasticityPower;
}

// Reports out-of-range values read from a data file and puts back the defaults for them.
void CheckRead(EasingType& easing, engine::LoadContext& ctx) {
    // An int32_t enum can hold any number a file stores, so the range is checked on the plain
    // integer. The test relies on the kinds running without gaps from Custom (0) to
    // EaseInOutBounce (10): 11 or -1 falls back to Custom, and a kind appended after
    // EaseInOutBounce would be refused until the upper bound moves.
    const auto kind = static_cast<int32_t>(easing.motionKind);
    if (kind < static_cast<int32_t>(MotionKind::Custom) ||
        kind > static_cast<int32_t>(MotionKind::EaseInOutBounce)) {
        ctx.Error("unknown motion kind " + std::to_string(kind) + "; using Custom");
        easing.motionKind = MotionKind::Custom;
    }
    // Every set is checked, not just the one in use, because motionKind can be switched later and
    // would then pick up a set that had gone unchecked.
    EasingEquationsParameters& p = easing.easingEquationsParameters;
    CheckPower(p.EaseIn, "EaseIn", ctx);
    CheckPower(p.EaseOut, "EaseOut", ctx);
    CheckPower(p.EaseInOut, "EaseInOut", ctx);
    CheckElasticity(p.EaseInElastic, "EaseInElastic", ctx);
    CheckElasticity(p.EaseOutElastic, "EaseOutElastic", ctx);
    CheckElasticity(p.EaseInOutElastic, "EaseInOutElastic", ctx);
    // A curve without keys has no shape to follow, so the default line stands in for it and
    // progress maps to itself.
    if (p.Custom.Curve.Empty()) {
        ctx.Error("easingEquationsParameters.Custom.Curve has no keys; using the straight line");
        p.Custom.Curve = CustomParameters{}.Curve;
    }
}

}  // namespace

void CustomParameters::Describe(engine::TypeBuilder<CustomParameters>& type) {
    type.Field("Curve", &CustomParameters::Curve);
}

void EaseInOutParameters::Describe(engine::TypeBuilder<EaseInOutParameters>& type) {
    type.Field("EasingPower", &EaseInOutParameters::EasingPower);
}

void EaseInOutElasticParameters::Describe(engine::TypeBuilder<EaseInOutElasticParameters>& type) {
    type.Field("ElasticityPower", &EaseInOutElasticParameters::ElasticityPower);
}

void EasingEquationsParameters::Describe(engine::TypeBuilder<EasingEquationsParameters>& type) {
    type.Field("Custom", &EasingEquationsParameters::Custom)
        .Field("EaseIn", &EasingEquationsParameters::EaseIn)
        .Field("EaseOut", &EasingEquationsParameters::EaseOut)
        .Field("EaseInOut", &EasingEquationsParameters::EaseInOut)
        .Field("EaseInElastic", &EasingEquationsParameters::EaseInElastic)
        .Field("EaseOutElastic", &EasingEquationsParameters::EaseOutElastic)
        .Field("EaseInOutElastic", &EasingEquationsParameters::EaseInOutElastic);
}

void EasingType::Describe(engine::TypeBuilder<EasingType>& type) {
    // These names are the spellings data files use for a kind, so changing one breaks the files
    // that contain it.
    engine::RegisterEnum<MotionKind>({
        {"Custom", MotionKind::Custom},
        {"Linear", MotionKind::Linear},
        {"EaseIn", MotionKind::EaseIn},
        {"EaseOut", MotionKind::EaseOut},
        {"EaseInOut", MotionKind::EaseInOut},
        {"EaseInElastic", MotionKind::EaseInElastic},
        {"EaseOutElastic", MotionKind::EaseOutElastic},
        {"EaseInOutElastic", MotionKind::EaseInOutElastic},
        {"EaseInBounce", MotionKind::EaseInBounce},
        {"EaseOutBounce", MotionKind::EaseOutBounce},
        {"EaseInOutBounce", MotionKind::EaseInOutBounce},
    });
    // Just the kind's name may stand for the whole easing.
    type.Field("motionKind", &EasingType::motionKind)
        .Field("easingEquationsParameters", &EasingType::easingEquationsParameters)
        .ReadTextAs("motionKind")
        .AfterRead(&CheckRead);
}

float EasingType::Evaluate(float t) const {
    using engine::EaseKind;
    const EasingEquationsParameters& p = easingEquationsParameters;
    // Clamped before the kind is chosen, so the custom curve is never sampled outside 0..1 either:
    // t = 1.3 is read as 1. The result is not clamped, which leaves room for overshoot.
    t = engine::ClampProgress(t);
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a kind added without a case.
    switch (motionKind) {
        case MotionKind::Custom: return p.Custom.Curve.Evaluate(t);
        case MotionKind::Linear: return engine::Ease(EaseKind::Linear, t);
        case MotionKind::EaseIn: return Power(EaseKind::EaseIn, t, p.EaseIn);
        case MotionKind::EaseOut: return Power(EaseKind::EaseOut, t, p.EaseOut);
        case MotionKind::EaseInOut: return Power(EaseKind::EaseInOut, t, p.EaseInOut);
        case MotionKind::EaseInElastic: return Elastic(EaseKind::EaseInElastic, t, p.EaseInElastic);
        case MotionKind::EaseOutElastic:
            return Elastic(EaseKind::EaseOutElastic, t, p.EaseOutElastic);
        case MotionKind::EaseInOutElastic:
            return Elastic(EaseKind::EaseInOutElastic, t, p.EaseInOutElastic);
        case MotionKind::EaseInBounce: return engine::Ease(EaseKind::EaseInBounce, t);
        case MotionKind::EaseOutBounce: return engine::Ease(EaseKind::EaseOutBounce, t);
        case MotionKind::EaseInOutBounce: return engine::Ease(EaseKind::EaseInOutBounce, t);
    }
    // Reached when code stores a number outside the list, such as 11; CheckRead covers only values
    // read from data.
    return 0.0f;
}

}  // namespace game
