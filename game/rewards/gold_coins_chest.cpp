/*
 * Runs a chest that pays once, from its first placement through the offer to its shrinking away.
 * OnStart reads the saved claim and sets the visual and its trigger to match. A trigger entry
 * hands the coins to the reward manager, which on the claim calls back to mark the chest taken and
 * hide it. rewardTaken blocks showing and offering it again, and one routine handle keeps a show
 * and a hide from scaling the visual at the same time.
 */
#include "game/rewards/gold_coins_chest.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/player/input_manager.h"
#include "game/rewards/gold_coins_reward_manager.h"

namespace game {

void GoldCoinsChest::Describe(engine::TypeBuilder<GoldCoinsChest>& type) {
    type.Field("coinsAmount", &GoldCoinsChest::coinsAmount)
        .Field("visibleAtStart", &GoldCoinsChest::visibleAtStart)
        .Field("chestTransform", &GoldCoinsChest::chestTransform)
        .Field("chestTrigger", &GoldCoinsChest::chestTrigger)
        .Field("showAnimationDuration", &GoldCoinsChest::showAnimationDuration)
        .Field("showMotionType", &GoldCoinsChest::showMotionType)
        .Field("hideAnimationDuration", &GoldCoinsChest::hideAnimationDuration)
        .Field("hideMotionType", &GoldCoinsChest::hideMotionType)
        .Method("ShowChest", &GoldCoinsChest::ShowChest)
        .Method("HideChest", &GoldCoinsChest::HideChest)
        .Method("OnRewaradTaken", &GoldCoinsChest::OnRewaradTaken)
        .Method("WatchDoubleRewardsAd", &GoldCoinsChest::WatchDoubleRewardsAd);
}

void GoldCoinsChest::OnEnable() {
    if (CustomTrigger* t = chestTrigger.Get())
        t->OnEnter.AddListener(this, &GoldCoinsChest::OnChestTriggerEnter);
}

void GoldCoinsChest::OnDisable() {
    if (CustomTrigger* t = chestTrigger.Get())
        t->OnEnter.RemoveListener(this, &GoldCoinsChest::OnChestTriggerEnter);
}

void GoldCoinsChest::OnStart() {
    if (coinsAmount < 0) {
        engine::Log::Error("GoldCoinsChest on " + sceneObject.Path() + " holds " +
                           std::to_string(coinsAmount) + " coins; it pays none.");
        coinsAmount = 0;
    }
    rewardTaken = engine::Store::GetInt(SaveKeys::LevelChestTaken, 0) > 0;
    if (CustomTrigger* t = chestTrigger.Get()) t->SetTriggerOnce(true);
    // The saved claim outranks visibleAtStart, so a chest taken in an earlier run stays hidden.
    Place(visibleAtStart && !rewardTaken);
}

void GoldCoinsChest::Place(bool shown) {
    if (engine::SceneObject* chest = chestTransform.Get()) {
        chest->SetActive(shown);
        // Scale 0 on a hidden chest gives ShowChest something to grow from, as Scaling starts at
        // whatever scale the visual has.
        chest->transform.SetLocalScale(engine::vec3(shown ? 1.0f : 0.0f));
    }
    if (CustomTrigger* t = chestTrigger.Get()) t->SetEnabled(shown);
}

bool GoldCoinsChest::IsClaimable() const {
    const engine::SceneObject* chest = chestTransform.Get();
    const CustomTrigger* t = chestTrigger.Get();
    const engine::Collider* volume = t ? t->GetCollider() : nullptr;
    return !rewardTaken && IsActiveAndEnabled() && chest && chest->ActiveInHierarchy() && volume &&
           volume->IsActiveAndEnabled();
}

void GoldCoinsChest::OnChestTriggerEnter(engine::Collider*) {
    if (rewardTaken) return;
    GoldCoinsRewardManager* rewards = GoldCoinsRewardManager::Instance.Get();
    // An entry while this chest's offer is open is ignored; reopening it would reset a doubled sum
    // to coinsAmount. The manager is checked before input goes off, because its claim is what
    // switches input on again.
    if (!rewards || rewards->GetCurChest() == this) return;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    rewards->ShowChestPUP(coinsAmount, this);
}

void GoldCoinsChest::OnRewaradTaken() {
    if (GoldCoinsRewardManager* rewards = GoldCoinsRewardManager::Instance.Get())
        rewards->DoubleRewardAdWatched();
}

void GoldCoinsChest::ShowChest() {
    if (rewardTaken) return;
    if (engine::SceneObject* chest = chestTransform.Get()) chest->SetActive(true);
    if (CustomTrigger* t = chestTrigger.Get()) t->SetEnabled(true);
    // The old routine has to stop first, or two would write the scale in the same frames. The new
    // one starts from the current scale, so turning round halfway doesn't jump.
    StopRoutine(scaling);
    scaling = StartRoutine(Scaling(engine::vec3(1), showAnimationDuration, &showMotionType));
}

void GoldCoinsChest::HideChest() {
    // The trigger goes off before the shrinking starts, so the chest can't be touched on its way
    // out.
    if (CustomTrigger* t = chestTrigger.Get()) t->SetEnabled(false);
    StopRoutine(scaling);
    scaling = StartRoutine(Scaling(engine::vec3(0), hideAnimationDuration, &hideMotionType));
}

engine::Routine GoldCoinsChest::Scaling(engine::vec3 target, float duration,
                                        const EasingType* motion) {
    engine::SceneObject* chest = chestTransform.Get();
    if (!chest) co_return;
    const engine::vec3 from = chest->transform.LocalScale();
    const double start = engine::Time::Now();
    while (duration > 0 && engine::Time::Now() - start < duration) {
        // Looked up again after every wait, since the visual may be gone by the next frame.
        if (!(chest = chestTransform.Get())) co_return;
        // With a duration of 0.5, 0.25 seconds in gives t = 0.5; growing from 0 to 1, the scale is
        // then the easing's value at 0.5.
        const float t = static_cast<float>((engine::Time::Now() - start) / duration);
        chest->transform.SetLocalScale(from + (target - from) * motion->Evaluate(t));
        co_await engine::NextFrame();
    }
    // The loop ends once the time is up, so the exact target is set here. A duration of 0 or less
    // skips the loop and lands here at once.
    if ((chest = chestTransform.Get())) chest->transform.SetLocalScale(target);
    scaling.Reset();
}

}  // namespace game
