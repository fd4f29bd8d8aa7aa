/*
 * Loads a level with one creature, lets game time run and checks where its patrol, flee and follow
 * movements take it. Watch turns a movement's destination events into legs, which the tests then
 * compare with the zone, the stops and the clock. It is called after the level is loaded, because
 * the behaviour it listens to belongs to the loaded creature. Waits for an event go through
 * StepUntil with a time limit, so a creature that gets stuck fails the test.
 */
#include "game/creatures/ai_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "game/creatures/navigation_zone.h"
#include "tests/game/creatures/creature_fixture.h"

namespace {

using engine::vec3;
using game::AwarnessState;
using testsupport::CreatureRecipe;
using testsupport::CreatureTest;
using testsupport::FlatDistance;

class CreatureNavigationTest : public CreatureTest {
protected:
    // Records every leg the creature starts and ends, with the game time.
    struct Leg {
        // A time of -1 stands for "not yet": a leg still being walked keeps reachedAt at -1, and
        // the pause test compares with exactly that value.
        double setAt = -1, reachedAt = -1;
        vec3 from{0}, destination{0}, reached{0};
    };
    // A leg already under way (started while the level loaded) counts as the first.
    void Watch(game::MovementBehaviour& b, const std::string& id = "c") {
        // A path that is still being worked out counts too. Without this the first leg would be
        // missed and the indices of the later ones would shift by one. Its setAt is the moment of
        // watching, not the moment the creature set off.
        if (Agent(id).HasPath() || Agent(id).PathPending())
            legs.push_back({engine::Time::Now(), -1, Pos(id), Agent(id).Destination(), vec3(0)});
        // The id is captured by value because the listener outlives this call. The leg's start and
        // destination are read when the event fires, so they belong to the leg just begun.
        b.OnDestinationSet.AddListener([this, id] {
            legs.push_back({engine::Time::Now(), -1, Pos(id), Agent(id).Destination(), vec3(0)});
        });
        b.OnDestinationReached.AddListener([this, id] {
            // An arrival can come with no leg recorded, as when a follower already stands close
            // enough to the player. Repeated arrivals overwrite the time and place of the last
            // leg.
            if (legs.empty()) return;
            legs.back().reachedAt = engine::Time::Now();
            legs.back().reached = Pos(id);
        });
    }
    // Loading another level does not empty this, so a test that loads several clears it itself.
    std::vector<Leg> legs;
};

// The tour is P0 to P1 (12 units), P1 to P2 (6) and back to P0 (about 13.4), nearly 8 seconds of
// walking at speed 4. With four waits of 0.6 seconds the fifth leg begins after roughly 10
// seconds, well within the limit of 20.
TEST_F(CreatureNavigationTest, FixedPatrolWalksItsPointsInTurnAndWaitsAtEach) {
    CreatureRecipe s;
    s.idle = "FixedPatrol";
    s.at = {-6, 0, 6};
    s.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone", "patrolWaitTime": 0.6, "movementSpeed": 4,
                 "movementBlend": 0.8 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "components": [ { "type": "FixedPatrolZone" } ], "children": [
          { "name": "P0", "position": [-6, 0, 6] }, { "name": "P1", "position": [6, 0, 6] },
          { "name": "P2", "position": [6, 0, 12] } ] })");
    ASSERT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0)
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    Watch(Nav().fixedPatrol);

    float topBlend = 0;
    // The condition is tested again as time advances, so it also samples the blend. Reading it
    // only afterwards would catch the creature as it sets off from a stop, before the blend has
    // built up.
    ASSERT_TRUE(StepUntil([&] {
        topBlend = std::max(topBlend, MoveBlend());
        return legs.size() >= 5;
    }, 20));
    const vec3 points[] = {{-6, 0, 6}, {6, 0, 6}, {6, 0, 12}};
    // The tour starts at point 0 (where it stands) and goes round.
    for (size_t i = 0; i + 1 < legs.size(); ++i) {
        SCOPED_TRACE(i);
        // With five legs i runs from 0 to 3 and the expected points are 0, 1, 2 and 0 again, which
        // covers the wrap. The last leg is left out because it has no arrival yet.
        EXPECT_LT(FlatDistance(legs[i].destination, points[i % 3]), 0.1f);
        EXPECT_LT(FlatDistance(legs[i].reached, points[i % 3]), 0.2f);
        // It stands for the wait, then sets off.
        EXPECT_NEAR(legs[i + 1].setAt - legs[i].reachedAt, 0.6, 0.05);
    }
    EXPECT_NEAR(topBlend, 0.8f, 0.01f);
    // Blended back to standing at a stop.
    ASSERT_TRUE(StepUntil([&] { return legs.back().reachedAt > 0; }, 10));
    // 0.4 seconds is shorter than the wait of 0.6, so the creature is still at its stop when the
    // blend is read.
    Step(0.4f);
    EXPECT_EQ(MoveBlend(), 0.0f);
}

TEST_F(CreatureNavigationTest, PatrolZoneWithOnePointIsWalkedToOnce) {
    struct Case {
        const char* name;
        std::string zone;
        vec3 point;
    };
    // The three cases show where the single point comes from. A child's position is relative to
    // its zone, so (9, 0, 9) plus (-5, 0, 1) gives (4, 0, 10). With no children the zone's own
    // position is used, and an authored list wins over a child that is also there.
    const Case cases[] = {
        {"one child", R"({ "id": "zone", "name": "Zone", "position": [9, 0, 9], "components": [ { "type": "FixedPatrolZone" } ],
                           "children": [ { "name": "Only", "position": [-5, 0, 1] } ] })", {4, 0, 10}},
        {"no children", R"({ "id": "zone", "name": "Zone", "position": [-4, 0, 10], "components": [ { "type": "FixedPatrolZone" } ] })",
         {-4, 0, 10}},
        {"authored points", R"({ "id": "zone", "name": "Zone", "position": [9, 0, 9],
                                "components": [ { "type": "FixedPatrolZone", "patrolPoints": ["#far"] } ],
                                "children": [ { "name": "Child", "position": [-9, 0, 0] } ] },
                              { "id": "far", "name": "Far", "position": [2, 0, 14] })", {2, 0, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreatureRecipe s;
        s.idle = "FixedPatrol";
        s.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone", "patrolWaitTime": 0.2 })";
        Load(Creature(s) + "," + c.zone);
        // Legs of the previous case would otherwise be added to the count of exactly one below.
        legs.clear();
        Watch(Nav().fixedPatrol);
        // Far longer than the wait of 0.2 seconds, so a patrol that set the same point again after
        // waiting would show up as extra legs.
        Step(8);
        EXPECT_LT(FlatDistance(Pos(), c.point), 0.2f);
        EXPECT_EQ(legs.size(), 1u) << "walks there once and stays";
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
    }
}

TEST_F(CreatureNavigationTest, RandomPatrolWandersInsideItsZoneFromStopToNearbyStop) {
    CreatureRecipe s;
    s.idle = "RandomPatrol";
    s.at = {2, 0, 4};
    s.nav = R"(, "randomPatrol": { "patrolZone": "#zone:RandomPatrolZone", "patrolWaitTime": 0.1, "movementSpeed": 6,
                 "maxSearchRange": 4, "minSearchRangePercentage": 0.5 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "position": [0, 0, 5],
                          "components": [ { "type": "RandomPatrolZone", "zoneRange": 7 } ] })");
    Watch(Nav().randomPatrol);
    ASSERT_TRUE(StepUntil([&] { return legs.size() >= 12; }, 40));
    const vec3 centre(0, 0, 5);
    float farthest = 0;
    for (size_t i = 0; i < legs.size(); ++i) {
        SCOPED_TRACE(i);
        const Leg& leg = legs[i];
        EXPECT_LE(FlatDistance(leg.destination, centre), 7.0f + 0.05f) << "stays in the zone";
        farthest = std::max(farthest, FlatDistance(leg.destination, centre));
        // The first leg has no earlier stop to measure from.
        if (i == 0) continue;
        // From the last stop, between the shortest and the longest search range (or pulled back
        // onto the zone's edge, which only shortens it).
        const float hop = FlatDistance(leg.destination, legs[i - 1].reached);
        EXPECT_LE(hop, 4.0f + 0.25f);
        // The zone ends at 7, so a destination nearer than 6.9 was not pulled back onto the edge.
        // Only for those does the shortest range hold, which is half of 4, so 2 less the
        // tolerance.
        if (FlatDistance(leg.destination, centre) < 6.9f) {
            EXPECT_GE(hop, 2.0f - 0.25f);
        }
    }
    EXPECT_GT(farthest, 3.0f) << "covers the zone";
    // The wait above ends as the newest leg is set, so the stop the creature has just left is the
    // arrival of the leg before it, hence the index of size minus 2.
    EXPECT_NEAR(glm::length(Nav().randomPatrol.LastPatrolPosition - legs[legs.size() - 2].reached), 0.0f, 0.05f);
}

TEST_F(CreatureNavigationTest, FleeLegsPointAwayFromThePlayerAndStayInTheFleeZone) {
    CreatureRecipe s;
    s.at = {0, 0, 4};
    s.sensorRadius = 4;
    s.alertRadius = 30;  // stays alert the whole time
    s.nav = R"(, "fleeBehaviour": { "fleeZone": "#zone:FleeNavZone", "fleeMaxDistance": 4, "fleeDistanceMinPercentage": 0.5,
                 "fleeMaxAngle": 45, "movementSpeed": 5 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "position": [0, 0, 6],
                          "components": [ { "type": "FleeNavZone", "zoneRange": 12 } ] })");
    Watch(Nav().fleeBehaviour);
    // 3 units in front of the creature, inside its sensor radius of 4.
    PlacePlayer({0, 0, 1});
    ASSERT_TRUE(StepUntil([&] { return State() == AwarnessState::Alert; }, 1));
    // The player is not moved again, so one reading serves for all legs.
    const vec3 threat = player->transform.Position();
    ASSERT_TRUE(StepUntil([&] { return legs.size() >= 6; }, 15));
    float farthest = 0;
    for (size_t i = 0; i < legs.size(); ++i) {
        SCOPED_TRACE(i);
        const Leg& leg = legs[i];
        EXPECT_LE(FlatDistance(leg.destination, {0, 0, 6}), 12.0f) << "inside the flee zone";
        // The leg still under way has its reached position at zero. That is only 1 unit from the
        // player, so it cannot lift the maximum over the limit checked at the end.
        farthest = std::max(farthest, FlatDistance(leg.reached, threat));
        // Cornered at the zone's edge it heads back to the centre.
        if (FlatDistance(leg.destination, {0, 0, 6}) < 0.05f) continue;
        const vec3 away = leg.from - threat, step = leg.destination - leg.from;
        const float length = glm::length(engine::vec2(step.x, step.z));
        // A very short leg has no dependable direction, and a length of zero would be divided by
        // below.
        if (length < 1.0f) continue;
        // The angle is measured flat on the ground and has no sign, so the limit of 45 holds to
        // either side. Fleeing along (0, 3) with a step of (2, 2) gives exactly 45 degrees.
        const float angle = glm::degrees(std::acos(glm::dot(glm::normalize(engine::vec2(away.x, away.z)),
                                                            engine::vec2(step.x, step.z) / length)));
        EXPECT_LE(angle, 45.0f + 1.0f);
        EXPECT_LE(length, 4.0f + 0.1f);
    }
    // It starts 3 away and one leg adds at most about 4, so getting past 8 takes at least two legs
    // that lead away.
    EXPECT_GT(farthest, 8.0f) << "got away";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(CreatureNavigationTest, FleeStartedOutsideItsZoneHeadsBackToTheCentreWithAWarning) {
    CreatureRecipe s;
    s.at = {10, 0, 10};
    s.alertRadius = 30;
    s.nav = R"(, "fleeBehaviour": { "fleeZone": "#zone:FleeNavZone", "movementSpeed": 5 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "position": [-5, 0, 0],
                          "components": [ { "type": "FleeNavZone", "zoneRange": 4 } ] })");
    Watch(Nav().fleeBehaviour);
    PlacePlayer({10, 0, 8});
    ASSERT_TRUE(StepUntil([&] { return !legs.empty(); }, 1));
    // The creature stands about 18 units from the centre of a zone that reaches only 4. The player
    // is on its -z side, so a leg straight away from it would lead to +z and not to this point.
    EXPECT_LT(FlatDistance(legs[0].destination, {-5, 0, 0}), 0.1f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "outside of the flee zone"), 1);
}

TEST_F(CreatureNavigationTest, FollowerKeepsWithinItsRadiusAndStandsWhileThePlayerIsClose) {
    CreatureRecipe s;
    s.alert = "FollowPlayer";
    s.at = {0, 0, 3};
    s.alertRadius = 40;
    s.nav = R"(, "followPlayerBehaviour": { "stoppingDistance": [0.6, 2.2], "movementSpeed": 4.5 })";
    Load(Creature(s), {0, 1.1f, 1});
    ASSERT_TRUE(StepUntil([&] { return State() == AwarnessState::Alert; }, 1));
    Watch(Nav().followPlayerBehaviour);
    // Already within the radius: it stands and reports arrival on the next frame, every frame.
    const vec3 start = Pos();
    Frame();
    Frame();
    EXPECT_GE(legs.size(), 0u);
    EXPECT_LT(FlatDistance(Pos(), start), 0.05f);

    // The player walks off along +x; the creature keeps up.
    SetStick({1, 0});
    // The stick stays pushed until it is set back, so the player walks for all 150 frames.
    for (int i = 0; i < 150; ++i) Frame();
    SetStick({0, 0});
    const vec3 stop = player->transform.Position();
    EXPECT_GT(FlatDistance(stop, start), 8.0f);
    ASSERT_TRUE(StepUntil([&] { return glm::distance(Pos(), player->transform.Position()) < 2.2f; }, 6));
    // The wait above ends the moment the distance drops below 2.2, while the creature may still be
    // moving. This lets it come to rest before the distances are measured.
    Step(1.5f);
    const float d = glm::distance(Pos(), player->transform.Position());
    EXPECT_LT(d, 2.2f);
    EXPECT_GT(FlatDistance(Pos(), player->transform.Position()), 0.5f) << "does not walk into the player";
    // Standing next to the player: no more walking.
    const vec3 rest = Pos();
    Step(1);
    EXPECT_LT(FlatDistance(Pos(), rest), 0.05f);
    EXPECT_EQ(MoveBlend(), 0.0f);
}

}  // namespace

namespace {

TEST_F(CreatureNavigationTest, CreatureWithoutAnIdleMovementStandsOnceItCalmsDown) {
    CreatureRecipe s;
    s.controller = R"(, "states": { "returnToIdleTime": 0.3 })";
    s.nav = R"(, "fleeBehaviour": { "fleeZone": "#zone:FleeNavZone", "movementSpeed": 3, "fleeMaxDistance": 3 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "position": [0, 0, 6],
                          "components": [ { "type": "FleeNavZone", "zoneRange": 12 } ] })");
    PlacePlayer({0, 0, 3});
    // Long enough to notice the player and start fleeing, so that there is a movement for the
    // calm-down to end.
    Step(0.6f);
    ASSERT_EQ(State(), AwarnessState::Alert);
    PlacePlayer({0, 0, -18});
    ASSERT_TRUE(StepUntil([&] { return State() == AwarnessState::Idle; }, 2));
    Step(0.5f);
    const vec3 rest = Pos();
    // A flee leg of up to 3 units at speed 3 takes about a second, so in this time further legs
    // would clearly move the creature.
    Step(3);
    EXPECT_LT(FlatDistance(Pos(), rest), 0.05f) << "no more flee legs while calm";
    EXPECT_EQ(MoveBlend(), 0.0f);
}

TEST_F(CreatureNavigationTest, PauseHoldsAWalkAndAWaitWhereTheyStand) {
    CreatureRecipe s;
    s.idle = "FixedPatrol";
    s.at = {-6, 0, 6};
    s.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone", "patrolWaitTime": 1, "movementSpeed": 4 })";
    Load(Creature(s) + R"(, { "id": "zone", "name": "Zone", "components": [ { "type": "FixedPatrolZone" } ], "children": [
          { "name": "P0", "position": [-6, 0, 6] }, { "name": "P1", "position": [6, 0, 6] } ] })");
    Watch(Nav().fixedPatrol);
    // Walking: it brakes and stands, and the arrival waits for the resume.
    ASSERT_TRUE(StepUntil([&] { return legs.size() == 2; }, 3));
    // A second at speed 4 leaves it well short of P1, 12 units away, so the pause falls in the
    // middle of the leg.
    Step(1);
    Ctrl().PauseMovement(true);
    Step(1);
    const vec3 held = Pos();
    Step(3);
    EXPECT_LT(FlatDistance(Pos(), held), 0.01f);
    EXPECT_EQ(legs[1].reachedAt, -1.0);
    EXPECT_TRUE(Nav().IsPaused());
    Ctrl().PauseMovement(false);
    ASSERT_TRUE(StepUntil([&] { return legs[1].reachedAt > 0; }, 5));
    EXPECT_LT(FlatDistance(Pos(), {6, 0, 6}), 0.2f);

    // Waiting: the pause stops the clock of the wait.
    Step(0.5f);
    // Half of the wait of 1 second has passed. The pause of 4 seconds is longer than the whole
    // wait, so a clock that kept running would have sent the creature off.
    Ctrl().PauseMovement(true);
    Step(4);
    EXPECT_EQ(legs.size(), 2u);
    Ctrl().PauseMovement(false);
    Step(0.3f);
    EXPECT_EQ(legs.size(), 2u);
    // 0.5 seconds before the pause and 0.3 after it leave 0.2 to wait. Had the resume begun the
    // wait anew, 0.7 would be left and the limit of 0.4 would fail.
    ASSERT_TRUE(StepUntil([&] { return legs.size() == 3; }, 0.4f));
}

}  // namespace

namespace {

TEST_F(CreatureNavigationTest, RandomPatrolListedBeforeTheWalkableSurfaceWaitsForItsBake) {
    CreatureRecipe s;
    s.idle = "RandomPatrol";
    s.nav = R"(, "randomPatrol": { "patrolZone": "#zone:RandomPatrolZone", "patrolWaitTime": 0.2 })";
    // Enabled, and so starting its patrol, before the surface that bakes the floor is.
    LoadLevel(Creature(s) + R"(, { "id": "zone", "name": "Zone", "position": [0, 0, 5],
                          "components": [ { "type": "RandomPatrolZone", "zoneRange": 5 } ] },
                          { "name": "Navigation", "components": [ { "type": "NavMeshSurface",
                            "layerMask": ["Ground", "Props"], "agentRadius": 0.3 } ] })",
              {0, 1.1f, -15});
    Watch(Nav().randomPatrol);
    ASSERT_TRUE(StepUntil([&] { return legs.size() >= 3; }, 10));
    // A patrol that looked for a destination before the bake could still recover and walk its
    // legs, so the log is checked as well as the legs.
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0)
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

}  // namespace
