/*
 * Checks that an impulse from ImpulseSource shakes the pose shown by CameraBrain and leaves the
 * VirtualCamera itself alone. The fixture wires up one camera, one brain and one source, and the
 * tests read the shake as the difference between the brain's transform and the camera's state.
 * Seeding the random generator before an impulse makes shakes comparable across strengths and
 * frame rates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/impulse_source.h"
#include "engine/vcam/virtual_camera.h"
#include "tests/support/world_fixture.h"

using engine::vec3;

namespace {

class ImpulseSourceTest : public testsupport::WorldTest {
protected:
    ImpulseSourceTest() {
        camera = World().CreateObject("Cam").AddComponent<engine::VirtualCamera>();
        camera->transform.SetPosition({1, 2, 3});
        brain = World().CreateObject("Brain").AddComponent<engine::CameraBrain>();
        source = World().CreateObject("Shaker").AddComponent<engine::ImpulseSource>();
        // The first three values add up to the 0.6 s that the shake lasts, and the tests' timings
        // depend on that sum.
        source->shape = {0.1f, 0.2f, 0.3f, 0.5f, 8.0f, 2.0f};
        // One frame lets the brain take up the camera's pose, so the offset starts from zero.
        Frame();
    }
    vec3 Offset() const { return brain->transform.Position() - camera->State().position; }
    float Roll() const { return engine::Angle(brain->transform.Rotation(), camera->State().rotation); }

    // The shake's offset at fixed ages of one impulse.
    std::vector<vec3> Shake(float strength, float fps, uint32_t seed) {
        // The seed has to be set right before the impulse, so that equal seeds give equal shakes.
        engine::Random::Seed(seed);
        source->GenerateImpulse(strength);
        std::vector<vec3> offsets;
        int frame = 0;
        for (float age : {0.1f, 0.2f, 0.3f, 0.5f}) {
            // The frame counter carries on between ages. At 60 fps the samples fall after 6, 12,
            // 18 and 30 frames, at 30 fps after 3, 6, 9 and 15. Adding 0.5 rounds to the nearest
            // frame instead of cutting down.
            for (; frame < static_cast<int>(age * fps + 0.5f); ++frame) Frame(1.0f / fps);
            offsets.push_back(Offset());
        }
        Step(1.0f);  // let it die out
        return offsets;
    }
    // The loop runs over the size of a, so b must hold at least as many entries.
    static float Largest(const std::vector<vec3>& a, const std::vector<vec3>& b) {
        float largest = 0;
        for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, glm::length(a[i] - b[i]));
        return largest;
    }

    engine::VirtualCamera* camera = nullptr;
    engine::CameraBrain* brain = nullptr;
    engine::ImpulseSource* source = nullptr;
};

TEST_F(ImpulseSourceTest, ImpulseShakesTheShownPoseThenDiesOutToNothing) {
    source->GenerateImpulse(1.0f);
    float largestOffset = 0, largestRoll = 0;
    // This gives 35 frames, about 0.583 s.
    const int frames = static_cast<int>(0.6f * 60.0f) - 1;  // just inside the shake's 0.6 s
    for (int i = 0; i < frames; ++i) {
        Frame();
        largestOffset = std::max(largestOffset, glm::length(Offset()));
        largestRoll = std::max(largestRoll, Roll());
    }
    EXPECT_GT(largestOffset, 0.1f);
    EXPECT_LT(largestOffset, 0.5f * 1.5f);
    EXPECT_GT(largestRoll, 0.2f);
    // Near the end the envelope has all but closed.
    EXPECT_LT(glm::length(Offset()), 0.01f);
    Step(0.1f);
    // The comparison is exact, since a finished impulse must leave no remainder behind.
    EXPECT_EQ(brain->transform.Position(), vec3(1, 2, 3));
    EXPECT_EQ(Roll(), 0.0f);
    EXPECT_EQ(engine::CameraBrainSystem::For(World()).LiveImpulseCount(), 0u);
    // The shake is added on top: the camera itself never moved.
    EXPECT_EQ(camera->State().position, vec3(1, 2, 3));
}

TEST_F(ImpulseSourceTest, ShakeIsSeededScalesWithStrengthAndIgnoresFrameRate) {
    const std::vector<vec3> base = Shake(1.0f, 60, 7);
    // A base shake close to zero would make the comparisons below pass without proving anything,
    // so the test stops here.
    ASSERT_GT(glm::length(base[1]), 0.05f);
    EXPECT_LT(Largest(Shake(1.0f, 60, 7), base), 1e-4f);
    EXPECT_LT(Largest(Shake(1.0f, 30, 7), base), 1e-4f);
    EXPECT_LT(Largest(Shake(1.0f, 120, 7), base), 1e-4f);
    EXPECT_GT(Largest(Shake(1.0f, 60, 8), base), 0.02f);
    std::vector<vec3> doubled = base;
    for (vec3& v : doubled) v *= 2.0f;
    EXPECT_LT(Largest(Shake(2.0f, 60, 7), doubled), 1e-4f);
    EXPECT_EQ(Largest(Shake(0.0f, 60, 7), std::vector<vec3>(4, vec3(0))), 0.0f);
    // Two shakes at once add up; a brain with no gain ignores them.
    std::vector<vec3> both = base;
    // This impulse and the one inside Shake start from the same seed with no frame between them,
    // so they match and their sum is twice the base.
    engine::Random::Seed(7);
    source->GenerateImpulse(1.0f);
    for (vec3& v : both) v *= 2.0f;
    EXPECT_LT(Largest(Shake(1.0f, 60, 7), both), 1e-4f);
    brain->impulseGain = 0;
    EXPECT_EQ(Largest(Shake(1.0f, 60, 7), std::vector<vec3>(4, vec3(0))), 0.0f);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(ImpulseSourceTest, UnusableShapesAndStrengthsAreReportedAndDoNoHarm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A strength or velocity that is not a number drops the whole impulse with a warning for each
    // call, which makes two.
    source->GenerateImpulse(nan);
    source->GenerateImpulseWithVelocity({nan, 0, 0});
    // A bad shape does not drop the impulse. Its unusable parts count as 0, and two impulses from
    // the same shape give one warning.
    source->shape.attack = -1;
    source->shape.frequency = nan;
    source->GenerateImpulse(1.0f);
    source->GenerateImpulse(1.0f);
    for (int i = 0; i < 30; ++i) {
        Frame();
        ASSERT_TRUE(std::isfinite(glm::length(Offset())));
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "not a number; ignored"), 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "those parts count as 0"), 1);
    Step(1.0f);
    EXPECT_EQ(brain->transform.Position(), vec3(1, 2, 3));
}

}  // namespace
