// The intro, the boat ride into the first level and a hint arrow drawn in a window on a private
// X server (Mesa's software renderer); skipped when no X server can be started. The pictures are
// written to the test's temporary folder.
#include <gtest/gtest.h>


#include "engine/assets/asset_database.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/camera/camera_rig.h"
#include "game/cinematics/intro_controller.h"
#include "game/hints/hint_pointer.h"
#include "game/hints/hints_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/scenarios/grass_intro.h"
#include "tests/support/find_any.h"
#include "tests/support/level_window.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::vec2;

using testsupport::Near;
using testsupport::Picture;

class GuidanceWindowTest : public testsupport::LevelWindowTest {
protected:
    GuidanceWindowTest() : LevelWindowTest("guidance") {}
};

TEST_F(GuidanceWindowTest, TheIntroTheBoatRideAndAHintArrowAreDrawn) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    scenes->LoadSceneFile("scenes/cinematic_intro.json", 1);
    Step(4.0f, 0.05f);
    auto* intro = World().FindFirstOfType<game::CinematicIntroController>();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->IsShaking());
    const Picture film = Shoot("intro");
    ASSERT_EQ(film.width, kWidth);
    const engine::vec3 apple =
        ui->WorldToScreenPoint(intro->mainAppleTransform->transform.Position());
    EXPECT_TRUE(Near(film.At(vec2(apple), 1), glm::vec3(0xe0, 0x39, 0x2b), 70))
        << "the pulled apple";

    // The first visit to the first level: the character on the boat, under the boat's camera.
    scenes->LoadSceneFile("scenes/grass.json", 3);
    Step(3.0f, 0.05f);
    auto* arrival = World().FindFirstOfType<game::GrassIntro>();
    ASSERT_TRUE(arrival && arrival->IsPlayingIntro());
    const Picture ride = Shoot("boat_ride");
    auto* player = game::RigidPlayerController::Instance.Get();
    const engine::vec3 shirt =
        ui->WorldToScreenPoint(player->transform.Position() + engine::vec3(0, -0.3f, 0));
    EXPECT_TRUE(Near(ride.At(vec2(shirt), 1), glm::vec3(0x3d, 0x8b, 0xfd), 90))
        << "the character on deck";

    // The tutorial with its ferryman's hint up; the character far to his left, so he is off the
    // screen's right edge.
    engine::Store::SetInt("HINT_0", 1);
    scenes->LoadSceneFile("scenes/tutorial.json", 2);
    Step(0.5f, 0.05f);
    player = game::RigidPlayerController::Instance.Get();
    const engine::vec3 aside(-10, 1.1f, 54);
    player->Body()->Teleport(aside, player->transform.Rotation());
    game::CameraRig::Instance->WarpCamFollow(aside);
    Step(1.5f, 0.05f);
    game::HintPointer* arrow = game::HintsManager::Instance->hintPointer.Get();
    ASSERT_TRUE(arrow->sceneObject.ActiveSelf());
    ASSERT_TRUE(arrow->ImagesShown());
    EXPECT_EQ(arrow->Angle(), 270);
    const engine::RectF rect =
        arrow->sceneObject.GetComponent<engine::RectTransform>()->ScreenRect();
    const vec2 at = rect.Center();
    EXPECT_NEAR(at.x, kWidth - arrow->borderSize, 1.0f);
    const Picture shown = Shoot("hint_arrow");
    arrow->Hide();
    const Picture hidden = Shoot("hint_hidden");
    // The white of its badge, round the icon; the badge sits behind the middle, away from the tip.
    const vec2 white = at + vec2(-10.0f, 35.0f) / 128.0f * rect.width;
    EXPECT_TRUE(Near(shown.At(white, 1), glm::vec3(255), 40)) << "the badge";
    EXPECT_FALSE(Near(hidden.At(white, 1), glm::vec3(255), 40)) << "under the badge";
}

// The strip levels' first hint, as a player just arrived and with the level's kind gathered sees
// it: the first island's pad lies up the strip beyond the top of the screen, so the arrow stands
// at the top edge pointing up, its icon in the badge.
TEST_F(GuidanceWindowTest, EachStripLevelsFirstHintPointsUpTheStrip) {
    struct Level {
        const char* scene;
        int index;
    };
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    for (const Level& level : {Level{"snow", 4}, Level{"desert", 5}, Level{"cemetery", 6}}) {
        SCOPED_TRACE(level.scene);
        engine::Store::DeleteAll();
        engine::Store::SetInt("DAILY_BONUS_LAST_DAY", 99991231);
        engine::Store::SetInt("HINT_1", 1);  // the first island's hint, triggered earlier in this visit
        scenes->LoadSceneFile(std::string("scenes/") + level.scene + ".json", level.index);
        Step(1.5f, 0.05f);
        game::HintPointer* arrow = game::HintsManager::Instance->hintPointer.Get();
        ASSERT_TRUE(arrow->sceneObject.ActiveSelf());
        ASSERT_TRUE(arrow->ImagesShown());
        EXPECT_EQ(arrow->Angle(), 0);
        const engine::RectF rect = arrow->sceneObject.GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_NEAR(rect.Center().y, kHeight - arrow->borderSize, 1.0f);
        const Picture shown = Shoot(std::string(level.scene) + "_hint_arrow");
        // The white of its badge beside the icon, below the tip.
        const vec2 white = rect.Center() + vec2(-35.0f, -10.0f) / 128.0f * rect.width;
        EXPECT_TRUE(Near(shown.At(white, 1), glm::vec3(255), 40)) << "the badge";
    }
}

// The tutorial's vacuum shop with its hint up: in view from the start, where the arrow keeps its
// images hidden, and behind a player further up the strip, where the arrow stands at the bottom
// edge pointing down.
TEST_F(GuidanceWindowTest, TheTutorialsShopHintPointsBackAtTheShop) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    engine::Store::SetInt("HINT_2", 1);  // the shop's hint, triggered earlier in this visit
    scenes->LoadSceneFile("scenes/tutorial.json", 2);
    Step(1.0f, 0.05f);
    game::HintPointer* arrow = game::HintsManager::Instance->hintPointer.Get();
    engine::SceneObject* shop = testsupport::FindAny(World(), "Vacuum Shop");
    ASSERT_TRUE(shop && arrow->sceneObject.ActiveSelf());
    ASSERT_EQ(arrow->target.Get(), shop);
    auto* player = game::RigidPlayerController::Instance.Get();
    const engine::vec3 nearShop(1.5f, 1.1f, 18);
    player->Body()->Teleport(nearShop, player->transform.Rotation());
    game::CameraRig::Instance->WarpCamFollow(nearShop);
    Step(1.0f, 0.05f);
    EXPECT_FALSE(arrow->ImagesShown()) << "the shop is in view";
    const Picture inView = Shoot("tutorial_shop");
    const engine::vec3 counter = ui->WorldToScreenPoint(shop->transform.Position() + engine::vec3(0, 1.0f, 0));
    EXPECT_GT(counter.x, 0);
    EXPECT_LT(counter.x, kWidth);
    EXPECT_FALSE(Near(inView.At(vec2(counter), 2), glm::vec3(0x7c, 0xc6, 0x6b), 30)) << "the shop stands there, not grass";

    const engine::vec3 upTheStrip(-2, 1.1f, 44);
    player->Body()->Teleport(upTheStrip, player->transform.Rotation());
    game::CameraRig::Instance->WarpCamFollow(upTheStrip);
    Step(1.0f, 0.05f);
    ASSERT_TRUE(arrow->ImagesShown());
    EXPECT_EQ(arrow->Angle(), 180);
    const engine::RectF rect = arrow->sceneObject.GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(rect.Center().y, arrow->borderSize, 1.0f);
    const Picture behind = Shoot("tutorial_shop_arrow");
    const vec2 white = rect.Center() + vec2(35.0f, 10.0f) / 128.0f * rect.width;
    EXPECT_TRUE(Near(behind.At(white, 1), glm::vec3(255), 40)) << "the badge";
}

}  // namespace
