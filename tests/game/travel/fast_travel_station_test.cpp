/*
 * Checks the travel stations: stepping onto one blocks input, shows a button for itself and for
 * each station it reaches, and blinks over to an overview camera. Clicking a button moves the
 * player at once and gives input back, while the camera returns a little later. The fixture loads
 * the level, remembers the camera that was live before a station was touched, and finds buttons by
 * station name. Tests step a second after entering or clicking when they need the camera change to
 * be complete.
 */
#include "game/travel/fast_travel_station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/common/custom_trigger.h"
#include "game/player/input_manager.h"
#include "game/travel/fast_travel_button.h"
#include "tests/game/player/player_fixture.h"

using engine::vec3;

namespace {

// Three stations of the game's template: Alpha reaches Bravo and Charlie, Bravo reaches Alpha,
// Charlie reaches nowhere. One overview camera and one canvas serve them all.
std::string Stations() {
    // Builds one station's JSON. The height in `at` is not used, 0 is written instead, and
    // `targets` goes verbatim between the brackets, so an empty string gives a station with no
    // targets.
    auto station = [](const char* id, const char* name, vec3 at, const std::string& targets) {
        return R"({ "id": ")" + std::string(id) + R"(", "name": ")" + name + R"(", "template": "TravelStation",
            "position": [)" + std::to_string(at.x) + ",0," + std::to_string(at.z) + R"(], "components": [
            { "type": "FastTravelStation", "stationName": ")" + name + R"(", "fastTravelCanvas": "#travelCanvas:Canvas",
              "targetVCam": "#overview:VirtualCamera", "targetStations": [)" + targets + "] } ] }";
    };
    // The ball hangs 3 m above Charlie, on the player's layer but without being the player. It
    // falls onto that station while the first test runs.
    return R"({ "id": "travelCanvas", "name": "Travel Canvas", "components": [ { "type": "RectTransform" },
                 { "type": "Canvas", "referenceResolution": [1920, 1080] } ] },
              { "id": "overview", "name": "Overview", "position": [0, 30, -14], "rotation": [60, 0, 0],
                "components": [ { "type": "VirtualCamera", "priority": 0 } ] },
              { "name": "Ball", "layer": "Player", "position": [0, 3, 16], "components": [
                  { "type": "SphereCollider", "radius": 0.3 }, { "type": "RigidBody", "mass": 1 } ] },)" +
           station("alpha", "Alpha", {6, 0, 0}, R"("#bravo:FastTravelStation", "#charlie:FastTravelStation")") + "," +
           station("bravo", "Bravo", {-6, 0, 10}, R"("#alpha:FastTravelStation")") + "," +
           station("charlie", "Charlie", {0, 0, 16}, "");
}

class FastTravelStationTest : public testsupport::PlayerWorldTest {
protected:
    // Static because it supplies the base constructor's argument, before this object's own members
    // exist.
    static engine::HostOptions WithUI() {
        engine::HostOptions o = Bare();
        o.ui = true;
        return o;
    }
    FastTravelStationTest() : PlayerWorldTest(WithUI()) {}

    void Load() {
        LoadLevel(Stations(), {0, 1.1f, 0}, "LevelCamera");
        rig = game::CameraRig::Instance.Get();
        input = game::InputManager::Instance.Get();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(input, nullptr);
        Step(0.5f);
        // Taken before a station is entered, since the overview replaces it. Later checks compare
        // against this pointer to prove that the camera came back.
        followCam = rig->GetActiveVCam();
        ASSERT_NE(followCam, nullptr);
    }
    game::FastTravelStation* Station(const std::string& name) {
        return Find(name)->GetComponent<game::FastTravelStation>();
    }
    engine::VirtualCamera* Overview() { return Find("Overview")->GetComponent<engine::VirtualCamera>(); }
    // Puts the player just above the station and runs a few frames so the trigger can notice. It
    // returns before the blink is over, so the overview is not expected to be live yet.
    void StepOn(const std::string& name) {
        player->transform.SetPosition(Find(name)->transform.Position() + vec3(0, 1.1f, 0));
        Step(0.1f);
    }
    // Returns the button texts in display order, and checks on the way that each text matches the
    // station its button leads to. A button without text yields "?", which fails that check.
    std::vector<std::string> Labels(game::FastTravelStation* s) {
        std::vector<std::string> out;
        for (const auto& b : s->ActiveButtons()) {
            out.push_back(b->ButtonText() ? b->ButtonText()->Text() : "?");
            EXPECT_EQ(b->TravelStation()->StationName(), out.back());
        }
        return out;
    }
    // Returns null when no button leads to `name`. The station's own name is a valid choice too.
    game::FastTravelButton* ButtonTo(game::FastTravelStation* s, const std::string& name) {
        for (const auto& b : s->ActiveButtons())
            if (b->TravelStation()->StationName() == name) return b.Get();
        return nullptr;
    }
    vec3 TravelPoint(const std::string& name) { return Station(name)->TravelPoint()->transform.Position(); }

    game::CameraRig* rig = nullptr;
    game::InputManager* input = nullptr;
    engine::VirtualCamera* followCam = nullptr;
};

TEST_F(FastTravelStationTest, SteppingOnOpensTheOverviewWithThisStationsButtonFirst) {
    Load();
    StepOn("Alpha");
    game::FastTravelStation* alpha = Station("Alpha");
    // Input is already off here, well before the camera has changed.
    EXPECT_FALSE(input->InputEnabled());
    EXPECT_EQ(Labels(alpha), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    Step(1);  // the blink covers the screen and the overview goes live under it
    EXPECT_EQ(rig->GetActiveVCam(), Overview());
    // Something else than the player on the player's layer does nothing.
    Step(1);  // the ball has dropped onto Charlie
    // At least 2.6 s have been simulated since loading (0.5 + 0.1 + 1 + 1), ample for a 3 m fall.
    EXPECT_FALSE(Station("Charlie")->IsChoosing());
    EXPECT_EQ(alpha->ActiveButtons().size(), 3u);
}

// A rider on the dinosaur is offered no trip: it would move the character alone, off its saddle.
TEST_F(FastTravelStationTest, ARiderIsOfferedNoTrip) {
    Load();
    SpawnText(R"({ "objects": [ { "name": "Mount", "components": [ { "type": "DinoController" } ] } ] })");
    // Being a child of the mount is what makes the player a rider here. It has to be set before
    // StepOn, because the offer is made or withheld on entry.
    player->transform.SetParent(&Find("Mount")->transform, true);
    StepOn("Alpha");
    EXPECT_FALSE(Station("Alpha")->IsChoosing());
    EXPECT_TRUE(input->InputEnabled());
    EXPECT_TRUE(Station("Alpha")->ActiveButtons().empty());
}

TEST_F(FastTravelStationTest, TappingAStationMovesThePlayerThereAndGivesInputAndCameraBack) {
    Load();
    StepOn("Alpha");
    Step(1);
    game::FastTravelButton* toBravo = ButtonTo(Station("Alpha"), "Bravo");
    ASSERT_NE(toBravo, nullptr);
    toBravo->OnClick.Invoke();
    // No frame runs between the click and these checks, so the move, the input and the end of the
    // choice all belong to the click itself. The goal is the station's travel point, not the
    // origin that StepOn uses.
    EXPECT_NEAR(glm::distance(PlayerPosition(), TravelPoint("Bravo")), 0, 0.01f);
    EXPECT_TRUE(input->InputEnabled());
    EXPECT_FALSE(Station("Alpha")->IsChoosing());
    Step(1);
    EXPECT_EQ(rig->GetActiveVCam(), followCam);
    // The follow point came with the player rather than sweeping across the level.
    EXPECT_LT(glm::distance(rig->camFollow->transform.Position(), PlayerPosition()), 2.0f);
    // The last log line is added to the failure message. The empty check matters because `back()`
    // on an empty vector is undefined.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().back().text);
    // Arriving beside Bravo does not open Bravo's choice.
    EXPECT_FALSE(Station("Bravo")->IsChoosing());
    EXPECT_TRUE(player->IsGrounded());
}

TEST_F(FastTravelStationTest, AStationReachingNowhereStillOffersItsOwnButtonAsTheWayOut) {
    Load();
    StepOn("Charlie");
    game::FastTravelStation* charlie = Station("Charlie");
    // An assertion rather than an expectation, because `front()` below needs at least one button.
    ASSERT_EQ(Labels(charlie), std::vector<std::string>{"Charlie"});
    Step(1);
    ASSERT_EQ(rig->GetActiveVCam(), Overview());
    charlie->ActiveButtons().front()->OnClick.Invoke();
    // Choosing the station one stands on is still a trip: the player is set down at its travel
    // point.
    EXPECT_NEAR(glm::distance(PlayerPosition(), TravelPoint("Charlie")), 0, 0.01f);
    EXPECT_TRUE(input->InputEnabled());
    Step(1);
    EXPECT_EQ(rig->GetActiveVCam(), followCam);
}

TEST_F(FastTravelStationTest, EnteringAgainWhileChoosingKeepsTheWayBack) {
    Load();
    StepOn("Alpha");
    Step(1);
    game::FastTravelStation* alpha = Station("Alpha");
    auto* trigger = Find("Alpha")->GetComponent<game::CustomTrigger>();
    // Raises the enter event by hand, as if the player had come in a second time while the
    // overview is live. If the station took this as a fresh entry, it would remember the overview
    // as the camera to return to, and could add its three buttons again.
    trigger->OnEnter.Invoke(player->sceneObject.GetComponent<engine::Collider>());
    EXPECT_EQ(alpha->ActiveButtons().size(), 3u);
    ButtonTo(alpha, "Alpha")->OnClick.Invoke();
    Step(1);
    EXPECT_EQ(rig->GetActiveVCam(), followCam);  // not the overview it was showing
    EXPECT_TRUE(input->InputEnabled());
}

TEST_F(FastTravelStationTest, ButtonsFloatOverTheirStationsOnTheScreen) {
    Load();
    StepOn("Alpha");
    Step(1);
    engine::Camera* cam = rig->Cam();
    for (const auto& b : Station("Alpha")->ActiveButtons()) {
        SCOPED_TRACE(b->TravelStation()->StationName());
        const vec3 want = cam->WorldToScreenPoint(b->TravelStation()->transform.Position());
        // The z of a screen point is its depth. It must be positive, because the projection of a
        // point behind the camera says nothing about where a button belongs.
        ASSERT_GT(want.z, 0);
        const engine::vec2 at = b->sceneObject.GetComponent<engine::RectTransform>()->ScreenPosition();
        // Both sides are in screen pixels, although the canvas is laid out against its own 1920 by
        // 1080 reference, so its scaling has to be accounted for in the button's position.
        EXPECT_NEAR(at.x, want.x, 2.0f);
        EXPECT_NEAR(at.y, want.y, 2.0f);
        EXPECT_GT(want.x, 0);
        EXPECT_LT(want.x, 1280);
    }
}

}  // namespace
