/*
 * Checks the bulge that travels along a hose, whose position runs from -1 to 1 when sucking and
 * from 1 to -1 when spitting. Tests start or stop runs on the HoseAnimator and read the position
 * back from the HoseDeformer on the same object. A run can be animating, settling after a stop, or
 * idle, and the tests pin how calls move it between these states.
 */
#include "game/vacuum/hose_animator.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/deformers.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::HoseDeformer;

// A hose whose bulge runs its length in 0.5 s.
class HoseAnimatorTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        LoadSceneText(R"({ "objects": [ { "name": "Hose", "components": [
            { "type": "MeshRenderer", "mesh": "cylinder", "size": [0.2, 2, 0.2] },
            { "type": "HoseDeformer" },
            { "type": "HoseAnimator", "animationDuration": 0.5 } ] } ] })");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Lines().front().text;
        hose = Find("Hose")->GetComponent<HoseAnimator>();
        bulge = Find("Hose")->GetComponent<HoseDeformer>();
    }
    float Bulge() const { return bulge->GetBulgePosition(); }

    HoseAnimator* hose = nullptr;
    HoseDeformer* bulge = nullptr;
};

TEST_F(HoseAnimatorTest, SuckingRunsTowardTheVacuumAndSpittingBack) {
    struct Case {
        bool sucking;
        float from, to;
    };
    for (const Case c : {Case{true, -1, 1}, Case{false, 1, -1}}) {
        SCOPED_TRACE(c.sucking ? "sucking" : "spitting");
        if (c.sucking) hose->PlaySuckingAnimation(false);
        else hose->PlaySpittingAnimation(false);
        EXPECT_TRUE(hose->IsAnimating());
        EXPECT_EQ(hose->IsSucking(), c.sucking);
        EXPECT_EQ(Bulge(), c.from);
        // Half of the 0.5 s run brings the bulge to the middle. A frame covers 2/30, about 0.067,
        // so the tolerance is less than one frame's travel.
        Step(0.25f);
        EXPECT_NEAR(Bulge(), 0.0f, 0.04f);
        Step(0.3f);
        // 0.55 s in total overshoots the run, so exact equality shows the position is held at its
        // end.
        EXPECT_EQ(Bulge(), c.to);
        EXPECT_FALSE(hose->IsAnimating());
    }
}

TEST_F(HoseAnimatorTest, RepeatedCallsKeepTheRunAndAnotherDirectionRestartsIt) {
    hose->PlaySuckingAnimation(true);
    for (int i = 0; i < 12; ++i) {
        hose->PlaySuckingAnimation(true);  // the harvester asks every frame
        Frame();
    }
    const float along = Bulge();
    // A full run is 30 frames, so 12 of them reach -1 + 0.8 = -0.2. Restarting on each call would
    // keep the bulge near -1.
    EXPECT_NEAR(along, -1.0f + 2.0f * 12 / 30, 0.02f);
    hose->PlaySpittingAnimation(false);
    EXPECT_EQ(Bulge(), 1.0f);
    EXPECT_FALSE(hose->IsSucking());
    EXPECT_TRUE(hose->IsAnimating());
}

TEST_F(HoseAnimatorTest, ALoopingRunStartsOverWithoutGoingIdle) {
    hose->PlaySuckingAnimation(true);
    float previous = Bulge();
    bool wrapped = false;
    for (int i = 0; i < 60; ++i) {
        Frame();
        EXPECT_TRUE(hose->IsAnimating());
        // Sucking only raises the position, so a drop between two frames can only be the start of
        // another run. Sixty frames are long enough for two runs.
        wrapped = wrapped || Bulge() < previous;
        previous = Bulge();
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(HoseAnimatorTest, StopLetsTheBulgeFinishItsWayAndDoesNothingWhenIdle) {
    hose->StopAnimation();
    EXPECT_FALSE(hose->IsSettling());
    // An idle hose must not be set moving by a stop, so the bulge stays at the sucking start.
    EXPECT_EQ(Bulge(), -1.0f);

    hose->PlaySuckingAnimation(true);
    Step(0.25f);
    const float stoppedAt = Bulge();
    hose->StopAnimation();
    EXPECT_FALSE(hose->IsAnimating());
    EXPECT_TRUE(hose->IsSettling());
    Step(0.25f);
    // Settling covers whatever distance is left in another full 0.5 s: stopped near 0, the bulge
    // is near 0.5 halfway through.
    EXPECT_NEAR(Bulge(), stoppedAt + (1.0f - stoppedAt) * 0.5f, 0.04f);
    Step(0.3f);
    EXPECT_EQ(Bulge(), 1.0f);
    EXPECT_FALSE(hose->IsSettling());
    hose->StopAnimation();
    EXPECT_FALSE(hose->IsSettling());

    // A new run while settling takes over at once.
    hose->PlaySpittingAnimation(true);
    Step(0.1f);
    hose->StopAnimation();
    hose->PlaySuckingAnimation(true);
    EXPECT_FALSE(hose->IsSettling());
    // The stopped spitting run was on its way down from 1, so being at -1 without a frame passing
    // shows the new run's start replaced it.
    EXPECT_EQ(Bulge(), -1.0f);
}

TEST_F(HoseAnimatorTest, AHoseSwitchedOffMidRunIsIdleWhenBack) {
    hose->PlaySuckingAnimation(true);
    Step(0.1f);
    hose->sceneObject.SetActive(false);
    hose->sceneObject.SetActive(true);
    // Switching off drops the run, so the next call starts from -1 instead of being taken as a
    // repeat of the old one.
    EXPECT_FALSE(hose->IsAnimating());
    hose->PlaySuckingAnimation(true);
    EXPECT_TRUE(hose->IsAnimating());
    EXPECT_EQ(Bulge(), -1.0f);
}

}  // namespace
}  // namespace game
