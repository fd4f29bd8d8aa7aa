// The shipped lift and rope bridge drawn in a real window (a private X server with Mesa's software
// renderer): the player riding the car or halfway across the span is in view and not hidden by
// the terraces, the shaft or the ropes. Skipped when no X server can be started.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/render_system.h"
#include "game/devices/platforms.h"
#include "game/player/on_screen_stick.h"
#include "game/player/rigid_player_controller.h"
#include "tests/support/world_fixture.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::vec2;
using engine::vec3;

constexpr const char* kShipped[] = {"templates", "data", "audio", "sprites", "fonts", "scenes"};

class DeviceWindowTest : public testsupport::WorldTest {
protected:
    static void SetUpTestSuite() { server = new testsupport::PrivateDisplay(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static engine::HostOptions Windowed() {
        engine::HostOptions options = Full();
        options.windowed = server && server->Ready();
        options.window.width = 960;
        options.window.height = 540;
        return options;
    }

    DeviceWindowTest() : WorldTest(Windowed()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : kShipped) fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~DeviceWindowTest() override {
        std::error_code ec;
        for (const char* dir : kShipped) fs::remove(assetsDir / dir, ec);
    }
    void SetUp() override {
        if (!server->Ready()) GTEST_SKIP() << server->SkipReason();
    }

    // Frames between shots go undrawn: the software renderer would take most of the test's time.
    void Load(const std::string& scene) {
        Host().Render()->SetEnabled(false);
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        scenes->LoadSceneFile(scene);
        Step(0.5f);
        player = game::RigidPlayerController::Instance.Get();
        std::vector<game::OnScreenStick*> sticks;
        World().FindAllOfType(sticks, true);
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(sticks.empty());
        stick = sticks.front();
    }
    vec3 Here() const { return player->transform.Position(); }
    static float Flat(vec3 a, vec3 b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }
    void Stand(vec3 feet) {
        player->transform.SetPosition(feet + vec3(0, 1.1f, 0));
        stick->input = vec2(0);
        Step(0.3f);
    }
    // One stick frame toward `to` (the level camera looks along +Z).
    void StepToward(vec3 to) {
        const vec3 d = to - Here();
        stick->input = glm::normalize(vec2(d.x, d.z));
        Frame();
    }

    // Draws the next frame into `name` under the test's temporary folder and counts the pixels
    // of the player's blue shirt within 40 px of where its torso projects.
    int ShirtPixelsInView(const std::string& name) {
        const fs::path png = fs::path(testing::TempDir()) / name;
        Host().Render()->SetEnabled(true);
        Host().Render()->RequestScreenshot(png);
        Frame();
        Host().Render()->SetEnabled(false);
        std::cout << "frame written to " << png.string() << "\n";
        auto image = engine::LoadImageRgba(png);
        engine::Camera* camera = engine::Camera::Main();
        if (!image || !camera) return -1;
        const vec3 torso = camera->WorldToScreenPoint(Here() + vec3(0, 0.2f, 0));
        if (torso.z <= 0) return 0;
        int shirt = 0;
        for (int y = int(torso.y) - 40; y <= int(torso.y) + 40; ++y)
            for (int x = int(torso.x) - 40; x <= int(torso.x) + 40; ++x) {
                if (x < 0 || y < 0 || x >= image->width || y >= image->height) continue;
                const uint8_t* p = &image->rgba[(static_cast<size_t>(y) * image->width + x) * 4];
                // Deep blue, lit or shaded; the sky, the snow's shade and the ice are all paler.
                if (p[0] < 110 && p[2] > p[0] + 90 && p[2] > p[1] + 40) ++shirt;
            }
        return shirt;
    }

    static testsupport::PrivateDisplay* server;
    game::RigidPlayerController* player = nullptr;
    game::OnScreenStick* stick = nullptr;
};
testsupport::PrivateDisplay* DeviceWindowTest::server = nullptr;

TEST_F(DeviceWindowTest, ThePlayerRidingTheSnowsLiftIsInViewAllTheWayUp) {
    Load("scenes/snow.json");
    std::vector<game::Elevator*> lifts;
    World().FindAllOfType(lifts, true);
    ASSERT_EQ(lifts.size(), 1u);
    engine::SceneObject* car = lifts[0]->platform.Get();
    const vec3 low = car->transform.Position();
    Stand(low + vec3(-2.6f, 0, 0));
    for (int i = 0; i < 240 && Flat(Here(), low) > 0.25f; ++i) StepToward(low);
    stick->input = vec2(0);
    Step(0.3f);
    ASSERT_TRUE(lifts[0]->IsMoving());
    const char* shots[] = {"vv_devices_lift_low.png", "vv_devices_lift_mid.png", "vv_devices_lift_top.png"};
    for (int shot = 0; shot < 3; ++shot) {
        const float at = low.y + (3.35f - low.y) * (0.1f + 0.4f * shot);
        for (int i = 0; i < 600 && car->transform.Position().y < at && lifts[0]->IsMoving(); ++i) Frame();
        SCOPED_TRACE(shots[shot]);
        EXPECT_NEAR(Here().y, car->transform.Position().y + 1.23f, 0.15f) << "standing on the car";
        EXPECT_GT(ShirtPixelsInView(shots[shot]), 300);
    }
}

TEST_F(DeviceWindowTest, ThePlayerCrossingTheDesertsRopeBridgeIsInViewAtMidSpan) {
    Load("scenes/desert.json");
    const vec3 from{17.5f, 3.5f, 25.5f}, to{27, 3.5f, 25.5f}, middle{22, 3.5f, 25.5f};
    Stand(from);
    for (int i = 0; i < 6 * 60 && Here().x < middle.x; ++i) StepToward(to);
    ASSERT_LT(Flat(Here(), middle), 0.6f);
    EXPECT_GT(ShirtPixelsInView("vv_devices_bridge_mid.png"), 300);
    for (int i = 0; i < 6 * 60 && Flat(Here(), to) > 0.3f; ++i) StepToward(to);
    stick->input = vec2(0);
    EXPECT_GT(ShirtPixelsInView("vv_devices_bridge_across.png"), 300);
}

}  // namespace
