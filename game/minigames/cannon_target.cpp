/*
 * Keeps one target's up and down state and reports its hits. A ball entering the trigger goes
 * through ReceiveHit to OnTargetHit, which shows the score, tells the manager and takes the target
 * down. `canBeHit` marks the target as up and guards showing, hiding and hitting against repeats,
 * while the collider is switched separately; showing here leaves it off, so a derived class has to
 * turn it on.
 */
#include "game/minigames/cannon_target.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "game/inventory/resource_ui_e.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/minigames/minigame_fx.h"
#include "game/resources/resources_pool.h"

namespace game {

void CannonTarget::Describe(engine::TypeBuilder<CannonTarget>& type) {
    type.Field("trigger", &CannonTarget::trigger)
        .Field("uiPosition", &CannonTarget::uiPosition)
        .Field("permenantOnVisible", &CannonTarget::permenantOnVisible)
        .Field("visibleAtStart", &CannonTarget::visibleAtStart)
        .Field("showAnimationDuration", &CannonTarget::showAnimationDuration)
        .Field("hideAnimationDuration", &CannonTarget::hideAnimationDuration)
        .Field("score", &CannonTarget::score)
        .Field("scoreTextColor", &CannonTarget::scoreTextColor)
        .Field("showSFX", &CannonTarget::showSFX)
        .Field("hideSFX", &CannonTarget::hideSFX)
        .Field("hitSFX", &CannonTarget::hitSFX)
        .Event("OnHit", &CannonTarget::OnHit)
        .Event("OnRespawn", &CannonTarget::OnRespawn)
        .Method("HideTarget", &CannonTarget::HideTarget)
        .Method("ShowTarget", &CannonTarget::ShowTarget);
}

CannonTargetsManager* CannonTarget::TargetsManager() const { return targetsManager.Get(); }

void CannonTarget::InitializeTarget(CannonTargetsManager* manager) {
    // Drops the old subscription first, so a repeated call or a change of manager leaves one
    // listener. A null manager just detaches the target.
    if (CannonTargetsManager* old = targetsManager.Get())
        old->onRoundStart.RemoveListener(this, &CannonTarget::RoundStarted);
    targetsManager = manager;
    if (manager) manager->onRoundStart.AddListener(this, &CannonTarget::RoundStarted);
}

void CannonTarget::SetVolumeOn(bool on) {
    if (CustomObjectTypeTrigger* t = trigger.Get())
        if (engine::Collider* c = t->GetCollider()) c->SetEnabled(on);
}

bool CannonTarget::IsHittable() const {
    const CustomObjectTypeTrigger* t = trigger.Get();
    const engine::Collider* c = t ? t->GetCollider() : nullptr;
    return canBeHit && c && c->IsActiveAndEnabled();
}

void CannonTarget::OnEnable() {
    if (CustomObjectTypeTrigger* t = trigger.Get()) t->OnEnter.AddListener(this, &CannonTarget::ReceiveHit);
    // A target starts down.
    canBeHit = false;
    SetVolumeOn(false);
}

void CannonTarget::OnDisable() {
    if (CustomObjectTypeTrigger* t = trigger.Get()) t->OnEnter.RemoveListener(this, &CannonTarget::ReceiveHit);
}

void CannonTarget::OnRoundStart() {
    // The 0 is never used as a time here, because a permanent target gets no hide timer.
    if (visibleAtStart && permenantOnVisible) ShowTarget(0);
}

void CannonTarget::ShowTarget(float duration) {
    if (canBeHit) return;
    canBeHit = true;
    PlaySound(showSFX);
    if (!permenantOnVisible) Invoke("HideTarget", duration);
    OnRespawn.Invoke();
}

void CannonTarget::HideTarget() {
    if (!canBeHit) return;
    SetVolumeOn(false);
    PlaySound(hideSFX);
    canBeHit = false;
}

void CannonTarget::OnTargetHit(engine::Collider* /*other*/) {
    if (!canBeHit) return;
    // Otherwise a hide timed for this showing could cut the next one short: up for 3 s, hit at 1 s
    // and shown again at 2 s, it would drop at 3 s.
    CancelInvoke("HideTarget");
    if (ResourcesPool* pools = ResourcesPool::Instance.Get()) {
        if (engine::SceneObject* popup = pools->GetResourceUIEPool()->GetOne()) {
            const engine::SceneObject* at = uiPosition.Get() ? uiPosition.Get() : &sceneObject;
            popup->transform.SetPosition(at->transform.Position());
            if (auto* uie = popup->GetComponent<ResourceUIE>()) {
                uie->SetTextColor(scoreTextColor);
                uie->ShowAcquiredResource(score, "");
            }
        }
    }
    PlaySound(hitSFX);
    // A winning hit ends the round inside this call, and ResetRound already hides this target
    // there; the HideTarget below then returns at its guard. OnHit still fires, after the
    // manager's onRoundWon.
    if (CannonTargetsManager* m = targetsManager.Get()) m->TargetHit(score);
    HideTarget();
    OnHit.Invoke();
}

}  // namespace game
