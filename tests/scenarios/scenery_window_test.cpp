// The levels' presentation drawn in a window on a private X server (Mesa's software renderer):
// the quarry's mill turning see-through with the player behind it, the end-of-level map
// travelling to the next level, and the desert's finale under its own camera. Skipped when no X
// server can be started; the pictures are written to the test's temporary folder.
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
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/camera/fadeble_object.h"
#include "game/cinematics/cutscene.h"
#include "game/construction/area.h"
#include "game/map/game_map.h"
#include "game/flow/level_manager.h"
#include "game/player/rigid_player_controller.h"
#include "tests/support/find_any.h"
#include "tests/support/level_window.h"
#include "tests/support/world_fixture.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::vec2;

using testsupport::Near;
using testsupport::Picture;

class SceneryWindowTest : public testsupport::LevelWindowTest {
protected:
    SceneryWindowTest() : LevelWindowTest("scenery") {}

    void Level(const std::string& file, int index) {
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        scenes->LoadSceneFile(file, index);
        Step(0.3f, 0.1f);
        game::LevelManager::Instance->OnLoadEnd.Invoke();
        game::LevelManager::Instance->OnLevelStart.Invoke(1);
        player = game::RigidPlayerController::Instance.Get();
        ASSERT_NE(player, nullptr);
    }
    void PutPlayer(engine::vec3 at) {
        player->Body()->Teleport(at, player->transform.Rotation());
        game::CameraRig::Instance->WarpCamFollow(at);
    }
    game::RigidPlayerController* player = nullptr;
};

TEST_F(SceneryWindowTest, TheMillTurnsSeeThroughWithThePlayerBehindItAndTheMapPlays) {
    Level("scenes/grass.json", 3);
    for (const char* name : {"Orchard", "Quarry"})
        testsupport::FindAny(World(), name)->GetComponent<game::Area>()->ForceCompleteConsumption();
    Step(5.0f, 0.1f);  // the islands rise
    engine::SceneObject* mill = testsupport::FindAny(World(), "Sand Mill");
    ASSERT_NE(mill, nullptr);
    auto* fade = mill->GetComponent<game::FadebleObject>();
    ASSERT_NE(fade, nullptr);
    PutPlayer(mill->transform.Position() + engine::vec3(0, 1.1f, 2.6f));
    Step(1.5f, 0.1f);
    EXPECT_TRUE(fade->IsFaded());
    EXPECT_NEAR(fade->CurrentAlpha(), 0.3f, 0.01f);
    Shoot("faded_mill");

    auto* map = testsupport::FindAny(World(), "Game Map")->GetComponent<game::GameMap>();
    map->ShowMap();
    Step(2.6f, 0.05f);  // panel, icon, and the path half way to the snow
    const Picture travel = Shoot("map_travel");
    ASSERT_EQ(travel.width, kWidth);
    EXPECT_TRUE(Near(travel.At(Centre("Map Panel") + vec2(0, -40) * kPx), glm::vec3(0xf3, 0xe3, 0xbd), 60)) << "the map's sheet";
    Step(2.5f, 0.05f);
    EXPECT_TRUE(testsupport::FindAny(World(), "Landmark Snow")->ActiveInHierarchy());
    Shoot("map_arrived");
}

TEST_F(SceneryWindowTest, TheDesertFinaleShowsTheChargeFromItsCamera) {
    Level("scenes/desert.json", 5);
    PutPlayer({0, 1.1f, 41.5f});
    Step(0.3f, 0.1f);
    PutPlayer({0, 1.1f, 43.2f});
    Step(1.9f, 0.1f);  // into the volume, the camera away, the lizard charging
    auto* cutscene = testsupport::FindAny(World(), "Finale")->GetComponent<game::Cutscene>();
    EXPECT_TRUE(cutscene->IsPlaying());
    EXPECT_EQ(game::CameraRig::Instance->GetActiveVCam(),
              testsupport::FindAny(World(), "Finale Camera")->GetComponent<engine::VirtualCamera>());
    Shoot("finale_charge");
    Step(1.0f, 0.1f);
    Shoot("finale_crumble");
    Step(2.5f, 0.1f);
    EXPECT_FALSE(cutscene->IsPlaying());
    EXPECT_TRUE(player->IsControlled());
    PutPlayer({1.5f, 1.1f, 37.5f});  // the old gate's lintel between the camera and the player
    Step(1.5f, 0.1f);
    EXPECT_TRUE(testsupport::FindAny(World(), "Desert Gate")->GetComponent<game::FadebleObject>()->IsFaded());
    Shoot("faded_gate");
}

}  // namespace
