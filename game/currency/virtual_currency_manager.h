#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"

namespace game {

// The game's gold: one stored amount ("GOLD_VCURRENCY"), shown in one label. Chests add to it,
// hats are bought with it; every change is stored and flushed at once, and the label follows at
// once, with no animation.
class VirtualCurrencyManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VirtualCurrencyManager>& type);
    static inline engine::Ref<VirtualCurrencyManager> Instance;

    engine::Ref<engine::UIText> currentCoinsText;  // designer-set
    // Designer-set, optional: the bar holding the label, shown from each level start and hidden
    // while a level loads (and in the cinematic intro, which is no level).
    engine::Ref<engine::UIElement> goldBarUIE;

    // Refuses a negative amount; the sum stops at the largest amount an int holds.
    void AddGold(int amount);
    // Only when the gold covers it; otherwise nothing happens.
    void DeductGold(int amount);
    // Takes `amount` when the gold covers it and writes the new amount without flushing, for a
    // caller that flushes it together with what the gold paid for. False: nothing changed.
    bool TakeGoldUnflushed(int amount);
    int GetCurrentGoldAmount() const { return goldCurrency; }
    // The label, the stored amount and a flush.
    void SaveCurrentGoldCurrency();
    void UpdateGoldUI();
    void DebugAddGold();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowBar(int level);
    void HideBar();

    int goldCurrency = 0;
};

}  // namespace game
