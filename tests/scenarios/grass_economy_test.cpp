// The shipped grass level's market annex played by hand, with taps on the shipped popups: the
// old bell brings out the chest, its gold opens the hat shop, a hat is bought and worn, and the
// peddler trades; and the bot's reader sees each of them for what it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/level_reader.h"
#include "engine/app/application.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"
#include "game/common/save_keys.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/hats/hats_listener.h"
#include "game/hats/hats_manager.h"
#include "game/inventory/inventory.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/event_quest.h"
#include "game/quests/exchange_quest_npc.h"
#include "game/rewards/gold_coins_chest.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/find_any.h"

namespace {

namespace fs = std::filesystem;
using engine::Store;

const char* kDirs[] = {"templates", "data", "audio", "sprites", "fonts", "scenes"};

class GrassEconomyTest : public testsupport::UITest {
protected:
    GrassEconomyTest() {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : kDirs) fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
        // A bonus day already had: no portal in the way.
        engine::Application::SetTodayOverride(20240101);
        Store::SetInt("DAILY_BONUS_LAST_DAY", 20240101);
    }
    ~GrassEconomyTest() override {
        engine::Application::SetTodayOverride(0);
        std::error_code ec;
        for (const char* dir : kDirs) fs::remove(assetsDir / dir, ec);
    }

    void Load() {
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        scenes->LoadSceneFile("scenes/grass.json");
        Step(0.2f);
        player = game::RigidPlayerController::Instance.Get();
        ASSERT_NE(player, nullptr);
    }
    engine::SceneObject* Any(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    void StandAt(engine::vec3 feet, float seconds = 0.6f) {
        player->Body()->Teleport(feet + engine::vec3(0, 1.1f, 0), player->transform.Rotation());
        Step(seconds);
    }
    engine::vec3 At(const std::string& object, const std::string& child) {
        return Any(object)->FindChild(child)->transform.Position();
    }
    void TapOn(engine::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        Tap(o->GetComponent<engine::RectTransform>()->ScreenRect().Center());
        Step(0.1f);
    }
    int Gold() { return game::VirtualCurrencyManager::Instance->GetCurrentGoldAmount(); }

    game::RigidPlayerController* player = nullptr;
};

TEST_F(GrassEconomyTest, TheBellTheChestTheHatShopAndThePeddler) {
    Load();
    auto* chest = Any("Gold Chest")->GetComponent<game::GoldCoinsChest>();
    auto* bell = Any("Old Bell")->GetComponent<game::EventQuest>();
    auto* peddler = Any("Peddler")->GetComponent<game::ExchangeQuestNPC>();
    ASSERT_TRUE(chest && bell && peddler);
    EXPECT_FALSE(chest->IsClaimable());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    app::LevelReader reader;
    app::LevelSnapshot level;
    reader.Read(World(), level, {}, true);
    std::map<std::string, const app::DeliveryPoint*> points;
    for (const app::DeliveryPoint& p : level.points) points[p.name] = &p;
    ASSERT_TRUE(points.count("Gold Chest") && points.count("Old Bell") && points.count("Peddler") && points.count("Hat Shop"));
    EXPECT_FALSE(points["Gold Chest"]->open);
    EXPECT_TRUE(points["Old Bell"]->open);
    EXPECT_TRUE(points["Peddler"]->open);
    EXPECT_FALSE(points["Hat Shop"]->open);
    // The bonus island's objects count for nothing; the peddler's sand waits for the trade.
    int bonusObjects = 0, rewards = 0;
    for (const app::Source& s : level.sources) {
        if (s.name.rfind("Grass ecoBonus", 0) == 0) {
            ++bonusObjects;
            EXPECT_EQ(s.stock, 0) << s.name;
            EXPECT_FALSE(s.ripe) << s.name;
        }
        if (s.name == "Peddler") {
            ++rewards;
            EXPECT_FALSE(s.active);
            EXPECT_EQ(s.stock, 6);
        }
    }
    EXPECT_EQ(bonusObjects, 14);
    EXPECT_EQ(rewards, 1);

    // Walking up to the bell rings it, and the chest grows out of the ground.
    StandAt(At("Old Bell", "Ring Zone"));
    EXPECT_EQ(bell->GetQuestState(), 1);
    EXPECT_TRUE(chest->IsClaimable());

    // Touching the chest shows its popup; its Claim pays and, the first time, opens the shop.
    StandAt(chest->transform.Position());
    TapOn(Any("Claim Button"));
    EXPECT_EQ(Gold(), 60);
    EXPECT_EQ(Store::GetInt(game::SaveKeys::LevelChestTaken), 1);
    game::HatsManager* hats = game::HatsManager::Instance.Get();
    ASSERT_TRUE(hats->hatsMenuUIE->IsVisible());
    Step(0.4f);
    TapOn(Any("Hat Card 1")->FindChild("Buy Button"));
    EXPECT_EQ(Gold(), 20);
    EXPECT_EQ(Store::GetInt(game::SaveKeys::HatState + "1"), 2);
    TapOn(Any("X Button"));
    Step(0.4f);
    EXPECT_FALSE(hats->hatsMenuUIE->IsVisible());
    EXPECT_TRUE(hats->hatsButtonUIE->IsVisible());
    auto* listener = player->sceneObject.GetComponent<game::HatsListener>();
    ASSERT_NE(listener->CurrentHatObject(), nullptr);
    EXPECT_EQ(listener->CurrentHatObject()->name, "Beanie");

    // The peddler takes 15 grass at the press of Trade and throws 6 sand into the vacuum.
    game::Inventory* inventory = game::Inventory::Instance.Get();
    const game::Resource* grass = inventory->resources[0].GetResource();
    const game::Resource* sand = inventory->resources[3].GetResource();
    ASSERT_EQ(grass->Id(), "Grass");
    ASSERT_EQ(sand->Id(), "Sand");
    inventory->Add(grass, 15 - inventory->GetResourceAmount(grass));
    const int sandBefore = inventory->GetResourceAmount(sand);
    StandAt(At("Peddler", "Panel Zone"));
    TapOn(Any("Peddler")->FindChild("Trade Canvas/Content/Panel/Trade Button"));
    EXPECT_EQ(peddler->GetQuestState(), 2);
    EXPECT_EQ(inventory->GetResourceAmount(grass), 0);
    EXPECT_EQ(inventory->GetResourceAmount(sand), sandBefore + 6);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Every hat can be had with the gold of the first three themed levels' chests, and every themed
// level holds one chest and one trader.
TEST(EconomyContent, HatsArePricedWithinTheChestsOfTheFirstThreeLevels) {
    const fs::path assets = fs::path(VV_SOURCE_DIR) / "assets";
    auto read = [&](const std::string& file) {
        std::ifstream in(assets / file);
        return nlohmann::json::parse(in, nullptr, false);
    };
    std::map<std::string, int> chests, traders;
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o, const std::string& scene) {
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "GoldCoinsChest") chests[scene] += c.value("coinsAmount", 0);
            if (c.value("type", "") == "ExchangeQuestNPC") ++traders[scene];
        }
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child, scene);
    };
    const char* themed[] = {"grass", "snow", "desert", "cemetery"};
    for (const char* scene : themed) {
        const auto doc = read(std::string("scenes/") + scene + ".json");
        ASSERT_FALSE(doc.is_discarded()) << scene;
        for (const auto& o : doc["objects"]) walk(o, scene);
        EXPECT_GT(chests[scene], 0) << scene;
        EXPECT_EQ(traders[scene], 1) << scene;
    }
    const int firstThree = chests["grass"] + chests["snow"] + chests["desert"];
    const auto global = read("templates/GlobalManager.json");
    int hats = 0;
    for (const auto& c : global["objects"][0]["components"])
        if (c.value("type", "") == "HatsManager")
            for (const auto& h : c["hats"]) {
                std::string file = h["hatScriptable"];
                const auto hat = read(file.substr(1));
                EXPECT_LE(hat.value("hatPrice", 0), firstThree) << file;
                ++hats;
            }
    EXPECT_GE(hats, 6);
}

// A shop sells one vacuum a visit and, reloaded after the sale, reads the progress it stored
// against its next offer (or, sold out, against the last vacuum it sells): the two must ask as
// many kinds, or the progress is taken for damage and thrown away with a warning. Checked for
// every shop with the vacuum a player brings along the cycle: the first into the tutorial, the
// second into the grass level from it and the first when the cycle starts again, and the one
// below each strip level's own into that level.
TEST(EconomyContent, ShopsOnTheWayReadTheirProgressBackAfterASale) {
    const fs::path assets = fs::path(VV_SOURCE_DIR) / "assets";
    auto read = [&](const std::string& file) {
        std::ifstream in(assets / file);
        return nlohmann::json::parse(in, nullptr, false);
    };
    auto kinds = [&](int vacuum) {
        const auto upgrade = read("data/upgrades/vacuum_" + std::to_string(vacuum) + ".json");
        EXPECT_FALSE(upgrade.is_discarded()) << vacuum;
        return upgrade.value("requiredResources", nlohmann::json::array()).size();
    };
    struct Arrival {
        const char* scene;
        int vacuum;
    };
    const Arrival arrivals[] = {{"tutorial", 1}, {"grass", 2}, {"grass", 1}, {"snow", 3}, {"desert", 4}, {"cemetery", 5}};
    for (const Arrival& a : arrivals) {
        const auto doc = read(std::string("scenes/") + a.scene + ".json");
        ASSERT_FALSE(doc.is_discarded()) << a.scene;
        int shops = 0;
        for (const auto& o : doc["objects"])
            for (const auto& c : o.value("components", nlohmann::json::array())) {
                if (c.value("type", "") != "VacuumUpgradeShop") continue;
                ++shops;
                const int top = c.value("maxUpgradeLevel", 0);
                if (a.vacuum >= top) continue;  // sold out: nothing sold, nothing reloaded
                const int sold = a.vacuum + 1;
                const int offer = sold >= top ? top : sold + 1;
                EXPECT_EQ(kinds(sold), kinds(offer)) << a.scene << ", " << o.value("name", "") << ": sells vacuum "
                                                     << sold << ", then offers " << offer;
            }
        EXPECT_GT(shops, 0) << a.scene;
    }
}

}  // namespace
