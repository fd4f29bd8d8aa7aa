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
#include "tests/support/world_fixture.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::vec2;
using engine::vec3;

const char* kDirs[] = {"templates", "data", "audio", "sprites", "fonts", "scenes"};
constexpr int kWidth = 960, kHeight = 540;
constexpr float kPx = kWidth / 1280.0f;  // offsets below are in pixels of a 1280-wide screen

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The mean colour of a small square around a screen point (rows run up, as the screen's do).
    glm::vec3 At(vec2 p, int r = 3) const {
        glm::vec3 sum(0);
        int n = 0;
        for (int y = static_cast<int>(p.y) - r; y <= static_cast<int>(p.y) + r; ++y)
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

class TravelWindowTest : public testsupport::WorldTest {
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
        std::error_code ec;
        for (const char* dir : kDirs) fs::remove(assetsDir / dir, ec);
    }

    Picture Shoot(const std::string& name) {
        const fs::path path = fs::path(testing::TempDir()) / ("vv_travel_" + name + ".png");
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
    engine::SceneObject* Any(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    void Stick(vec2 v) { game::InputManager::Instance->joystick->input = v; }

    static testsupport::PrivateDisplay* server;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::UISystem> ui;
};
testsupport::PrivateDisplay* TravelWindowTest::server = nullptr;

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
