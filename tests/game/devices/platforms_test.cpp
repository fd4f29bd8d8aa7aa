/*
 * Loads small scenes from inline JSON, steps the game clock by fixed amounts and checks where a
 * moving platform or lift car stands, together with the events it raised on the way. Fixtures hook
 * listeners onto the loaded components, so a test can compare the order or times of the events
 * with the expected trip. The platform tests move a bare deck between two markers. The lift tests
 * share one scene text, first without a player and then with one walked aboard by the stick.
 * Positions at the end of a leg are compared exactly, those in the middle of one with a tolerance.
 */
#include "game/devices/platforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_button.h"
#include "game/common/custom_trigger.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

class MovablePlatformTest : public testsupport::WorldTest {
protected:
    // Puts the deck at `at`, the start marker at the origin and the end marker at `end`. `fields`
    // is pasted after a trailing comma inside the mover's component, so it must hold at least one
    // field and no comma at its end.
    void Load(const std::string& fields, vec3 at = {0, 0, 5}, vec3 end = {0, 0, 10}) {
        auto v = [](vec3 p) {
            return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
        };
        LoadSceneText(R"({ "objects": [
          { "id": "deck", "name": "Deck", "position": )" + v(at) + R"(, "components": [
              { "type": "BoxCollider", "size": [3, 0.4, 3] }, { "type": "RigidBody", "isKinematic": true } ] },
          { "id": "a", "name": "A" }, { "id": "b", "name": "B", "position": )" + v(end) + R"( },
          { "name": "Mover", "components": [ { "type": "MovablePlatform", "platform": "#deck", "startPos": "#a",
              "endPos": "#b", )" + fields + R"( } ] } ] })");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        mover = Find("Mover")->GetComponent<MovablePlatform>();
        deck = Find("Deck");
        // Listeners are added after the scene is loaded, so a leg begun during loading goes
        // unseen; the end handler makes up an entry for it.
        mover->onMovementBegin.AddListener([this] { legs.push_back({engine::Time::Now(), -1}); });
        mover->onMovementEnd.AddListener([this] {
            // With no open entry to close, the leg's begin was missed, so it is stored with a
            // begin of -1. A leg replaced by a new move keeps its end of -1, because the next
            // begin pushes a fresh entry behind it.
            if (legs.empty() || legs.back().second >= 0) legs.push_back({-1, -1});  // begun on start
            legs.back().second = engine::Time::Now();
        });
    }
    float Z() const { return deck->transform.Position().z; }

    MovablePlatform* mover = nullptr;
    engine::SceneObject* deck = nullptr;
    // A -1 in either place means that moment was not seen.
    std::vector<std::pair<double, double>> legs;  // begin and end times
};

// Both delay ranges have equal ends, which fixes the schedule. The deck covers 5 m at speed 5 by 1
// s, pauses until 2 s, crosses 10 m by 4 s and pauses until 4.5 s. The checks fall at 0.5, 1.1,
// 1.9, 4.2 and 5.7 s.
TEST_F(MovablePlatformTest, ALoopingPlatformAwayFromItsStartGoesThereFirstThenBackAndForth) {
    Load(R"("speed": 5, "autoLoop": true, "delayAtStart": [1, 1], "delayAtEnd": [0.5, 0.5])");
    const double t0 = engine::Time::Now();  // the first leg began on start
    Step(0.5f);
    EXPECT_NEAR(Z(), 2.5f, 0.15f);  // towards the start, 5 m away
    Step(0.6f);
    // Exact on purpose: the platform has to land on the marker itself, not merely close to it.
    EXPECT_EQ(Z(), 0.0f);
    EXPECT_TRUE(mover->AtStart());
    Step(0.8f);
    EXPECT_EQ(Z(), 0.0f);  // pausing at the start
    Step(2.3f);
    EXPECT_EQ(Z(), 10.0f);  // a second of pause, two seconds across
    EXPECT_FALSE(mover->AtStart());
    Step(1.5f);
    EXPECT_LT(Z(), 10.0f);
    // Legs after the first: to the end from 2 s to 4 s, back to the start from 4.5 s.
    ASSERT_EQ(legs.size(), 3u);
    // Only the end of this leg is checked, since its begin came before the listeners.
    EXPECT_NEAR(legs[0].second - t0, 1.0, 0.05);
    EXPECT_NEAR(legs[1].first - t0, 2.0, 0.05);
    EXPECT_NEAR(legs[1].second - t0, 4.0, 0.05);
    EXPECT_NEAR(legs[2].first - t0, 4.5, 0.05);
}

TEST_F(MovablePlatformTest, AMoveAskedForMidLegStartsFromWhereThePlatformIs) {
    Load(R"("speed": 4)", {0, 0, 0});
    mover->MoveToEnd();
    Step(1.0f);
    EXPECT_NEAR(Z(), 4, 0.1f);
    mover->MoveToEnd();  // the rest, six metres, at the same speed
    Step(1.0f);
    EXPECT_NEAR(Z(), 8, 0.1f);
    Step(0.6f);
    EXPECT_EQ(Z(), 10.0f);
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_LT(legs[0].second, 0);  // cut short: it never ended
    // The six metres left at speed 4 take 1.5 s. Spreading the full leg's 2.5 s over the shorter
    // way would fail here.
    EXPECT_NEAR(legs[1].second - legs[1].first, 1.5, 0.05);
    mover->MoveToStart();
    Step(1.0f);
    EXPECT_NEAR(Z(), 6, 0.1f);
}

// A zero or negative speed, or a leg of no length, gives no usable travel time. The platform must
// then jump to its target, still raise its events and keep its position finite.
TEST_F(MovablePlatformTest, MovesThatCannotTakeTimeEndAtOnceWithOneWarning) {
    struct Case {
        std::string fields;
        vec3 end;
        const char* warning;
    };
    const Case cases[] = {
        {R"("speed": 0)", {0, 0, 10}, "no speed"},
        {R"("speed": -3)", {0, 0, 10}, "no speed"},
        {R"("speed": 3, "autoLoop": true)", {0, 0, 0}, "in one place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The cases share one fixture, so the log and the legs are emptied to keep each count to
        // its own case.
        log.Clear();
        legs.clear();
        Load(c.fields, {0, 0, 0}, c.end);
        mover->MoveToEnd();
        Step(0.2f);
        EXPECT_EQ(Z(), c.end.z);
        mover->MoveToStart();
        Step(0.2f);
        EXPECT_EQ(Z(), 0.0f);
        EXPECT_TRUE(std::isfinite(deck->transform.Position().x));
        // Two moves were asked for, and the third case loops as well, yet the warning may appear
        // just once.
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.warning), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        // A lower bound, because the looping case can add legs of its own.
        EXPECT_GE(legs.size(), 2u);
    }
}

// ---------------------------------------------------------------------------------------------

// An elevator from (0, 0, 0) up to (0, 6, 0), with a volume on its platform and a call button.
const char* kElevator = R"(
  { "id": "car", "name": "Car", "layer": "Ground", "position": [0, 0, 0], "components": [
      { "type": "BoxCollider", "size": [3, 0.4, 3] }, { "type": "RigidBody", "isKinematic": true } ] },
  { "id": "carVolume", "name": "Car Volume", "parent": "car", "layer": "Triggers", "position": [0, 1.2, 0],
    "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2.6, 2, 2.6] },
      { "type": "CustomTrigger", "layers": ["Player"] },
      { "type": "PassengerCarrier", "trigger": "#carVolume:CustomTrigger", "platform": "#car" } ] },
  { "id": "low", "name": "Low Station", "components": [ { "type": "ArrivalStation" } ] },
  { "id": "high", "name": "High Station", "position": [0, 6, 0], "components": [ { "type": "ArrivalStation" } ] },
  { "id": "lift", "name": "Lift", "components": [ { "type": "Elevator", "platformTrigger": "#carVolume:CustomTrigger",
      "platform": "#car", "firstStation": "#low:ArrivalStation", "secondStation": "#high:ArrivalStation",
      "movementSpeed": 3 %FIELDS% } ] },
  { "id": "canvas", "name": "UI", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ] },
  { "id": "button", "name": "Call Button", "parent": "canvas", "components": [ { "type": "RectTransform" },
      { "type": "UIImage" }, { "type": "UIButton" } ] },
  { "id": "call", "name": "Call Volume", "layer": "Triggers", "position": [0, 7, 4], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
      { "type": "ElevatorCallTrigger", "layers": ["Player"], "callButton": "#button:UIButton", "elevator": "#lift:Elevator" } ] }
)";

// Fills the placeholder, eight characters long, that directly follows the speed value. Fields
// passed in must therefore begin with a comma; the empty default leaves the component as it is.
std::string ElevatorScene(const std::string& fields = "") {
    std::string s = kElevator;
    s.replace(s.find("%FIELDS%"), 8, fields);
    return s;
}

// On the project's layers, without a player.
class ElevatorTest : public testsupport::PlayerWorldTest {
protected:
    // The station listeners come after loading, so events raised while the scene starts are not in
    // `events`.
    void Load(const std::string& fields = "") {
        LoadSceneText("{ \"objects\": [" + ElevatorScene(fields) + "] }");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        lift = Find("Lift")->GetComponent<Elevator>();
        car = Find("Car");
        for (const char* s : {"Low Station", "High Station"}) {
            auto* station = Find(s)->GetComponent<ArrivalStation>();
            const std::string name = s;
            station->OnDestinationDeparted.AddListener([this, name] { events.push_back("left " + name); });
            station->OnDestinationReached.AddListener([this, name] { events.push_back("at " + name); });
        }
    }
    float Y() const { return car->transform.Position().y; }

    Elevator* lift = nullptr;
    engine::SceneObject* car = nullptr;
    std::vector<std::string> events;
};

TEST_F(ElevatorTest, ACallAtAStationSendsItToTheOtherAndCallsDuringATripAreIgnored) {
    Load();
    // Switching the lift off and on raises its opening events again, now that the listeners are
    // there to hear them.
    lift->SetEnabled(false);
    lift->SetEnabled(true);  // a consistent pair on every enable
    EXPECT_EQ(events, (std::vector<std::string>{"at Low Station", "left High Station"}));
    events.clear();
    lift->CallElevator();
    EXPECT_TRUE(lift->IsMoving());
    // Six metres at speed 3 take 2 s, so the second call comes halfway, at 3 m. Had it turned the
    // car round, the car would be near the bottom 1.1 s later.
    Step(1.0f);
    EXPECT_NEAR(Y(), 3, 0.1f);
    lift->CallElevator();  // ignored: it carries on up
    Step(1.1f);
    EXPECT_EQ(Y(), 6.0f);
    EXPECT_FALSE(lift->IsMoving());
    EXPECT_EQ(lift->CurrentStation(), Find("High Station")->GetComponent<ArrivalStation>());
    EXPECT_EQ(events, (std::vector<std::string>{"left Low Station", "at High Station"}));
    lift->CallElevator();
    Step(2.1f);
    EXPECT_EQ(Y(), 0.0f);
}

// The car arrives at 2 s and leaves at 3 s. The checks at 2.1 and 2.9 s find it waiting, the one
// at 4.1 s on its way down.
TEST_F(ElevatorTest, AnElevatorTravellingByItselfPausesAtEachStation) {
    Load(R"(, "autoTravel": true, "delayAtStation": 1)");
    Step(2.1f);
    EXPECT_EQ(Y(), 6.0f);
    Step(0.8f);
    EXPECT_EQ(Y(), 6.0f);
    Step(1.2f);
    EXPECT_LT(Y(), 6.0f);
}

TEST_F(ElevatorTest, StationsInOnePlaceEndEveryTripAtOnceWithOneWarning) {
    Load(R"(, "autoTravel": true, "delayAtStation": 0)");
    // The station is moved while the lift is off, so that enabling it starts from the new layout.
    lift->SetEnabled(false);
    Find("High Station")->transform.SetPosition({0, 0, 0});
    events.clear();
    lift->SetEnabled(true);
    Step(0.5f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "both stations in one place"), 1);
    EXPECT_TRUE(std::isfinite(Y()));
    // Enabling accounts for two events, so more than six shows that trips keep following one
    // another. With no delay and no distance, they must also let each frame finish, or the step
    // would never return.
    EXPECT_GT(events.size(), 6u);
}

// ---------------------------------------------------------------------------------------------

class RideTest : public testsupport::PlayerWorldTest {
protected:
    void Load() {
        LoadLevel(ElevatorScene(), {0, 1.1f, -3});
        lift = Find("Lift")->GetComponent<Elevator>();
        car = Find("Car");
        Step(0.5f);
    }
    // Walks along z until there, then stands.
    void WalkToZ(float z) {
        // The limit of 400 frames keeps a blocked player from hanging the test; the position
        // checks afterwards show whether it arrived. The stick's sign is chosen anew each frame,
        // so an overshoot is walked back.
        for (int i = 0; i < 400 && std::abs(PlayerPosition().z - z) > 0.25f; ++i) {
            SetStick({0, PlayerPosition().z < z ? 1.0f : -1.0f});
            Frame();
        }
        SetStick({0, 0});
        Step(0.3f);
    }
    Elevator* lift = nullptr;
    engine::SceneObject* car = nullptr;
};

TEST_F(RideTest, ThePlayerRidesUpStandingOnThePlatformAndCanCallItBack) {
    Load();
    EXPECT_FALSE(lift->IsMoving());
    WalkToZ(0);  // stepping on calls it
    EXPECT_TRUE(lift->IsMoving());
    Step(2.5f);
    EXPECT_FALSE(lift->IsMoving());
    EXPECT_EQ(car->transform.Position().y, 6.0f);
    // The car's box is 0.4 high and centred on its position, so its top is at 6.2.
    EXPECT_NEAR(PlayerPosition().y, 6.2f + 0.9f, 0.25f);  // on the car's top
    EXPECT_LT(glm::length(glm::vec2(PlayerPosition().x, PlayerPosition().z)), 1.3f);
    EXPECT_EQ(player->sceneObject.Parent(), nullptr);

    // Off the car at the top (onto the player's own ledge), then the button brings it back.
    SpawnText(R"({ "objects": [ { "name": "Ledge", "layer": "Ground", "position": [0, 5.8, 4], "components": [
        { "type": "BoxCollider", "size": [4, 0.4, 5] } ] } ] })");
    // The ledge starts at z = 1.5, right at the car's edge, and its top at 6.0 is a small step
    // down from the car. Walking to z = 4 ends inside the call volume, which is what shows the
    // button.
    WalkToZ(4);
    auto* call = Find("Call Volume")->GetComponent<ElevatorCallTrigger>();
    EXPECT_TRUE(call->ButtonShown());
    // Called directly to send the empty car down, so that the button has something to bring back.
    lift->CallElevator();
    Step(2.5f);
    EXPECT_EQ(car->transform.Position().y, 0.0f);
    EXPECT_GT(PlayerPosition().y, 6.0f);  // the player stayed up there
    Find("Call Button")->GetComponent<engine::UIButton>()->OnClick.Invoke();
    EXPECT_TRUE(lift->IsMoving());
}

// Whatever carries the player must let go when the car vanishes under it, and must not take the
// player along into being inactive or destroyed.
TEST_F(RideTest, ThePlayerOnAPlatformThatGoesAwayStaysInTheLevelUnderItsOwnParent) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "switched off");
        Load();
        WalkToZ(0);
        Step(0.4f);
        ASSERT_TRUE(lift->IsMoving());
        // Taken in mid-trip, as the height the player must not rise above once the car is gone.
        const float y = PlayerPosition().y;
        if (destroy) World().Destroy(car);
        else car->SetActive(false);
        Step(0.2f);
        EXPECT_EQ(player->sceneObject.Parent(), nullptr);
        EXPECT_TRUE(player->sceneObject.ActiveInHierarchy());
        EXPECT_FALSE(player->sceneObject.IsDestroyed());
        EXPECT_TRUE(player->IsActiveAndEnabled());
        EXPECT_LE(PlayerPosition().y, y);  // no longer carried up: it falls
        Step(2.0f);
        EXPECT_NEAR(PlayerPosition().y, 1.1f, 0.3f);  // back on the ground, still played
    }
}

}  // namespace
}  // namespace game
