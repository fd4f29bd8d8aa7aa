/*
 * Checks how a plant's bend follows, holds and springs back from a nozzle, in small scenes built
 * from JSON text and advanced by simulated frames. The base fixture calls Attract and Release on
 * the plant directly and reads the result from its BendDeformer. The derived fixture adds a
 * trigger volume, so physics overlaps make those calls and the tests watch who is in range. State
 * lives in the scene objects, so a test has to step the world before a gradual change or an
 * overlap shows, while calls that act at once are checked with no step between.
 */
#include "game/vacuum/attractable.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/deformers.h"
#include "game/vacuum/bend_attractor.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::BendDeformer;
using engine::SceneObject;
using engine::vec3;

// A plant at the origin (its rest direction up, from a pivot half a unit up) and a nozzle.
class AttractableTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        LoadSceneText(R"({ "objects": [
            { "name": "Plant", "id": "plant", "components": [
                { "type": "MeshRenderer", "mesh": "box", "size": [0.2, 1, 0.2] },
                { "type": "BendDeformer" },
                { "type": "BoxCollider", "size": [0.4, 1, 0.4] },
                { "type": "Attractable", "bendableObject": "#plant:BendDeformer", "lookPivot": "#pivot",
                  "resetBendMotion": "Linear" } ],
              "children": [ { "name": "Pivot", "id": "pivot", "position": [0, 0.5, 0], "rotation": [-90, 0, 0] } ] },
            { "name": "Nozzle", "position": [3, 0.5, 0] }
        ] })");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Lines().front().text;
        // The error check comes first because a reference that failed to resolve would otherwise
        // surface later as a puzzling bend value.
        plant = Find("Plant")->GetComponent<Attractable>();
        bend = Find("Plant")->GetComponent<BendDeformer>();
        nozzle = Find("Nozzle");
    }

    // The horizontal direction from the plant to the nozzle, which the bend must lean toward.
    vec3 TowardNozzle() const {
        vec3 d = nozzle->transform.Position();
        // Height is dropped before normalizing, so a nozzle high above still gives a unit heading.
        // A nozzle exactly overhead would leave a zero vector with no direction, which is why the
        // "straight above" case sits 0.001 to the side.
        d.y = 0;
        return glm::normalize(d);
    }

    Attractable* plant = nullptr;
    BendDeformer* bend = nullptr;
    SceneObject* nozzle = nullptr;
};

TEST_F(AttractableTest, BendFollowsTheNozzleUpToTheLimit) {
    struct Case {
        const char* name;
        vec3 nozzleAt;
        float startAngle;
        float expectedAngle;
    };
    // Angles are measured from straight up at the pivot, (0, 0.5, 0). The second nozzle is 2 up
    // and 2 across, so 45 degrees, under the limit. The third is below the pivot, so more than 90,
    // and is held to 65. The last is 0.001 across and 3 up, about 0.02 degrees, so the bend keeps
    // the 20 it started with.
    const Case cases[] = {
        {"level with the pivot: 90 degrees, held to 65", {3, 0.5f, 0}, 0, 65},
        {"45 degrees up and behind", {0, 2.5f, -2}, 0, 45},
        {"beside and below the pivot", {-2, -1.5f, 2}, 0, 65},
        // Straight above the pivot (under 0.1 degrees): the bend holds, the direction follows.
        {"straight above", {0.001f, 3.5f, 0}, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nozzle->transform.SetPosition(c.nozzleAt);
        // One plant serves all the rows, so each row sets its own starting bend; the 20 in the
        // last row is what shows a hold rather than a return to 0.
        bend->SetBendAngle(c.startAngle);
        bend->SetBendDirection(0);
        plant->Attract(nozzle, 5.0f, 0.2f);
        // At rate 5 a frame covers 5/60 of what remains, so after 180 frames far less than the 0.2
        // tolerance is left.
        Step(3.0f);
        EXPECT_NEAR(bend->GetBendAngle(), c.expectedAngle, 0.2f);
        // Headings are compared as vectors, since 359 and 1 degrees are close in direction but far
        // apart as numbers.
        EXPECT_NEAR(glm::length(BendDeformer::DirectionVector(bend->GetBendDirection()) - TowardNozzle()),
                    0.0f, 1e-3f);
        // Unlike Release, this clears both angle and direction at once; no frame runs before the
        // exact comparisons.
        plant->ResetAttraction();
        EXPECT_EQ(bend->GetBendAngle(), 0.0f);
        EXPECT_EQ(bend->GetBendDirection(), 0.0f);
    }
}

TEST_F(AttractableTest, BendEasesTowardTheWantedAngleAtTheRate) {
    // Rate 6 is picked so that 6 * 1/60 gives a round step of 0.1.
    plant->Attract(nozzle, 6.0f, 0.2f);
    Frame();
    // One frame at 1/60 s moves a tenth of the way from 0 to 65.
    EXPECT_NEAR(bend->GetBendAngle(), 6.5f, 0.01f);
    Frame();
    // The second step takes a tenth of the 58.5 still to go, giving 12.35; a constant speed would
    // give 13.
    EXPECT_NEAR(bend->GetBendAngle(), 6.5f + (65 - 6.5f) * 0.1f, 0.01f);
}

TEST_F(AttractableTest, WithinTheMinimumDistanceTheBendHolds) {
    plant->Attract(nozzle, 5.0f, 1.0f);
    Step(0.3f);
    // After 0.3 s at rate 5 the bend is near 51. The two asserts make sure it is neither at rest
    // nor at its limit, because in either state an unchanged angle would prove nothing.
    const float partway = bend->GetBendAngle();
    ASSERT_GT(partway, 10.0f);
    ASSERT_LT(partway, 60.0f);
    // Within 1 of the plant when measured at the plant's height, though well above it.
    nozzle->transform.SetPosition({0.8f, 5.0f, 0});
    Step(1.0f);
    // Exact equality is meant: the angle must not be touched at all, though the nozzle's new place
    // would call for a different one.
    EXPECT_EQ(bend->GetBendAngle(), partway);
    EXPECT_NEAR(glm::length(BendDeformer::DirectionVector(bend->GetBendDirection()) - TowardNozzle()), 0.0f,
                1e-3f);
}

TEST_F(AttractableTest, ReleaseSpringsBackOnceAndAttractCancelsIt) {
    plant->Attract(nozzle, 5.0f, 0.2f);
    Step(3.0f);
    const float bent = bend->GetBendAngle();
    plant->Release();
    EXPECT_TRUE(plant->IsResettingBend());
    EXPECT_FALSE(plant->IsAttracted());
    Step(0.5f);
    // The scene asks for a linear reset, so half the angle left after 0.5 s means the whole return
    // takes 1 s.
    EXPECT_NEAR(bend->GetBendAngle(), bent * 0.5f, 1.0f);
    plant->Release();  // a second release does not start over
    Step(0.5f);
    // Had the second release started a new 1 s return from the halfway angle, about 16 degrees
    // would remain here instead of 0.
    EXPECT_EQ(bend->GetBendAngle(), 0.0f);
    EXPECT_FALSE(plant->IsResettingBend());
    // Springing back unwinds the angle only; the heading stays, so the plant straightens in the
    // plane it was bent in.
    EXPECT_NEAR(glm::length(BendDeformer::DirectionVector(bend->GetBendDirection()) - TowardNozzle()), 0.0f,
                1e-3f);

    // Attracted again halfway back: it carries on from where it is.
    plant->Attract(nozzle, 5.0f, 0.2f);
    Step(3.0f);
    plant->Release();
    Step(0.5f);
    const float halfway = bend->GetBendAngle();
    plant->Attract(nozzle, 5.0f, 0.2f);
    EXPECT_FALSE(plant->IsResettingBend());
    Frame();
    // Halfway back is about 32.5 degrees, and one frame at rate 5 adds about 2.7. The two bounds
    // rule out a restart from 0 and a jump to the limit.
    EXPECT_GT(bend->GetBendAngle(), halfway);
    EXPECT_LT(bend->GetBendAngle(), halfway + 5.0f);
}

TEST_F(AttractableTest, ASwappedPartContinuesTheBend) {
    SpawnText(R"({ "objects": [ { "name": "Other", "id": "other", "components": [
        { "type": "MeshRenderer" }, { "type": "BendDeformer", "bendAngle": 30, "bendDirection": 120 },
        { "type": "Attractable", "bendableObject": "#other:BendDeformer" } ] } ] })");
    // The copy also carries the other plant's current angle and direction into this plant's own
    // deformer, with no frame needed, so exchanging parts shows no jump.
    plant->CopyAttractableAttributes(Find("Other")->GetComponent<Attractable>());
    EXPECT_EQ(bend->GetBendAngle(), 30.0f);
    EXPECT_EQ(bend->GetBendDirection(), 120.0f);
}

// The nozzle's trigger volume, on a kinematic body so it meets the plants' static colliders.
class BendAttractorTest : public AttractableTest {
protected:
    void SetUp() override {
        // The base scene is loaded first and the nose is added to it, so `plant` and `bend` are
        // already set when the nose starts reporting overlaps.
        AttractableTest::SetUp();
        SpawnText(R"({ "objects": [ { "name": "Nose", "id": "nose", "position": [0, 0.5, 0],
            "components": [
                { "type": "SphereCollider", "radius": 1.5, "isTrigger": true },
                { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                { "type": "CustomTrigger", "layers": ["Default"] },
                { "type": "BendAttractor", "attractorTransform": "#tip", "angleLerpSpeed": 4, "minDistance": 0.3 } ],
            "children": [ { "name": "Tip", "id": "tip", "position": [1, 0, 0] } ] } ] })");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Lines().front().text;
        nose = Find("Nose");
        attractor = nose->GetComponent<BendAttractor>();
    }
    void MoveNose(vec3 to) {
        nose->transform.SetPosition(to);
        // Entering and leaving are reported by physics, so a moved nose needs a few steps before
        // range checks mean anything.
        Step(0.1f);
    }
    SceneObject* nose = nullptr;
    BendAttractor* attractor = nullptr;
};

TEST_F(BendAttractorTest, PlantsInTheVolumeBendAndThoseLeavingSpringBack) {
    Step(0.1f);
    ASSERT_TRUE(attractor->IsInRange(plant));
    EXPECT_TRUE(plant->IsAttracted());
    // The plant aims at the attractor's configured tip, not at the nose object, and takes its
    // speed and minimum distance from the attractor as well.
    EXPECT_EQ(plant->target.Get(), Find("Tip"));
    EXPECT_EQ(plant->angleLerpSpeed, 4.0f);
    EXPECT_EQ(plant->minDistance, 0.3f);
    Step(1.0f);
    EXPECT_GT(bend->GetBendAngle(), 30.0f);
    // Ten units away is far outside the 1.5 radius, so the plant counts as having left.
    MoveNose({10, 0.5f, 0});
    EXPECT_FALSE(attractor->IsInRange(plant));
    EXPECT_TRUE(plant->IsResettingBend());
    Step(1.0f);
    EXPECT_EQ(bend->GetBendAngle(), 0.0f);
}

TEST_F(BendAttractorTest, ADisabledPlantLeavesTheRangeWithoutSpringingBack) {
    Step(1.0f);
    ASSERT_TRUE(attractor->IsInRange(plant));
    const float bent = bend->GetBendAngle();
    plant->SetEnabled(false);
    // No step runs after disabling: the attractor hears of it through the plant's own event and
    // drops it at once, without waiting for physics to report an exit.
    EXPECT_EQ(attractor->InRangeCount(), 0u);
    EXPECT_FALSE(plant->IsAttracted());
    EXPECT_FALSE(plant->IsResettingBend());
    Step(0.5f);
    // A disabled plant is neither pulled nor reset, so its bend freezes where it was.
    EXPECT_EQ(bend->GetBendAngle(), bent);
    // The subscription has to end with the membership; one left behind would still be called for a
    // plant no longer in range.
    EXPECT_EQ(plant->OnAttractableDisabled.ListenerCount(), 0u);
}

TEST_F(BendAttractorTest, ASwitchedOffNozzleLetsItsPlantsGo) {
    Step(1.0f);
    ASSERT_TRUE(plant->IsAttracted());
    nose->SetActive(false);
    EXPECT_EQ(attractor->InRangeCount(), 0u);
    // Here the plant itself is still enabled, so being let go starts the spring back, unlike when
    // the plant is disabled.
    EXPECT_TRUE(plant->IsResettingBend());
    EXPECT_EQ(plant->OnAttractableDisabled.ListenerCount(), 0u);
    // Slightly more than the 1 s a reset takes, so the angle has reached exactly 0.
    Step(1.1f);
    EXPECT_EQ(bend->GetBendAngle(), 0.0f);
    // Back on, physics reports the plant as a new entry.
    nose->SetActive(true);
    Step(0.2f);
    EXPECT_TRUE(attractor->IsInRange(plant));
    EXPECT_TRUE(plant->IsAttracted());
}

TEST_F(AttractableTest, AChainDrivesItsFirstDeformerOnlyWhenToldTo) {
    SpawnText(R"({ "objects": [ { "name": "Vine", "id": "vine", "position": [0, 0, 4], "components": [
        { "type": "AttractableChain", "bendables": ["#a:BendDeformer", "#b:BendDeformer"],
          "lookPivot": "#vpivot", "target": "#vtarget", "angleLerpSpeed": 5, "minDistance": 0.1 } ],
        "children": [
          { "name": "A", "id": "a", "position": [0, 2, 0], "components": [ { "type": "MeshRenderer" }, { "type": "BendDeformer" } ] },
          { "name": "B", "id": "b", "position": [0, 3, 0], "components": [ { "type": "MeshRenderer" }, { "type": "BendDeformer" } ] },
          { "name": "VPivot", "id": "vpivot", "rotation": [-90, 0, 0] },
          { "name": "VTarget", "id": "vtarget", "position": [2, 0, 0] } ] } ] })");
    auto* chain = Find("Vine")->GetComponent<AttractableChain>();
    auto* first = Find("A")->GetComponent<BendDeformer>();
    auto* second = Find("B")->GetComponent<BendDeformer>();
    // Half a second passes with a target already set, to show that having one is not enough
    // without the Attract call.
    Step(0.5f);
    EXPECT_EQ(first->GetBendAngle(), 0.0f);  // nothing attracts a chain by itself
    chain->Attract();
    Step(3.0f);
    // The pivot and the target are level, which asks for 90 degrees, so the same 65 limit applies
    // as for a single plant.
    EXPECT_NEAR(first->GetBendAngle(), 65.0f, 0.2f);
    EXPECT_EQ(second->GetBendAngle(), 0.0f);
    // Measured from the chain's own position: the target is straight to its right.
    EXPECT_NEAR(glm::length(BendDeformer::DirectionVector(first->GetBendDirection()) - vec3(1, 0, 0)), 0.0f,
                1e-3f);
    chain->Release();
    Step(1.1f);
    EXPECT_EQ(first->GetBendAngle(), 0.0f);
}

}  // namespace
}  // namespace game
