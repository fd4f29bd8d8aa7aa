// The desert's travel corner drawn in a window on a private X server (Mesa's software renderer):
// the trailhead station's overview with a labelled button over each station, the trip it offers,
// and the dinosaur ridden through the boulders. Skipped when no X server can be started; the
// pictures are written to the test's temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "engine/app/window.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/image_io.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "game/mounts/dino_controller.h"
#include "game/mounts/dino_mount.h"
#include "game/player/input_manager.h"
#include "game/player/on_screen_stick.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource_object.h"
#include "game/travel/fast_travel_air_balloon.h"
#include "game/travel/fast_travel_button.h"
#include "game/travel/fast_travel_station.h"
#include "tests/support/find_any.h"
#include "tests/support/level_window.h"
#include "tests/support/world_fixture.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::vec2;
using engine::vec3;

using testsupport::Near;
using testsupport::Picture;

class TravelWindowTest : public testsupport::LevelWindowTest {
protected:
    TravelWindowTest() : LevelWindowTest("travel") {}

    engine::SceneObject* Any(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    void Stick(vec2 v) { game::InputManager::Instance->joystick->input = v; }
};

TEST_F(TravelWindowTest, TheTrailheadOverviewItsTripAndARideThroughTheBoulders) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    scenes->LoadSceneFile("scenes/desert.json", 5);
    Step(0.5f, 0.1f);
    auto* player = game::RigidPlayerController::Instance.Get();
    ASSERT_NE(player, nullptr);
    auto* trailhead = Any("Trailhead")->GetComponent<game::FastTravelStation>();
    auto* camp = Any("Dino Camp")->GetComponent<game::FastTravelStation>();
    ASSERT_TRUE(trailhead && camp);

    // Onto the trailhead's platform: the overview, with this station's button first.
    player->Body()->Teleport(trailhead->transform.Position() + vec3(0, 1.1f, 0), player->transform.Rotation());
    Step(1.5f, 0.1f);
    ASSERT_TRUE(trailhead->IsChoosing());
    ASSERT_EQ(trailhead->ActiveButtons().size(), 2u);
    const Picture overview = Shoot("station_overview");
    ASSERT_EQ(overview.width, kWidth);
    const glm::vec3 buttonGreen(0x2f, 0x6f, 0x4f);
    const char* labels[] = {"Trailhead", "Dino Camp"};
    for (size_t i = 0; i < 2; ++i) {
        game::FastTravelButton* b = trailhead->ActiveButtons()[i].Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->ButtonText()->text, labels[i]);
        const vec2 centre = b->sceneObject.GetComponent<engine::RectTransform>()->ScreenRect().Center();
        EXPECT_GT(centre.x, 0);
        EXPECT_LT(centre.x, kWidth);
        EXPECT_GT(centre.y, 0);
        EXPECT_LT(centre.y, kHeight);
        // Beside the label, on the button itself.
        EXPECT_TRUE(Near(overview.At(centre + vec2(-95, 0) * kPx), buttonGreen, 50)) << labels[i] << "'s button";
    }

    // The far station's button takes the player there and gives the level back.
    trailhead->ActiveButtons()[1]->OnClick.Invoke();
    Step(1.5f, 0.1f);
    EXPECT_FALSE(trailhead->IsChoosing());
    EXPECT_LT(glm::distance(player->transform.Position(), camp->travelPoint->transform.Position()), 1.5f);

    // Ridden from its pad into the gap, the horn breaks the boulders; the picture is taken at the
    // first strike.
    auto* mount = Any("Dinosaur")->GetComponent<game::DinoMount>();
    auto* west = Any("Gap Boulder West")->GetComponent<game::ResourceObject>();
    auto* east = Any("Gap Boulder East")->GetComponent<game::ResourceObject>();
    ASSERT_TRUE(mount && west && east);
    player->Body()->Teleport(mount->mountTriggerGO->transform.Position() + vec3(0, 1.1f, 0), player->transform.Rotation());
    Step(0.5f, 0.1f);
    ASSERT_TRUE(mount->IsRidden());
    auto* dino = mount->dino.Get();
    const vec3 gap = (west->transform.Position() + east->transform.Position()) * 0.5f;
    for (float t = 0; t < 20 && !west->IsDepleted() && !east->IsDepleted(); t += 0.1f) {
        vec3 to = gap + vec3(0, 0, 3) - dino->transform.Position();
        to.y = 0;
        Stick(glm::length(to) > 0.5f ? vec2(to.x, to.z) / glm::length(to) : vec2(0));
        Step(0.1f, 0.1f);
    }
    ASSERT_TRUE(west->IsDepleted() || east->IsDepleted());
    Stick({0, 0});
    Step(0.2f, 0.1f);
    const Picture ride = Shoot("dino_ride");
    ASSERT_EQ(ride.width, kWidth);
    // The dinosaur's green back under the rider, where the camera that follows the player sees it.
    const vec2 back = vec2(ui->WorldToScreenPoint(dino->transform.Position() + vec3(0, 0.2f, 0)));
    const glm::vec3 skin = ride.At(back, 2);
    EXPECT_GT(skin.y, skin.x) << "the dinosaur's skin";
    EXPECT_GT(skin.y, skin.z) << "the dinosaur's skin";
}

TEST_F(TravelWindowTest, TheSkyBalloonClimbsWithItsDoorShutAndLandsOnTheIceShelf) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    scenes->LoadSceneFile("scenes/snow.json", 4);
    Step(0.5f, 0.1f);
    auto* player = game::RigidPlayerController::Instance.Get();
    ASSERT_NE(player, nullptr);
    engine::SceneObject* root = Any("Sky Balloon");
    ASSERT_NE(root, nullptr);
    auto* balloon = root->GetComponent<game::FastTravelAirBalloon>();
    ASSERT_NE(balloon, nullptr);
    ASSERT_FALSE(balloon->doorGO->ActiveSelf());
    const float shelf = balloon->arrivalPoint->transform.Position().y;

    // In front of its door first, so that the camera has come along, then into the basket.
    player->Body()->Teleport(root->transform.Position() + root->transform.Forward() * 3.5f + vec3(0, 1.1f, 0),
                             player->transform.Rotation());
    Step(8.0f, 0.1f);
    player->Body()->Teleport(root->transform.Position() + vec3(0, 1.3f, 0), player->transform.Rotation());
    Step(0.8f, 0.1f);
    ASSERT_TRUE(balloon->IsTravelling());
    EXPECT_TRUE(balloon->doorGO->ActiveSelf());
    const Picture ride = Shoot("balloon_ride");
    ASSERT_EQ(ride.width, kWidth);
    // The wicker basket, rising with the player the camera follows.
    const vec2 basket = vec2(ui->WorldToScreenPoint(root->transform.Position() + vec3(0, 0.7f, 0)));
    ASSERT_TRUE(basket.x > 0 && basket.x < kWidth && basket.y > 0 && basket.y < kHeight);
    const glm::vec3 wood = ride.At(basket, 2);
    EXPECT_GT(wood.x, wood.y) << "the basket";
    EXPECT_GT(wood.y, wood.z) << "the basket";

    for (float t = 0; t < 15 && balloon->IsTravelling(); t += 0.1f) Step(0.1f, 0.1f);
    EXPECT_FALSE(balloon->IsTravelling());
    EXPECT_FALSE(balloon->doorGO->ActiveSelf());
    Step(0.5f, 0.1f);
    EXPECT_GT(player->transform.Position().y, shelf + 0.5f);
    EXPECT_TRUE(player->IsGrounded());
    Shoot("balloon_landed");
}

}  // namespace
