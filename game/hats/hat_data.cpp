/*
 * Drives one card of the hats menu. The buttons call PurchaseHat, EquipHat and UnEquipHat, which
 * pass the request to the HatsManager; the manager stores the result and raises events, and the
 * card changes its state and controls when those events come back. Every card hears every hat's
 * events and compares the hat with its own. InitializeHat has to run first, since it sets the hat
 * and the manager and starts the listening.
 */
#include "game/hats/hat_data.h"

#include <string>

#include "engine/reflect/type_registry.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/hats/hat_scriptable.h"
#include "game/hats/hats_manager.h"

namespace game {

void HatData::Describe(engine::TypeBuilder<HatData>& type) {
    type.Field("hatIMG", &HatData::hatIMG)
        .Field("hatPriceText", &HatData::hatPriceText)
        .Field("hatNameText", &HatData::hatNameText)
        .Field("purchaseGO", &HatData::purchaseGO)
        .Field("equipGO", &HatData::equipGO)
        .Field("equipedGO", &HatData::equipedGO)
        .Method("PurchaseHat", &HatData::PurchaseHat)
        .Method("EquipHat", &HatData::EquipHat)
        .Method("UnEquipHat", &HatData::UnEquipHat);
}

void HatData::InitializeHat(HatsManager* manager, const HatScriptable* hat, int storedState,
                            int index) {
    // Runs while hatsManager still holds the former manager; after the next line its listeners
    // could no longer be removed, and a repeated call would add them twice.
    Unsubscribe();
    hatsManager = manager;
    hatScriptable = hat;
    hatState = storedState;
    hatIndex = index;
    // A null hat gives a card with price 0, no icon and an empty name.
    hatPrice = hat ? hat->Price() : 0;
    if (engine::UIImage* icon = hatIMG.Get()) icon->SetSprite(hat ? hat->Icon() : std::string());
    if (engine::UIText* price = hatPriceText.Get()) price->SetText(std::to_string(hatPrice));
    if (engine::UIText* name = hatNameText.Get())
        name->SetText(hat ? hat->HatName() : std::string());
    if (storedState == HatsManager::kWorn) {
        state = HatState::Equipped;
        ShowControls(true, false, false);
    } else if (storedState == HatsManager::kBought) {
        state = HatState::Purchased;
        ShowControls(false, true, false);
    } else {
        state = HatState::UnPurchased;
        ShowControls(false, false, true);
    }
    if (manager) {
        manager->OnHatPurchased.AddListener(this, &HatData::OnHatPurchased);
        manager->OnHatEquipped.AddListener(this, &HatData::OnHatEquipped);
        manager->OnHatUnEquipped.AddListener(this, &HatData::OnHatUnEquipped);
    }
}

void HatData::Unsubscribe() {
    if (HatsManager* manager = hatsManager.Get()) {
        manager->OnHatPurchased.RemoveListener(this, &HatData::OnHatPurchased);
        manager->OnHatEquipped.RemoveListener(this, &HatData::OnHatEquipped);
        manager->OnHatUnEquipped.RemoveListener(this, &HatData::OnHatUnEquipped);
    }
}

void HatData::OnDestroy() {
    Unsubscribe();
}

void HatData::ShowControls(bool worn, bool wear, bool buy) {
    if (engine::SceneObject* o = equipedGO.Get()) o->SetActive(worn);
    if (engine::SceneObject* o = equipGO.Get()) o->SetActive(wear);
    if (engine::SceneObject* o = purchaseGO.Get()) o->SetActive(buy);
}

void HatData::PurchaseHat() {
    HatsManager* manager = hatsManager.Get();
    const VirtualCurrencyManager* gold = VirtualCurrencyManager::Instance.Get();
    // A price equal to the gold passes: 50 gold buys a hat for 50, 49 does not.
    if (!manager || !gold || state != HatState::UnPurchased ||
        gold->GetCurrentGoldAmount() < hatPrice)
        return;
    // The manager takes the gold and wears the hat in one go; this card follows its events.
    manager->HatPurchased(hatScriptable);
}

void HatData::EquipHat() {
    HatsManager* manager = hatsManager.Get();
    if (!manager || state == HatState::UnPurchased) return;
    manager->HatEquipped(hatScriptable);
}

void HatData::UnEquipHat() {
    if (state != HatState::Equipped) return;
    // Set before the manager is told, because its event returns to OnHatUnEquipped within this
    // call. That method picks the control by state, and while the state is still Equipped it would
    // show none.
    state = HatState::Purchased;
    if (HatsManager* manager = hatsManager.Get()) manager->HatUnEquipped(hatScriptable);
}

void HatData::OnHatPurchased(const HatScriptable* hat) {
    // The controls are left alone here, since the manager equips the hat right after this event
    // and OnHatEquipped then shows the worn mark.
    if (hat == hatScriptable) state = HatState::Purchased;
}

void HatData::OnHatEquipped(const HatScriptable* hat) {
    if (hat == hatScriptable) {
        ShowControls(true, false, false);
        state = HatState::Equipped;
    } else if (state == HatState::Equipped) {
        UnEquipHat();
    }
}

void HatData::OnHatUnEquipped(const HatScriptable* hat) {
    if (hat != hatScriptable) return;
    if (engine::SceneObject* o = equipedGO.Get()) o->SetActive(false);
    if (state == HatState::UnPurchased)
        ShowControls(false, false, true);
    else if (state == HatState::Purchased)
        ShowControls(false, true, false);
}

}  // namespace game
