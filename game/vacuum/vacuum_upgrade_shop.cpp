/*
 * Sells vacuum upgrades one step at a time by letting the base consumer collect the next upgrade's
 * cost. Initialize finds the manager, bounds the level sold here and loads the price into
 * requiredResources before the base starts. Payment ends in OnConsumtionComplete, which calls
 * Upgrade to advance the manager and start the squash effect. ReachedMaxUpgrade gates payment,
 * signs and panels alike. The manager's event comes back through OnVacuumUpgraded, so that a sale
 * made elsewhere reprices this shop.
 */
#include "game/vacuum/vacuum_upgrade_shop.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/inventory/resource_element_ui.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace game {

// State worked out at run time, such as minTargetScale and levelChecked, is left out, so only
// designer-set fields are registered.
void VacuumUpgradeShop::Describe(engine::TypeBuilder<VacuumUpgradeShop>& type) {
    type.Base<ResourceConsumer>()
        .Field("maxUpgradeLevel", &VacuumUpgradeShop::maxUpgradeLevel)
        .Field("upgradeAvailableIndicator", &VacuumUpgradeShop::upgradeAvailableIndicator)
        .Field("outsideUIE", &VacuumUpgradeShop::outsideUIE)
        .Field("maxUpgradeUIE", &VacuumUpgradeShop::maxUpgradeUIE)
        .Field("upgradeIMG", &VacuumUpgradeShop::upgradeIMG)
        .Field("outsideUpgradeIMG", &VacuumUpgradeShop::outsideUpgradeIMG)
        .Field("shopVisualsHolderTransform", &VacuumUpgradeShop::shopVisualsHolderTransform)
        .Field("shopClock", &VacuumUpgradeShop::shopClock)
        .Field("steamSoundSource", &VacuumUpgradeShop::steamSoundSource)
        .Field("upgradeSFX", &VacuumUpgradeShop::upgradeSFX)
        .Field("upgradeVFX", &VacuumUpgradeShop::upgradeVFX)
        .Field("upgradeEffectDuration", &VacuumUpgradeShop::upgradeEffectDuration)
        .Field("timesToPlayAnimation", &VacuumUpgradeShop::timesToPlayAnimation)
        .Field("minScale", &VacuumUpgradeShop::minScale)
        .Method("Upgrade", &VacuumUpgradeShop::Upgrade);
}

void VacuumUpgradeShop::Initialize(std::string saveId, std::string gameId) {
    vacuumUpgradesManager = VacuumUpgradesManager::Instance;
    if (!vacuumUpgradesManager)
        engine::Log::Error("VacuumUpgradeShop on " + sceneObject.Path() +
                           " found no vacuum upgrades manager; nothing is on sale.");
    CheckMaxUpgradeLevel();
    UpdateUpgradeUI();
    ResourceConsumer::Initialize(std::move(saveId), std::move(gameId));
}

// The sold-out offer reads upgrade maxUpgradeLevel - 1, so the level must name an upgrade.
void VacuumUpgradeShop::CheckMaxUpgradeLevel() {
    const VacuumUpgradesManager* manager = vacuumUpgradesManager.Get();
    // The flag is set only once a manager is found, so a call made without one leaves the check
    // still to do.
    if (levelChecked || !manager) return;
    levelChecked = true;
    const int count = static_cast<int>(manager->upgrades.size());
    // An empty list has no valid level, and std::clamp needs its low bound not above its high one,
    // so that case is left alone. With 4 upgrades, 0 becomes 1 and 7 becomes 4.
    if (count < 1 || (maxUpgradeLevel >= 1 && maxUpgradeLevel <= count)) return;
    const int clamped = std::clamp(maxUpgradeLevel, 1, count);
    engine::Log::Error("VacuumUpgradeShop on " + sceneObject.Path() + ": maxUpgradeLevel " +
                       std::to_string(maxUpgradeLevel) + " is outside 1.." + std::to_string(count) +
                       "; using " + std::to_string(clamped) + ".");
    maxUpgradeLevel = clamped;
}

// A level is an index plus one, so with maxUpgradeLevel 3 the shop stops at index 2, or earlier if
// the list ends. False guarantees a manager and a non-null next upgrade, which UpdateUpgradeUI and
// Upgrade rely on; no manager counts as sold out.
bool VacuumUpgradeShop::ReachedMaxUpgrade() const {
    const VacuumUpgradesManager* manager = vacuumUpgradesManager.Get();
    if (!manager) return true;
    return manager->GetCurUpgradeLevel() >= maxUpgradeLevel || !manager->GetNextUpgrade();
}

void VacuumUpgradeShop::UpdateUpgradeUI() {
    const VacuumUpgradesManager* manager = vacuumUpgradesManager.Get();
    if (!manager) return;
    // Sold out, only the price is set, to that of the last upgrade sold here; icons and rows stay
    // as they were.
    if (ReachedMaxUpgrade()) {
        if (const VacuumUpgrade* last = manager->GetUpgrade(maxUpgradeLevel - 1))
            requiredResources = last->GetRequiredResources();
        return;
    }
    const VacuumUpgrade* next = manager->GetNextUpgrade();
    if (engine::UIImage* image = upgradeIMG.Get()) image->SetSprite(next->GetUpgradeIcon());
    if (engine::UIImage* image = outsideUpgradeIMG.Get()) image->SetSprite(next->GetUpgradeIcon());
    requiredResources = next->GetRequiredResources();
    for (size_t i = 0; i < requiredResources.size() && i < requiredResourcesUI.size(); ++i) {
        ResourceElementUI* row = requiredResourcesUI[i].Get();
        const Resource* kind = requiredResources[i].GetResource();
        if (row && kind)
            row->Initialize(kind->ResourceIcon(), std::to_string(requiredResources[i].GetAmount()));
    }
}

void VacuumUpgradeShop::OnEnable() {
    ResourceConsumer::OnEnable();
    if (VacuumUpgradesManager* manager = VacuumUpgradesManager::Instance.Get()) {
        // Remembers which manager holds the listener, so OnDisable takes the id back from that one
        // even if Instance has changed since. The listener captures this, so it must not outlive
        // the shop.
        listenedManager = manager;
        upgradeListener = manager->OnVacuumUpgrade.AddListener(
            [this](const VacuumUpgrade*) { OnVacuumUpgraded(); });
    }
}

void VacuumUpgradeShop::OnDisable() {
    if (VacuumUpgradesManager* manager = listenedManager.Get(); manager && upgradeListener)
        manager->OnVacuumUpgrade.RemoveListener(upgradeListener);
    upgradeListener = 0;
    listenedManager.Reset();
    ResourceConsumer::OnDisable();
}

// Another shop of the level sold an upgrade: this one now offers the one after it, at its price,
// instead of selling the next vacuum for the old one.
void VacuumUpgradeShop::OnVacuumUpgraded() {
    const VacuumUpgradesManager* manager = vacuumUpgradesManager.Get();
    // This shop's own sale raises the same event, and a consumer already paid in full must keep
    // its requirements as they are.
    if (!manager || IsFullyConsumed() || GetConsumerSaveId().empty()) return;
    // UpdateUpgradeUI overwrites requiredResources, so the old price is put back and Reprice is
    // given the new cost while the field still holds the old one.
    const std::vector<ResourceElement> before = requiredResources;
    UpdateUpgradeUI();
    const std::vector<ResourceElement> now = requiredResources;
    requiredResources = before;
    Reprice(now);
    if (!ReachedMaxUpgrade()) return;
    if (engine::UIElement* sign = outsideUIE.Get(); sign && sign->IsVisible()) sign->Hide();
    if (engine::SceneObject* indicator = upgradeAvailableIndicator.Get()) indicator->SetActive(false);
}

void VacuumUpgradeShop::OnStart() {
    ResourceConsumer::OnStart();
    minTargetScale = engine::vec3(1.0f, minScale, 1.0f);
    const bool soldOut = ReachedMaxUpgrade();
    if (engine::UIElement* sign = outsideUIE.Get()) {
        if (soldOut) sign->HideImmediately();
        else sign->ShowImmediately();
    }
    if (engine::SceneObject* indicator = upgradeAvailableIndicator.Get()) indicator->SetActive(!soldOut);
}

// A sold-out shop still carries the last price as its requirements; taking it would charge the
// player for an upgrade that is not for sale.
void VacuumUpgradeShop::OnEnter(engine::Collider* other) {
    if (!ReachedMaxUpgrade()) ResourceConsumer::OnEnter(other);
}

// Asked again on each call, because the shop can sell out while the player is still inside.
void VacuumUpgradeShop::OnStay(engine::Collider* other) {
    if (!ReachedMaxUpgrade()) ResourceConsumer::OnStay(other);
}

void VacuumUpgradeShop::OnPanelTriggerEnter(engine::Collider* other) {
    if (engine::UIElement* sign = outsideUIE.Get(); sign && sign->IsVisible()) sign->Hide();
    if (ReachedMaxUpgrade()) {
        if (engine::UIElement* panel = maxUpgradeUIE.Get(); panel && !panel->IsVisible()) panel->Show();
        return;
    }
    ResourceConsumer::OnPanelTriggerEnter(other);
}

void VacuumUpgradeShop::OnPanelTriggerExit(engine::Collider* other) {
    if (engine::UIElement* panel = maxUpgradeUIE.Get(); panel && panel->IsVisible()) panel->Hide();
    if (!ReachedMaxUpgrade())
        if (engine::UIElement* sign = outsideUIE.Get(); sign && !sign->IsVisible()) sign->Show();
    // Runs even when sold out: the last sale may come after the base saw the player enter, and
    // that entry still needs its exit.
    ResourceConsumer::OnPanelTriggerExit(other);
}

void VacuumUpgradeShop::OnConsumtionComplete() {
    ResourceConsumer::OnConsumtionComplete();
    Upgrade();
}

void VacuumUpgradeShop::Upgrade() {
    // Upgrade can also be called by name through Describe, so it checks for itself; this also
    // covers the manager pointer used next.
    if (ReachedMaxUpgrade()) return;
    vacuumUpgradesManager->UpgradeVacuum();
    // A run still going is stopped first, or two routines would set the same scale.
    StopRoutine(upgradeEffect);
    upgradeEffect = StartRoutine(UpgradeEffect());
    // The level has moved by now: with maxUpgradeLevel 3, a sale from level 2 passes the first
    // check and is sold out at this one.
    if (!ReachedMaxUpgrade()) {
        UpdateUpgradeUI();
        return;
    }
    if (engine::SceneObject* indicator = upgradeAvailableIndicator.Get()) indicator->SetActive(false);
    if (engine::UIElement* panel = maxUpgradeUIE.Get(); panel && !panel->IsVisible()) panel->Show();
}

engine::Routine VacuumUpgradeShop::ScalingShop(engine::vec3 target, float duration) {
    engine::SceneObject* shop = shopVisualsHolderTransform.Get();
    if (!shop) co_return;
    // Starting from the current scale lets a restarted effect go on from a half-done squash
    // without a jump.
    const engine::vec3 from = shop->transform.LocalScale();
    const double start = engine::Time::Now();
    // Linear over duration: from 1 to 0.97, halfway gives 0.985. A zero duration skips the loop
    // and goes straight to target.
    while (duration > 0.0f && engine::Time::Now() < start + duration) {
        const float t = static_cast<float>((engine::Time::Now() - start) / duration);
        // Looked up again after each wait, since the object may be gone by the next frame.
        if ((shop = shopVisualsHolderTransform.Get())) shop->transform.SetLocalScale(from + (target - from) * t);
        co_await engine::NextFrame();
    }
    if ((shop = shopVisualsHolderTransform.Get())) shop->transform.SetLocalScale(target);
}

engine::Routine VacuumUpgradeShop::UpgradeEffect() {
    if (engine::AudioSource* steam = steamSoundSource.Get()) steam->Play();
    if (Rotator* clock = shopClock.Get()) clock->SetEnabled(true);
    if (engine::ParticleSystem* vfx = upgradeVFX.Get()) vfx->Play();
    // No half-cycles leaves one release step of the whole duration.
    const float step = timesToPlayAnimation > 0 ? upgradeEffectDuration / static_cast<float>(timesToPlayAnimation)
                                                : upgradeEffectDuration;
    // Even steps squash and odd ones release. With 3 steps over 1 second each lasts a third, and
    // the release after the loop adds another, about 1.33 seconds in all. An even count is already
    // back at full height, so that last step only holds it.
    for (int i = 0; i < timesToPlayAnimation; ++i)
        co_await ScalingShop(i % 2 == 0 ? minTargetScale : engine::vec3(1.0f), step);
    if (engine::AudioSource* steam = steamSoundSource.Get()) steam->Stop();
    co_await ScalingShop(engine::vec3(1.0f), step);
    if (Rotator* clock = shopClock.Get()) clock->SetEnabled(false);
    if (SFXManager* sfx = SFXManager::Instance.Get()) sfx->PlayClip(upgradeSFX);
    if (engine::ParticleSystem* vfx = upgradeVFX.Get()) vfx->Stop();
    upgradeEffect.Reset();
}

}  // namespace game
