/*
 * These tests fix the conventions of the math helpers: rotation order and angle ranges, the
 * handedness of the axes, the bounds of random ranges and how smoothing behaves in a frame of no
 * length. Results are compared with small tolerances except where an exact value is promised.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;

TEST(MathTest, EulerAnglesApplyZThenXThenYAndReadBackInRange) {
    // Yaw 90 turns forward to the right; pitch 90 turns forward down.
    EXPECT_LT(glm::length(EulerToQuat({0, 90, 0}) * axis::Forward - axis::Right), 1e-5f);
    EXPECT_LT(glm::length(EulerToQuat({90, 0, 0}) * axis::Forward - vec3(0, -1, 0)), 1e-5f);
    // Z first, then X, then Y: roll 90 then yaw 90 moves right to down.
    EXPECT_LT(glm::length(EulerToQuat({0, 90, 90}) * axis::Right - vec3(0, 1, 0)), 1e-5f);
    const vec3 cases[] = {{10, 20, 30}, {350, 0, 5}, {45, 270, 180}, {0, 0, 0}};
    for (vec3 e : cases) {
        const vec3 back = QuatToEuler(EulerToQuat(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // The rotations are compared, not the angles, because different triples can describe the
        // same rotation.
        EXPECT_LT(Angle(EulerToQuat(back), EulerToQuat(e)), 1e-2f);
    }
    // Negative input reads back wrapped into the range from 0 up to 360: -90 becomes 270.
    EXPECT_NEAR(QuatToEuler(EulerToQuat({0, -90, 0})).y, 270.0f, 1e-3f);
}

TEST(MathTest, SignedAngleAndCrossFollowTheLeftHandedAxes) {
    // Turning from forward to right is a positive (clockwise seen from above) angle about up.
    EXPECT_NEAR(SignedAngle(axis::Forward, axis::Right, axis::Up), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(axis::Forward, -axis::Right, axis::Up), -90.0f, 1e-4f);
    EXPECT_LT(glm::length(glm::cross(axis::Up, axis::Forward) - axis::Right), 1e-6f);
}

TEST(MathTest, RandomRangesIncludeBothFloatEndsAndExcludeTheIntegerTop) {
    Random::Seed(7);
    // Set when 2 is drawn, the highest value the integer range 0 to 3 can give.
    bool sawThree = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawThree = sawThree || v == 2;
        const float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawThree);
    // An empty range returns its lower end.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(7);
    const float first = Random::Value();
    // The same seed must give the same sequence again, so the first value repeats exactly.
    Random::Seed(7);
    EXPECT_EQ(Random::Value(), first);
}

TEST(MathTest, SmoothDampDoesNotDivideByAZeroFrameTime) {
    float velocity = 1;
    // With no time passed the current value comes back unchanged, and the velocity, updated
    // through the reference, must stay finite.
    EXPECT_EQ(SmoothDamp(0.0f, 10.0f, velocity, 0.3f, 0.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(velocity));
    vec3 v3{0};
    const vec3 out = SmoothDamp(vec3(0), vec3(1), v3, 0.3f, 0.0f);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(v3.x));
}
