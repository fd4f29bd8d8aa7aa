// Creatures put together wrongly in a level, and creatures taken away while they walk.
#include <gtest/gtest.h>

#include <string>

#include "engine/nav/nav_system.h"
#include "game/creatures/wait_at_point_behaviour.h"
#include "tests/game/creatures/creature_fixture.h"

namespace {

using engine::LogLevel;
using engine::vec3;
using testsupport::CreatureRecipe;
using testsupport::CreatureTest;
using testsupport::FlatDistance;

class CreatureFaultsTest : public CreatureTest {};

// Each case loads one faulty level, lets it run and expects the creature to stay put while exactly
// one warning or error names it. A second run of the same length then checks that the fault is not
// reported again.
TEST_F(CreatureFaultsTest, AuthoringFaultsAreOneLineNamingTheCreatureWhichThenStands) {
    struct Case {
        const char* name;
        CreatureRecipe recipe;
        std::string extra;
        const char* line;  // part of the line naming the fault
    };
    // Sets what the cases share and applies the edit last, so a case can override it. The id
    // matters: the log lines are found by the name "Broken".
    auto recipe = [](auto edit) {
        CreatureRecipe s;
        s.id = "Broken";
        s.at = {2, 0, 2};
        s.sensorRadius = 4;
        edit(s);
        return s;
    };
    const Case cases[] = {
        {"no sensor", recipe([](CreatureRecipe& s) {
             // The patrol itself is in order. Its zone has no children, so its own position (8, 0,
             // 8) is a point to walk to, and standing still shows the effect of the missing
             // sensor.
             s.sensor = false;
             s.idle = "FixedPatrol";
             s.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone" })";
         }),
         R"(, { "id": "zone", "name": "Zone", "position": [8, 0, 8], "components": [ { "type": "FixedPatrolZone" } ] })",
         "has no ProximitySensor"},
        {"fixed patrol without a zone", recipe([](CreatureRecipe& s) { s.idle = "FixedPatrol"; }), "",
         "fixed patrol without a patrol zone"},
        {"random patrol without a zone", recipe([](CreatureRecipe& s) { s.idle = "RandomPatrol"; }), "",
         "random patrol without a patrol zone"},
        {"an empty zone: nothing walkable in reach", recipe([](CreatureRecipe& s) {
             // The zone lies around (60, 60) and reaches only 3 units, so no search inside it
             // comes near the floor.
             s.idle = "RandomPatrol";
             s.nav = R"(, "randomPatrol": { "patrolZone": "#zone:RandomPatrolZone" })";
         }),
         R"(, { "id": "zone", "name": "Zone", "position": [60, 0, 60],
                "components": [ { "type": "RandomPatrolZone", "zoneRange": 3, "raycastCeilingOffset": 1 } ] })",
         "nothing walkable near its destination"},
        {"a patrol point gone from the level", recipe([](CreatureRecipe& s) {
             s.idle = "FixedPatrol";
             s.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone" })";
         }),
         R"(, { "id": "zone", "name": "Zone", "components": [ { "type": "FixedPatrolZone", "patrolPoints": [null] } ] })",
         "patrol point that is missing"},
        {"flee with no zone and no walkable point", recipe([](CreatureRecipe& s) {
             // On a pad beyond the floor's edge, too small for any flee leg.
             s.at = {24, 0, 2};
             // The player is put 5 units away, inside this radius. The shortest flee leg is half
             // of 5, so 2.5, while the pad reaches only 1.2 from its centre, so a leg away from
             // the player ends beyond it.
             s.sensorRadius = 6;
             s.nav = R"(, "fleeBehaviour": { "raycastCeilingOffset": 0.2, "fleeMaxDistance": 5, "fleeDistanceMinPercentage": 0.5 })";
         }),
         R"(, { "name": "Pad", "layer": "Ground", "position": [24, -0.5, 2], "components": [
                  { "type": "BoxCollider", "size": [2.4, 1, 2.4] } ] })",
         "finds no walkable point to flee to"},
        {"no agent", recipe([](CreatureRecipe& s) {
             s.idle = "FixedPatrol";
             // The reference to the agent is cleared here and the component itself is cut out of
             // the text before loading.
             s.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone" }, "agent": null)";
             s.agent = R"(, "stoppingDistance": 0.1)";
         }),
         R"(, { "id": "zone", "name": "Zone", "position": [8, 0, 8], "components": [ { "type": "FixedPatrolZone" } ] })",
         "has no NavMeshAgent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string creature = Creature(c.recipe);
        if (std::string(c.name) == "no agent") {
            // The same creature with its agent left out.
            const size_t from = creature.find(R"({ "type": "NavMeshAgent")");
            // Cuts from the opening brace to the first closing one, plus the comma after it, which
            // would break the list if left. This relies on the agent's fields holding no nested
            // object.
            creature.erase(from, creature.find('}', from) - from + 2);
        }
        // Out of reach, but for the creature that should flee from it.
        const vec3 p = c.recipe.at.x > 20 ? vec3(19, 1.1f, c.recipe.at.z) : vec3(0, 1.1f, -15);
        Load(creature + c.extra, p);
        const vec3 start = Pos("Broken");
        Step(4);
        EXPECT_LT(FlatDistance(Pos("Broken"), start), 0.2f) << "stands";
        int naming = 0;
        for (const auto& line : log.Lines())
            if (line.level != LogLevel::Information && line.text.find("Broken") != std::string::npos) {
                // Any further line with the name raises the count, and its text is checked too, so
                // an unrelated complaint about the creature also fails the case.
                ++naming;
                EXPECT_NE(line.text.find(c.line), std::string::npos) << line.text;
            }
        EXPECT_EQ(naming, 1);
        // Nothing more is said while it keeps standing.
        const size_t said = log.Lines().size();
        Step(4);
        EXPECT_EQ(log.Lines().size(), said);
        // The log is shared by the cases, and all use the same creature name, so old lines would
        // be counted again.
        log.Clear();
    }
}

TEST_F(CreatureFaultsTest, WaitingPointOffTheWalkableSurfaceLeavesTheCreatureStanding) {
    CreatureRecipe s;
    s.id = "Waiter";
    s.components = R"(, { "type": "WaitAtPointBehaviour", "waitingPoint": "#spot", "aiTransform": "#Waiter",
                         "navAgent": "#Waiter:NavMeshAgent", "animator": "#Waiter/model:Animator" })";
    Load(Creature(s) + R"(, { "id": "spot", "name": "Spot", "position": [0, 0, 45] })");
    auto& waiter = *Obj("Waiter").GetComponent<game::WaitAtPointBehaviour>();
    const vec3 start = Pos("Waiter");
    // The spot is at z = 45, beyond the floor. The failed call logs one error and leaves the
    // controller paused, so the creature does not go back to moving on its own.
    waiter.ManualMoveToPoint();
    Step(3);
    EXPECT_LT(FlatDistance(Pos("Waiter"), start), 0.05f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Spot is off the walkable surface"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(Ctrl("Waiter").IsPaused());
    EXPECT_FALSE(waiter.IsTriggered()) << "may be sent again once the point is mended";
}

TEST_F(CreatureFaultsTest, CreatureTakenAwayMidPathLeavesNoAgentInTheCrowd) {
    struct Case {
        const char* name;
        void (*takeAway)(engine::SceneObject&);
        // 1 marks the case where the walker still exists and can be switched on again, 0 the one
        // where it is gone. It is not the expected crowd size, which is 1 in both.
        int agentsLeft;
    };
    const Case cases[] = {
        {"destroyed", [](engine::SceneObject& o) { o.GetWorld().Destroy(&o); }, 0},
        {"deactivated", [](engine::SceneObject& o) { o.SetActive(false); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreatureRecipe a, b;
        a.id = "Walker";
        a.idle = b.idle = "FixedPatrol";
        b.id = "Other";
        b.at = {4, 0, 0};
        a.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone" })";
        b.nav = a.nav;
        Load(Creature(a) + "," + Creature(b) + R"(, { "id": "zone", "name": "Zone", "components": [
              { "type": "FixedPatrolZone" } ], "children": [ { "name": "A", "position": [-8, 0, 14] },
              { "name": "B", "position": [8, 0, 14] } ] })");
        Step(0.5f);
        ASSERT_TRUE(Agent("Walker").HasPath());
        // Both must be in the crowd first, or the drop to one below would prove nothing.
        ASSERT_EQ(nav->CrowdAgentCount(), 2);
        // Once the walker is destroyed this reference must not be used. Only the deactivated case
        // touches it again.
        engine::SceneObject& walker = Obj("Walker");
        c.takeAway(walker);
        Step(0.5f);
        EXPECT_EQ(nav->CrowdAgentCount(), 1);
        // The count of registered agents is checked apart from the crowd, so a leftover in either
        // one is noticed.
        EXPECT_EQ(static_cast<int>(nav->AgentCount()), 1);
        EXPECT_TRUE(Agent("Other").HasPath()) << "the others walk on";
        if (c.agentsLeft == 1) {
            walker.SetActive(true);
            Step(0.5f);
            EXPECT_EQ(nav->CrowdAgentCount(), 2);
            // Switching the object on again has to bring back the patrol as well as the agent,
            // with no further call from the test.
            EXPECT_TRUE(Agent("Walker").HasPath()) << "back on its patrol";
        }
    }
}

}  // namespace
