// The level checker over small made-up projects with a cannon round each, broken in one way or
// sound.
#include <gtest/gtest.h>

#include <sstream>

#include "app/level_checker.h"
#include "tests/support/world_fixture.h"

namespace app {
namespace {

// The helpers return pieces of scene text that are joined by plain concatenation. Each piece ends
// in a comma, and optional fields are passed with a comma in front, so leaving either out breaks
// the JSON.
class LevelCannonsCheckTest : public testsupport::WorldTest {
protected:
    // Writes what the cases share: the layers, the global manager and the ball that the cannon's
    // pool copies. The empty layer names hold the places between the named ones.
    void SetUp() override {
        WriteAsset("project.json", R"({ "scenes": ["scenes/level.json"],
            "layers": ["Default", "", "", "", "", "", "", "", "", "Player", "", "Ground", "Triggers", "",
                       "Projectiles", "", "", "", "Targets"] })");
        WriteAsset("templates/GlobalManager.json", R"({ "objects": [ { "name": "GlobalManager",
            "components": [ { "type": "GlobalManager" } ] } ] })");
        WriteAsset("templates/Ball.json", R"({ "objects": [ { "id": "ball", "name": "Ball", "layer": "Projectiles",
            "components": [ { "type": "RigidBody", "isKinematic": true },
              { "type": "SphereCollider", "isTrigger": true, "radius": 0.2 },
              { "type": "CustomTrigger", "layers": ["Ground", "Targets"] },
              { "type": "CannonBullet", "trigger": "#ball:CustomTrigger" } ] } ] })");
    }

    // Makes two objects, the board and a child zone on the Targets layer. The child's id is the
    // board's id with "_zone" added, so boards in one scene need different ids.
    static std::string Board(const std::string& id, const std::string& fields = "") {
        return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "components": [
              { "type": "BullseyeTarget", "trigger": "#)" + id + R"(_zone:CustomObjectTypeTrigger" )" + fields +
               R"( } ] },
            { "id": ")" + id + R"(_zone", "name": "Zone", "parent": ")" + id + R"(", "layer": "Targets",
              "components": [ { "type": "BoxCollider", "isTrigger": true },
                { "type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"] } ] },)";
    }
    // A round of `targets`; won, it sets off the fireworks; `cannon`: a cannon that starts it, and a seat.
    static std::string Round(const std::string& targets, const std::string& fields, bool cannon, bool seat = true) {
        std::string s = R"({ "id": "round", "name": "Round", "components": [ { "type": "CannonTargetsManager",
              "targets": [)" + targets + R"(], "onRoundWon": [ { "target": "#door:ParticleSystem",
              "method": "Play" } ] )" + fields + R"( } ] },
            { "id": "door", "name": "Door", "components": [ { "type": "ParticleSystem", "playOnAwake": false } ] },)";
        // Without the cannon nothing calls StartRound, which is the fault one case is about.
        if (cannon)
            s += R"({ "id": "cannon", "name": "Cannon", "components": [ { "type": "CannonController",
                  "bulletsPool": { "pooledObject": "Ball" }, "shootingLayers": ["Targets"],
                  "OnControlStart": [ { "target": "#round:CannonTargetsManager", "method": "StartRound" } ] } ] },)";
        // The seat is the volume that hands the cannon to the player. It refers to the cannon by
        // id, so it is only written together with one.
        if (cannon && seat)
            s += R"({ "id": "seat", "name": "Seat", "layer": "Triggers", "components": [
                  { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger", "layers": ["Player"],
                    "OnEnter": [ { "target": "#cannon:CannonController", "method": "ControlCannon" } ] } ] },)";
        return s;
    }
    // The level's problems with its rounds, one line each.
    std::vector<std::string> RoundProblems(const std::string& objects) {
        // The last object has no comma after it and so closes the list that the helpers leave
        // open.
        WriteAsset("scenes/level.json", R"({ "objects": [ )" + objects + R"( { "name": "End" } ] })");
        const LevelCheckResult r = RunLevelChecks();
        std::vector<std::string> out;
        for (const LevelIssue& i : r.issues)
            if (i.scene == "scenes/level.json")
                out.push_back(std::string(LevelIssueKindName(i.kind)) + " " + i.object + ": " + i.detail);
        return out;
    }
};

// Every problem must be expected, in number and in order. An empty list of fragments means that
// the round is sound, as in the last case, where a goal of 20 is within reach of one board because
// targets keep being shown.
TEST_F(LevelCannonsCheckTest, RoundsThatCanNeverBeWonOrPlayedAreReported) {
    struct Case {
        std::string objects;
        std::vector<std::string> fragments;  // one per problem expected, in order
    };
    // A board that stays visible and gives its 2 points once. Against a goal of 3 it falls short,
    // and that shows up as two problems. Against a goal of 2 it is enough, so only the missing
    // cannon or seat is left to report.
    const std::string permanent = R"(, "permenantOnVisible": true, "visibleAtStart": true, "score": 2)";
    const Case cases[] = {
        {Round("", "", true), {"has no targets", "the round has no targets"}},
        {Board("b", permanent) + Round(R"("#b:BullseyeTarget")", R"(, "targetScore": 3)", true),
         {"at most 2", "at most 2"}},
        {Board("b", permanent) + Round(R"("#b:BullseyeTarget")", R"(, "targetScore": 2)", false),
         {"no cannon starts the round"}},
        {Board("b", permanent) + Round(R"("#b:BullseyeTarget")", R"(, "targetScore": 2)", true, false),
         {"no volume seats the player"}},
        {Board("b") + Round(R"("#b:BullseyeTarget")", R"(, "targetScore": 20, "autoShowNextTarget": true)", true), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        const std::vector<std::string> problems = RoundProblems(c.objects);
        // Checked with ASSERT, because the loop below indexes both lists by the same number.
        ASSERT_EQ(problems.size(), c.fragments.size()) << testing::PrintToString(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.fragments[i]), std::string::npos) << problems[i];
    }
}

// The checker has to work out how many tickets one round can give from the goal, the boards'
// scores and which boards hand out tickets. The cases put the counter on either side of that
// limit.
TEST_F(LevelCannonsCheckTest, ATicketsCounterNoRoundCanFillIsReported) {
    auto counter = [](int required) {
        return R"({ "id": "tickets", "name": "Tickets", "components": [ { "type": "SnowShootingQuest",
              "requiredTickets": )" + std::to_string(required) + " } ] },";
    };
    // Connects a board's hit to the counter, one call for each hit. A board made without it scores
    // but gives no ticket.
    const std::string ticket = R"(, "OnHit": [ { "target": "#tickets:SnowShootingQuest", "method": "IncreaseTicketsCount" } ])";
    const std::string twoBoards = Board("a", ticket) + Board("b", ticket);
    const std::string both = R"("#a:BullseyeTarget", "#b:BullseyeTarget")";
    // Targets keep coming back until the score reaches 4, so the goal limits the hits, not the
    // number of boards. With 1 point a hit that is 4 hits, and with 2 points it is 2.
    const std::string spawned = R"(, "targetScore": 4, "autoShowNextTarget": true)";
    struct Case {
        std::string objects;
        std::vector<std::string> fragments;  // one per problem expected, in order
    };
    // The counter of 50 passes because the board that gives tickets scores nothing, so hitting it
    // does not bring the round nearer its end. The counter of 0 is the opposite fault and gives
    // two problems.
    const Case cases[] = {
        // A round ends at its goal of 4: four hits of a point each, a ticket each.
        {counter(4) + twoBoards + Round(both, spawned, true), {}},
        {counter(5) + twoBoards + Round(both, spawned, true), {"one round of its gallery gives at most 4"}},
        // Boards worth 2 end the round in two hits.
        {counter(3) + Board("a", ticket + R"(, "score": 2)") + Round(R"("#a:BullseyeTarget")", spawned, true),
         {"gives at most 2"}},
        // A board that scores nothing can be hit for tickets for ever.
        {counter(50) + Board("a", ticket + R"(, "score": 0)") + Board("b") +
             Round(R"("#a:BullseyeTarget", "#b:BullseyeTarget")", spawned, true),
         {}},
        {counter(3) + Board("a") + Round(R"("#a:BullseyeTarget")", spawned, true), {"no cannon round's hits or win"}},
        {counter(0) + twoBoards + Round(both, spawned, true), {"can never be collected", "asks for 0 tickets"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        const std::vector<std::string> problems = RoundProblems(c.objects);
        ASSERT_EQ(problems.size(), c.fragments.size()) << testing::PrintToString(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.fragments[i]), std::string::npos) << problems[i];
    }
}

}  // namespace
}  // namespace app
