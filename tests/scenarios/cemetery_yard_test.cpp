// The cemetery's yard as shipped: skeletons walk their tours between the graves, the open grave
// knocks apart one that stumbles in, and seated at its cannon the player knocks skeletons apart
// for the round and shoots the crypt wall away ring by ring.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/autoplay_cannons.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/physics/collider.h"
#include "game/creatures/skeleton_target.h"
#include "game/minigames/cannon_controller.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/minigames/destructable_wall.h"
#include "game/player/rigid_player_controller.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::vec3;

class CemeteryYardTest : public testsupport::WorldTest {
protected:
    static engine::HostOptions WithUI() {
        engine::HostOptions o = Bare();
        o.ui = true;
        return o;
    }
    CemeteryYardTest() : WorldTest(WithUI()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~CemeteryYardTest() override {
        std::error_code ec;
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::remove(assetsDir / dir, ec);
    }
    engine::SceneObject* Any(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // Keeps the barrel on `aim` on the ball's arc for a frame.
    void Aim(game::CannonController& cannon, vec3 aim) {
        const vec3 from = cannon.Muzzle()->transform.Position();
        const engine::vec2 e = app::BarrelAnglesFor(
            cannon, app::AimDirection(from, aim, cannon.LaunchSpeed(), !cannon.TutorialLearned()));
        cannon.cannonTransform->transform.SetEulerAngles({e.x, e.y, 0});
        Frame();
    }
};

TEST_F(CemeteryYardTest, TheYardsCannonKnocksSkeletonsApartAndShootsTheCryptWallAway) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    scenes->LoadSceneFile("scenes/cemetery.json");
    Frame();
    auto* player = game::RigidPlayerController::Instance.Get();
    auto* cannon = Any("Cannon")->GetComponent<game::CannonController>();
    auto* round = Any("Yard Round")->GetComponent<game::CannonTargetsManager>();
    auto* wall = Any("Crypt Wall")->GetComponent<game::DestructableWall>();
    ASSERT_TRUE(player && cannon && round && wall);
    // Skeletons of the round start in pieces; the one that only wanders is whole.
    EXPECT_TRUE(Any("Skeleton 0")->GetComponent<game::SkeletonTarget>()->IsBonesVisible());
    EXPECT_FALSE(Any("Skeleton 4")->GetComponent<game::SkeletonTarget>()->IsBonesVisible());

    player->transform.SetPosition(Any("Cannon")->FindChild("Seat")->transform.Position() + vec3(0, 1.1f, 0));
    Step(0.5f);
    ASSERT_TRUE(cannon->IsControlled());
    EXPECT_TRUE(Any("Marker 0")->ActiveSelf());

    // The first skeleton to come up whole is knocked apart.
    game::CannonTarget* aimedAt = nullptr;
    for (float t = 0; t < 20 && round->CurScore() == 0; t += 1.0f / 60.0f) {
        vec3 aim{0};
        if (game::CannonTarget* up =
                app::NearestTargetUp(*round, cannon->Muzzle()->transform.Position(), cannon->LaunchSpeed(), aim)) {
            EXPECT_FALSE(dynamic_cast<game::SkeletonTarget*>(up)->IsBonesVisible());
            aimedAt = up;
            Aim(*cannon, aim);
        } else {
            Frame();
        }
    }
    EXPECT_EQ(round->CurScore(), 1);
    ASSERT_NE(aimedAt, nullptr);
    EXPECT_TRUE(dynamic_cast<game::SkeletonTarget*>(aimedAt)->IsBonesVisible());

    // Then the wall's rings, one after another.
    for (float t = 0; t < 25 && !wall->IsDestroyed(); t += 1.0f / 60.0f) {
        const std::string marker = "Marker " + std::to_string(wall->CurAreaIndex());
        const auto* zone = Any(marker)->FindChild("Hit Zone")->GetComponent<engine::Collider>();
        Aim(*cannon, vec3(zone->transform.LocalToWorld() * glm::vec4(zone->center, 1.0f)));
    }
    EXPECT_TRUE(wall->IsDestroyed());
    Step(3);
    EXPECT_FALSE(Any("Stone 1.0")->ActiveSelf());
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Information) << line.text;
}

TEST_F(CemeteryYardTest, SkeletonsWalkOnlyWhileWholeAndTheOpenGraveKnocksTheWandererApart) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    scenes->LoadSceneFile("scenes/cemetery.json");
    Frame();
    engine::SceneObject* waiting = Any("Skeleton 0");
    engine::SceneObject* wanderer = Any("Skeleton 4");
    ASSERT_TRUE(waiting && wanderer);
    auto* waitingTarget = waiting->GetComponent<game::SkeletonTarget>();
    auto* wandererTarget = wanderer->GetComponent<game::SkeletonTarget>();
    const vec3 waitingFrom = waiting->transform.Position();
    const vec3 wandererFrom = wanderer->transform.Position();

    Step(3);
    // In pieces until the round shows it, a skeleton stands where its bones fell.
    EXPECT_LT(glm::length(waiting->transform.Position() - waitingFrom), 0.05f);
    EXPECT_GT(glm::length(wanderer->transform.Position() - wandererFrom), 1.0f);
    EXPECT_FALSE(wandererTarget->IsBonesVisible());

    // Its tour runs across the open grave.
    const vec3 grave = Any("Killer Volume")->transform.Position();
    for (float t = 0; t < 20 && !wandererTarget->IsBonesVisible(); t += 0.1f) Step(0.1f);
    EXPECT_TRUE(wandererTarget->IsBonesVisible());
    vec3 flat = wanderer->transform.Position() - grave;
    flat.y = 0;
    EXPECT_LT(glm::length(flat), 1.6f);

    // Shown, the waiting one pulls itself together and walks off.
    waitingTarget->ShowTarget(10);
    EXPECT_FALSE(waitingTarget->IsBonesVisible());
    Step(3);
    EXPECT_GT(glm::length(waiting->transform.Position() - waitingFrom), 1.0f);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Information) << line.text;
}

}  // namespace
