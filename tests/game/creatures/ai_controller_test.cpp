#include "game/creatures/ai_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "tests/game/creatures/creature_fixture.h"

namespace {

using engine::vec3;
using game::AwarnessState;
using testsupport::CreatureRecipe;
using testsupport::CreatureTest;
using testsupport::FlatDistance;

class AwarenessTest : public CreatureTest {
protected:
    // A creature at (0, 0, 5) that follows the player but never needs to walk (its follow radius
    // takes in the whole floor), so the distances the test sets stay as set.
    void LoadStill(const std::string& controller = R"(, "states": { "returnToIdleTime": 1 })",
                   const std::string& extra = "") {
        CreatureRecipe s;
        s.alert = "FollowPlayer";
        s.nav = R"(, "followPlayerBehaviour": { "stoppingDistance": [0, 80] })";
        s.controller = controller;
        Load(Creature(s) + extra);
        Count();
    }
    void Count() {
        Ctrl().states.OnAlert.AddListener([this] { ++alerts; });
        Ctrl().states.OnIdle.AddListener([this] { ++idles; });
        Sensor().OnEnter.AddListener([this](engine::Collider*) { ++enters; });
        Sensor().OnExit.AddListener([this](engine::Collider*) { ++exits; });
    }
    // The player at `distance` straight in front of the creature (towards -z).
    void PlayerAt(float distance) { PlacePlayer(Pos() - vec3(0, 0, distance)); }
    float Radius() { return Sensor().Sphere()->radius; }
    int alerts = 0, idles = 0, enters = 0, exits = 0;
};

TEST_F(AwarenessTest, SensorGrowsOnAlertAndShrinksAfterTheCalmDownWithoutSpuriousExits) {
    LoadStill();
    EXPECT_EQ(State(), AwarnessState::Idle);
    EXPECT_EQ(Radius(), 3.0f);

    PlayerAt(2);
    Step(0.1f);
    EXPECT_EQ(State(), AwarnessState::Alert);
    EXPECT_EQ(Radius(), 6.0f);
    // Between the calm and the alert sphere: still noticed, for longer than the calm-down.
    PlayerAt(4.5f);
    Step(2);
    EXPECT_EQ(State(), AwarnessState::Alert);
    EXPECT_EQ(exits, 0) << "growing the sphere is no exit";

    PlayerAt(8);
    Step(0.8f);
    EXPECT_EQ(State(), AwarnessState::Alert) << "calms down only after returnToIdleTime";
    Step(0.3f);
    EXPECT_EQ(State(), AwarnessState::Idle);
    EXPECT_EQ(Radius(), 3.0f);
    // Back between the spheres: the calm sphere does not reach.
    PlayerAt(4.5f);
    Step(1);
    EXPECT_EQ(State(), AwarnessState::Idle);
    PlayerAt(2);
    Step(0.1f);
    EXPECT_EQ(State(), AwarnessState::Alert);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(alerts, 2);
    EXPECT_EQ(idles, 1);
}

TEST_F(AwarenessTest, SensorAssignedInTheLevelShrinksBackToItsOwnRadius) {
    for (const char* assigned : {"found on its object", "assigned in the level"}) {
        SCOPED_TRACE(assigned);
        CreatureRecipe s;
        s.alert = "FollowPlayer";
        s.nav = R"(, "followPlayerBehaviour": { "stoppingDistance": [0, 80] })";
        s.controller = R"(, "states": { "returnToIdleTime": 0.2 })";
        if (std::string(assigned) == "assigned in the level") s.sensorFields = R"(, "sphereCollider": "#c/sensor:SphereCollider")";
        Load(Creature(s));
        for (int round = 0; round < 2; ++round) {
            PlayerAt(2);
            Step(0.1f);
            ASSERT_EQ(State(), AwarnessState::Alert) << "round " << round;
            PlayerAt(8);
            Step(0.5f);
            ASSERT_EQ(State(), AwarnessState::Idle);
            EXPECT_EQ(Radius(), 3.0f) << "the authored calm radius, not nothing";
        }
    }
}

TEST_F(AwarenessTest, ComingBackBeforeTheCalmDownKeepsTheCreatureAlertWithoutStartingOver) {
    LoadStill();
    PlayerAt(2);
    Step(0.1f);
    for (int i = 0; i < 3; ++i) {
        PlayerAt(8);
        Step(0.6f);
        PlayerAt(2);
        Step(0.6f);
    }
    EXPECT_EQ(State(), AwarnessState::Alert);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(idles, 0);
    // The last countdown was stopped: staying put keeps it alert.
    Step(2);
    EXPECT_EQ(State(), AwarnessState::Alert);
}

TEST_F(AwarenessTest, CreatureWithoutAnAlertMovementIgnoresThePlayer) {
    CreatureRecipe s;
    s.alert = "None";
    s.idle = "FixedPatrol";
    s.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone", "patrolWaitTime": 0 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "components": [ { "type": "FixedPatrolZone" } ],
          "children": [ { "name": "A", "position": [0, 0, 5] }, { "name": "B", "position": [0, 0, 12] } ] })");
    Count();
    for (float z : {2.0f, 6.0f, 10.0f}) {
        PlacePlayer({0.8f, 0, z});
        Step(0.5f);
    }
    EXPECT_EQ(State(), AwarnessState::Idle);
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(Radius(), 3.0f);
    EXPECT_TRUE(Agent().HasPath()) << "still on its patrol";
}

TEST_F(AwarenessTest, WallBlocksTheSightUntilThePlayerStepsIntoView) {
    LoadStill(R"(, "obstaclesBlockSensor": true, "states": { "returnToIdleTime": 1 })",
              R"(, { "name": "Wall", "layer": "Props", "position": [0, 1, 3.5], "components": [
                   { "type": "BoxCollider", "size": [3, 2, 0.4] } ] })");
    PlayerAt(2.5f);  // behind the wall, inside the sensor
    Step(0.5f);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(State(), AwarnessState::Idle);
    // Still inside, past the wall's end: seen on the next physics step.
    PlacePlayer(Pos() + vec3(2.4f, 0, -0.8f));
    Step(0.05f);
    EXPECT_EQ(State(), AwarnessState::Alert);
    EXPECT_EQ(enters, 1);
}

TEST_F(AwarenessTest, PausedCreatureIgnoresThePlayerAndHoldsItsCalmDown) {
    LoadStill();
    Ctrl().PauseMovement(true);
    PlayerAt(2);
    Step(0.5f);
    EXPECT_EQ(State(), AwarnessState::Idle) << "a paused creature does not notice";
    Ctrl().PauseMovement(false);
    PlayerAt(8);
    Step(0.2f);
    PlayerAt(2);
    Step(0.2f);
    ASSERT_EQ(State(), AwarnessState::Alert);

    PlayerAt(8);
    Step(0.6f);
    Ctrl().PauseMovement(true);
    Step(3);
    EXPECT_EQ(State(), AwarnessState::Alert) << "the calm-down holds while paused";
    Ctrl().PauseMovement(false);
    Step(0.3f);
    EXPECT_EQ(State(), AwarnessState::Alert) << "and goes on where it stopped";
    Step(0.2f);
    EXPECT_EQ(State(), AwarnessState::Idle);
}

TEST_F(AwarenessTest, StartingTwiceOrStoppingAndStartingLeavesOneSetOfListeners) {
    LoadStill();
    auto& c = Ctrl();
    auto counts = [&] {
        return std::vector<size_t>{c.states.OnIdle.ListenerCount(), c.states.OnAlert.ListenerCount(),
                                   Sensor().OnEnter.ListenerCount(), Sensor().OnStay.ListenerCount(),
                                   Sensor().OnExit.ListenerCount(),
                                   Nav().followPlayerBehaviour.OnDestinationReached.ListenerCount()};
    };
    // The test's own counters are on top of the creature's: 1 per event of states and sensor.
    const std::vector<size_t> wired = {3, 3, 3, 1, 2, 2};
    EXPECT_EQ(counts(), wired);
    c.StartBehavior();
    EXPECT_EQ(counts(), wired);

    PlayerAt(2);
    Step(0.1f);
    ASSERT_EQ(State(), AwarnessState::Alert);
    c.StopBehavior();
    EXPECT_FALSE(Sensor().sceneObject.ActiveSelf());
    EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(State(), AwarnessState::Alert) << "left as it was";
    c.StartBehavior();
    c.StartBehavior();
    EXPECT_TRUE(Sensor().sceneObject.ActiveSelf());
    EXPECT_EQ(State(), AwarnessState::Idle);
    EXPECT_EQ(counts(), (std::vector<size_t>{2, 2, 2, 1, 1, 2}));
    // The sensor came back on with the player inside: noticed anew.
    Step(0.1f);
    EXPECT_EQ(State(), AwarnessState::Alert);
    // Only the brain switched off and on again, the rest of the creature left on.
    c.SetEnabled(false);
    c.SetEnabled(true);
    EXPECT_EQ(counts(), (std::vector<size_t>{2, 2, 2, 1, 1, 2}));
}

TEST_F(AwarenessTest, CreatureThatCalmedDownFleesAgainWhenThePlayerComesBack) {
    // The finished calm-down leaves its handle behind; stopping it on the next alert must not
    // stop the flee that the alert has just started.
    CreatureRecipe s;
    s.at = {0, 0, 6};
    s.controller = R"(, "states": { "returnToIdleTime": 0.2 })";
    s.nav = R"(, "fleeBehaviour": { "fleeZone": "#zone:FleeNavZone", "movementSpeed": 4, "fleeMaxDistance": 4 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "position": [0, 0, 8],
                          "components": [ { "type": "FleeNavZone", "zoneRange": 11 } ] })");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        PlayerAt(2);
        Step(0.05f);
        ASSERT_EQ(State(), AwarnessState::Alert);
        const vec3 before = Pos();
        Step(0.8f);
        EXPECT_GT(FlatDistance(Pos(), before), 1.5f) << "runs";
        EXPECT_NEAR(MoveBlend(), 0.5f, 0.01f) << "and its legs run too";
        PlacePlayer({0, 0, -18});
        ASSERT_TRUE(StepUntil([&] { return State() == AwarnessState::Idle; }, 2));
        Step(0.3f);
    }
}

}  // namespace
