/*
 * Checks a shop that takes grass in exchange for raising the vacuum's level, then offers the next
 * upgrade or shows that it is sold out. The fixture writes its own upgrades and loads a scene in
 * which the upgrades manager, the inventory and the shop work together. Tests stand in for the
 * player by invoking the shop's trigger events, then read the manager's level, the remaining
 * grass, the saved values and the visible signs. Saved values outlive a scene load, so loading
 * twice in one test shows what a returning player finds.
 */
#include "game/vacuum/vacuum_upgrade_shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "game/common/save_keys.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/vacuum/vacuum_upgrades_manager.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Store;

// The number is the shop's place in the consumers manager's list; the only shop in the scene is at
// 0.
const std::string kShopKey = SaveKeys::ResourceConsumerPrefix + "0";

// A row points at its own text by a path from the shop's id, so the names here must match the
// Panel children built in Load. Rows start inactive and are left for the shop to show.
std::string Row(int i) {
    const std::string n = "Row" + std::to_string(i);
    return R"({ "name": ")" + n + R"(", "active": false, "components": [ { "type": "RectTransform" },
        { "type": "ResourceElementUI", "requiredAmountText": "#shop/Panel/)" + n + R"(/Text:UIText" } ],
        "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] } ] })";
}

// Three upgrades: the first model, then 6 grass, then 4 grass.
class VacuumUpgradeShopTest : public testsupport::WorldTest {
protected:
    VacuumUpgradeShopTest() {
        WriteAsset("data/grass.json", R"({ "type": "Resource", "id": "Grass", "resourceIcon": "sprites/grass.png" })");
        // The prices differ so that a price alone tells which upgrade is on sale. The vacuum
        // starts at level 1, which is the upgrade at index 0, so the first one offered is index 1
        // at 6 grass.
        const int costs[] = {5, 6, 4};
        for (int i = 0; i < 3; ++i)
            WriteAsset("data/upgrade" + std::to_string(i) + ".json",
                       R"({ "type": "VacuumUpgrade", "upgradeIcon": "sprites/u)" + std::to_string(i) +
                           R"(.png", "requiredResources": [ { "resource": "@data/grass.json", "amount": )" +
                           std::to_string(costs[i]) + " } ] }");
        // The steam source names a clip, so a sound file from the project is copied into this
        // test's own assets.
        std::filesystem::create_directories(assetsDir / "audio");
        std::filesystem::copy_file(std::filesystem::path(VV_SOURCE_DIR) / "assets/audio/sfx/vacuum_suck.wav",
                                   assetsDir / "audio/steam.wav");
    }

    // The slowest and fastest consumption rates are set equal, which keeps the pace of payment
    // steady and the tests' time limits predictable.
    VacuumUpgradeShop& Load(int maxUpgradeLevel, int grass = 50) {
        LoadSceneText(R"({ "objects": [
          { "name": "Global", "components": [ { "type": "VacuumUpgradesManager",
              "upgrades": [ "@data/upgrade0.json", "@data/upgrade1.json", "@data/upgrade2.json" ] } ] },
          { "name": "Bag", "components": [ { "type": "Inventory", "resources": [ { "resource": "@data/grass.json", "amount": )" +
                      std::to_string(grass) + R"( } ] } ] },
          { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager", "ResourceConsumers": [ "#shop:VacuumUpgradeShop" ] } ] },
          { "id": "shop", "name": "Shop", "components": [ { "type": "VacuumUpgradeShop", "maxUpgradeLevel": )" +
                      std::to_string(maxUpgradeLevel) + R"(,
              "minConsumptionRate": 0.02, "maxConsumeRate": 0.02, "maxConsumptionCount": 2,
              "consumptionTrigger": "#shop/Consume:CustomTrigger", "panelTrigger": "#shop/Zone:CustomTrigger",
              "requiredResourcesUI": [ "#shop/Panel/Row0:ResourceElementUI", "#shop/Panel/Row1:ResourceElementUI" ],
              "requiredResourcesPanelUIE": "#shop/Panel:UIElement",
              "upgradeAvailableIndicator": "#shop/Indicator", "outsideUIE": "#shop/Sign:UIElement",
              "maxUpgradeUIE": "#shop/Max:UIElement", "upgradeIMG": "#shop/Panel/Icon:UIImage",
              "outsideUpgradeIMG": "#shop/Sign:UIImage", "shopVisualsHolderTransform": "#shop/Model",
              "shopClock": "#shop/Model/Clock:Rotator", "steamSoundSource": "#shop/Steam:AudioSource",
              "upgradeVFX": "#shop/Steam:ParticleSystem" } ],
            "children": [
              { "name": "Consume", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger" } ] },
              { "name": "Zone", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger" } ] },
              { "name": "Panel", "active": false, "components": [ { "type": "RectTransform" }, { "type": "UIElement" } ],
                "children": [ { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] }, )" +
                      Row(0) + ", " + Row(1) + R"( ] },
              { "name": "Sign", "components": [ { "type": "RectTransform" }, { "type": "UIImage" }, { "type": "UIElement" } ] },
              { "name": "Max", "active": false, "components": [ { "type": "RectTransform" }, { "type": "UIElement" } ] },
              { "name": "Indicator" },
              { "name": "Model", "children": [ { "name": "Clock", "components": [ { "type": "Rotator", "enabled": false,
                                                                                 "EulerAngles": [0, 0, 90] } ] } ] },
              { "name": "Steam", "components": [ { "type": "AudioSource", "clip": "audio/steam.wav", "loop": true },
                                                 { "type": "ParticleSystem", "playOnAwake": false } ] } ] } ] })");
        VacuumUpgradeShop& shop = *Find("Shop")->GetComponent<VacuumUpgradeShop>();
        // Registered after each load, because the manager belongs to the scene just loaded.
        Manager().OnVacuumUpgrade.AddListener([this](const VacuumUpgrade* u) { announced.push_back(u); });
        return shop;
    }
    // Looked up on each call rather than kept, since a second Load brings a new manager.
    static VacuumUpgradesManager& Manager() { return *VacuumUpgradesManager::Instance.Get(); }
    static int Grass() {
        return Inventory::Instance->GetResourceAmount(engine::AssetDatabase::Instance().Load<Resource>("data/grass.json"));
    }
    static int Cost(const VacuumUpgradeShop& shop) {
        // -1 stands for no price at all, so it cannot be mistaken for one of the real prices.
        return shop.requiredResources.empty() ? -1 : shop.requiredResources[0].GetAmount();
    }
    bool Visible(const char* child) { return Find("Shop")->FindChild(child)->GetComponent<engine::UIElement>()->IsVisible(); }
    // Reads the object's own active flag, for parts without a UIElement, whereas Visible asks the
    // element that does the showing and hiding.
    bool Shown(const char* child) { return Find("Shop")->FindChild(child)->ActiveSelf(); }
    // Stands in the shop's volume until the vacuum level changes or `seconds` pass.
    void Deliver(VacuumUpgradeShop& shop, float seconds = 2.0f) {
        // Remembering the level lets the loop stop on the frame the sale completes. The shop is
        // not left at the end, so a test that needs a new visit has to invoke OnExit itself.
        const int level = Manager().GetCurUpgradeLevel();
        shop.consumptionTrigger->OnEnter.Invoke(nullptr);
        for (int i = 0; i < static_cast<int>(seconds * 60) && Manager().GetCurUpgradeLevel() == level; ++i) Frame();
    }

    std::vector<const VacuumUpgrade*> announced;
};

TEST_F(VacuumUpgradeShopTest, PurchaseRaisesTheVacuumAndPutsTheNextUpgradeOnSale) {
    VacuumUpgradeShop& shop = Load(3);
    // 6 is the price of the upgrade at index 1; the 5 of index 0 belongs to the model already
    // owned.
    EXPECT_EQ(Cost(shop), 6);
    EXPECT_EQ(Find("Shop")->FindChild("Panel/Icon")->GetComponent<engine::UIImage>()->sprite, "sprites/u1.png");
    EXPECT_EQ(Find("Shop")->FindChild("Sign")->GetComponent<engine::UIImage>()->sprite, "sprites/u1.png");
    EXPECT_TRUE(Visible("Sign"));
    EXPECT_TRUE(Shown("Indicator"));
    shop.panelTrigger->OnEnter.Invoke(nullptr);
    EXPECT_TRUE(Visible("Panel"));
    // The sign outside gives way while the panel is open, so the offer is not shown twice.
    EXPECT_FALSE(Visible("Sign"));
    EXPECT_FALSE(Visible("Max"));

    Deliver(shop);
    ASSERT_EQ(Manager().GetCurUpgradeLevel(), 2);
    EXPECT_EQ(announced, std::vector<const VacuumUpgrade*>{Manager().upgrades[1]});
    // 50 grass minus the price of 6: no more is taken than the upgrade costs.
    EXPECT_EQ(Grass(), 44);
    // Both the purchase and the paid amounts are on disk at once.
    EXPECT_EQ(Store::GetInt(SaveKeys::UpgradeIndex, -1), 1);
    EXPECT_EQ(Store::GetString(kShopKey), "6");
    EXPECT_FALSE(Store::Instance().HasPendingChanges());

    EXPECT_EQ(Cost(shop), 4) << "the next upgrade is on sale";
    EXPECT_EQ(Find("Shop")->FindChild("Panel/Icon")->GetComponent<engine::UIImage>()->sprite, "sprites/u2.png");
    // The limit is level 3 and the vacuum is at 2, so one more upgrade remains to be announced.
    EXPECT_TRUE(Shown("Indicator"));
}

TEST_F(VacuumUpgradeShopTest, UpgradeEffectSquashesTheShopWhileTheClockTurnsAndTheSteamRuns) {
    VacuumUpgradeShop& shop = Load(3);
    SceneObject& model = *Find("Shop")->FindChild("Model");
    Rotator& clock = *model.FindChild("Clock")->GetComponent<Rotator>();
    auto& steam = *Find("Shop")->FindChild("Steam")->GetComponent<engine::AudioSource>();
    auto& vfx = *Find("Shop")->FindChild("Steam")->GetComponent<engine::ParticleSystem>();
    // Called directly, without payment, so the effect starts at a known moment.
    shop.Upgrade();
    EXPECT_TRUE(shop.IsPlayingEffect());
    EXPECT_TRUE(clock.IsEnabled());
    EXPECT_TRUE(steam.IsPlaying());
    EXPECT_TRUE(vfx.IsPlaying());
    // The height is back on its way up by the end of the loop, so the lowest value has to be
    // caught as the frames pass.
    float lowest = 1.0f;
    for (int i = 0; i < 30; ++i) {  // the first half-cycle: 1/3 s
        Frame();
        lowest = std::min(lowest, model.transform.LocalScale().y);
    }
    EXPECT_NEAR(lowest, 0.97f, 0.002f);
    EXPECT_NEAR(clock.transform.LocalEulerAngles().z, 45.0f, 1.0f) << "90 degrees a second for half a second";
    EXPECT_EQ(model.transform.LocalScale().x, 1.0f) << "squashed only vertically";
    // 1.6 s in total, past the end of the effect, so the exact checks below see the final state.
    Step(1.1f);
    EXPECT_FALSE(shop.IsPlayingEffect());
    // The scale must return to exactly 1, or each purchase would leave the model slightly
    // deformed.
    EXPECT_EQ(model.transform.LocalScale(), engine::vec3(1));
    EXPECT_FALSE(clock.IsEnabled());
    const engine::quat stopped = clock.transform.LocalRotation();
    Step(0.5f);
    EXPECT_EQ(clock.transform.LocalRotation(), stopped) << "the clock stands still after the effect";
    EXPECT_FALSE(steam.IsPlaying());
    EXPECT_FALSE(vfx.IsPlaying());
}

TEST_F(VacuumUpgradeShopTest, AfterAPurchaseTheShopTakesNothingUntilTheLevelIsLoadedAgain) {
    VacuumUpgradeShop& shop = Load(3);
    Deliver(shop);
    ASSERT_EQ(Manager().GetCurUpgradeLevel(), 2);
    Step(0.5f);
    // Leaving and entering again rules out that the shop merely waits for a new visit: it still
    // takes nothing, and the grass stays at 44.
    shop.consumptionTrigger->OnExit.Invoke(nullptr);
    shop.consumptionTrigger->OnEnter.Invoke(nullptr);
    Step(1.0f);
    EXPECT_EQ(Grass(), 44);
    EXPECT_EQ(Manager().GetCurUpgradeLevel(), 2);

    // The paid 6 grass load against the next price of 4: the shop comes back already paid.
    VacuumUpgradeShop& again = Load(3);
    EXPECT_EQ(Manager().GetCurUpgradeLevel(), 2);
    EXPECT_EQ(Cost(again), 4);
    // The saved payment of 6 covers the new price of 4, so nothing is left to pay as soon as the
    // shop loads.
    EXPECT_TRUE(again.IsFullyConsumed());
    Deliver(again, 1.0f);
    // Standing in a shop that loaded already paid does not raise the vacuum; the level is still
    // the one saved before.
    EXPECT_EQ(Manager().GetCurUpgradeLevel(), 2);
}

TEST_F(VacuumUpgradeShopTest, SoldOutShopShowsItsMessageAndTakesNothing) {
    // Index 1 means level 2, the highest this shop sells. It is stored before Load because the
    // manager picks up its saved level there.
    Store::SetInt(SaveKeys::UpgradeIndex, 1);
    VacuumUpgradeShop& shop = Load(2);
    EXPECT_TRUE(shop.ReachedMaxUpgrade());
    EXPECT_EQ(Cost(shop), 6) << "the price of the last upgrade sold here";
    EXPECT_FALSE(Visible("Sign"));
    EXPECT_FALSE(Shown("Indicator"));
    shop.panelTrigger->OnEnter.Invoke(nullptr);
    EXPECT_TRUE(Visible("Max"));
    EXPECT_FALSE(Visible("Panel"));
    // The level never changes here, so this runs the full second and gives the shop time to take
    // grass if it would.
    Deliver(shop, 1.0f);
    EXPECT_EQ(Grass(), 50) << "nothing is on sale, so nothing is paid";
    EXPECT_EQ(Manager().GetCurUpgradeLevel(), 2);
    shop.panelTrigger->OnExit.Invoke(nullptr);
    // Hiding the message takes some time, so the test waits before reading its visibility.
    Step(0.5f);
    EXPECT_FALSE(Visible("Max"));
    // Outside a sold-out shop the sign stays hidden, since it would advertise an upgrade that is
    // not there.
    EXPECT_FALSE(Visible("Sign"));
}

TEST_F(VacuumUpgradeShopTest, BuyingTheLastUpgradeOnSaleLeavesTheShopSoldOut) {
    VacuumUpgradeShop& shop = Load(2);
    // The panel is open during the purchase, so the switch to the sold-out message has to happen
    // without another visit.
    shop.panelTrigger->OnEnter.Invoke(nullptr);
    Deliver(shop);
    ASSERT_EQ(Manager().GetCurUpgradeLevel(), 2);
    EXPECT_TRUE(shop.ReachedMaxUpgrade());
    EXPECT_FALSE(Shown("Indicator"));
    EXPECT_TRUE(Visible("Max"));
    // With nothing on sale the call must neither raise the level nor announce again, so the single
    // entry in `announced` is from the paid purchase.
    shop.Upgrade();  // nothing more on sale
    EXPECT_EQ(Manager().GetCurUpgradeLevel(), 2);
    EXPECT_EQ(announced.size(), 1u);
}

// Another shop of the level sells an upgrade (the manager's upgrade is what its sale does): this one
// moves its offer on to the upgrade after it, keeping what was paid toward the old one.
TEST_F(VacuumUpgradeShopTest, ASaleElsewhereMovesTheOfferOnAndKeepsWhatWasPaid) {
    // With 4 grass against a price of 6 the shop takes all there is and the sale stays incomplete,
    // which leaves a part payment to carry over.
    VacuumUpgradeShop& shop = Load(3, 4);
    ASSERT_EQ(Cost(shop), 6);
    Deliver(shop, 1.0f);
    // Ends the visit, so the sale elsewhere reaches a shop nobody is standing in and the later
    // Deliver counts as a new visit.
    shop.consumptionTrigger->OnExit.Invoke(nullptr);
    ASSERT_EQ(shop.GetCurrentResources()[0].GetAmount(), 4);
    ASSERT_EQ(Manager().GetCurUpgradeLevel(), 1);

    Manager().UpgradeVacuum();
    Frame();
    EXPECT_EQ(Cost(shop), 4);
    // The 4 paid toward the old price of 6 is kept as it is and happens to equal the new price of
    // 4.
    EXPECT_EQ(shop.GetCurrentResources()[0].GetAmount(), 4);
    EXPECT_EQ(Store::GetString(kShopKey), "4");
    EXPECT_EQ(Find("Shop")->FindChild("Panel/Icon")->GetComponent<engine::UIImage>()->sprite, "sprites/u2.png");
    // Paid in full already: the next visit completes the sale of the third vacuum.
    Deliver(shop);
    // The player has no grass left, so the sale can only have been completed with the amount kept.
    EXPECT_EQ(Manager().GetCurUpgradeLevel(), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(VacuumUpgradeShopTest, ASaleElsewhereOfTheLastUpgradeOnSaleLeavesThisShopSoldOut) {
    VacuumUpgradeShop& shop = Load(2);
    Manager().UpgradeVacuum();
    Frame();
    // The other sale brought the vacuum to level 2, this shop's limit, so it closes although
    // nothing was ever bought here.
    EXPECT_TRUE(shop.ReachedMaxUpgrade());
    EXPECT_FALSE(Shown("Indicator"));
    const int before = Grass();
    Deliver(shop, 1.0f);
    EXPECT_EQ(Grass(), before);
    EXPECT_EQ(Manager().GetCurUpgradeLevel(), 2);
}

TEST_F(VacuumUpgradeShopTest, HighestLevelOutsideTheUpgradesIsReportedOnceAndClamped) {
    struct Case {
        int authored;
        int used;
        int cost;  // what the shop asks for at vacuum level 1
    };
    // The value is held between 1 and the three upgrades there are. At a limit of 1 the starting
    // vacuum is already the last one sold here, so its own price of 5 is shown; at 3 the next
    // upgrade, at 6, is on sale.
    const Case cases[] = {{0, 1, 5}, {-2, 1, 5}, {7, 3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authored);
        // The log is emptied for each case so that the counts below belong to this load alone.
        log.Clear();
        VacuumUpgradeShop& shop = Load(c.authored);
        EXPECT_EQ(shop.maxUpgradeLevel, c.used);
        EXPECT_EQ(Cost(shop), c.cost);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "maxUpgradeLevel"), 1);
        // Together with the check above, this means the clamped value causes no further errors
        // elsewhere in the shop.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    }
}

TEST_F(VacuumUpgradeShopTest, TemplateResolvesItsSignsClockSteamAndRows) {
    // From here on assets come from the project's own folder instead of the test's, so the shipped
    // template is what gets checked.
    engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();  // the layer names
    SpawnText(R"({ "objects": [
      { "name": "Global", "components": [ { "type": "VacuumUpgradesManager" } ] },
      { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager", "ResourceConsumers": [ "#s:VacuumUpgradeShop" ] } ] },
      { "id": "s", "template": "UpgradeShop" } ] })");
    // The manager's upgrades are the global template's; only their absence may be reported.
    for (const auto& line : log.Lines())
        if (line.text.find("VacuumUpgradesManager") == std::string::npos) ADD_FAILURE() << line.text;
    // The spawning text gives the shop an id but no name; it is found under the name that comes
    // from the template.
    VacuumUpgradeShop& shop = *Find("Upgrade Shop")->GetComponent<VacuumUpgradeShop>();
    EXPECT_TRUE(shop.upgradeAvailableIndicator);
    EXPECT_TRUE(shop.outsideUIE);
    EXPECT_TRUE(shop.maxUpgradeUIE);
    EXPECT_TRUE(shop.upgradeIMG);
    EXPECT_TRUE(shop.outsideUpgradeIMG);
    EXPECT_TRUE(shop.shopVisualsHolderTransform);
    ASSERT_TRUE(shop.shopClock);
    EXPECT_FALSE(shop.shopClock->IsEnabled()) << "turns only during the upgrade effect";
    EXPECT_TRUE(shop.steamSoundSource);
    EXPECT_TRUE(shop.upgradeVFX);
    EXPECT_NE(shop.upgradeSFX, nullptr);
    EXPECT_EQ(shop.requiredResourcesUI.size(), 3u);
    // The count alone would not notice a row whose reference failed to resolve, so each one is
    // tested too.
    for (const auto& row : shop.requiredResourcesUI) EXPECT_TRUE(row);
    EXPECT_TRUE(shop.ReachedMaxUpgrade()) << "no upgrades in this manager";
}

}  // namespace
}  // namespace game
