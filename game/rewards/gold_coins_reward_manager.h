#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_element_group.h"
#include "engine/ui/ui_text.h"

namespace game {

class Currency;
class GoldCoinsChest;
class SFXClip;

// The chest's reward popup: shows the pending coins and pays them on the claim. The claim stores
// the chest as taken and the new gold in one flush, so a chest pays once, also across a kill.
class GoldCoinsRewardManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GoldCoinsRewardManager>& type);
    static inline engine::Ref<GoldCoinsRewardManager> Instance;

    engine::Ref<engine::SceneObject>
        canvasParent;  // designer-set: inactive until a chest is touched
    engine::Ref<engine::UIElementGroup> chestUIEG;          // designer-set: the popup
    engine::Ref<engine::UIElement> doubleRewardsButtonUIE;  // designer-set, optional
    engine::Ref<engine::UIText> rewardAmountTxt;            // designer-set
    const SFXClip* chestOpenSFX = nullptr;                  // designer-set
    // Designer-set, optional: the currency whose bar shows the claimed coins flying in (a
    // picture only: the gold is stored by then).
    const Currency* rewardCurrency = nullptr;

    void ShowChestPUP(int rewardAmount, GoldCoinsChest* chest);
    // The popup's claim control; nothing without a pending chest (a second tap).
    void ClaimChestReward();
    void DoubleTheReward();
    void DoubleRewardAdWatched() { DoubleTheReward(); }
    // Has nothing to do: the game has no ad service.
    void WatchDoubleRewardsAd() {}
    void PlayChestOpenSFX();

    int GetCurReward() const { return curReward; }
    GoldCoinsChest* GetCurChest() const { return curChest.Get(); }
    bool IsShowingPopup() const { return curChest.Get() != nullptr; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Routine CountingDoubleReward(int from);

    int curReward = 0;
    engine::Ref<GoldCoinsChest> curChest;
    engine::RoutineHandle counting;
};

}  // namespace game
