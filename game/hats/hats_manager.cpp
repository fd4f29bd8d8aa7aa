/*
 * Owns the list of hats, the stored state of each and the menu around them. On creation it reads
 * the states, settles which hat is worn and sets up the cards. Buying and wearing then run from a
 * card into HatPurchased or HatEquipped, which write the store first and raise events after, and
 * the cards and the HatsListener follow those events. It also hides the hats button and blocks
 * input around the menu and level loads.
 */
#include "game/hats/hats_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/flow/level_manager.h"
#include "game/hats/hat_data.h"
#include "game/hats/hat_scriptable.h"
#include "game/player/input_manager.h"

namespace game {
namespace {

// The key is the prefix followed by the list position, so position 2 ends in "2". Saved states
// belong to positions, not to hats: reordering the list hands them to other hats, while adding at
// the end keeps them.
std::string StateKey(int index) {
    return SaveKeys::HatState + std::to_string(index);
}

std::string HatLabel(const HatScriptable* hat) {
    return hat ? (hat->HatName().empty() ? hat->path : hat->HatName()) : std::string("(no hat)");
}

}  // namespace

void HatComponent::Describe(engine::TypeBuilder<HatComponent>& type) {
    type.Field("hatScriptable", &HatComponent::hatScriptable)
        .Field("hatUIData", &HatComponent::hatUIData);
}

void HatsManager::Describe(engine::TypeBuilder<HatsManager>& type) {
    type.Field("hatsButtonUIE", &HatsManager::hatsButtonUIE)
        .Field("hatsMenuUIE", &HatsManager::hatsMenuUIE)
        .Field("hats", &HatsManager::hats)
        .Event("OnHatEquipped", &HatsManager::OnHatEquipped)
        .Event("OnHatPurchased", &HatsManager::OnHatPurchased)
        .Event("OnHatUnEquipped", &HatsManager::OnHatUnEquipped)
        .Method("ShowHatsTutorial", &HatsManager::ShowHatsTutorial)
        .Method("ShowHatsButton", &HatsManager::ShowHatsButton)
        .Method("OnLoadStart", &HatsManager::OnLoadStart)
        .Method("OnLoadEnd", &HatsManager::OnLoadEnd)
        .Method("OnHatsMenuShow", &HatsManager::OnHatsMenuShow)
        .Method("OnHatsMenuHide", &HatsManager::OnHatsMenuHide);
}

void HatsManager::OnCreate() {
    Instance = this;
    hatsIndexDictionary.clear();
    curHat = nullptr;
    // The first hat is worn unless another one is.
    bool anyWorn = false;
    for (int i = 0; i < GetHatsCount(); ++i) anyWorn = anyWorn || StoredState(i) == kWorn;
    // Stored before the loop below reads the states, so with an empty store the hat at position 0
    // comes up worn without a purchase.
    if (!anyWorn && !hats.empty()) StoreState(0, kWorn);

    for (int i = 0; i < GetHatsCount(); ++i) {
        const HatScriptable* hat = hats[static_cast<size_t>(i)].hatScriptable;
        if (!hat) {
            engine::Log::Error("HatsManager on " + sceneObject.Path() + " has no hat at position " +
                               std::to_string(i) + ".");
            continue;
        }
        if (hat->Price() < 0)
            engine::Log::Error("HatsManager: " + HatLabel(hat) + " costs " +
                               std::to_string(hat->Price()) + " gold; it cannot be bought.");
        int state = StoredState(i);
        // The lowest position wins: with positions 1 and 3 both stored as worn, hat 1 stays on and
        // 3 is rewritten as bought.
        if (state == kWorn && curHat) {
            // Only one hat fits a head: a second one stored as worn (a damaged store) counts as
            // bought, and the store is put right.
            engine::Log::Warning("HatsManager: " + StateKey(i) +
                                 " says worn while another hat is worn; it counts as bought.");
            state = kBought;
            StoreState(i, kBought);
        }
        if (state == kWorn) curHat = hat;
        // emplace keeps the first entry, so a hat listed at positions 1 and 4 is found at 1, and
        // its later changes are stored there.
        if (!hatsIndexDictionary.emplace(hat, i).second)
            engine::Log::Error("HatsManager on " + sceneObject.Path() + " lists " + HatLabel(hat) +
                               " twice.");
        // The card gets the corrected state, not the one first read, and begins listening to this
        // manager's events here.
        if (HatData* card = hats[static_cast<size_t>(i)].hatUIData.Get())
            card->InitializeHat(this, hat, state, i);
    }
}

void HatsManager::OnStart() {
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLoadStart.AddListener(this, &HatsManager::OnLoadStart);
        levels->OnLoadEnd.AddListener(this, &HatsManager::OnLoadEnd);
    }
    if (engine::UIElement* menu = hatsMenuUIE.Get()) {
        menu->OnShow.AddListener(this, &HatsManager::OnHatsMenuShow);
        menu->OnHide.AddListener(this, &HatsManager::OnHatsMenuHide);
    }
}

void HatsManager::OnDestroy() {
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLoadStart.RemoveListener(this, &HatsManager::OnLoadStart);
        levels->OnLoadEnd.RemoveListener(this, &HatsManager::OnLoadEnd);
    }
    // A newer manager may already have taken Instance in its own OnCreate; it is then left in
    // place.
    if (Instance.Get() == this) Instance.Reset();
}

int HatsManager::IndexOf(const HatScriptable* hat) const {
    auto it = hatsIndexDictionary.find(hat);
    // A null hat also gives -1, as OnCreate skips empty positions and so enters no null key.
    return it == hatsIndexDictionary.end() ? -1 : it->second;
}

int HatsManager::StoredState(int index) const {
    return engine::Store::GetInt(StateKey(index), kNotBought);
}

void HatsManager::StoreState(int index, int state) {
    engine::Store::SetInt(StateKey(index), state);
}

bool HatsManager::IsHatsIntroduced() const {
    return engine::Store::GetInt(SaveKeys::HatsIntroduced, 0) > 0;
}

// Returns true only when the gold was taken and the hat stored. Each refusal comes before the
// first write, so neither gold nor state changes on false.
bool HatsManager::HatPurchased(const HatScriptable* hat) {
    const int index = IndexOf(hat);
    if (index < 0) {
        engine::Log::Error("HatsManager cannot sell " + HatLabel(hat) + ": it is not in its list.");
        return false;
    }
    if (StoredState(index) != kNotBought) return false;
    VirtualCurrencyManager* gold = VirtualCurrencyManager::Instance.Get();
    if (!gold) {
        engine::Log::Error("HatsManager cannot sell " + HatLabel(hat) +
                           ": there is no gold manager.");
        return false;
    }
    // The price is tested first, so a negative one does not reach the gold manager, where taking
    // it could add gold.
    if (hat->Price() < 0 || !gold->TakeGoldUnflushed(hat->Price())) return false;
    // Has to come before HatEquipped, which refuses a hat still stored as not bought. The state
    // thus goes from kNotBought through kBought to kWorn in one purchase.
    StoreState(index, kBought);
    OnHatPurchased.Invoke(hat);
    HatEquipped(hat);
    // One flush at the end covers the gold, the bought hat and the change of worn hat.
    engine::Store::Flush();
    return true;
}

void HatsManager::HatEquipped(const HatScriptable* hat) {
    const int index = IndexOf(hat);
    if (index < 0) {
        engine::Log::Error("HatsManager cannot put on " + HatLabel(hat) +
                           ": it is not in its list.");
        return;
    }
    if (StoredState(index) == kNotBought) {
        engine::Log::Warning("HatsManager refused to put on " + HatLabel(hat) +
                             ", which was never bought.");
        return;
    }
    // The former hat is not changed here. With hat 0 worn and hat 2 put on, 2 is stored as worn,
    // the event reaches the card of hat 0, and that card calls HatUnEquipped, which stores 0 as
    // bought. That happens inside the Invoke below.
    StoreState(index, kWorn);
    // Set before the event, so a listener that asks for the current hat gets the new one.
    curHat = hat;
    OnHatEquipped.Invoke(hat);
}

// Called by a card that has already left its Equipped state; the event raised here makes that card
// show its wear control.
void HatsManager::HatUnEquipped(const HatScriptable* hat) {
    const int index = IndexOf(hat);
    if (index < 0) return;
    StoreState(index, kBought);
    OnHatUnEquipped.Invoke(hat);
}

void HatsManager::ShowHatsTutorial() {
    if (engine::UIElement* menu = hatsMenuUIE.Get()) menu->Show();
}

void HatsManager::ShowHatsButton() {
    if (engine::UIElement* button = hatsButtonUIE.Get(); button && !button->IsVisible())
        button->Show();
}

void HatsManager::OnLoadStart() {
    // Until hats are introduced, a level load leaves the menu and button as they are.
    if (!IsHatsIntroduced()) return;
    if (engine::UIElement* menu = hatsMenuUIE.Get()) menu->HideImmediately();
    if (engine::UIElement* button = hatsButtonUIE.Get()) button->HideImmediately();
}

void HatsManager::OnLoadEnd() {
    // Brings back the button OnLoadStart hid, and shows it in each later level once HatsIntro has
    // stored its mark.
    if (IsHatsIntroduced()) ShowHatsButton();
}

void HatsManager::OnHatsMenuShow() {
    if (engine::UIElement* button = hatsButtonUIE.Get()) button->Hide();
    InputManager* input = InputManager::Instance.Get();
    // Read before input is switched off; the other way round it would record the menu's own
    // change, and closing the menu would leave input off. With no InputManager it counts as
    // disabled.
    inputPreviouslyDisabled = !input || !input->InputEnabled();
    if (input && input->InputEnabled()) input->SetInput(false);
}

void HatsManager::OnHatsMenuHide() {
    // Closed by a level load: the load keeps input off and brings the button back at its end.
    if (const LevelManager* levels = LevelManager::Instance.Get(); levels && levels->IsLoading())
        return;
    ShowHatsButton();
    // Input that was already off when the menu opened, for instance during a cutscene, stays off
    // when it closes.
    if (InputManager* input = InputManager::Instance.Get(); input && !inputPreviouslyDisabled)
        input->SetInput(true);
}

}  // namespace game
