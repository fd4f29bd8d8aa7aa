/*
 * Drives a ConstructableBuilding through timed, open-ended and misconfigured construction. Load()
 * builds a house with two build points, a cloud effect and a separate builder, and the tests then
 * step time and look at the builder's position, its animator flag and the clouds. While work goes
 * on the builder moves from point to point, one transition time at each. However construction
 * ends, the builder must be back where it started and the effects must be off.
 */
#include "game/construction/constructable_building.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

class ConstructableBuildingTest : public testsupport::WorldTest {
protected:
    // The controller has to declare the "Is Building" parameter, because IsBuilding() reads it
    // back by that exact name.
    ConstructableBuildingTest() {
        WriteAsset("data/builder.json", R"({ "type": "AnimatorController",
            "parameters": [ { "name": "Is Building", "type": "Bool" } ],
            "states": [ { "name": "Idle" } ], "defaultState": "Idle" })");
    }
    // The argument is the JSON array for buildPoints, so a test can pass "[]" to leave them out.
    // The house has no position of its own, so the local positions of P0 and P1 are compared
    // directly with world positions. The builder starts at (5, 0, 5), away from both points, which
    // makes its return visible.
    ConstructableBuilding& Load(const char* points) {
        LoadSceneText(std::string(R"({ "objects": [
          { "id": "house", "name": "House", "components": [ { "type": "ConstructableBuilding",
              "builderAnimator": "#builder:Animator", "cloud_VFX": "#house/Clouds:ParticleSystem",
              "sfxSource": "#house/Clouds:AudioSource", "builderTransitionTime": 1, "buildPoints": )") +
                      points + R"( } ],
            "children": [
              { "name": "Clouds", "components": [ { "type": "ParticleSystem", "playOnAwake": false },
                  { "type": "AudioSource", "loop": true } ] },
              { "name": "P0", "position": [1, 0, 0], "rotation": [0, 90, 0] },
              { "name": "P1", "position": [0, 0, 1], "rotation": [0, 180, 0] } ] },
          { "id": "builder", "name": "Builder", "position": [5, 0, 5], "components": [ { "type": "Animator", "controller": "@data/builder.json" } ] } ] })");
        return *Find("House")->GetComponent<ConstructableBuilding>();
    }
    vec3 BuilderAt() { return Find("Builder")->transform.Position(); }
    bool IsBuilding() { return Find("Builder")->GetComponent<engine::Animator>()->GetBool("Is Building"); }
    bool CloudsPlaying() { return Find("House")->FindChild("Clouds")->GetComponent<engine::ParticleSystem>()->IsPlaying(); }
};

// Compares each axis with a small tolerance, because positions set through transforms need not
// match to the last bit.
void ExpectNear(vec3 a, vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(ConstructableBuildingTest, TimedConstructionVisitsThePointsInTurnThenPutsTheBuilderBack) {
    ConstructableBuilding& house = Load(R"([ "#house/P0", "#house/P1" ])");
    // Two seconds at one second per point gives each of the two points one turn. The builder is at
    // P0 as soon as the call returns and takes over its rotation of 90 degrees.
    house.StartConstruction(2.0f);
    EXPECT_TRUE(house.IsConstructing());
    EXPECT_TRUE(IsBuilding());
    EXPECT_TRUE(CloudsPlaying());
    ExpectNear(BuilderAt(), vec3(1, 0, 0));
    EXPECT_NEAR(Find("Builder")->transform.EulerAngles().y, 90.0f, 0.01f);

    house.StartConstruction(10.0f);  // already building: ignored
    // Total time is 0.9 s, just before the first transition; the next step makes it 1.1 s and the
    // builder is at P1.
    Step(0.9f);
    ExpectNear(BuilderAt(), vec3(1, 0, 0));
    Step(0.2f);
    ExpectNear(BuilderAt(), vec3(0, 0, 1));
    EXPECT_EQ(house.CurrentBuildPointIndex(), 1);
    // Ends at 2.05 s, just past the requested two seconds. Had the second call replaced the first,
    // construction would still be running here.
    Step(0.95f);
    EXPECT_FALSE(house.IsConstructing());
    EXPECT_FALSE(IsBuilding());
    EXPECT_FALSE(CloudsPlaying());
    // An index of -1 means that no build point is in use.
    EXPECT_EQ(house.CurrentBuildPointIndex(), -1);
    ExpectNear(BuilderAt(), vec3(5, 0, 5));
}

TEST_F(ConstructableBuildingTest, OpenEndedConstructionCirclesUntilStopped) {
    ConstructableBuilding& house = Load(R"([ "#house/P0", "#house/P1" ])");
    // A duration of zero means no time limit, so construction runs until it is stopped.
    house.StartConstruction(0.0f);
    Step(1.1f);
    EXPECT_EQ(house.CurrentBuildPointIndex(), 1);
    // At 2.1 s both points have had their turn and the index wraps from 1 to 0.
    Step(1.0f);
    EXPECT_EQ(house.CurrentBuildPointIndex(), 0) << "back to the first point";
    // By 7.1 s the points have been circled several times, and construction must still be running.
    Step(5.0f);
    EXPECT_TRUE(house.IsConstructing());
    house.ForceStopConstruction();
    EXPECT_FALSE(house.IsConstructing());
    EXPECT_FALSE(IsBuilding());
    ExpectNear(BuilderAt(), vec3(5, 0, 5));
    Step(1.5f);  // nothing runs after the stop
    ExpectNear(BuilderAt(), vec3(5, 0, 5));
}

TEST_F(ConstructableBuildingTest, NoBuildPointsEndsAtOnceWithOneErrorLine) {
    ConstructableBuilding& house = Load("[]");
    house.StartConstruction(3.0f);
    EXPECT_FALSE(house.IsConstructing());
    EXPECT_FALSE(IsBuilding());
    EXPECT_FALSE(CloudsPlaying());
    ExpectNear(BuilderAt(), vec3(5, 0, 5));
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "No transforms were assigned to the build points array! The build animation cannot "
                        "play properly without assigning at least one transform and will be terminated "
                        "immediately"),
              1);
    // The log keeps the earlier line, so the count of 2 shows one more error for this call. It
    // also shows that the failed start did not leave the building marked as busy.
    house.StartConstruction(3.0f);  // can be tried again
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "No transforms were assigned"), 2);
}

}  // namespace
}  // namespace game
