// The daily bonus portal of every themed level as shipped: on a new day, a load at the area's
// checkpoint grows its portal in view of that checkpoint; stepping in puts the player on the
// level's own island, over the level's floor, among the level's own kind, which the first
// vacuum's nozzle gathers; the exit brings the player back to the checkpoint.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/application.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "game/bonus/daily_bonus_area.h"
#include "game/common/save_keys.h"
#include "game/flow/checkpoint.h"
#include "game/flow/level_floor.h"
#include "game/inventory/inventory.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource_object.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Store;
using engine::vec3;

const char* kDirs[] = {"templates", "data", "audio", "sprites", "fonts", "scenes"};

class BonusLevelsTest : public testsupport::WorldTest {
protected:
    static engine::HostOptions Options() {
        engine::HostOptions o = Bare();
        o.ui = o.audio = true;
        return o;
    }
    BonusLevelsTest() : WorldTest(Options()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : kDirs) fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~BonusLevelsTest() override {
        engine::Application::SetTodayOverride(0);
        std::error_code ec;
        for (const char* dir : kDirs) fs::remove(assetsDir / dir, ec);
    }

    void StandAt(vec3 feet, float seconds) {
        player->Body()->SetVelocity(vec3(0));
        player->Body()->Teleport(feet + vec3(0, 1.1f, 0), player->transform.Rotation());
        Step(seconds);
    }
    int Held(const std::string& id) {
        game::Inventory* inventory = game::Inventory::Instance.Get();
        for (const auto& e : inventory->resources)
            if (e.GetResource()->Id() == id) return inventory->GetResourceAmount(e.GetResource());
        return -1;
    }
    static bool Above(const game::FloorBox& box, vec3 p) {
        return p.x > box.min.x && p.x < box.max.x && p.z > box.min.z && p.z < box.max.z && p.y > box.max.y;
    }

    game::RigidPlayerController* player = nullptr;
};

TEST_F(BonusLevelsTest, EachThemedLevelsPortalLeadsToAnIslandOfItsOwnKindAndBack) {
    struct Level {
        const char* scene;
        int checkpoint;    // the position in the level's checkpoints list the area belongs to
        const char* kind;  // the level's own kind, which fills the island
    };
    const Level levels[] = {
        {"grass", 0, "Grass"}, {"snow", 2, "Snow"}, {"desert", 1, "Sand"}, {"cemetery", 2, "Bones"}};
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    for (const Level& level : levels) {
        SCOPED_TRACE(level.scene);
        Store::DeleteAll();
        engine::Application::SetTodayOverride(20240601);
        Store::SetInt(game::SaveKeys::CheckpointIndex, level.checkpoint);
        Store::SetInt("LEVEL_ONE_INTRO_PLAYED", 1);  // the grass level's boat ride is not in the way
        scenes->LoadSceneFile(std::string("scenes/") + level.scene + ".json");
        Frame();
        player = game::RigidPlayerController::Instance.Get();
        ASSERT_NE(player, nullptr);
        Step(1.5f);

        auto* area = World().FindFirstOfType<game::DailyBonusArea>(true);
        ASSERT_NE(area, nullptr);
        const game::Checkpoint* checkpoint = area->GetCheckpoint();
        ASSERT_NE(checkpoint, nullptr);
        const vec3 home = checkpoint->GetCheckpointPosition();
        EXPECT_LT(glm::distance(player->transform.Position(), home), 1.0f) << "the load starts at the checkpoint";
        engine::SceneObject* entrance = area->entranceGO.Get();
        ASSERT_TRUE(entrance && entrance->ActiveSelf()) << "the new day's portal grows";
        EXPECT_EQ(entrance->transform.LocalScale(), vec3(1));
        EXPECT_LT(glm::distance(entrance->transform.Position(), home), 15.0f) << "by its checkpoint";

        // The island is filled with the level's own kind, all of it for the vacuums every
        // player of the level has.
        int own = 0;
        vec3 ownAt(0);
        for (const auto& ref : area->resources) {
            const game::ResourceObject* r = ref.Get();
            ASSERT_NE(r, nullptr);
            EXPECT_LE(r->requiredHarvesterLevel, 2) << r->sceneObject.Path();
            if (r->resourceElement.GetResource()->Id() == level.kind) {
                ++own;
                ownAt = r->transform.Position();
            }
        }
        EXPECT_GE(own, 14);

        StandAt(area->entranceTrigger->transform.Position(), 1.0f);
        ASSERT_TRUE(area->IsPlayerInside());
        const vec3 spawn = area->areaSpawnPoint->transform.Position();
        EXPECT_LT(glm::distance(player->transform.Position(), spawn), 1.0f);
        const game::LevelFloor* floor = game::LevelFloor::Instance.Get();
        ASSERT_NE(floor, nullptr);
        EXPECT_TRUE(Above(floor->Volume(), spawn)) << "the island lies over the level's floor";
        Step(2.0f);
        EXPECT_EQ(floor->PlayerFalls(), 0);
        EXPECT_LT(glm::distance(player->transform.Position(), spawn), 1.5f) << "standing on the island";

        const int before = Held(level.kind);
        StandAt(ownAt + vec3(0, 0, -0.8f), 3.0f);
        EXPECT_GT(Held(level.kind), before) << "the island's own kind is gathered";

        StandAt(area->exitTrigger->transform.Position(), 1.0f);
        EXPECT_FALSE(area->IsPlayerInside());
        EXPECT_LT(glm::distance(player->transform.Position(), home), 1.0f) << "back at the checkpoint";
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    }
}

}  // namespace
