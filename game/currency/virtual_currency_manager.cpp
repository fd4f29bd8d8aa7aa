/*
 * Holds the gold in memory, mirrors it to the settings store under the gold key and shows it in a
 * label. OnCreate loads the amount; AddGold and DeductGold change it and finish with
 * SaveCurrentGoldCurrency, which flushes the store, while TakeGoldUnflushed sets the key only. The
 * gold bar is hidden when loading starts and shown again when the level starts.
 */
#include "game/currency/virtual_currency_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/currency/currency.h"
#include "game/flow/level_manager.h"

namespace game {

void VirtualCurrencyManager::Describe(engine::TypeBuilder<VirtualCurrencyManager>& type) {
    type.Field("currentCoinsText", &VirtualCurrencyManager::currentCoinsText)
        .Field("goldBarUIE", &VirtualCurrencyManager::goldBarUIE)
        .Method("AddGold", &VirtualCurrencyManager::AddGold)
        .Method("DeductGold", &VirtualCurrencyManager::DeductGold)
        .Method("SaveCurrentGoldCurrency", &VirtualCurrencyManager::SaveCurrentGoldCurrency)
        .Method("UpdateGoldUI", &VirtualCurrencyManager::UpdateGoldUI)
        .Method("DebugAddGold", &VirtualCurrencyManager::DebugAddGold);
}

void VirtualCurrencyManager::OnCreate() {
    Instance = this;
    goldCurrency = engine::Store::GetInt(SaveKeys::GoldKey(), 0);
    if (goldCurrency < 0) {
        // Nobody can owe gold: a negative amount is damage, and spending it would only go deeper.
        engine::Log::Warning("The stored gold " + std::to_string(goldCurrency) + " under " +
                             SaveKeys::GoldKey() + " is negative; it counts as 0.");
        goldCurrency = 0;
    }
    UpdateGoldUI();
}

void VirtualCurrencyManager::OnStart() {
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLoadStart.AddListener(this, &VirtualCurrencyManager::HideBar);
        levels->OnLevelStart.AddListener(this, &VirtualCurrencyManager::ShowBar);
    }
}

void VirtualCurrencyManager::OnDestroy() {
    // The level manager may already be gone at this point; if it is not, it must stop calling this
    // object.
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLoadStart.RemoveListener(this, &VirtualCurrencyManager::HideBar);
        levels->OnLevelStart.RemoveListener(this, &VirtualCurrencyManager::ShowBar);
    }
    // A manager created later replaces this one in Instance, and its entry has to survive this
    // destruction.
    if (Instance.Get() == this) Instance.Reset();
}

void VirtualCurrencyManager::ShowBar(int) {
    if (engine::UIElement* bar = goldBarUIE.Get(); bar && !bar->IsVisible()) bar->Show();
}

void VirtualCurrencyManager::HideBar() {
    if (engine::UIElement* bar = goldBarUIE.Get(); bar && bar->IsVisible()) bar->HideImmediately();
}

void VirtualCurrencyManager::AddGold(int amount) {
    if (amount < 0) {
        engine::Log::Error("VirtualCurrencyManager refused to add " + std::to_string(amount) +
                           " gold.");
        return;
    }
    // Saturates: 2147483600 plus 100 stays at 2147483647 instead of turning negative.
    goldCurrency = AddSaturating(goldCurrency, amount);
    SaveCurrentGoldCurrency();
}

void VirtualCurrencyManager::DeductGold(int amount) {
    // A refused deduction neither saves nor flushes. After a successful one the key and label are
    // already up to date, and the save adds the flush.
    if (TakeGoldUnflushed(amount)) SaveCurrentGoldCurrency();
}

// Checks before it changes anything: with 50 held, asking for 60 returns false and leaves the gold
// alone. Flushing is left to the caller, who can group this change with others in one flush.
bool VirtualCurrencyManager::TakeGoldUnflushed(int amount) {
    if (amount < 0) {
        engine::Log::Error("VirtualCurrencyManager refused to deduct " + std::to_string(amount) +
                           " gold.");
        return false;
    }
    if (goldCurrency < amount) return false;
    goldCurrency -= amount;
    engine::Store::SetInt(SaveKeys::GoldKey(), goldCurrency);
    UpdateGoldUI();
    return true;
}

void VirtualCurrencyManager::SaveCurrentGoldCurrency() {
    UpdateGoldUI();
    engine::Store::SetInt(SaveKeys::GoldKey(), goldCurrency);
    engine::Store::Flush();
}

void VirtualCurrencyManager::UpdateGoldUI() {
    if (engine::UIText* label = currentCoinsText.Get())
        label->SetText(std::to_string(goldCurrency));
}

void VirtualCurrencyManager::DebugAddGold() {
    AddGold(100);
}

}  // namespace game
