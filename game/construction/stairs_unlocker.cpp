/*
 * Adds a visible result to a consumer: paying in full makes a row of steps grow from startScale to
 * full size. OnStart() puts the steps in their locked or finished state, and
 * OnConsumtionComplete() later starts the animated change. Both ways of unlocking go through
 * UnlockStairs(), where isLocked lets only the first call through until LockStairs() sets it
 * again.
 */
#include "game/construction/stairs_unlocker.h"

#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/common/ostrig_utilities.h"

namespace game {

void StairsUnlocker::Describe(engine::TypeBuilder<StairsUnlocker>& type) {
    type.Base<ResourceConsumer>()
        .Field("stairs", &StairsUnlocker::stairs)
        .Field("objectsToDisableOnDiscover", &StairsUnlocker::objectsToDisableOnDiscover)
        .Field("requirementsCanvas", &StairsUnlocker::requirementsCanvas)
        .Field("unlockedAtStart", &StairsUnlocker::unlockedAtStart)
        .Field("discoveredAtStart", &StairsUnlocker::discoveredAtStart)
        .Field("startScale", &StairsUnlocker::startScale)
        .Field("stepSFX", &StairsUnlocker::stepSFX)
        .Field("stepAnimationDuration", &StairsUnlocker::stepAnimationDuration)
        .Field("durationBetweenEachStep", &StairsUnlocker::durationBetweenEachStep)
        .Field("unlockMotionType", &StairsUnlocker::unlockMotionType)
        .Method("UnlockStairs", &StairsUnlocker::UnlockStairs)
        .Method("LockStairs", &StairsUnlocker::LockStairs);
}

void StairsUnlocker::OnStart() {
    // The base start goes first, so the test below sees the delivery state after it has run.
    ResourceConsumer::OnStart();
    sfxManager = SFXManager::Instance;
    if (IsFullyConsumed() || discoveredAtStart) UnlockStairs(true);
    else LockStairs();
}

void StairsUnlocker::OnConsumtionComplete() {
    ResourceConsumer::OnConsumtionComplete();
    UnlockStairs(false);
}

// Stairs that are paid for refuse to lock, while stairs shown only because of discoveredAtStart
// can be locked again.
void StairsUnlocker::LockStairs() {
    if (IsFullyConsumed()) return;
    isLocked = true;
    SetDeliveryPointActive(unlockedAtStart);
    for (auto& step : stairs)
        if (engine::SceneObject* s = step.Get()) s->transform.SetLocalScale(startScale);
}

void StairsUnlocker::UnlockStairs(bool instant) {
    if (!isLocked) return;
    // The flag drops before the growth begins, so IsLocked() is already false while IsGrowing() is
    // still true.
    isLocked = false;
    for (auto& obj : objectsToDisableOnDiscover)
        if (engine::SceneObject* o = obj.Get()) o->SetActive(false);
    if (!instant) {
        StopRoutine(unlocking);
        unlocking = StartRoutine(UnlockingStairs());
        return;
    }
    SetDeliveryPointActive(false);
    for (auto& step : stairs)
        if (engine::SceneObject* s = step.Get()) s->transform.SetLocalScale(engine::vec3(1.0f));
}

// This switches the whole scene objects that hold the triggers, so anything else on those objects
// goes on or off with them.
void StairsUnlocker::SetDeliveryPointActive(bool active) {
    if (CustomTrigger* t = consumptionTrigger.Get()) t->sceneObject.SetActive(active);
    if (CustomTrigger* t = panelTrigger.Get()) t->sceneObject.SetActive(active);
    if (engine::SceneObject* c = requirementsCanvas.Get()) c->SetActive(active);
}

engine::Routine StairsUnlocker::UnlockingStairs() {
    SetDeliveryPointActive(false);
    const engine::vec3 full{1.0f};
    for (size_t i = 0; i < stairs.size(); ++i) {
        const double start = engine::Time::Now();
        if (SFXManager* sfx = sfxManager.Get()) sfx->PlayClip(stepSFX);
        // With a duration of zero the loop body is never entered, so nothing is divided by zero
        // and the step goes straight to full size.
        while (engine::Time::Now() < start + stepAnimationDuration) {
            const float t =
                static_cast<float>((engine::Time::Now() - start) / stepAnimationDuration);
            // Blends from startScale to 1 by the eased progress: a start of 0.2 and an eased value
            // of 0.5 give 0.2 + 0.8 * 0.5 = 0.6.
            if (engine::SceneObject* s = stairs[i].Get())
                s->transform.SetLocalScale(startScale + (full - startScale) * unlockMotionType.Evaluate(t));
            co_await engine::NextFrame();
        }
        // The last frame in the loop falls short of the end, so the exact final scale is set here.
        if (engine::SceneObject* s = stairs[i].Get()) s->transform.SetLocalScale(full);
        // The pause follows the last step as well, and IsGrowing() covers it. Three steps of 0.5 s
        // with 0.1 s pauses take about 1.8 s.
        co_await OstrigUtilities::GetWaitForSeconds(durationBetweenEachStep);
    }
    unlocking.Reset();
}

}  // namespace game
