#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/common/custom_trigger.h"
#include "game/common/easing_type.h"

namespace game {

// The level's chest of gold coins: touched, it stops the player and offers its coins in the
// reward popup; claimed, it shrinks away for the rest of the level, also across restarts, until
// the level's saved data is wiped.
class GoldCoinsChest : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GoldCoinsChest>& type);

    int32_t coinsAmount = 0;                          // designer-set
    bool visibleAtStart = true;                       // designer-set; otherwise ShowChest brings it
    engine::Ref<engine::SceneObject> chestTransform;  // designer-set: the visual, scaled 0..1
    engine::Ref<CustomTrigger> chestTrigger;          // designer-set: touched once
    float showAnimationDuration = 0.5f;               // designer-set, seconds
    EasingType showMotionType;                        // designer-set
    float hideAnimationDuration = 0.4f;               // designer-set, seconds
    EasingType hideMotionType;                        // designer-set

    void ShowChest();
    void HideChest();
    // Doubles the pending reward through the reward manager (its double-reward control).
    void OnRewaradTaken();
    // Has nothing to do: the game has no ad service.
    void WatchDoubleRewardsAd() {}
    void OnChestTriggerEnter(engine::Collider* other);

    bool IsRewardTaken() const { return rewardTaken; }
    // Shown and touchable now.
    bool IsClaimable() const;
    // Called by the reward manager on the claim.
    void MarkTaken() { rewardTaken = true; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void Place(bool shown);
    engine::Routine Scaling(engine::vec3 target, float duration, const EasingType* motion);

    bool rewardTaken = false;
    engine::RoutineHandle scaling;
};

}  // namespace game
