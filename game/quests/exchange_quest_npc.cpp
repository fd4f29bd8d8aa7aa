/*
 * Trades listed inventory amounts for a reward in two steps that share questState: Exchange or
 * CompleteExchange moves it from 0 to 1, and HandOverReward pays and calls CompleteQuest, which
 * sets 2. OnStart fetches the shared inventory, vacuum and sound objects, checks both resource
 * lists and shows the scene for the loaded state, so InitializeQuest must have run before it.
 * While the quest is open, the trigger handlers swap the reward marker and the panel, and
 * inventory changes recolour the open panel. Each step writes the changed amounts with
 * StoreAmounts first, because the flush in SetState then carries amounts and state together.
 */
#include "game/quests/exchange_quest_npc.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/audio/sfx_manager.h"
#include "game/common/save_keys.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/resources/resource.h"
#include "game/vacuum/vacuum_collector.h"

namespace game {
namespace {

constexpr int kMostRewardChunks = 10;  // a picture of the reward, not a count of it

// Every kind once, with the sum of the amounts listed for it.
std::vector<std::pair<const Resource*, long long>> Totals(
    const std::vector<ResourceElement>& list) {
    // Wood 3, stone 2, wood 4 gives wood 7, stone 2, in order of first appearance. The sums are
    // long long because several int amounts together can exceed an int.
    std::vector<std::pair<const Resource*, long long>> totals;
    for (const ResourceElement& e : list) {
        // Kinds are matched by pointer, so two entries merge only when they refer to the same
        // Resource object.
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const auto& t) { return t.first == e.GetResource(); });
        if (it == totals.end())
            totals.emplace_back(e.GetResource(), e.GetAmount());
        else
            it->second += e.GetAmount();
    }
    return totals;
}

void Show(const engine::Ref<engine::UIElement>& element, bool show, bool instant = false) {
    engine::UIElement* e = element.Get();
    if (!e) return;
    if (show && !e->IsVisible())
        e->Show(instant);
    else if (!show && e->IsVisible())
        e->Hide(instant);
}

}  // namespace

void ExchangeQuestNPC::Describe(engine::TypeBuilder<ExchangeQuestNPC>& type) {
    type.Base<Quest>();
    type.Field("requiredResources", &ExchangeQuestNPC::requiredResources)
        .Field("resourceChunksTarget", &ExchangeQuestNPC::resourceChunksTarget)
        .Field("exchangePanelTrigger", &ExchangeQuestNPC::exchangePanelTrigger)
        .Field("requiredResourcesUI", &ExchangeQuestNPC::requiredResourcesUI)
        .Field("exchangePanelUIE", &ExchangeQuestNPC::exchangePanelUIE)
        .Field("rewardUIE", &ExchangeQuestNPC::rewardUIE)
        .Field("enoughResourcesColor", &ExchangeQuestNPC::enoughResourcesColor)
        .Field("notEnoughResourcesColor", &ExchangeQuestNPC::notEnoughResourcesColor)
        .Field("spawnSFX", &ExchangeQuestNPC::spawnSFX)
        .Field("rewardResources", &ExchangeQuestNPC::rewardResources)
        .Field("rewardChunksOrigin", &ExchangeQuestNPC::rewardChunksOrigin)
        .Event("OnExchangeComplete", &ExchangeQuestNPC::OnExchangeComplete)
        .Event("OnSceneStartExchangeComplete", &ExchangeQuestNPC::OnSceneStartExchangeComplete)
        .Event("OnSceneStartQuestComplete", &ExchangeQuestNPC::OnSceneStartQuestComplete)
        .Event("OnQuestReset", &ExchangeQuestNPC::OnQuestReset)
        .Method("Exchange", &ExchangeQuestNPC::Exchange)
        .Method("CompleteExchange", &ExchangeQuestNPC::CompleteExchange)
        .Method("ResetQuest", &ExchangeQuestNPC::ResetQuest)
        .Method("UpdateRequirementsTextColors", &ExchangeQuestNPC::UpdateRequirementsTextColors)
        .Method("HandOverReward", &ExchangeQuestNPC::HandOverReward);
}

void ExchangeQuestNPC::OnEnable() {
    if (CustomTrigger* t = exchangePanelTrigger.Get()) {
        t->OnEnter.AddListener(this, &ExchangeQuestNPC::OnPanelTriggerEnter);
        t->OnExit.AddListener(this, &ExchangeQuestNPC::OnPanelTriggerExit);
    }
}

// Removes the same object and method pairs that OnEnable added; a pair left behind would keep a
// disabled trader reacting to its trigger.
void ExchangeQuestNPC::OnDisable() {
    if (CustomTrigger* t = exchangePanelTrigger.Get()) {
        t->OnEnter.RemoveListener(this, &ExchangeQuestNPC::OnPanelTriggerEnter);
        t->OnExit.RemoveListener(this, &ExchangeQuestNPC::OnPanelTriggerExit);
    }
}

void ExchangeQuestNPC::OnStart() {
    vacuumCollector = VacuumCollector::Instance;
    inventory = Inventory::Instance;
    sfxManager = SFXManager::Instance;
    // An amount of 0 is allowed and costs nothing. One bad entry in either list blocks both the
    // exchange and the reward, and valid is not set back to true later.
    for (const ResourceElement& e : requiredResources)
        if (!e.GetResource() || e.GetAmount() < 0) valid = false;
    for (const ResourceElement& e : rewardResources)
        if (!e.GetResource() || e.GetAmount() < 0) valid = false;
    if (!valid)
        engine::Log::Error(
            "ExchangeQuestNPC on " + sceneObject.Path() +
            " lists a resource without a kind or with a negative amount; it trades nothing.");
    if (saveQuestId.empty())
        engine::Log::Warning("ExchangeQuestNPC on " + sceneObject.Path() +
                             " is not listed in the QuestsManager; it trades nothing.");
    // Added whatever the state is, since ResetQuest can reopen a finished quest;
    // OnInventoryChanged checks the state itself.
    if (Inventory* inv = inventory.Get())
        inv->OnResourceAmountChange.AddListener(this, &ExchangeQuestNPC::OnInventoryChanged);
    started = true;

    // State 1 means the price was paid in an earlier run but the reward is still due, so
    // HandOverReward can still be called.
    if (questState == 1) {
        OnSceneStartExchangeComplete.Invoke();
    } else if (questState >= 2) {
        OnSceneLoadQuestComplete.Invoke();
        OnSceneStartQuestComplete.Invoke();
    } else {
        Show(rewardUIE, true, true);
        InitializeRows();
    }
}

void ExchangeQuestNPC::InitializeRows() {
    for (size_t i = 0; i < requiredResourcesUI.size(); ++i) {
        ResourceElementUI* row = requiredResourcesUI[i].Get();
        if (!row) continue;
        // With 2 requirements and 4 rows, rows 2 and 3 are switched off. A requirement beyond the
        // last row is still charged but not shown.
        if (i >= requiredResources.size()) {
            row->sceneObject.SetActive(false);
            continue;
        }
        const ResourceElement& e = requiredResources[i];
        // A requirement without a kind gets an empty icon name, since rows are filled even when
        // the lists failed the check in OnStart.
        row->Initialize(e.GetResource() ? e.GetResource()->ResourceIcon() : std::string(),
                        std::to_string(e.GetAmount()));
    }
}

// False until OnStart has fetched the inventory. An empty requirement list is covered by any
// inventory, so such a trade is free.
bool ExchangeQuestNPC::CanExchange() const {
    const Inventory* inv = inventory.Get();
    if (!inv || !valid) return false;
    // Compares sums and not single entries: with wood listed as 3 and 4, an inventory of 5 covers
    // each entry but not the 7 needed.
    for (const auto& [kind, total] : Totals(requiredResources))
        if (total > 0 && inv->GetResourceAmount(kind) < total) return false;
    return true;
}

void ExchangeQuestNPC::Exchange() {
    // Without a save id the trade is refused, because the payment would be stored with no state to
    // show that it was made.
    if (questState > 0 || saveQuestId.empty() || !CanExchange()) return;
    Inventory* inv = inventory.Get();
    // Covered as a whole above, so each step succeeds; should one still fail, what was taken goes
    // back and the trade does not happen.
    std::vector<std::pair<const Resource*, int>> taken;
    for (const ResourceElement& e : requiredResources) {
        // Zero entries are passed over, so they neither reach Deduct nor appear in the list of
        // what was taken.
        if (e.GetAmount() == 0) continue;
        if (!inv->Deduct(e.GetResource(), e.GetAmount())) {
            // If wood 3 was taken and stone 2 then fails, the 3 wood are added back; the state
            // stays 0 and no event fires.
            for (const auto& [kind, amount] : taken) inv->Add(kind, amount);
            StoreAmounts(requiredResources);
            return;
        }
        taken.emplace_back(e.GetResource(), e.GetAmount());
    }
    // One chunk per unit paid: 5 wood sends 5 chunks. This is display only, so a missing vacuum
    // does not stop the trade.
    if (VacuumCollector* vacuum = vacuumCollector.Get())
        for (const auto& [kind, amount] : taken)
            for (int i = 0; i < amount; ++i) vacuum->SpitChunk(kind, resourceChunksTarget.Get());
    StoreAmounts(requiredResources);
    Show(exchangePanelUIE, false);
    if (SFXManager* sfx = sfxManager.Get()) sfx->PlayClip(spawnSFX);
    // Comes before the event so that a listener calling HandOverReward already finds state 1,
    // which that method requires.
    SetState(1);
    OnExchangeComplete.Invoke();
}

// Skips the save id and inventory checks of Exchange, so it also works for a quest without an id,
// whose state then lives in memory only.
void ExchangeQuestNPC::CompleteExchange() {
    if (questState > 0) return;
    Show(exchangePanelUIE, false);
    SetState(1);
    OnExchangeComplete.Invoke();
}

void ExchangeQuestNPC::HandOverReward() {
    // Only state 1 pays, so a call before the exchange or after completion gives nothing.
    if (questState != 1 || !valid) return;
    Inventory* inv = inventory.Get();
    if (!inv) {
        engine::Log::Error("ExchangeQuestNPC on " + sceneObject.Path() +
                           " found no inventory to hand its reward to.");
        // The state stays 1, so the reward is still due and the call can be repeated.
        return;
    }
    engine::SceneObject* origin = rewardChunksOrigin.Get();
    for (const ResourceElement& e : rewardResources) {
        if (e.GetAmount() <= 0) continue;
        inv->Add(e.GetResource(), e.GetAmount());
        PoolLink chunks;
        chunks.Resolve(e.GetResource());
        // The inventory has already received the full amount; only the picture is capped. A reward
        // of 25 adds 25 but throws 10 chunks, a reward of 4 throws 4.
        ThrowChunks(chunks.Get(), e.GetResource(), std::min(e.GetAmount(), kMostRewardChunks),
                    origin ? *origin : sceneObject, 0.3f, 0.004f, throwScratch);
    }
    // The completion's flush carries the new amounts: the reward is had exactly once.
    StoreAmounts(rewardResources);
    CompleteQuest();
}

// Accepts state 0 as well as 1 and gives no reward itself; the reward comes from HandOverReward.
void ExchangeQuestNPC::CompleteQuest() {
    if (questState > 1) return;
    Show(exchangePanelUIE, false);
    Show(rewardUIE, false);
    OnQuestComplete.Invoke();
    SetState(2);
    OnQuestComplete.Invoke();
}

// Reopens the quest without returning what was paid or taking back a reward.
void ExchangeQuestNPC::ResetQuest() {
    SetState(0);
    // Before OnStart the display is left alone: OnStart will find state 0 and set up the rows and
    // the marker itself.
    if (started) {
        InitializeRows();
        Show(rewardUIE, true, true);
    }
    OnQuestReset.Invoke();
}

// Without an id the state changes only in memory, yet the flush still runs and carries amounts
// written just before.
void ExchangeQuestNPC::SetState(int state) {
    questState = state;
    if (!saveQuestId.empty()) engine::Store::SetInt(saveQuestId, state);
    engine::Store::Flush();
}

void ExchangeQuestNPC::StoreAmounts(const std::vector<ResourceElement>& kinds) const {
    const Inventory* inv = inventory.Get();
    if (!inv) return;
    // Stores what the inventory holds now, not the listed amount, so a kind listed twice just
    // writes the same value again.
    for (const ResourceElement& e : kinds)
        if (const Resource* kind = e.GetResource())
            engine::Store::SetInt(SaveKeys::ResourceKey(kind->Id()), inv->GetResourceAmount(kind));
}

// A missing panel counts as closed.
bool ExchangeQuestNPC::PanelOpen() const {
    const engine::UIElement* panel = exchangePanelUIE.Get();
    return panel && panel->IsVisible();
}

void ExchangeQuestNPC::UpdateRequirementsTextColors() {
    const Inventory* inv = inventory.Get();
    for (size_t i = 0; i < requiredResourcesUI.size() && i < requiredResources.size(); ++i) {
        ResourceElementUI* row = requiredResourcesUI[i].Get();
        if (!row) continue;
        const ResourceElement& e = requiredResources[i];
        const bool enough =
            inv && e.GetResource() && inv->GetResourceAmount(e.GetResource()) >= e.GetAmount();
        row->SetTextColor(enough ? enoughResourcesColor : notEnoughResourcesColor);
    }
}

// Changes made while the panel is closed are ignored; OnPanelTriggerEnter recolours the rows when
// it opens.
void ExchangeQuestNPC::OnInventoryChanged(const Resource*, int) {
    if (questState <= 0 && PanelOpen()) UpdateRequirementsTextColors();
}

void ExchangeQuestNPC::OnPanelTriggerEnter(engine::Collider*) {
    if (questState > 0) return;
    Show(rewardUIE, false);
    Show(exchangePanelUIE, true);
    UpdateRequirementsTextColors();
}

void ExchangeQuestNPC::OnPanelTriggerExit(engine::Collider*) {
    if (questState > 0) return;
    Show(rewardUIE, true);
    Show(exchangePanelUIE, false);
}

}  // namespace game
