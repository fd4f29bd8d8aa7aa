// The first themed level as shipped, played through by hand: the cannon range's round opens the
// orchard, each island opens when fed, the orchard's shop sells the second vacuum, which takes the quarry's stones, the farmer's quest
// completes, the mill turns grass into sand, and the summit's island brings the level's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay_cannons.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/ui_system.h"
#include "game/construction/area.h"
#include "game/construction/stairs_unlocker.h"
#include "game/construction/resource_factory.h"
#include "game/inventory/inventory.h"
#include "game/minigames/cannon_controller.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/requirements_quest.h"
#include "game/resources/spawnable_resource.h"
#include "game/vacuum/vacuum_upgrade_shop.h"
#include "game/vacuum/vacuum_upgrades_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;

class GrassLevelTest : public testsupport::WorldTest {
protected:
    static engine::HostOptions WithUI() {
        engine::HostOptions o = Bare();
        o.ui = true;
        return o;
    }
    GrassLevelTest() : WorldTest(WithUI()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~GrassLevelTest() override {
        std::error_code ec;
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::remove(assetsDir / dir, ec);
    }

    void Load() {
        // The global object as the game spawns it before the first scene: it carries the vacuum
        // upgrades and the move input.
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        scenes->LoadSceneFile("scenes/grass.json");
        Frame();
        player = game::RigidPlayerController::Instance.Get();
        inventory = game::Inventory::Instance.Get();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(inventory, nullptr);
    }
    const game::Resource* Kind(const std::string& id) {
        for (const auto& e : inventory->resources)
            if (e.GetResource()->Id() == id) return e.GetResource();
        return nullptr;
    }
    engine::SceneObject* Any(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    void Give(const std::string& id, int amount) { inventory->Add(Kind(id), amount); }
    int Held(const std::string& id) { return inventory->GetResourceAmount(Kind(id)); }
    game::Area* AreaNamed(const std::string& name) { return Any(name)->GetComponent<game::Area>(); }
    // Stands the player on a point (feet at ground height) and lets the world run.
    void StandAt(engine::vec3 feet, float seconds) {
        player->transform.SetPosition(feet + engine::vec3(0, 1.1f, 0));
        Step(seconds);
    }
    engine::vec3 ChildPosition(const std::string& object, const std::string& child) {
        engine::SceneObject* o = Any(object);
        engine::SceneObject* c = o ? o->FindChild(child) : nullptr;
        EXPECT_NE(c, nullptr) << object << "/" << child;
        return c ? c->transform.Position() : engine::vec3(0);
    }

    game::RigidPlayerController* player = nullptr;
    game::Inventory* inventory = nullptr;
};

TEST_F(GrassLevelTest, IslandsOpenInTurnAndEveryDeliveryPointDoesItsWork) {
    Load();
    game::Area* orchard = AreaNamed("Orchard");
    game::Area* quarry = AreaNamed("Quarry");
    game::Area* summit = AreaNamed("Summit");
    ASSERT_TRUE(orchard && quarry && summit);
    EXPECT_TRUE(orchard->IsLocked());
    EXPECT_TRUE(quarry->IsLocked());
    EXPECT_TRUE(summit->IsLocked());
    EXPECT_FALSE(Any("Level End")->ActiveInHierarchy());

    // The meadow's stairs grow up the hill, and the wishing well takes grass.
    auto* stairs = Any("Hill Stairs")->GetComponent<game::StairsUnlocker>();
    auto* well = Any("Wishing Well")->GetComponent<game::ResourceConsumer>();
    ASSERT_TRUE(stairs && well);
    EXPECT_TRUE(stairs->IsLocked());
    Give("Grass", 10);
    StandAt(ChildPosition("Hill Stairs", "Consume Zone"), 4.0f);
    EXPECT_FALSE(stairs->IsLocked());
    Give("Grass", 8);
    StandAt(ChildPosition("Wishing Well", "Trigger"), 4.0f);
    EXPECT_TRUE(well->IsFullyConsumed());

    // Sitting at the range's cannon starts its round; keeping the barrel on the boards as they
    // come up wins it, which opens the orchard for delivery.
    auto* cannon = Any("Cannon")->GetComponent<game::CannonController>();
    auto* round = Any("Range Round")->GetComponent<game::CannonTargetsManager>();
    ASSERT_TRUE(cannon && round);
    StandAt(ChildPosition("Cannon", "Seat"), 0.5f);
    EXPECT_TRUE(cannon->IsControlled());
    for (float t = 0; t < 35 && round->RoundsWon() == 0; t += 1.0f / 60.0f) {
        engine::vec3 aim{0};
        const engine::vec3 from = cannon->Muzzle()->transform.Position();
        if (app::NearestTargetUp(*round, from, cannon->LaunchSpeed(), aim)) {
            const engine::vec2 e = app::BarrelAnglesFor(
                *cannon, app::AimDirection(from, aim, cannon->LaunchSpeed(), !cannon->TutorialLearned()));
            cannon->cannonTransform->transform.SetEulerAngles({e.x, e.y, 0});
        }
        Frame();
    }
    EXPECT_EQ(round->RoundsWon(), 1);
    EXPECT_FALSE(orchard->IsLocked());
    Step(0.5f);
    EXPECT_TRUE(player->IsControlled());

    // Feeding the orchard's pad raises the orchard and opens the quarry's pad.
    Give("Grass", 35);
    StandAt(ChildPosition("Orchard", "Consume Zone"), 4.0f);
    EXPECT_TRUE(orchard->IsFullyConsumed());
    EXPECT_TRUE(orchard->IsDiscovered());
    EXPECT_FALSE(quarry->IsLocked());

    // The orchard's shop sells the second vacuum.
    auto* upgrades = game::VacuumUpgradesManager::Instance.Get();
    ASSERT_NE(upgrades, nullptr);
    EXPECT_EQ(upgrades->GetCurUpgradeLevel(), 1);
    Give("Grass", 30);
    StandAt(ChildPosition("Vacuum Shop", "Consume Zone"), 4.0f);
    EXPECT_EQ(upgrades->GetCurUpgradeLevel(), 2);

    // The farmer's quest takes wood and completes; its gift is a pile of sand.
    Give("Wood", 8);
    StandAt(ChildPosition("Farmer", "Trigger"), 4.0f);
    auto* quest = Any("Farmer")->GetComponent<game::RequirementsQuest>();
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->GetQuestState(), 1);

    // The quarry opens; its boulders now give stone to the second vacuum.
    Give("Grass", 24);
    Give("Wood", 24);
    StandAt(ChildPosition("Quarry", "Consume Zone"), 4.0f);
    EXPECT_TRUE(quarry->IsDiscovered());
    EXPECT_FALSE(summit->IsLocked());
    StandAt(Any("Boulder rock1")->transform.Position() - engine::vec3(0, 0, 1.0f), 6.0f);
    EXPECT_GT(Held("Stone"), 0);

    // The mill turns a batch of grass into two sand piles, set out to be vacuumed.
    auto* mill = Any("Sand Mill")->GetComponent<game::ResourceFactory>();
    ASSERT_NE(mill, nullptr);
    Give("Grass", 5);
    StandAt(ChildPosition("Sand Mill", "Panel Zone"), 0.5f);
    const int grassBefore = Held("Grass");
    mill->ProvideResource();
    EXPECT_EQ(Held("Grass"), grassBefore - 5);
    Step(4.0f);
    std::vector<game::SpawnableResource*> piles;
    World().FindAllOfType(piles);
    int sand = 0;
    for (auto* p : piles) sand += p->GetResource()->Id() == "Sand" && !p->IsDepleted();
    EXPECT_GE(sand, 2);

    // Stone and sand raise the summit with the level's end on it.
    Give("Stone", 42);
    Give("Sand", 12);
    StandAt(ChildPosition("Summit", "Consume Zone"), 4.0f);
    EXPECT_TRUE(summit->IsDiscovered());
    EXPECT_TRUE(Any("Level End")->ActiveInHierarchy());
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Information) << line.text;
}

}  // namespace
