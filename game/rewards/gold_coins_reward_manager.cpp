/*
 * Holds one pending chest reward, from the popup that shows it to the claim that pays it.
 * ShowChestPUP fills curChest and curReward, DoubleTheReward raises the sum, and ClaimChestReward
 * pays it and clears curChest; without a chest the last two do nothing. The sum paid is curReward,
 * while the number counting up on screen only follows it. The claim also gives back the input that
 * the chest switched off.
 */
#include "game/rewards/gold_coins_reward_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/audio/sfx_manager.h"
#include "game/common/save_keys.h"
#include "game/currency/currency.h"
#include "game/currency/currency_manager.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/hats/hats_manager.h"
#include "game/inventory/resource_bar.h"
#include "game/player/input_manager.h"
#include "game/rewards/gold_coins_chest.h"

namespace game {

void GoldCoinsRewardManager::Describe(engine::TypeBuilder<GoldCoinsRewardManager>& type) {
    type.Field("canvasParent", &GoldCoinsRewardManager::canvasParent)
        .Field("chestUIEG", &GoldCoinsRewardManager::chestUIEG)
        .Field("doubleRewardsButtonUIE", &GoldCoinsRewardManager::doubleRewardsButtonUIE)
        .Field("rewardAmountTxt", &GoldCoinsRewardManager::rewardAmountTxt)
        .Field("chestOpenSFX", &GoldCoinsRewardManager::chestOpenSFX)
        .Field("rewardCurrency", &GoldCoinsRewardManager::rewardCurrency)
        .Method("ClaimChestReward", &GoldCoinsRewardManager::ClaimChestReward)
        .Method("DoubleTheReward", &GoldCoinsRewardManager::DoubleTheReward)
        .Method("DoubleRewardAdWatched", &GoldCoinsRewardManager::DoubleRewardAdWatched)
        .Method("WatchDoubleRewardsAd", &GoldCoinsRewardManager::WatchDoubleRewardsAd)
        .Method("PlayChestOpenSFX", &GoldCoinsRewardManager::PlayChestOpenSFX);
}

void GoldCoinsRewardManager::OnCreate() {
    Instance = this;
}

void GoldCoinsRewardManager::OnDestroy() {
    // Cleared only while it still points here, so a manager destroyed after another has registered
    // leaves that one in place.
    if (Instance.Get() == this) Instance.Reset();
}

void GoldCoinsRewardManager::ShowChestPUP(int rewardAmount, GoldCoinsChest* chest) {
    if (engine::SceneObject* canvas = canvasParent.Get()) canvas->SetActive(true);
    // A negative amount becomes 0, so the sum that is shown, doubled and paid never starts below
    // zero.
    curReward = std::max(rewardAmount, 0);
    curChest = chest;
    if (engine::UIText* text = rewardAmountTxt.Get()) text->SetText(std::to_string(curReward));
    if (engine::UIElementGroup* popup = chestUIEG.Get()) popup->Show();
}

void GoldCoinsRewardManager::ClaimChestReward() {
    GoldCoinsChest* chest = curChest.Get();
    if (!chest) return;
    // A count still running would go on rewriting the text. Stopping it loses nothing, as
    // curReward already holds the full sum.
    StopRoutine(counting);
    engine::Store::SetInt(SaveKeys::LevelChestTaken, 1);
    chest->MarkTaken();
    chest->HideChest();
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(true);
    // From here a second claim or a doubling stops at its guard. curReward is left as it is,
    // because the payment below still reads it.
    curChest.Reset();

    // The gold's flush carries the chest flag with it: a kill can neither pay twice nor lose both.
    if (VirtualCurrencyManager* gold = VirtualCurrencyManager::Instance.Get()) {
        gold->AddGold(curReward);
    } else {
        engine::Log::Error(
            "GoldCoinsRewardManager found no gold manager; the coins go straight into the store.");
        // A stored balance below 0 counts as 0, so -20 with a reward of 50 becomes 50.
        engine::Store::SetInt(
            SaveKeys::GoldKey(),
            AddSaturating(std::max(engine::Store::GetInt(SaveKeys::GoldKey(), 0), 0), curReward));
        // With no gold manager to flush, this branch does it, so the chest flag and the gold still
        // go out together.
        engine::Store::Flush();
    }
    if (rewardCurrency)
        if (CurrencyManager* currencies = CurrencyManager::Instance.Get())
            currencies->PlayRewardAnimation(rewardCurrency->GetID(), curReward);

    // The first claim to find this flag unset leads into the hats tutorial, so the popup is
    // removed at once there instead of through its normal hide.
    if (engine::Store::GetInt(SaveKeys::HatsIntroduced, 0) != 0) {
        if (engine::UIElementGroup* popup = chestUIEG.Get()) popup->Hide();
        return;
    }
    engine::Store::SetInt(SaveKeys::HatsIntroduced, 1);
    if (engine::UIElementGroup* popup = chestUIEG.Get()) popup->HideImmediately();
    if (HatsManager* hats = HatsManager::Instance.Get()) hats->ShowHatsTutorial();
}

void GoldCoinsRewardManager::DoubleTheReward() {
    if (!curChest.Get()) return;
    if (engine::UIElement* button = doubleRewardsButtonUIE.Get()) button->Hide();
    const int from = curReward;
    // Doubled before the count on screen begins, so a claim halfway pays in full: a reward of 50
    // pays 100 even while the text reads 75.
    curReward = AddSaturating(curReward, curReward);
    StopRoutine(counting);
    counting = StartRoutine(CountingDoubleReward(from));
}

engine::Routine GoldCoinsRewardManager::CountingDoubleReward(int from) {
    const double start = engine::Time::Now();
    // Worked out in double, where twice an int can't overflow. From 50 the target is 100, and 0.25
    // seconds in t is 0.5, which gives 75.
    const double to = static_cast<double>(from) * 2;
    for (;;) {
        const double t = std::clamp((engine::Time::Now() - start) / 0.5, 0.0, 1.0);
        if (engine::UIText* text = rewardAmountTxt.Get())
            text->SetText(std::to_string(RoundHalfEven(from + (to - from) * t)));
        // Tested after the text is set, so the last pass, with t at 1, shows the final figure.
        if (t >= 1) break;
        co_await engine::NextFrame();
    }
    counting.Reset();
}

void GoldCoinsRewardManager::PlayChestOpenSFX() {
    if (SFXManager* sfx = SFXManager::Instance.Get()) sfx->PlayClip(chestOpenSFX);
}

}  // namespace game
