/*
 * Trades an input resource for an output one in two stages: a payment adds units to a queue, and a
 * routine empties that queue one unit at a time. OnStart() has to come first, as it looks up the
 * inventory and settles whether the factory may trade. ProvideResource() and
 * ProvideMultiResources() both go through Pay(), which deducts the price, refreshes the panels and
 * starts SpawningResources() unless a run is under way. That routine calls SpawnResource() until
 * curAmountToSpawn reaches zero. The triggers drive the panels, and entering panelTrigger may also
 * open the tutorial, which a payment closes.
 */
#include "game/construction/resource_factory.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/audio/sfx_manager.h"
#include "game/common/save_keys.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/inventory/resource_ui_e.h"
#include "game/player/input_manager.h"
#include "game/resources/resources_pool.h"
#include "game/resources/spawnable_resource.h"
#include "game/vacuum/vacuum_collector.h"

namespace game {
namespace {

// A null element is skipped, so callers can pass optional panels without checking them first.
void ShowElement(const engine::Ref<engine::UIElement>& element, bool show) {
    if (engine::UIElement* e = element.Get()) {
        if (show) e->Show();
        else e->Hide();
    }
}

}  // namespace

void ResourceFactory::Describe(engine::TypeBuilder<ResourceFactory>& type) {
    type.Field("requiredResource", &ResourceFactory::requiredResource)
        .Field("resourceChunksTarget", &ResourceFactory::resourceChunksTarget)
        .Field("resourceToSpawn", &ResourceFactory::resourceToSpawn)
        .Field("spawnAmount", &ResourceFactory::spawnAmount)
        .Field("spawnDuration", &ResourceFactory::spawnDuration)
        .Field("resourceSpawnPosition", &ResourceFactory::resourceSpawnPosition)
        .Field("panelTrigger", &ResourceFactory::panelTrigger)
        .Field("providedResourcePanelTrigger", &ResourceFactory::providedResourcePanelTrigger)
        .Field("autoAddToInventory", &ResourceFactory::autoAddToInventory)
        .Field("requiredResourceUI", &ResourceFactory::requiredResourceUI)
        .Field("providedResourceUI", &ResourceFactory::providedResourceUI)
        .Field("multiResourcePanel", &ResourceFactory::multiResourcePanel)
        .Field("multiResourcesCostUI", &ResourceFactory::multiResourcesCostUI)
        .Field("multiResourcesGainedUI", &ResourceFactory::multiResourcesGainedUI)
        .Field("spawningProgressUIE", &ResourceFactory::spawningProgressUIE)
        .Field("curSpawnAmountText", &ResourceFactory::curSpawnAmountText)
        .Field("progressBarIMG", &ResourceFactory::progressBarIMG)
        .Field("progressSpawnedItemIMG", &ResourceFactory::progressSpawnedItemIMG)
        .Field("providedResourceIcon", &ResourceFactory::providedResourceIcon)
        .Field("requiredResourcesPanelUIE", &ResourceFactory::requiredResourcesPanelUIE)
        .Field("providedResourceUIE", &ResourceFactory::providedResourceUIE)
        .Field("enoughResourcesColor", &ResourceFactory::enoughResourcesColor)
        .Field("notEnoughResourcesColor", &ResourceFactory::notEnoughResourcesColor)
        .Field("tutorialUIE", &ResourceFactory::tutorialUIE)
        .Field("spawningVFX", &ResourceFactory::spawningVFX)
        .Field("spawnSFX", &ResourceFactory::spawnSFX)
        .Method("ProvideResource", &ResourceFactory::ProvideResource)
        .Method("ProvideMultiResources", &ResourceFactory::ProvideMultiResources)
        .Method("SpawnResource", &ResourceFactory::SpawnResource)
        .Method("CompleteTutorial", &ResourceFactory::CompleteTutorial)
        .Method("CheckTutorial", &ResourceFactory::CheckTutorial)
        .Method("UpdateRequirementsTextColors", &ResourceFactory::UpdateRequirementsTextColors)
        .Method("UpdateMultiResourceUIPanel", &ResourceFactory::UpdateMultiResourceUIPanel);
}

// Each listener added here has its counterpart in OnDisable(). Keep the two in step, or a disabled
// factory goes on reacting to its triggers.
void ResourceFactory::OnEnable() {
    if (CustomTrigger* t = panelTrigger.Get()) {
        t->OnEnter.AddListener(this, &ResourceFactory::OnPanelTriggerEnter);
        t->OnExit.AddListener(this, &ResourceFactory::OnPanelTriggerExit);
    }
    if (CustomTrigger* t = providedResourcePanelTrigger.Get()) {
        t->OnEnter.AddListener(this, &ResourceFactory::OnProvidedResourcePanelTriggerEnter);
        t->OnExit.AddListener(this, &ResourceFactory::OnProvidedResourcePanelTriggerExit);
    }
}

void ResourceFactory::OnDisable() {
    if (CustomTrigger* t = panelTrigger.Get()) {
        t->OnEnter.RemoveListener(this, &ResourceFactory::OnPanelTriggerEnter);
        t->OnExit.RemoveListener(this, &ResourceFactory::OnPanelTriggerExit);
    }
    if (CustomTrigger* t = providedResourcePanelTrigger.Get()) {
        t->OnEnter.RemoveListener(this, &ResourceFactory::OnProvidedResourcePanelTriggerEnter);
        t->OnExit.RemoveListener(this, &ResourceFactory::OnProvidedResourcePanelTriggerExit);
    }
}

void ResourceFactory::OnStart() {
    const Resource* output = OutputKind();
    // The pool matters only when units come out as objects. With autoAddToInventory it stays
    // unresolved, and outputValid does not ask for it.
    if (!autoAddToInventory && resourceToSpawn) resourcesPool.Resolve(resourceToSpawn);
    vacuumCollector = VacuumCollector::Instance;
    inventory = Inventory::Instance;
    sfxManager = SFXManager::Instance;

    // Without these a payment would take the input and give nothing (or give for free).
    batchValid = requiredResource.GetResource() && requiredResource.GetAmount() > 0;
    if (!batchValid)
        engine::Log::Error("ResourceFactory on " + sceneObject.Path() + ": a batch of " +
                           std::to_string(requiredResource.GetAmount()) + " " +
                           (requiredResource.GetResource() ? requiredResource.GetResource()->Id()
                                                           : std::string("(no resource)")) +
                           " is not a positive amount of a kind; the factory takes no payment.");
    // A missing pool has already been reported by the registry.
    outputValid = output && (autoAddToInventory || resourcesPool.Get());
    if (!output)
        engine::Log::Error("ResourceFactory on " + sceneObject.Path() +
                           " has no output it can hand out; the factory takes no payment.");

    if (engine::UIElement* e = providedResourceUIE.Get()) e->ShowImmediately();
    // This is a local copy of a flag that all factories share through the store, so it can fall
    // behind; CheckTutorial() reads the store again for that reason.
    tutorialComplete = engine::Store::GetInt(SaveKeys::FactoryTutorial, 0) > 0;

    const std::string inputIcon = requiredResource.GetResource() ? requiredResource.GetResource()->ResourceIcon() : "";
    const std::string outputIcon = output ? output->ResourceIcon() : "";
    const std::string batch = std::to_string(requiredResource.GetAmount());
    const std::string units = std::to_string(spawnAmount);
    if (ResourceElementUI* row = requiredResourceUI.Get()) row->Initialize(inputIcon, batch);
    if (ResourceElementUI* row = multiResourcesCostUI.Get()) row->Initialize(inputIcon, batch);
    if (ResourceElementUI* row = providedResourceUI.Get()) row->Initialize(outputIcon, units);
    if (ResourceElementUI* row = multiResourcesGainedUI.Get()) row->Initialize(outputIcon, units);
    if (engine::UIImage* image = progressSpawnedItemIMG.Get()) image->SetSprite(outputIcon);
    if (engine::UIImage* image = providedResourceIcon.Get()) image->SetSprite(outputIcon);
    // With a trigger of its own, the output panel starts hidden and waits for the player to enter
    // that trigger. Without one it stays visible from the start.
    if (providedResourcePanelTrigger)
        if (engine::UIElement* e = providedResourceUIE.Get()) e->HideImmediately();
}

// Both flags begin as true and get their real values in OnStart(), so the answer means something
// only after that.
bool ResourceFactory::CanTrade() const { return batchValid && outputValid; }

const Resource* ResourceFactory::OutputKind() const {
    return resourceToSpawn ? resourceToSpawn->GetResource() : nullptr;
}

// Returns 0 when there is no inventory or no input kind, which callers treat like a player who
// holds nothing.
int ResourceFactory::HeldInput() const {
    const Inventory* inv = inventory.Get();
    if (!inv || !requiredResource.GetResource()) return 0;
    return inv->GetResourceAmount(requiredResource.GetResource());
}

// The held amount may have changed since the last visit, so the colour and the multi-batch panel
// are worked out again on each entry, before the tutorial check.
void ResourceFactory::OnPanelTriggerEnter(engine::Collider*) {
    ShowElement(providedResourceUIE, false);
    ShowElement(requiredResourcesPanelUIE, true);
    UpdateRequirementsTextColors();
    UpdateMultiResourceUIPanel();
    CheckTutorial();
}

// Leaving only swaps the panels back; units already queued go on being produced.
void ResourceFactory::OnPanelTriggerExit(engine::Collider*) {
    ShowElement(providedResourceUIE, true);
    ShowElement(requiredResourcesPanelUIE, false);
}

void ResourceFactory::OnProvidedResourcePanelTriggerEnter(engine::Collider*) {
    ShowElement(providedResourceUIE, true);
}

void ResourceFactory::OnProvidedResourcePanelTriggerExit(engine::Collider*) {
    ShowElement(providedResourceUIE, false);
}

// The colour depends on the input alone: with a batch of 10, holding 10 gives the enough colour
// and holding 9 the other. An invalid batch always shows as not enough, even though holding 0
// would satisfy a batch of 0.
void ResourceFactory::UpdateRequirementsTextColors() {
    ResourceElementUI* row = requiredResourceUI.Get();
    if (!row) return;
    const bool enough = batchValid && HeldInput() >= requiredResource.GetAmount();
    row->SetTextColor(enough ? enoughResourcesColor : notEnoughResourcesColor);
}

void ResourceFactory::UpdateMultiResourceUIPanel() {
    engine::SceneObject* panel = multiResourcePanel.Get();
    if (!panel) return;
    const int batch = requiredResource.GetAmount();
    const int held = HeldInput();
    // Halving what is held tests for two batches without computing batch * 2, which could
    // overflow. With a batch of 10, holding 19 gives 9 and hides the panel, while holding 20 gives
    // 10 and shows it. CanTrade() also has to turn away a batch of zero before the division below.
    if (!CanTrade() || held / 2 < batch) {
        panel->SetActive(false);
        return;
    }
    // Integer division drops the remainder: holding 25 with a batch of 10 gives 2 batches, so the
    // cost row shows 20 and 5 stay with the player.
    const int batches = held / batch;
    panel->SetActive(true);
    if (ResourceElementUI* row = multiResourcesCostUI.Get()) row->UpdateAmount(std::to_string(batches * batch));
    if (ResourceElementUI* row = multiResourcesGainedUI.Get()) row->UpdateAmount(std::to_string(batches));
}

void ResourceFactory::ProvideResource() {
    if (!CanTrade() || HeldInput() < requiredResource.GetAmount()) return;
    Pay(1, spawnAmount);
}

void ResourceFactory::ProvideMultiResources() {
    const int batch = requiredResource.GetAmount();
    const int held = HeldInput();
    // This is the same condition that shows the panel in UpdateMultiResourceUIPanel(). Keep both
    // alike, or the panel would offer a trade that is refused here.
    if (!CanTrade() || held / 2 < batch) return;
    const int batches = held / batch;
    Pay(batches, batches);
}

// The deduction comes before every other effect, so a failed one leaves the queue, the panels and
// the tutorial untouched. Callers must have checked CanTrade() and worked out the batches from
// what is held, since the price is not checked for overflow here.
void ResourceFactory::Pay(int batches, int units) {
    Inventory* inv = inventory.Get();
    const Resource* input = requiredResource.GetResource();
    // held / batch * batch never exceeds what is held, so the price fits an int.
    const int price = batches * requiredResource.GetAmount();
    if (!inv || !inv->Deduct(input, price)) return;
    // One chunk is thrown for each unit paid, so 2 batches of 10 throw 20. Without a collector the
    // throw is skipped and the payment still counts.
    if (VacuumCollector* vacuum = vacuumCollector.Get())
        for (int i = 0; i < price; ++i) vacuum->SpitChunk(input, resourceChunksTarget.Get());
    // The deduction has just lowered the held amount, so both displays would be out of date
    // without this.
    UpdateRequirementsTextColors();
    UpdateMultiResourceUIPanel();
    // A negative unit count is taken as zero, so a payment cannot shrink the queue.
    curAmountToSpawn += std::max(units, 0);
    ShowCounter();
    if (engine::UIElement* e = spawningProgressUIE.Get(); e && !e->IsVisible()) e->Show();
    // A run in progress reads curAmountToSpawn again after each unit and so picks up the new units
    // itself. Starting a second routine would empty the same queue twice as fast.
    if (!spawning) {
        StopRoutine(spawningRoutine);
        spawningRoutine = StartRoutine(SpawningResources());
    }
    CompleteTutorial();
}

void ResourceFactory::ShowCounter() {
    if (engine::UIText* text = curSpawnAmountText.Get()) text->SetText(std::to_string(curAmountToSpawn));
}

engine::Routine ResourceFactory::SpawningResources() {
    spawning = true;
    if (engine::ParticleSystem* vfx = spawningVFX.Get()) vfx->Play();
    while (curAmountToSpawn > 0) {
        // Each unit is timed from its own start, so time by which the last frame overran is not
        // carried over to the next unit.
        const double start = engine::Time::Now();
        if (spawnDuration > 0.0f) {
            while (engine::Time::Now() < start + spawnDuration) {
                // The fill is the elapsed share of the duration: 0.5 s into a 2 s unit gives 0.25.
                // The clamp covers a clock that has moved on since the loop test.
                const float t = static_cast<float>((engine::Time::Now() - start) / spawnDuration);
                if (engine::UIImage* bar = progressBarIMG.Get()) bar->SetFillAmount(std::clamp(t, 0.0f, 1.0f));
                co_await engine::NextFrame();
            }
        } else {
            // No production time still gives one unit per frame, not the whole queue at once.
            co_await engine::NextFrame();
        }
        // The loop ends on the first frame past the duration, so the last fill it set may fall
        // short of 1.
        if (engine::UIImage* bar = progressBarIMG.Get()) bar->SetFillAmount(1.0f);
        // This call also takes the unit off the queue, which is what brings the surrounding loop
        // to its end.
        SpawnResource();
        ShowCounter();
    }
    if (engine::ParticleSystem* vfx = spawningVFX.Get()) vfx->Stop();
    if (engine::UIElement* e = spawningProgressUIE.Get()) e->Hide();
    // Nothing waits between the last queue test and this line, so a payment in a later frame finds
    // the flag cleared and starts a new run.
    spawning = false;
    spawningRoutine.Reset();
}

// Hands out one unit by either route. It can be called directly too: with an empty queue it still
// gives a unit, and the guard keeps the count from going below zero.
void ResourceFactory::SpawnResource() {
    if (curAmountToSpawn > 0) --curAmountToSpawn;
    if (SFXManager* sfx = sfxManager.Get()) sfx->PlayClip(spawnSFX);
    const Resource* output = OutputKind();
    engine::SceneObject* place = resourceSpawnPosition.Get();
    // Without a designer-set output point, the unit or its popup appears at the factory itself.
    const engine::vec3 where = place ? place->transform.Position() : transform.Position();
    if (autoAddToInventory) {
        if (Inventory* inv = inventory.Get(); inv && output) inv->Add(output, 1);
        // The unit is already in the inventory by now, so a missing registry or popup costs only
        // the display.
        ResourcesPool* registry = ResourcesPool::Instance.Get();
        engine::SceneObject* popup = registry ? registry->GetResourceUIEPool()->GetOne() : nullptr;
        if (!popup) return;
        popup->transform.SetPosition(where);
        if (ResourceUIE* uie = popup->GetComponent<ResourceUIE>())
            uie->ShowAcquiredResource(1, output ? output->ResourceIcon() : std::string());
        return;
    }
    Pool* pool = resourcesPool.Get();
    engine::SceneObject* obj = pool ? pool->GetOne() : nullptr;
    if (!obj) return;
    if (SpawnableResource* spawnable = obj->GetComponent<SpawnableResource>()) spawnable->Respawn();
    // The position is set after Respawn(), so the object ends up at the output point whatever
    // Respawn() did to its transform.
    obj->transform.SetPosition(where);
}

void ResourceFactory::CheckTutorial() {
    // Another factory of this level may have finished it since this one started.
    if (!tutorialComplete) tutorialComplete = engine::Store::GetInt(SaveKeys::FactoryTutorial, 0) > 0;
    if (tutorialComplete || !tutorialUIE || !CanTrade()) return;
    // The tutorial opens only when a batch can be paid right away. Input is switched off below and
    // comes back through CompleteTutorial(), which Pay() calls, so a player unable to pay would be
    // stuck.
    if (HeldInput() < requiredResource.GetAmount()) return;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    if (engine::UIElement* e = tutorialUIE.Get()) e->Show();
}

// Pay() calls this after each successful payment, and the first test makes the later calls do
// nothing. A factory that missed another one's completion merely stores the same 1 again.
void ResourceFactory::CompleteTutorial() {
    if (tutorialComplete) return;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(true);
    tutorialComplete = true;
    if (engine::UIElement* e = tutorialUIE.Get()) e->Hide();
    engine::Store::SetInt(SaveKeys::FactoryTutorial, 1);
}

}  // namespace game
