/*
 * Checks how a follower is sent to its waiting spot: led through the pen's trigger volume, ordered
 * there by a direct call, or put there at once. The fixture writes the creature, its spot and the
 * pen as JSON pieces that are joined into one level, and the references between them are built
 * from the same id. Each test loads the level first, since the accessors and listeners need live
 * objects, then steps frames until a condition holds. Arrivals and finished turns are recorded as
 * frame numbers, so the tests can check both their count and the time between them.
 */
#include "game/creatures/wait_at_point_behaviour.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "game/creatures/ai_waiting_point.h"
#include "tests/game/creatures/creature_fixture.h"

namespace {

using engine::vec3;
using game::AwarnessState;
using game::WaitAtPointBehaviour;
using testsupport::CreatureRecipe;
using testsupport::CreatureTest;
using testsupport::FlatDistance;

class WaitingPointTest : public CreatureTest {
protected:
    // A follower with a waiting spot of its own, facing +x.
    static std::string Waiter(const std::string& id, vec3 at, bool listens, float turn = 0.5f) {
        CreatureRecipe s;
        s.id = id;
        s.at = at;
        s.alert = "FollowPlayer";
        s.sensorRadius = 4;
        s.alertRadius = 12;
        s.nav = R"(, "followPlayerBehaviour": { "stoppingDistance": [0.8, 2.4], "movementSpeed": 4.5 })";
        // The references must match the ids written elsewhere: for "penguin" the spot is
        // "#penguinspot", as Spot() writes it, and the animator sits on "penguin/model", the child
        // that Creature() adds.
        s.components = R"(, { "type": "WaitAtPointBehaviour", "listensToTriggers": )" + std::string(listens ? "true" : "false") +
                       R"(, "waitingPoint": "#)" + id + R"(spot", "aiTransform": "#)" + id + R"(", "navAgent": "#)" + id +
                       R"(:NavMeshAgent", "animator": "#)" + id + R"(/model:Animator", "rotationToWaitingPointDirectionDuration": )" +
                       std::to_string(turn) + " }";
        return Creature(s);
    }
    // The id has no space because the waiter refers to it, while the name has one ("penguin spot")
    // and is what Obj() looks up. The leading comma lets the text follow another object.
    static std::string Spot(const std::string& id, vec3 at) {
        return R"(, { "id": ")" + id + R"(spot", "name": ")" + id + R"( spot", "position": )" + testsupport::Vec(at) +
               R"(, "rotation": [0, 90, 0] })";
    }
    // The pen's volume across the floor at z = 12; it takes creatures only.
    static std::string Pen() {
        // Centred on z = 12 and 2 m deep, the box covers z from 11 to 13 and x from -15 to 15, so
        // a creature walking up the floor can't pass beside it.
        return R"(, { "name": "Pen", "layer": "Triggers", "position": [0, 1, 12], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [30, 2, 2] },
            { "type": "CustomTrigger", "layers": ["Creatures"] }, { "type": "AIWaitingPoint" } ] })";
    }
    WaitAtPointBehaviour& W(const std::string& id) { return *Obj(id).GetComponent<WaitAtPointBehaviour>(); }
    // Call it after Load() and once per creature, because a second call would record each event
    // twice. Both lists are shared by whatever creatures are watched.
    void Watch(const std::string& id) {
        W(id).onPointReached.AddListener([this] { reachedFrames.push_back(engine::Time::FrameCount()); });
        W(id).onRotationDone.AddListener([this] { turnedFrames.push_back(engine::Time::FrameCount()); });
    }
    std::vector<uint64_t> reachedFrames, turnedFrames;
};

TEST_F(WaitingPointTest, FollowerLedIntoThePenWalksToItsSpotTurnsAndStays) {
    // The player starts about 2.2 m from the penguin, inside the sensor radius of 4, so it is
    // alerted without anyone moving.
    Load(Waiter("penguin", {1, 0, 2}, true) + Spot("penguin", {3, 0, 12.5f}) + Pen(), {0, 1.1f, 0});
    Watch("penguin");
    ASSERT_TRUE(StepUntil([&] { return State("penguin") == AwarnessState::Alert; }, 1));
    // Lead it up the floor and through the pen.
    SetStick({0, 1});
    ASSERT_TRUE(StepUntil([&] { return Ctrl("penguin").IsPaused(); }, 8)) << "the pen stops it";
    EXPECT_TRUE(W("penguin").IsTriggered());
    Step(0.5f);
    SetStick({0, 0});
    W("penguin").MoveToPoint();  // under way already: ignored
    ASSERT_TRUE(StepUntil([&] { return !turnedFrames.empty(); }, 8));
    // Exactly one arrival also shows that the extra MoveToPoint() above started no second walk.
    ASSERT_EQ(reachedFrames.size(), 1u);
    ASSERT_EQ(turnedFrames.size(), 1u);
    // Frames are 1/60 s long here, so a turn of 0.5 s takes about 30 of them, give or take three.
    EXPECT_NEAR(static_cast<double>(turnedFrames[0] - reachedFrames[0]) / 60.0, 0.5, 0.05) << "turns for its duration";
    EXPECT_LT(FlatDistance(Pos("penguin"), {3, 0, 12.5f}), 0.15f);
    EXPECT_NEAR(engine::Angle(Obj("penguin").transform.Rotation(), engine::EulerToQuat({0, 90, 0})), 0.0f, 0.01f);
    EXPECT_FALSE(W("penguin").IsTriggered());
    EXPECT_EQ(MoveBlend("penguin"), 0.0f);

    // It stays, paused, however the player moves.
    PlacePlayer({-6, 0, 6});
    Step(2);
    EXPECT_TRUE(Ctrl("penguin").IsPaused());
    EXPECT_LT(FlatDistance(Pos("penguin"), {3, 0, 12.5f}), 0.15f);

    // Done turning: a new walk is taken, and with no turn time it faces the spot on arrival.
    W("penguin").rotationToWaitingPointDirectionDuration = 0;
    Obj("penguin spot").transform.SetPositionAndRotation({-3, 0, 15}, engine::EulerToQuat({0, 180, 0}));
    W("penguin").ManualMoveToPoint();
    ASSERT_TRUE(StepUntil([&] { return turnedFrames.size() == 2; }, 8));
    // The lists keep the first walk's entries, so index 1 is the second walk. Equal frame numbers
    // mean the turn took no frame of its own.
    EXPECT_EQ(turnedFrames[1], reachedFrames[1]);
    EXPECT_LT(FlatDistance(Pos("penguin"), {-3, 0, 15}), 0.15f);
    EXPECT_NEAR(engine::Angle(Obj("penguin").transform.Rotation(), engine::EulerToQuat({0, 180, 0})), 0.0f, 0.01f);
}

TEST_F(WaitingPointTest, PenOnlyPausesCreaturesThatDoNotListenOrCannotWait) {
    CreatureRecipe plain;
    plain.id = "plain";
    plain.at = {-3, 0, 14};
    plain.idle = "FixedPatrol";
    plain.nav = R"(, "fixedPatrol": { "patrolZone": "#zone:FixedPatrolZone", "patrolWaitTime": 0 })";
    // The patrol runs between z = 14 and z = 6 and so has to cross the pen. The player walks up x
    // = 5, 8 m to the side of it, beyond the plain creature's alert radius of 6.
    Load(Creature(plain) + R"(, { "id": "zone", "name": "Zone", "components": [ { "type": "FixedPatrolZone" } ],
          "children": [ { "name": "A", "position": [-3, 0, 14] }, { "name": "B", "position": [-3, 0, 6] } ] },)" +
             Waiter("deaf", {5, 0, 6}, false) + Spot("deaf", {5, 0, 12.5f}) + Pen(),
         {5, 1.1f, 4});
    ASSERT_TRUE(StepUntil([&] { return Ctrl("plain").IsPaused(); }, 6)) << "patrols through the pen";
    SetStick({0, 1});
    ASSERT_TRUE(StepUntil([&] { return Ctrl("deaf").IsPaused(); }, 8));
    SetStick({0, 0});
    Step(1);  // brakes
    // Sampled only after the second of braking, so the comparison below measures standing still
    // and not the slowing down.
    const vec3 plainAt = Pos("plain"), deafAt = Pos("deaf");
    Step(2);
    EXPECT_LT(FlatDistance(Pos("plain"), plainAt), 0.02f) << "and stands";
    EXPECT_LT(FlatDistance(Pos("deaf"), deafAt), 0.02f);
    EXPECT_FALSE(W("deaf").IsTriggered());
}

TEST_F(WaitingPointTest, SnappedCreatureStaysOnItsSpotAndIgnoresLaterWalks) {
    // There is no pen, and the player is 17 m away, outside the alert radius of 12, so only the
    // direct calls can move the penguin.
    Load(Waiter("penguin", {1, 0, 2}, true) + Spot("penguin", {3, 0, 12.5f}), {0, 1.1f, -15});
    Watch("penguin");
    // Snapped while already walking there: the walk is over, not ended by an arrival.
    W("penguin").ManualMoveToPoint();
    Step(0.5f);
    W("penguin").SnapToPoint();
    EXPECT_EQ(Pos("penguin"), vec3(3, 0, 12.5f));
    EXPECT_FALSE(Agent("penguin").IsEnabled());
    Step(1);
    // Unlike a walk that ended in an arrival, a snap leaves the creature triggered.
    EXPECT_TRUE(W("penguin").IsTriggered());
    EXPECT_TRUE(reachedFrames.empty());
    W("penguin").MoveToPoint();
    W("penguin").ManualMoveToPoint();
    Step(1);
    EXPECT_EQ(Pos("penguin"), vec3(3, 0, 12.5f));
    EXPECT_TRUE(reachedFrames.empty());
    EXPECT_TRUE(Ctrl("penguin").IsPaused());
    // The penguin is the level's only agent, so zero means that disabling it also took it out of
    // the crowd.
    EXPECT_EQ(nav->CrowdAgentCount(), 0);
}

}  // namespace
