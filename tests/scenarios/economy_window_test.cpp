// The shipped chest popup, hat shop and gold bar drawn in a window on a private X server (Mesa's
// software renderer) over the grass level; skipped when no X server can be started. The pictures
// are written to the test's temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "engine/app/application.h"
#include "engine/app/window.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/image_io.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/bonus/daily_bonus_areas_manager.h"
#include "game/flow/level_manager.h"
#include "game/hats/hats_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/event_quest.h"
#include "game/rewards/gold_coins_chest.h"
#include "game/rewards/gold_coins_reward_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/level_window.h"
#include "tests/support/world_fixture.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::vec2;

using testsupport::Near;
using testsupport::Picture;

class EconomyWindowTest : public testsupport::LevelWindowTest {
protected:
    EconomyWindowTest() : LevelWindowTest("economy") {}

    void SetUp() override {
        LevelWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine::Application::SetTodayOverride(20240101);
        engine::Store::SetInt("DAILY_BONUS_LAST_DAY", 20240101);
        // A later visit: the character starts ashore under the level's own camera, not on the boat.
        engine::Store::SetInt("LEVEL_ONE_INTRO_PLAYED", 1);
    }
    void TearDown() override {
        engine::Application::SetTodayOverride(0);
        LevelWindowTest::TearDown();
    }
};

TEST_F(EconomyWindowTest, TheChestPopupTheHatShopAndTheGoldBar) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    scenes->LoadSceneFile("scenes/grass.json", 3);
    Step(0.3f, 0.1f);
    // As the level manager announces a loaded level: the gold bar and the buttons come out.
    game::LevelManager::Instance->OnLoadEnd.Invoke();
    game::LevelManager::Instance->OnLevelStart.Invoke(1);
    testsupport::FindAny(World(), "Old Bell")->GetComponent<game::EventQuest>()->CompleteQuest();
    auto* chest = testsupport::FindAny(World(), "Gold Chest")->GetComponent<game::GoldCoinsChest>();
    auto* player = game::RigidPlayerController::Instance.Get();
    ASSERT_NE(player, nullptr);
    // Beside the chest, then onto it once it has grown.
    player->Body()->Teleport(chest->transform.Position() + engine::vec3(0, 1.1f, -3), player->transform.Rotation());
    Step(0.8f, 0.1f);
    player->Body()->Teleport(chest->transform.Position() + engine::vec3(0, 1.1f, -0.4f), player->transform.Rotation());
    Step(1.0f, 0.1f);
    ASSERT_TRUE(game::GoldCoinsRewardManager::Instance->IsShowingPopup());

    const glm::vec3 windowGreen(0x2f, 0x6f, 0x4f), yellow(0xff, 0xd2, 0x4a), cream(0xff, 0xf6, 0xd8);
    const Picture popup = Shoot("chest_popup");
    ASSERT_EQ(popup.width, kWidth);
    EXPECT_TRUE(Near(popup.At(Centre("Chest Window") + vec2(300, -150) * kPx), windowGreen)) << "the popup's window";
    EXPECT_TRUE(Near(popup.At(Centre("Claim Button") + vec2(-100, 0) * kPx), yellow)) << "its claim button";

    game::GoldCoinsRewardManager::Instance->ClaimChestReward();
    Step(0.6f, 0.1f);
    ASSERT_TRUE(game::HatsManager::Instance->hatsMenuUIE->IsVisible());
    const Picture shop = Shoot("hat_shop");
    // The middle card is where the chest's coins fly over.
    for (int i : {0, 2, 3, 4, 5})
        EXPECT_TRUE(Near(shop.At(Centre("Hat Card " + std::to_string(i)) + vec2(-100, -30) * kPx), cream)) << "card " << i;
    // Beside the labels, on the controls themselves.
    EXPECT_TRUE(Near(shop.At(Centre("Hat Card 0") + vec2(-60, -82) * kPx), glm::vec3(0x1d, 0x44, 0x31))) << "the worn mark";
    EXPECT_TRUE(Near(shop.At(Centre("Hat Card 5") + vec2(-60, -82) * kPx), yellow)) << "a buy button";

    game::HatsManager::Instance->hatsMenuUIE->Hide();
    Step(2.0f, 0.1f);  // the coins have flown in
    const Picture bar = Shoot("gold_bar");
    engine::SceneObject* goldBar = testsupport::FindAny(World(), "Gold Bar");
    ASSERT_NE(goldBar, nullptr);
    const vec2 coin = goldBar->FindChild("Coin")->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    EXPECT_TRUE(Near(bar.At(Centre("Gold Bar") + vec2(72, 0) * kPx), glm::vec3(0x1d, 0x44, 0x31), 60)) << "the bar";
    EXPECT_TRUE(Near(bar.At(coin + vec2(-12, 0) * kPx, 2), glm::vec3(0xe8, 0xb9, 0x23), 70)) << "its coin";

    // A bonus day: the meadow checkpoint's portal grows in the annex and leads to the island.
    game::DailyBonusAreasManager::Instance->DailyBonusAreaRewardRecieved();
    Step(1.3f, 0.1f);
    engine::SceneObject* door = testsupport::FindAny(World(), "Bonus Portal")->FindChild("Door");
    player->Body()->Teleport(door->transform.Position() + engine::vec3(0, 1.1f, 0), player->transform.Rotation());
    Step(1.0f, 0.1f);
    const engine::vec3 spawn = testsupport::FindAny(World(), "Bonus Spawn")->transform.Position();
    EXPECT_LT(glm::length(player->transform.Position() - spawn), 1.0f);
    const Picture island = Shoot("bonus_area");
    const vec2 ground = vec2(ui->WorldToScreenPoint(spawn + engine::vec3(-3, -1.1f, 5)));
    EXPECT_TRUE(Near(island.At(ground), glm::vec3(0x9e, 0xe3, 0x7d), 80)) << "the island's ground";
}

// The strip levels' bonus islands, each in its level's colours, seen from where the portal puts
// the player.
TEST_F(EconomyWindowTest, EachStripLevelsBonusIslandIsDrawnInItsOwnColours) {
    struct Level {
        const char* scene;
        int index;
        int checkpointIndex;  // the area's checkpoint, where the load must start for its portal
        glm::vec3 ground;
    };
    const Level levels[] = {
        {"snow", 4, 2, glm::vec3(0xf4, 0xf8, 0xfb)},
        {"desert", 5, 1, glm::vec3(0xf0, 0xd0, 0x8e)},
        {"cemetery", 6, 2, glm::vec3(0x5f, 0x66, 0x52)},
    };
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    for (const Level& level : levels) {
        SCOPED_TRACE(level.scene);
        engine::Store::SetInt("CHECKPOINT_INDEX", level.checkpointIndex);
        engine::Store::SetInt("DAILY_BONUS_AREA_Available", 1);
        scenes->LoadSceneFile(std::string("scenes/") + level.scene + ".json", level.index);
        Step(1.6f, 0.1f);
        engine::SceneObject* portal = testsupport::FindAny(World(), "Bonus Portal");
        ASSERT_TRUE(portal && portal->ActiveSelf());
        Shoot(std::string(level.scene) + "_bonus_portal");
        auto* player = game::RigidPlayerController::Instance.Get();
        player->Body()->Teleport(portal->FindChild("Door")->transform.Position() + engine::vec3(0, 1.1f, 0),
                                 player->transform.Rotation());
        Step(1.5f, 0.1f);
        const engine::vec3 spawn = testsupport::FindAny(World(), "Bonus Spawn")->transform.Position();
        ASSERT_LT(glm::length(player->transform.Position() - spawn), 1.0f);
        const Picture island = Shoot(std::string(level.scene) + "_bonus_island");
        // Bare ground between the ring of the level's kind and the way in.
        const vec2 ground = vec2(ui->WorldToScreenPoint(spawn + engine::vec3(-3, -1.1f, 2.5f)));
        EXPECT_TRUE(Near(island.At(ground), level.ground, 60)) << "the island's ground";
    }
}

}  // namespace
