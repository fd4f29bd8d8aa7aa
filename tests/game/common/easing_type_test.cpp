/*
 * Checks the values easing curves give, how they cope with parameters and progress out of range,
 * and how they are read from JSON. Small builders make an easing of one kind and copy a power or
 * elasticity into its in, out and in-out blocks alike, so a test need not pick the block its kind
 * reads. The reading tests go through a loader that captures the log, since bad data must fail the
 * read, log an error that names the file and leave the defaults in place.
 */
#include "game/common/easing_type.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/easing.h"
#include "engine/core/log.h"
#include "engine/reflect/load_context.h"

namespace game {
namespace {

// Parameters keep their defaults, among them power 2 for EaseIn and elasticity 0.5 for
// EaseOutElastic, as the last test confirms.
EasingType Make(MotionKind kind) {
    EasingType e;
    e.motionKind = kind;
    return e;
}

EasingType WithPower(MotionKind kind, int power) {
    EasingType e = Make(kind);
    auto& p = e.easingEquationsParameters;
    p.EaseIn.EasingPower = p.EaseOut.EasingPower = p.EaseInOut.EasingPower = power;
    return e;
}

EasingType WithElasticity(MotionKind kind, float elasticity) {
    EasingType e = Make(kind);
    auto& p = e.easingEquationsParameters;
    p.EaseInElastic.ElasticityPower = p.EaseOutElastic.ElasticityPower =
        p.EaseInOutElastic.ElasticityPower = elasticity;
    return e;
}

// Feeds the sweep over extreme parameters below. A kind missing from this list is not swept, so a
// new one has to be added by hand.
constexpr MotionKind kAllKinds[] = {
    MotionKind::Custom,         MotionKind::Linear,           MotionKind::EaseIn,
    MotionKind::EaseOut,        MotionKind::EaseInOut,        MotionKind::EaseInElastic,
    MotionKind::EaseOutElastic, MotionKind::EaseInOutElastic, MotionKind::EaseInBounce,
    MotionKind::EaseOutBounce,  MotionKind::EaseInOutBounce,
};

TEST(EasingTypeTest, PowerCurvesHitTheirKnownValues) {
    // Ease-in is t^n, so 0.5^2 = 0.25, and ease-out is 1 - (1 - t)^n, so 1 - 0.5^3 = 0.875.
    // Ease-in-out is 2^(n-1) * t^n in the first half, 2 * 0.0625 = 0.125, and 1 - (2 - 2t)^n / 2
    // in the second, 1 - 0.25 / 2 = 0.875.
    EXPECT_FLOAT_EQ(WithPower(MotionKind::EaseIn, 2).Evaluate(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(WithPower(MotionKind::EaseOut, 3).Evaluate(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(WithPower(MotionKind::EaseInOut, 2).Evaluate(0.25f), 0.125f);
    EXPECT_FLOAT_EQ(WithPower(MotionKind::EaseInOut, 2).Evaluate(0.75f), 0.875f);
    // Odd powers go through the absolute value on the way out.
    EXPECT_FLOAT_EQ(WithPower(MotionKind::EaseInOut, 3).Evaluate(0.75f), 0.9375f);
}

TEST(EasingTypeTest, BounceStaysInsideAndElasticOvershoots) {
    // The largest float below 1, the closest that progress gets to the end without being finished,
    // where rounding could carry the last bounce over 1.
    const float almostOne = std::nextafter(1.0f, 0.0f);
    const float bounce = Make(MotionKind::EaseOutBounce).Evaluate(almostOne);
    EXPECT_GE(bounce, 0.0f);
    EXPECT_LE(bounce, 1.0f);
    for (float t = 0.0f; t < 1.0f; t += 0.001f) {
        for (MotionKind kind : {MotionKind::EaseInBounce, MotionKind::EaseOutBounce,
                                MotionKind::EaseInOutBounce}) {
            const float v = Make(kind).Evaluate(t);
            // Stops at the first bad value; the loops make about 3000 checks, and an EXPECT would
            // print every failure.
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << static_cast<int>(kind) << " at " << t;
        }
    }

    const EasingType elastic = Make(MotionKind::EaseOutElastic);
    EXPECT_EQ(elastic.Evaluate(0.0f), 0.0f);
    float peak = 0.0f;
    // The first swing past 1 comes early: with the default elasticity the curve is at about 1.177
    // at t = 0.25.
    for (float t = 0.01f; t < 0.3f; t += 0.01f) peak = std::max(peak, elastic.Evaluate(t));
    EXPECT_GT(peak, 1.0f);
}

TEST(EasingTypeTest, EveryKindAtQuarterSteps) {
    struct Row {
        MotionKind kind;
        float at[5];  // t = 0, 0.25, 0.5, 0.75, 1 with the default parameters
    };
    // The rows depend on one another. An in curve is its out curve turned round, in(t) = 1 - out(1
    // - t), so bounce-in at 0.25 is 1 - 0.97265625 = 0.02734375. An in-out curve runs the in curve
    // at double speed and half height first, so bounce at 0.25 is 0.234375 / 2 = 0.1171875. Custom
    // equals Linear because the default curve is a straight line.
    const Row rows[] = {
        {MotionKind::Custom, {0, 0.25f, 0.5f, 0.75f, 1}},
        {MotionKind::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
        {MotionKind::EaseIn, {0, 0.0625f, 0.25f, 0.5625f, 1}},
        {MotionKind::EaseOut, {0, 0.4375f, 0.75f, 0.9375f, 1}},
        {MotionKind::EaseInOut, {0, 0.125f, 0.5f, 0.875f, 1}},
        // Period 0.5: 2^-10t * sin((t - 0.125) * 4pi) + 1 on the way out.
        {MotionKind::EaseInElastic, {0, -0.0055243f, 0.03125f, -0.1767767f, 1}},
        {MotionKind::EaseOutElastic, {0, 1.1767767f, 0.96875f, 1.0055243f, 1}},
        {MotionKind::EaseInOutElastic, {0, 0.015625f, 0.5f, 0.984375f, 1}},
        {MotionKind::EaseInBounce, {0, 0.02734375f, 0.234375f, 0.52734375f, 1}},
        {MotionKind::EaseOutBounce, {0, 0.47265625f, 0.765625f, 0.97265625f, 1}},
        {MotionKind::EaseInOutBounce, {0, 0.1171875f, 0.5f, 0.8828125f, 1}},
    };
    for (const Row& row : rows) {
        const EasingType e = Make(row.kind);
        // Quarter steps are exact in binary, so the last progress is exactly 1 and the endpoint
        // can be compared without a tolerance.
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(row.kind) << " t "
                                            << i * 0.25f);
            const float v = e.Evaluate(i * 0.25f);
            if (i == 0 || i == 4) EXPECT_EQ(v, row.at[i]);  // endpoints are exact
            else EXPECT_NEAR(v, row.at[i], 1e-5f);
        }
    }
}

TEST(EasingTypeTest, AnyParameterAndProgressGivesAFiniteValue) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The int limits are here because simple arithmetic overflows on them; negating INT_MIN, for
    // example, has no valid result.
    const int powers[] = {INT_MIN, -3, 0, 1, 2, 7, 1000, INT_MAX};
    // Values crowd around 1 because the spring's period is 1 - elasticity: at 1 it would be zero,
    // and dividing by it would not give a finite number.
    const float elasticities[] = {-inf, -1e30f, -3, 0, 0.5f, 0.99f, 1, 1.5f, 1e30f, inf, nan};
    const float odd[] = {-inf, -1, -1e-6f, 1.0f + 1e-6f, 2, inf, nan};
    // 11 kinds by 8 powers by 11 elasticities make 968 combinations. Kinds such as Linear are run
    // with all of them too, so a bad value in a parameter they have no use for must not leak into
    // the result.
    for (MotionKind kind : kAllKinds) {
        for (int power : powers) {
            for (float elasticity : elasticities) {
                EasingType e = WithPower(kind, power);
                e.easingEquationsParameters.EaseInElastic.ElasticityPower = elasticity;
                e.easingEquationsParameters.EaseOutElastic.ElasticityPower = elasticity;
                e.easingEquationsParameters.EaseInOutElastic.ElasticityPower = elasticity;
                SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " power "
                                                << power << " elasticity " << elasticity);
                for (int i = 0; i <= 64; ++i)
                    ASSERT_TRUE(std::isfinite(e.Evaluate(i / 64.0f))) << "t " << i / 64.0f;
                // Progress outside [0, 1] is clamped; NaN progress counts as finished.
                EXPECT_EQ(e.Evaluate(0.0f), 0.0f);
                EXPECT_EQ(e.Evaluate(1.0f), 1.0f);
                for (float t : odd) {
                    // NaN needs its own test, since NaN > 1 is false and would otherwise be
                    // expected to give 0.
                    const float expected = (std::isnan(t) || t > 1) ? 1.0f : 0.0f;
                    EXPECT_EQ(e.Evaluate(t), expected) << "t " << t;
                }
            }
        }
    }
}

TEST(EasingTypeTest, OutOfRangeParametersFallBackToSaneCurves) {
    // A power below 1 eases linearly rather than jumping (t^0) or dividing by zero (t^-n).
    EXPECT_FLOAT_EQ(WithPower(MotionKind::EaseIn, 0).Evaluate(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(WithPower(MotionKind::EaseOut, -4).Evaluate(0.3f), 0.3f);
    // Elasticity at or above 1 is the stiffest spring, still ending on its mark.
    const float stiff = WithElasticity(MotionKind::EaseOutElastic, 1.0f).Evaluate(0.5f);
    // Exact equality holds only if 1 and 7 are both cut to the same elasticity, 1 -
    // kMinElasticPeriod, which the next check passes to the engine's own function.
    EXPECT_EQ(stiff, WithElasticity(MotionKind::EaseOutElastic, 7.0f).Evaluate(0.5f));
    EXPECT_EQ(stiff, engine::Ease(engine::EaseKind::EaseOutElastic, 0.5f,
                                  {.elasticity = 1.0f - engine::kMinElasticPeriod}));
    // A kind number outside the list stands still.
    const EasingType unknown = Make(static_cast<MotionKind>(42));
    EXPECT_EQ(unknown.Evaluate(0.5f), 0.0f);
    // The listed kinds end on exactly 1, but an unknown one stays at 0 even when finished, so
    // anything moved by it remains at its start.
    EXPECT_EQ(unknown.Evaluate(1.0f), 0.0f);
}

TEST(EasingTypeTest, CustomFollowsTheDesignersCurve) {
    EasingType e = Make(MotionKind::Custom);
    // The middle key rises to 1.2, which would expose a clamp on the curve's output. Only progress
    // is clamped: 3.0 reads the last key.
    e.easingEquationsParameters.Custom.Curve =
        engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    EXPECT_EQ(e.Evaluate(0.5f), 1.2f);
    EXPECT_EQ(e.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(e.Evaluate(3.0f), 1.0f);
    // Other kinds ignore the curve.
    e.motionKind = MotionKind::Linear;
    EXPECT_EQ(e.Evaluate(0.5f), 0.5f);
}

TEST(EasingTypeTest, ProgressOfZeroOrBrokenDurationsIsFinished) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(engine::EaseProgress(0.5f, 2.0f), 0.25f);
    EXPECT_EQ(engine::EaseProgress(-1.0f, 2.0f), 0.0f);
    EXPECT_EQ(engine::EaseProgress(5.0f, 2.0f), 1.0f);
    // A zero duration is finished even with no time elapsed, which avoids 0 / 0 and lets an
    // instant move land on its end.
    EXPECT_EQ(engine::EaseProgress(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(engine::EaseProgress(0.3f, -1.0f), 1.0f);
    EXPECT_EQ(engine::EaseProgress(0.3f, nan), 1.0f);
    EXPECT_EQ(engine::EaseProgress(nan, 1.0f), 1.0f);
}

struct Loaded {
    EasingType easing;
    bool ok = false;
    std::vector<engine::LogLine> errors;
};

Loaded Load(const char* text) {
    // Has to exist before the read to catch the errors it logs. It is local, so the lines are
    // saved in the result before returning.
    engine::LogCapture log;
    engine::LoadContext ctx;
    // Error messages quote this name, and the bad-data test looks for it.
    ctx.file = "scenes/test.json";
    Loaded result;
    // json::parse throws on malformed text, so the cases passed in are valid JSON whose values
    // alone are wrong.
    result.ok = engine::detail::ReadField(result.easing, nlohmann::json::parse(text), ctx);
    result.errors = log.Lines(engine::LogLevel::Error);
    return result;
}

TEST(EasingTypeTest, DataFilesSetKindAndParameters) {
    Loaded a = Load(R"({"motionKind": "EaseOut",
        "easingEquationsParameters": {"EaseOut": {"EasingPower": 3}}})");
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.errors.empty());
    EXPECT_EQ(a.easing.motionKind, MotionKind::EaseOut);
    EXPECT_FLOAT_EQ(a.easing.Evaluate(0.5f), 0.875f);

    // The short form, a bare string, sets the kind and leaves the parameters alone.
    Loaded b = Load(R"("EaseOutBounce")");
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.easing.motionKind, MotionKind::EaseOutBounce);

    // A number selects the kind by its enum value, so reordering the enum would change what
    // existing data means.
    Loaded c = Load(R"({"motionKind": 7,
        "easingEquationsParameters": {"EaseInOutElastic": {"ElasticityPower": 0.25}}})");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.easing.motionKind, MotionKind::EaseInOutElastic);
    EXPECT_EQ(c.easing.easingEquationsParameters.EaseInOutElastic.ElasticityPower, 0.25f);

    // The keys are listed latest first as time and value. Reading 0.5 at t = 0 shows that they are
    // ordered by time on load.
    Loaded d = Load(R"({"motionKind": "Custom", "easingEquationsParameters":
        {"Custom": {"Curve": {"keys": [[1, 1], [0, 0.5]]}}}})");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.easing.Evaluate(0.0f), 0.5f);
    EXPECT_EQ(d.easing.Evaluate(1.0f), 1.0f);
}

TEST(EasingTypeTest, BadDataValuesAreReportedAndReplaced) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"motionKind": 42})", "unknown motion kind 42"},
        {R"({"motionKind": "Wobble"})", "unknown value \"Wobble\""},
        {R"({"easingEquationsParameters": {"EaseIn": {"EasingPower": 0}}})",
         "EaseIn.EasingPower 0 is below 1"},
        {R"({"easingEquationsParameters": {"EaseOutElastic": {"ElasticityPower": 1}}})",
         "EaseOutElastic.ElasticityPower 1.000000 is not below 1"},
        {R"({"easingEquationsParameters": {"Custom": {"Curve": {"keys": []}}}})",
         "Curve has no keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Loaded r = Load(c.json);
        EXPECT_FALSE(r.ok);
        // Must be an ASSERT: errors[0] is read below and would be out of bounds if nothing had
        // been logged.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].text.find(c.fragment), std::string::npos) << r.errors[0].text;
        EXPECT_NE(r.errors[0].text.find("scenes/test.json"), std::string::npos);
        // Whatever was bad, the easing read back is the default one: a straight line.
        const EasingType defaults;
        EXPECT_EQ(r.easing.motionKind, defaults.motionKind);
        const auto& p = r.easing.easingEquationsParameters;
        // The rejected power 0 and elasticity 1 must not survive in the result; the defaults 2 and
        // 0.5 take their place.
        EXPECT_EQ(p.EaseIn.EasingPower, 2);
        EXPECT_EQ(p.EaseOutElastic.ElasticityPower, 0.5f);
        EXPECT_FLOAT_EQ(r.easing.Evaluate(0.3f), 0.3f);
    }
}

}  // namespace
}  // namespace game
