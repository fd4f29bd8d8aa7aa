#include "game/travel/fast_travel_air_balloon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/collider.h"
#include "game/camera/camera_rig.h"
#include "game/common/custom_trigger.h"
#include "tests/game/player/player_fixture.h"

using engine::vec3;

namespace {

std::string Point(const char* id, vec3 p) {
    return R"({ "id": ")" + std::string(id) + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(p.x) +
           "," + std::to_string(p.y) + "," + std::to_string(p.z) + "] }";
}

// The game's balloon template docked at `dock`, with its three route points.
std::string Balloon(vec3 dock, vec3 depart, vec3 teleport, vec3 arrival, const std::string& times = "") {
    return Point("depart", depart) + "," + Point("teleport", teleport) + "," + Point("arrival", arrival) + R"(,
      { "id": "balloon", "name": "Balloon", "template": "AirBalloon", "position": [)" +
           std::to_string(dock.x) + "," + std::to_string(dock.y) + "," + std::to_string(dock.z) + R"(], "components": [
          { "type": "FastTravelAirBalloon", "departPoint": "#depart", "teleportationPoint": "#teleport",
            "arrivalPoint": "#arrival")" + times + " } ] }";
}

class AirBalloonTest : public testsupport::PlayerWorldTest {
protected:
    void Load(const std::string& balloon) {
        LoadLevel(balloon, {0, 1.1f, 0}, "LevelCamera");
        b = Find("Balloon")->GetComponent<game::FastTravelAirBalloon>();
        ASSERT_NE(b, nullptr);
        b->onDepartEvent.AddListener([this] { ++departs; });
        b->onArrivalEvent.AddListener([this] { ++arrivals; });
        Step(0.3f);
        door = b->doorGO.Get();
        ASSERT_FALSE(door->ActiveSelf());
    }
    vec3 BalloonAt() const { return b->transform.Position(); }
    // The player walks in through the door, into the middle of the basket.
    void WalkIn() {
        player->transform.SetPosition(BalloonAt() + b->transform.Forward() * 2.0f + vec3(0, 1.3f, 0));
        Step(0.2f);
        player->transform.SetPosition(BalloonAt() + vec3(0, 1.3f, 0));
    }
    // Runs until the trip ends (or `limit` seconds), checking the door on every frame.
    void RideOut(float limit = 20) {
        for (float t = 0; t < limit && (b->IsTravelling() || t < 0.2f); t += 1.0f / 60) {
            Frame();
            ASSERT_EQ(door->ActiveSelf(), b->IsTravelling()) << "at " << t << " s";
            const vec3 p = BalloonAt();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            highest = std::max(highest, p.y);
            if (jumpGap < 0 && p.x > 6)
                jumpGap = glm::distance(game::CameraRig::Instance->camFollow->transform.Position(), PlayerPosition());
        }
    }

    game::FastTravelAirBalloon* b = nullptr;
    engine::SceneObject* door = nullptr;
    int departs = 0;
    int arrivals = 0;
    float highest = 0;
    float jumpGap = -1;  // from the camera's follow point to the player, the frame after the jump
};

TEST_F(AirBalloonTest, ATripClimbsBlinksAndLandsWithTheDoorClosedAllTheWay) {
    Load(Balloon({0, 0, 6}, {0, 12, 6}, {12, 10, 10}, {12, 0, 10}));
    WalkIn();
    Step(0.1f);
    ASSERT_TRUE(b->IsTravelling());
    EXPECT_TRUE(door->ActiveSelf());
    EXPECT_EQ(departs, 1);
    // Half-way up the screen blinks; under it the balloon jumps to the top of its descent.
    Step(1.5f);
    EXPECT_GT(BalloonAt().y, 3.0f);
    EXPECT_NEAR(BalloonAt().x, 0, 1e-3f);
    b->trigger->OnEnter.Invoke(player->sceneObject.GetComponent<engine::Collider>());  // ignored mid-trip
    RideOut();
    EXPECT_EQ(departs, 1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_LT(highest, 12.0f);  // the climb was cut short by the blink
    EXPECT_EQ(BalloonAt(), vec3(12, 0, 10));
    // The camera's follow point jumped with the player, who rode along in the basket.
    EXPECT_GE(jumpGap, 0);
    EXPECT_LT(jumpGap, 1.0f);
    Step(0.5f);
    EXPECT_LT(glm::distance(PlayerPosition(), BalloonAt() + vec3(0, 1.3f, 0)), 1.2f);
    EXPECT_TRUE(player->IsGrounded());
}

TEST_F(AirBalloonTest, ATripFromWhereItLandedClimbsTowardTheDepartureAndLandsAgain) {
    Load(Balloon({0, 0, 6}, {0, 12, 6}, {12, 10, 10}, {12, 0, 10}));
    WalkIn();
    RideOut();
    ASSERT_EQ(arrivals, 1);
    const vec3 landed = BalloonAt();
    b->trigger->OnEnter.Invoke(player->sceneObject.GetComponent<engine::Collider>());
    ASSERT_TRUE(b->IsTravelling());
    Step(1);
    // On its way from the arrival point toward the departure point.
    const vec3 dir = glm::normalize(vec3(0, 12, 6) - landed);
    EXPECT_GT(glm::dot(BalloonAt() - landed, dir), 1.0f);
    RideOut();
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(BalloonAt(), vec3(12, 0, 10));
}

TEST_F(AirBalloonTest, CoincidingPointsOrNoTimeMakeAnInstantLeg) {
    struct Case { const char* name; vec3 depart, teleport, arrival; std::string times; };
    const Case cases[] = {
        {"all points where it stands", {0, 0, 6}, {0, 0, 6}, {0, 0, 6}, ""},
        {"no time to climb or descend", {0, 12, 6}, {12, 10, 10}, {12, 0, 10},
         R"(, "departDuration": 0, "arrivalDuration": 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        departs = arrivals = 0;
        highest = 0;
        Load(Balloon({0, 0, 6}, c.depart, c.teleport, c.arrival, c.times));
        b->trigger->OnEnter.Invoke(player->sceneObject.GetComponent<engine::Collider>());
        ASSERT_TRUE(b->IsTravelling());
        RideOut(3);  // only the blink takes time
        EXPECT_FALSE(b->IsTravelling());
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(BalloonAt(), c.arrival);
        EXPECT_FALSE(door->ActiveSelf());
    }
}

}  // namespace
