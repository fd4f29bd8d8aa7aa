// The level's gold chest and its reward popup, touched by a kinematic player.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element_group.h"
#include "engine/ui/ui_text.h"
#include "game/common/save_keys.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/flow/level_trigger.h"
#include "game/hats/hats_manager.h"
#include "game/player/input_manager.h"
#include "game/rewards/gold_coins_chest.h"
#include "game/rewards/gold_coins_reward_manager.h"
#include "tests/support/killed_child.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Store;

// Loads a whole small level with the managers, a popup, one chest and a player who starts well
// outside it. Tests play by moving the player in and out of the chest's trigger and calling the
// reward manager as the popup's buttons would. What must survive a reload goes through the store,
// so a second Load stands for entering the level again.
class GoldChestTest : public testsupport::WorldTest {
protected:
    GoldChestTest() {
        // The chest's trigger filters by the name "Player" and the player object is on layer 8, so
        // the two must be tied together before a scene loads.
        engine::Layers::SetName(8, "Player");
        engine::SceneObject& global = World().CreateObject("Global");
        // Tests load more than one scene, and input has to stay valid through all of them.
        World().KeepAcrossLoads(global);
        input = global.AddComponent<InputManager>();
    }

    GoldCoinsChest& Load(int coins = 50, bool visible = true) {
        LoadSceneText(R"({ "objects": [
          { "name": "Systems", "components": [
              { "type": "VirtualCurrencyManager", "currentCoinsText": "#goldText:UIText" },
              { "type": "HatsManager", "hatsMenuUIE": "#menu:UIElement" },
              { "type": "GoldCoinsRewardManager", "canvasParent": "#popup", "chestUIEG": "#popup:UIElementGroup",
                "rewardAmountTxt": "#amount:UIText" },
              { "type": "LevelTrigger" } ],
            "children": [
              { "id": "goldText", "name": "Gold", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] },
              { "id": "menu", "name": "Menu", "active": false, "components": [ { "type": "RectTransform" }, { "type": "UIElement" } ] },
              { "id": "popup", "name": "Popup", "active": false, "components": [ { "type": "RectTransform" },
                  { "type": "UIElementGroup", "elements": ["#window:UIElement"] } ],
                "children": [ { "id": "window", "name": "Window", "components": [ { "type": "RectTransform" },
                                  { "type": "UIElement", "showAnimation": { "duration": 0.2 }, "hideAnimation": { "duration": 0.2 } } ],
                                "children": [ { "id": "amount", "name": "Amount", "components": [ { "type": "RectTransform" },
                                                { "type": "UIText", "text": "-" } ] } ] } ] } ] },
          { "id": "chest", "name": "Chest", "components": [ { "type": "GoldCoinsChest", "coinsAmount": )" +
                      std::to_string(coins) + R"(, "visibleAtStart": )" + (visible ? "true" : "false") + R"(,
              "chestTransform": "#visual", "chestTrigger": "#touch:CustomTrigger",
              "showAnimationDuration": 0.3, "showMotionType": "Linear", "hideAnimationDuration": 0.3, "hideMotionType": "Linear" } ],
            "children": [ { "id": "visual", "name": "Visual" },
                          { "id": "touch", "name": "Touch", "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
                                                                            { "type": "CustomTrigger", "layers": ["Player"] } ] } ] },
          { "name": "Player", "position": [0, 0, 20], "layer": 8, "components": [
              { "type": "SphereCollider", "radius": 0.3 }, { "type": "RigidBody", "isKinematic": true } ] } ] })");
        // The managers belong to the loaded scene, so the pointers are fetched again after every
        // load.
        rewards = GoldCoinsRewardManager::Instance.Get();
        gold = VirtualCurrencyManager::Instance.Get();
        return *Find("Chest")->GetComponent<GoldCoinsChest>();
    }

    // The trigger box reaches 1 from the origin in each direction, so the origin is inside and z =
    // 20 is far out. Three short frames let the contact be noticed while taking only 0.03 seconds
    // from the 0.2 and 0.3 second animations.
    void Touch() {
        Find("Player")->transform.SetPosition({0, 0, 0});
        for (int i = 0; i < 3; ++i) Frame(0.01f);
    }
    // The trigger responds to entering, so the player has to go out before a second touch can
    // count.
    void Leave() {
        Find("Player")->transform.SetPosition({0, 0, 20});
        for (int i = 0; i < 3; ++i) Frame(0.01f);
    }
    bool PopupShown() { return rewards->chestUIEG->IsVisible(); }
    std::string Amount() { return Find("Amount")->GetComponent<engine::UIText>()->Text(); }
    // Gives -1 when the visual cannot be found, as when it is inactive, which keeps that apart
    // from a visual shrunk to 0.
    float ChestScale() { return Find("Visual") ? Find("Visual")->transform.LocalScale().x : -1; }

    InputManager* input = nullptr;
    GoldCoinsRewardManager* rewards = nullptr;
    VirtualCurrencyManager* gold = nullptr;
};

TEST_F(GoldChestTest, ClaimingStoresTheGoldAndTheChestInOneFlushAndPaysOnce) {
    // Stored before the load, so the currency manager starts from 120 and the claim of 50 makes
    // 170.
    Store::SetInt(SaveKeys::GoldKey(), 120);
    // Marks the hat shop as already introduced, so the claim does not open it and only the payment
    // is tested.
    Store::SetInt(SaveKeys::HatsIntroduced, 1);
    GoldCoinsChest& chest = Load(50);
    Touch();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(Amount(), "50");
    // The player cannot move while the popup is open. The claim gives input back.
    EXPECT_FALSE(input->InputEnabled());

    rewards->ClaimChestReward();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 170);
    EXPECT_EQ(Find("Gold")->GetComponent<engine::UIText>()->Text(), "170");
    EXPECT_EQ(Store::GetInt(SaveKeys::GoldKey()), 170);
    EXPECT_EQ(Store::GetInt(SaveKeys::LevelChestTaken), 1);
    // Nothing is flushed by the test, so the claim itself must have written the gold and the taken
    // mark.
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_TRUE(input->InputEnabled());

    // A second tap, and the chest's volume entered again, pay nothing.
    rewards->ClaimChestReward();
    Leave();
    Touch();
    rewards->ClaimChestReward();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 170);
    // The popup may still be visible while it fades out, so this fails only if it is visible and
    // also counts as showing.
    EXPECT_FALSE(PopupShown() && rewards->IsShowingPopup());
    Step(0.5f);
    // The 0.3 second hide is over. A result of 0 and not -1 means that the visual is still active
    // at no size.
    EXPECT_EQ(ChestScale(), 0.0f);
    EXPECT_TRUE(chest.IsRewardTaken());
}

TEST_F(GoldChestTest, AClaimWithNoChestTouchedDoesNothing) {
    Load(50);
    rewards->ClaimChestReward();
    rewards->DoubleTheReward();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 0);
    // The key must be absent altogether, not merely 0, so an idle claim writes no mark.
    EXPECT_FALSE(Store::HasKey(SaveKeys::LevelChestTaken));
}

TEST_F(GoldChestTest, AClaimedChestStaysAwayUntilTheLevelIsWiped) {
    Load(50);
    Touch();
    rewards->ClaimChestReward();
    Leave();
    // The chest learns from the stored mark, not from the old object, that it was claimed.
    GoldCoinsChest& reloaded = Load(50);
    EXPECT_FALSE(reloaded.IsClaimable());
    EXPECT_FALSE(Find("Visual"));  // inactive
    // An explicit show must not bring a claimed chest back, so the touch after it opens nothing.
    reloaded.ShowChest();
    Touch();
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 50);

    // Wiping removes the stored mark, and the next load makes the chest claimable again.
    Find("Systems")->GetComponent<LevelTrigger>()->WipeLevelSavedData();
    Leave();
    GoldCoinsChest& wiped = Load(50);
    EXPECT_TRUE(wiped.IsClaimable());
    Touch();
    EXPECT_TRUE(PopupShown());
}

TEST_F(GoldChestTest, TheFirstClaimOpensTheHatShopAtOnceLaterOnesFadeOut) {
    Load(50);
    Touch();
    rewards->ClaimChestReward();
    // With no introduction stored, the popup closes at once without a fade, so it does not lie
    // over the shop that opens.
    EXPECT_FALSE(rewards->chestUIEG->IsVisible());
    EXPECT_FALSE(rewards->chestUIEG->IsAnimating());
    EXPECT_EQ(Store::GetInt(SaveKeys::HatsIntroduced), 1);
    EXPECT_TRUE(HatsManager::Instance->hatsMenuUIE->IsVisible());

    HatsManager::Instance->hatsMenuUIE->HideImmediately();
    // Makes the chest claimable again while the introduction mark stays, so this claim differs
    // from the first only in being a later one.
    Store::DeleteKey(SaveKeys::LevelChestTaken);
    Leave();
    Load(50);
    Touch();
    rewards->ClaimChestReward();
    EXPECT_TRUE(rewards->chestUIEG->IsAnimating());
    EXPECT_FALSE(HatsManager::Instance->hatsMenuUIE->IsVisible());
}

TEST_F(GoldChestTest, DoublingCountsTheRewardUpAndTheClaimPaysTheDouble) {
    Store::SetInt(SaveKeys::HatsIntroduced, 1);
    Load(50);
    Touch();
    rewards->DoubleTheReward();
    // The reward is 100 at once. Only the shown text counts up from 50, so a claim during the
    // count would have the full sum to pay.
    EXPECT_EQ(rewards->GetCurReward(), 100);
    // Small steps stop the count partway, and the wide limits of 60 and 90 avoid depending on its
    // exact pace.
    Step(0.25f, 0.01f);
    const int halfway = std::stoi(Amount());
    EXPECT_GT(halfway, 60);
    EXPECT_LT(halfway, 90);
    Step(0.3f, 0.01f);
    EXPECT_EQ(Amount(), "100");
    rewards->ClaimChestReward();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 100);
}

TEST_F(GoldChestTest, AChestOfNegativeCoinsPaysNothing) {
    // A starting balance of 30 makes a deduction visible: paying -20 would leave 10.
    Store::SetInt(SaveKeys::GoldKey(), 30);
    Load(-20);
    // The error is reported once during loading, before the chest is touched.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "pays none"), 1);
    Touch();
    rewards->ClaimChestReward();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 30);
}

TEST_F(GoldChestTest, AHiddenChestIsTouchedOnlyOnceShown) {
    GoldCoinsChest& chest = Load(30, false);
    EXPECT_FALSE(chest.IsClaimable());
    Touch();
    EXPECT_FALSE(PopupShown());
    // The player is standing in the volume, so without leaving first the next touch would not be a
    // new entry.
    Leave();
    chest.ShowChest();
    // Outlasts the 0.3 second show animation, after which the chest is at full size and can be
    // touched.
    Step(0.4f);
    EXPECT_EQ(ChestScale(), 1.0f);
    Touch();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Amount(), "30");
}

TEST_F(GoldChestTest, AKillRightAfterTheClaimReloadsItPaidOnce) {
    const std::filesystem::path path = tempDir / "settings.db";
    const std::string failure = testsupport::RunThenKill(path, [&] {
        Store::SetInt(SaveKeys::GoldKey(), 20);
        // Puts the 20 on disk first, so a 70 read back later can only come from the claim's own
        // write.
        Store::Flush();
        Load(50);
        Touch();
        rewards->ClaimChestReward();
        // Confirms 20 + 50 in memory before the kill, so a wrong value on disk points to the
        // saving and not to the payment.
        return gold->GetCurrentGoldAmount() == 70;
    });
    ASSERT_EQ(failure, "");
    auto store = engine::SettingsStore::Open(path);
    ASSERT_TRUE(store);
    // The default of -1 tells a missing key from a stored 0. Both keys are read because gold
    // without the mark would let the chest pay again.
    EXPECT_EQ(store->GetInt(SaveKeys::GoldKey(), -1), 70);
    EXPECT_EQ(store->GetInt(SaveKeys::LevelChestTaken, -1), 1);
    // The checks above come first because the move gives the store away. From here the game reads
    // what survived the kill.
    Store::Install(std::move(store));
    GoldCoinsChest& reloaded = Load(50);
    EXPECT_FALSE(reloaded.IsClaimable());
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 70);
}

}  // namespace
}  // namespace game
