#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/ui_element.h"

namespace game {

class HatData;
class HatScriptable;

using HatEvent = engine::Event<const HatScriptable*>;

// One entry of the hats menu: the hat and its card.
struct HatComponent {
    static void Describe(engine::TypeBuilder<HatComponent>& type);

    const HatScriptable* hatScriptable = nullptr;  // designer-set
    engine::Ref<HatData> hatUIData;                // designer-set
};

// The hats the character can wear, bought with gold. A hat's position in the list names its
// stored state ("HAT_STATE_<position>": 0 not bought, 1 bought, 2 worn); exactly one hat is
// worn, the first one when none is. Lives on the global manager object, with the hats menu and
// the button that opens it, which is shown once hats have been introduced.
class HatsManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HatsManager>& type);
    static inline engine::Ref<HatsManager> Instance;

    // Stored values of a hat's state.
    static constexpr int kNotBought = 0;
    static constexpr int kBought = 1;
    static constexpr int kWorn = 2;

    HatEvent OnHatEquipped;
    HatEvent OnHatPurchased;
    HatEvent OnHatUnEquipped;
    engine::Ref<engine::UIElement> hatsButtonUIE;  // designer-set
    engine::Ref<engine::UIElement> hatsMenuUIE;    // designer-set
    std::vector<HatComponent> hats;                // designer-set, in menu order

    // Buys the hat when the gold covers its price and puts it on: the gold, the hat's state and
    // the one taken off land in one flush, so a kill can never take the gold without the hat or
    // give the hat without the gold. False (nothing changed) when the gold falls short, the hat
    // is not in the list or already bought.
    bool HatPurchased(const HatScriptable* hat);
    // Wears a bought hat (stored without a flush); an unbought one is refused.
    void HatEquipped(const HatScriptable* hat);
    void HatUnEquipped(const HatScriptable* hat);
    // Opens the menu (the first gold chest's claim, the hats button).
    void ShowHatsTutorial();
    void ShowHatsButton();
    const HatScriptable* GetCurHat() const { return curHat; }
    int GetHatsCount() const { return static_cast<int>(hats.size()); }
    bool IsHatsIntroduced() const;
    // Position in the list, or -1.
    int IndexOf(const HatScriptable* hat) const;
    int StoredState(int index) const;

    void OnLoadStart();
    void OnLoadEnd();
    void OnHatsMenuShow();
    void OnHatsMenuHide();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void StoreState(int index, int state);

    std::unordered_map<const HatScriptable*, int> hatsIndexDictionary;
    const HatScriptable* curHat = nullptr;
    bool inputPreviouslyDisabled = false;
};

}  // namespace game
