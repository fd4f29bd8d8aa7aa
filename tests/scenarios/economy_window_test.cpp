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
#include "tests/support/world_fixture.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::vec2;

const char* kDirs[] = {"templates", "data", "audio", "sprites", "fonts", "scenes"};
// Small enough to draw quickly in software; offsets below are in pixels of a 1280-wide screen.
constexpr int kWidth = 960, kHeight = 540;
constexpr float kPx = kWidth / 1280.0f;

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The mean colour of a small square around a screen point (the image's rows run up, as the
    // screen's do).
    glm::vec3 At(vec2 p, int r = 3) const {
        glm::vec3 sum(0);
        int n = 0;
        const int cy = static_cast<int>(p.y);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = static_cast<int>(p.x) - r; x <= static_cast<int>(p.x) + r; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height) {
                    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                    sum += glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]);
                    ++n;
                }
        return n ? sum / float(n) : sum;
    }
};

bool Near(glm::vec3 c, glm::vec3 hex, float within = 40) { return glm::length(c - hex) < within; }

class EconomyWindowTest : public testsupport::WorldTest {
protected:
    static void SetUpTestSuite() { server = new testsupport::PrivateDisplay(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!server->Ready()) GTEST_SKIP() << server->SkipReason();
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : kDirs) fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
        engine::Application::SetTodayOverride(20240101);
        engine::Store::SetInt("DAILY_BONUS_LAST_DAY", 20240101);
        // A later visit: the character starts ashore under the level's own camera, not on the boat.
        engine::Store::SetInt("LEVEL_ONE_INTRO_PLAYED", 1);
        engine::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        window = engine::Window::Create(settings);
        ASSERT_NE(window, nullptr);
        render = std::make_unique<engine::RenderSystem>(World(), engine::MakeGlRenderBackend());
        render->SetViewport(window->DrawableSize());
        ui = std::make_unique<engine::UISystem>(World());
        ui->SetScreenSize({kWidth, kHeight});
        engine::Camera::SetScreenSize(kWidth, kHeight);
    }
    void TearDown() override {
        ui.reset();
        render.reset();
        window.reset();
        engine::Application::SetTodayOverride(0);
        std::error_code ec;
        for (const char* dir : kDirs) fs::remove(assetsDir / dir, ec);
    }

    Picture Shoot(const std::string& name) {
        const fs::path path = fs::path(testing::TempDir()) / ("vv_economy_" + name + ".png");
        render->RequestScreenshot(path);
        Frame();
        window->SwapBuffers();
        std::cout << name << " written to " << path.string() << "\n";
        Picture p;
        if (auto loaded = engine::LoadImageRgba(path)) {
            p.rgba = std::move(loaded->rgba);
            p.width = loaded->width;
            p.height = loaded->height;
        }
        return p;
    }
    vec2 Centre(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<engine::RectTransform>()->ScreenRect().Center() : vec2(0);
    }

    static testsupport::PrivateDisplay* server;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::UISystem> ui;
};
testsupport::PrivateDisplay* EconomyWindowTest::server = nullptr;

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

}  // namespace
