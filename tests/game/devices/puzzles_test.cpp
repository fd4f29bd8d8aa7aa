/*
 * Loads small scenes from JSON text, drives the puzzle devices in them and checks the events they
 * fire and the state they end in. Each fixture's Load builds the scene and stores raw pointers to
 * its components, so it must run before a test uses them. Order pieces are triggered by direct
 * calls and judged at once, whereas rays and slides need frames to pass before a change shows.
 */
#include "game/devices/puzzles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "game/common/custom_trigger.h"
#include "game/player/rigid_player_controller.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

class OrderPuzzleTest : public testsupport::WorldTest {
protected:
    // Pieces A, B, C and a decoy D; the solution is the given list of piece names.
    void Load(const std::string& solution, bool once = false) {
        // Every fragment begins with a comma because the pieces are appended straight after the
        // manager object in the array. All four exist whatever the solution lists, so a piece left
        // out of it can still be pressed.
        std::string pieces;
        for (const char* name : {"A", "B", "C", "D"})
            pieces += std::string(R"(, { "id": ")") + name + R"(", "name": ")" + name +
                      R"(", "components": [ { "type": "OrderPuzzlePiece", "triggerOnce": )" + (once ? "true" : "false") +
                      " } ] }";
        LoadSceneText(R"({ "objects": [ { "name": "Puzzle", "components": [ { "type": "OrderPuzzleManager",
            "orderedPuzzlePieces": [)" + solution + "] } ] }" + pieces + "] }");
        // A test may load several scenes in a row, so events of the previous one are dropped
        // before new listeners attach.
        events.clear();
        manager = Find("Puzzle")->GetComponent<OrderPuzzleManager>();
        manager->OnSolved.AddListener([this] { events.push_back("solved"); });
        manager->OnFail.AddListener([this] { events.push_back("fail"); });
        for (const char* name : {"A", "B", "C", "D"}) {
            OrderPuzzlePiece* p = Piece(name);
            // The lambda captures the pointer, not the text. That holds because the names are
            // string literals, which live as long as the program.
            p->OnPieceReset.AddListener([this, name] { events.push_back(std::string("reset ") + name); });
            // The decoy belongs to the puzzle too, as a level wires it.
            if (name[0] == 'D') p->InitializePiece(manager);
        }
        Frame();
    }
    OrderPuzzlePiece* Piece(const char* name) { return Find(name)->GetComponent<OrderPuzzlePiece>(); }
    void Press(const std::string& order) {
        for (char c : order) Piece(std::string(1, c).c_str())->Triggered();
    }

    OrderPuzzleManager* manager = nullptr;
    std::vector<std::string> events;
};

// The solution is A, B, C. In "AC" the C comes where B is due, so the three solution pieces are
// reset in order and fail follows. With "AD" the decoy is reset too, after them. In "ACABC" the
// wrong C puts progress back to 0 and is not itself counted, so the next A, B, C solves the
// puzzle.
TEST_F(OrderPuzzleTest, AWrongPieceResetsTheSolutionAndTheRightOrderSolvesOnce) {
    struct Case {
        std::string presses;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"AC", {"reset A", "reset B", "reset C", "fail"}},
        {"ABC", {"solved"}},
        {"ABA", {"reset A", "reset B", "reset C", "fail"}},
        {"ABB", {"reset A", "reset B", "reset C", "fail"}},
        {"AD", {"reset A", "reset B", "reset C", "reset D", "fail"}},
        {"ACABC", {"reset A", "reset B", "reset C", "fail", "solved"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        Load(R"("#A:OrderPuzzlePiece", "#B:OrderPuzzlePiece", "#C:OrderPuzzlePiece")");
        Press(c.presses);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(manager->IsSolved(), c.events.back() == "solved");
        EXPECT_EQ(manager->Progress(), 0);
    }
}

// Zero right presses already match the length of an empty solution, and that must not count as
// solved. The decoy's press is still a wrong one, and with no solution pieces to reset, the decoy
// alone comes up.
TEST_F(OrderPuzzleTest, AnEmptySolutionIsNeverSolved) {
    Load("");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no solution"), 1);
    Press("D");
    EXPECT_EQ(events, (std::vector<std::string>{"reset D", "fail"}));
    EXPECT_FALSE(manager->IsSolved());
}

// B is due after the first A, so a second A that reached the manager would end in a fail; no
// events and a progress of 1 show it is dropped. The final "AB" solves only if the failure also
// released A, since a piece still held as pressed would ignore its press.
TEST_F(OrderPuzzleTest, OneShotPiecesCountOnceUntilTheyAreReset) {
    Load(R"("#A:OrderPuzzlePiece", "#B:OrderPuzzlePiece")", true);
    Press("AA");  // the second press of a pressed plate is nothing
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager->Progress(), 1);
    Press("D");  // a decoy: everything comes up, the decoy too
    EXPECT_FALSE(Piece("D")->IsTriggered());
    Press("AB");
    EXPECT_EQ(events.back(), "solved");
}

// ---------------------------------------------------------------------------------------------

// Two emitters at x = -3 and 3 facing +Z at a receiver wall at z = 8, and a blocker they can be
// turned onto.
class RayPuzzleTest : public testsupport::WorldTest {
protected:
    // The wall spans x = -4 to 4, so it stands before both emitters, and its front is at 8 - 0.25
    // = 7.75. The blocker's near side is at 10 - 0.5 = 9.5, which is 9.5 - 3 = 6.5 from the right
    // emitter when that is turned by 90 degrees.
    void Load(int required) {
        auto emitter = [](const char* id, float x) {
            return std::string(R"({ "id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" +
                   std::to_string(x) + R"(, 1, 0], "components": [
                { "type": "RayPuzzleShooter", "rayMuzzleTransform": "#)" + id + R"(", "rayDistance": 20,
                  "rayVFX": "#)" + id + R"(:ParticleSystem", "rayBeam": "#)" + id + R"(b", "activeOnStart": true },
                { "type": "ParticleSystem", "playOnAwake": false } ] },
              { "id": ")" + id + R"(b", "name": "Beam", "parent": ")" + id + R"(" })";
        };
        LoadSceneText(R"({ "objects": [ )" + emitter("left", -3) + "," + emitter("right", 3) + R"(,
          { "name": "Receiver", "position": [0, 1, 8], "components": [ { "type": "BoxCollider", "size": [8, 2, 0.5] },
              { "type": "RayPuzzleReciever", "requiredRaysCount": )" + std::to_string(required) + R"( } ] },
          { "name": "Blocker", "position": [10, 1, 0], "components": [ { "type": "BoxCollider", "size": [1, 2, 1] } ] } ] })");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        receiver = Find("Receiver")->GetComponent<RayPuzzleReciever>();
        receiver->OnSwitchOn.AddListener([this] { events.push_back("on"); });
        receiver->OnSwitchOff.AddListener([this] { events.push_back("off"); });
    }
    RayPuzzleShooter* Emitter(const char* name) { return Find(name)->GetComponent<RayPuzzleShooter>(); }
    void Aim(const char* name, float yaw) { Find(name)->transform.SetEulerAngles({0, yaw, 0}); }

    RayPuzzleReciever* receiver = nullptr;
    std::vector<std::string> events;
};

TEST_F(RayPuzzleTest, AReceiverNeedingTwoRaysSwitchesOnTheFrameTheSecondArrives) {
    Load(2);
    Aim("right", 90);  // at the blocker
    Frame();
    Frame();
    EXPECT_EQ(receiver->RayCount(), 1);
    EXPECT_FALSE(receiver->IsOn());
    EXPECT_EQ(Emitter("right")->CurrentReceiver(), nullptr);
    EXPECT_NEAR(Emitter("left")->rayBeam->transform.LocalScale().z, 7.75f, 1e-3f);  // to the wall's face
    EXPECT_NEAR(Emitter("right")->rayBeam->transform.LocalScale().z, 6.5f, 1e-3f);  // to the blocker
    EXPECT_NEAR(Find("left")->GetComponent<engine::ParticleSystem>()->StartLifetime(), 20, 1e-6f);

    Aim("right", 0);
    Frame();  // the ray arrives in the emitter's frame, the receiver counts it in its own
    Frame();
    EXPECT_TRUE(receiver->IsOn());
    EXPECT_EQ(events, (std::vector<std::string>{"on"}));
    // At -90 the left ray points along -X, where nothing stands, so one ray is left and the count
    // falls below the required two.
    Aim("left", -90);
    Frame();
    Frame();
    EXPECT_FALSE(receiver->IsOn());
    // Switched off or taken away, an emitter no longer counts.
    Aim("left", 0);
    Frame();
    Frame();
    Emitter("left")->SetState(false);
    Frame();
    EXPECT_FALSE(Emitter("left")->rayBeam->ActiveSelf());
    Emitter("left")->SetState(true);
    Frame();
    Frame();
    Find("right")->SetActive(false);
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"on", "off", "on", "off", "on", "off"}));
}

// Both rays end at the blocker, the left one after 12.5 of its 20, so none arrives. A count of
// zero meets a requirement of zero, and the switch-on is reported once.
TEST_F(RayPuzzleTest, AReceiverNeedingNoRaysIsOnFromItsFirstFrame) {
    Load(0);
    Aim("left", 90);
    Aim("right", 90);
    Frame();
    EXPECT_TRUE(receiver->IsOn());
    EXPECT_EQ(events, (std::vector<std::string>{"on"}));
}

// ---------------------------------------------------------------------------------------------

// Two ice tiles on the player's way: the first slides to (0, ?, 12), the second elsewhere.
class SlidePuzzleTest : public testsupport::PlayerWorldTest {
protected:
    // The first end point sits at y = 7 and x = 0.5, so a slide that took over its height or kept
    // the player's own x would show. The second tile covers z = 7.5 to 8.5, on the way to z = 12,
    // and its end at x = -6 would betray a slide started there.
    void Load(float speed = 5) {
        LoadLevel(R"(
          { "name": "Ice", "components": [ { "type": "SlidePuzzleManager", "slideSpeed": )" + std::to_string(speed) + R"(,
              "slideTriggers": ["#t1:SlidePuzzleTrigger", "#t2:SlidePuzzleTrigger"] } ] },
          { "id": "t1", "name": "Tile 1", "layer": "Triggers", "position": [0, 1, 3], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 1] }, { "type": "CustomTrigger", "layers": ["Player"] },
              { "type": "SlidePuzzleTrigger", "trigger": "#t1:CustomTrigger", "endPoint": "#e1" } ] },
          { "id": "e1", "name": "End 1", "position": [0.5, 7, 12] },
          { "id": "t2", "name": "Tile 2", "layer": "Triggers", "position": [0.5, 1, 8], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 1] }, { "type": "CustomTrigger", "layers": ["Player"] },
              { "type": "SlidePuzzleTrigger", "trigger": "#t2:CustomTrigger", "endPoint": "#e2" } ] },
          { "id": "e2", "name": "End 2", "position": [-6, 0, 8] })");
        ice = Find("Ice")->GetComponent<SlidePuzzleManager>();
        Step(0.5f);
    }
    SlidePuzzleManager* ice = nullptr;
};

TEST_F(SlidePuzzleTest, ASlideKeepsThePlayersHeightEndsOnTheEndPointAndShutsTheOtherTiles) {
    Load();
    const float height = PlayerPosition().y;
    SetStick({0, 1});
    for (int i = 0; i < 120 && !ice->IsSliding(); ++i) Frame();
    ASSERT_TRUE(ice->IsSliding());
    const float startY = PlayerPosition().y;
    EXPECT_NEAR(startY, height, 0.05f);
    EXPECT_FALSE(player->IsControlled());
    // Across the second tile on the way: it starts nothing while the first slide lasts.
    bool crossedSecond = false;
    while (ice->IsSliding()) {
        Frame();
        EXPECT_EQ(PlayerPosition().y, startY);
        // Without this flag the test could pass even if the slide never went over the second tile.
        crossedSecond = crossedSecond || std::abs(PlayerPosition().z - 8) < 0.5f;
    }
    EXPECT_TRUE(crossedSecond);
    EXPECT_EQ(PlayerPosition().x, 0.5f);
    EXPECT_EQ(PlayerPosition().z, 12.0f);
    EXPECT_TRUE(player->IsControlled());
    EXPECT_FALSE(Find("Tile 2")->GetComponent<SlidePuzzleTrigger>()->IsSliding());
    // The player walks on from there.
    SetStick({1, 0});
    Step(0.5f);
    EXPECT_GT(PlayerPosition().x, 1.0f);
}

TEST_F(SlidePuzzleTest, WithoutASlideSpeedTheTileTakesThePlayerToItsEndAtOnceWithOneWarning) {
    Load(0);
    SetStick({0, 1});
    // The loop stops at z = 11, beyond both tiles but short of the end at 12. No frame runs after
    // it, so the player has had no chance to walk on before the exact comparisons below.
    for (int i = 0; i < 120 && PlayerPosition().z < 11; ++i) Frame();
    SetStick({0, 0});
    EXPECT_EQ(PlayerPosition().x, 0.5f);
    EXPECT_EQ(PlayerPosition().z, 12.0f);
    EXPECT_TRUE(player->IsControlled());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no slide speed"), 1);
}

}  // namespace
}  // namespace game
