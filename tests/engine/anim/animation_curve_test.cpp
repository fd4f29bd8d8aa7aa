/*
 * Checks how a keyframe curve evaluates and how it is read from JSON. The evaluation tests build
 * curves from time, value, in-tangent and out-tangent, then probe them between keys, on keys and
 * beyond the ends, including infinite and near-overflow tangents. The reading test goes through a
 * helper that returns the curve with its success flag and error count, so a refused file can be
 * compared with the curve it started from.
 */
#include "engine/anim/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/reflect/load_context.h"

namespace engine {
namespace {

TEST(AnimationCurveTest, HermiteBetweenKeysAndFlatOutside) {
    // Flat tangents: the smoothstep 3s^2 - 2s^3 between the keys.
    const AnimationCurve smooth({{0, 0, 0, 0}, {2, 4, 0, 0}});
    // Time 0.5 is a quarter of the segment: 3 * 0.0625 - 2 * 0.015625 = 0.15625, scaled by the
    // rise of 4.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 4 * 0.15625f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(smooth.Evaluate(-3.0f), 0.0f);
    EXPECT_EQ(smooth.Evaluate(9.0f), 4.0f);
    // NaN compares false with any key time, yet the result must be defined: the last key's value.
    EXPECT_EQ(smooth.Evaluate(std::numeric_limits<float>::quiet_NaN()), 4.0f);

    // Tangents scale with the segment's length: slope 1 over [0, 2] keeps a straight line.
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 2);
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f}) EXPECT_FLOAT_EQ(line.Evaluate(t), t);

    const AnimationCurve flat = AnimationCurve::Constant(0, 1, 0.7f);
    EXPECT_EQ(flat.Evaluate(0.4f), 0.7f);

    // Three keys: each key's value is hit exactly, whatever order they were given in.
    const AnimationCurve peak({{1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 2, 0, 0}});
    EXPECT_EQ(peak.Keys().front().time, 0.0f);
    EXPECT_EQ(peak.Evaluate(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(peak.Evaluate(0.75f), 1.0f);

    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve({{3, 5, 1, 1}}).Evaluate(-1.0f), 5.0f);
}

TEST(AnimationCurveTest, JumpsAndBrokenTangentsStayFinite) {
    AnimationCurve jump({{0, 0, 0, 0}, {1, 1, 0, 0}});
    jump.AddKey({0.5f, 5, 0, 0});
    jump.AddKey({0.5f, 9, 0, 0});  // same time: the later key takes over from there
    EXPECT_LT(jump.Evaluate(0.49f), 5.0f);
    EXPECT_EQ(jump.Evaluate(0.5f), 9.0f);
    EXPECT_FLOAT_EQ(jump.Evaluate(0.75f), 5.0f);

    const float inf = std::numeric_limits<float>::infinity();
    // An infinite tangent makes a step: the left value 1 holds up to the next key, where Hermite
    // arithmetic would give infinity or NaN.
    const AnimationCurve stepped({{0, 1, 0, inf}, {1, 3, -inf, 0}});
    EXPECT_EQ(stepped.Evaluate(0.5f), 1.0f);
    // Slope 3e38 times the segment length 10 passes the float limit of about 3.4e38, so a plain
    // product would be infinite.
    const AnimationCurve huge({{0, 0, 0, 3e38f}, {10, 1, 3e38f, 0}});
    for (float t = 0; t <= 10; t += 0.5f) EXPECT_TRUE(std::isfinite(huge.Evaluate(t))) << t;
}

struct Read {
    AnimationCurve curve;
    bool ok = false;
    int errors = 0;
};

Read ReadCurve(const char* text, AnimationCurve start = {}) {
    LogCapture log;
    LoadContext ctx;
    ctx.file = "data/curve.json";
    Read r{std::move(start)};
    r.ok = detail::ReadField(r.curve, nlohmann::json::parse(text), ctx);
    r.errors = log.Count(LogLevel::Error);
    return r;
}

TEST(AnimationCurveTest, DataFilesGiveKeysAsListsOrObjects) {
    const Read r = ReadCurve(R"({"keys": [
        [1, 1, 1, 1],
        {"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
        [0.5, 0.5]]})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.errors, 0);
    ASSERT_EQ(r.curve.Keys().size(), 3u);
    // Keys come out sorted by time: the object at 0 is first, and the two-number key, whose
    // tangents default to 0, is second.
    EXPECT_EQ(r.curve.Keys()[0].outTangent, 1.0f);
    EXPECT_EQ(r.curve.Keys()[1].time, 0.5f);
    EXPECT_EQ(r.curve.Keys()[1].inTangent, 0.0f);
    EXPECT_EQ(r.curve.Evaluate(0.5f), 0.5f);

    // A bad key is one error line and leaves the curve as it was.
    const AnimationCurve before = AnimationCurve::Constant(0, 1, 0.25f);
    for (const char* bad : {R"({"keys": [[0, 0, 1], [1, 1]]})", R"({"keys": [[0, "x"]]})",
                            R"({"keys": 3})", R"([[0, 0]])"}) {
        SCOPED_TRACE(bad);
        const Read b = ReadCurve(bad, before);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.errors, 1);
        ASSERT_EQ(b.curve.Keys().size(), 2u);
        EXPECT_EQ(b.curve.Evaluate(0.5f), 0.25f);
    }
}

}  // namespace
}  // namespace engine
