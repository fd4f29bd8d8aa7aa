#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "game/common/ostrig_utilities.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/resources/resource_element.h"
#include "game/vacuum/vacuum_collector.h"

namespace game {

// How consumers and requirements quests take resources: the rising rate, the units per step,
// the stored amounts text and its debounced save, the requirement rows and the panel. Both
// owners keep the same field names, so the routines here work on either (an owner declares
// `friend class ConsumptionMechanics` and provides AmountsKey(), SaveResourceElements(),
// GetConsumerProgress(), StartConsuming(), PlayerGotEnoughResources() and OnConsumtionComplete()).
class ConsumptionMechanics {
public:
    ConsumptionMechanics() = delete;

    static constexpr float saveDelay = 0.1f;  // seconds after the last step

    // The wait after a step taken `elapsed` seconds into a run: from minRate to maxRate over
    // rampLength, then maxRate exactly.
    static float RateAt(double elapsed, float rampLength, float minRate, float maxRate);
    // Units of one requirement taken in a step; the player holds `held` (at least 1) and
    // `missing` (at least 1) are still to come.
    static int StepSize(float rate, float maxRate, int held, int maxCount, int missing);

    enum class Parsed { Empty, Amounts, WrongCount, NotWholeNumbers };
    // Reads "0,15,3": whole decimal numbers joined by ",", exactly `expectedCount` of them.
    static Parsed ParseAmounts(std::string_view text, size_t expectedCount, std::vector<int>& out);
    static std::string FormatAmounts(const std::vector<ResourceElement>& amounts);
    static std::string RowText(int delivered, int required);
    // Delivered over required, summed, in [0, 1]; with nothing to deliver, 1 once complete.
    static float Progress(const std::vector<ResourceElement>& delivered,
                          const std::vector<ResourceElement>& required, bool fullyConsumed);

    // Rebuilds the delivered amounts from the stored text under the owner's key; a text that
    // does not fit is replaced by zeros (written at once, with one warning). Also reports rows
    // missing for requirements and requirements that sum to nothing. True when complete.
    template <class Owner>
    static bool LoadAmounts(Owner& o, const std::string& label);
    // Debounced save; writes at once when the owner's object is inactive (no routine can run).
    template <class Owner>
    static void ScheduleSave(Owner& o);
    template <class Owner>
    static void WriteAmountsNow(Owner& o);
    template <class Owner>
    static void CancelPendingSave(Owner& o);

    template <class Owner>
    static void InitializeRows(Owner& o);
    template <class Owner>
    static void RefreshRows(Owner& o);

    template <class Owner>
    static void StartConsuming(Owner& o);
    template <class Owner>
    static void StopConsuming(Owner& o);
    template <class Owner>
    static bool PlayerGotEnoughResources(const Owner& o);

    template <class Owner>
    static void HandleEnter(Owner& o);
    template <class Owner>
    static void HandleStay(Owner& o);
    template <class Owner>
    static void HandleExit(Owner& o);
    template <class Owner>
    static void HandlePanelEnter(Owner& o);
    template <class Owner>
    static void HandlePanelExit(Owner& o);
    // Deactivation ends routines: a pending save is written now and the run counts as over.
    template <class Owner>
    static void HandleDisable(Owner& o);

private:
    template <class Owner>
    static engine::Routine ConsumingResources(Owner& o);
    template <class Owner>
    static engine::Routine SavingResources(Owner& o);
    template <class Owner>
    static void TakeStep(Owner& o, bool& allMet, bool& tookAny);
    template <class Owner>
    static ResourceElementUI* Row(const Owner& o, size_t i);
};

template <class Owner>
bool ConsumptionMechanics::LoadAmounts(Owner& o, const std::string& label) {
    const std::vector<ResourceElement>& required = o.requiredResources;
    o.currentResources.clear();
    o.currentResources.reserve(required.size());

    size_t rows = 0;
    long long requiredSum = 0;
    for (size_t i = 0; i < required.size(); ++i) {
        if (Row(o, i)) ++rows;
        requiredSum += required[i].GetAmount() > 0 ? required[i].GetAmount() : 0;
    }
    if (rows < required.size())
        engine::Log::Warning(label + " has " + std::to_string(rows) + " requirement rows for " +
                             std::to_string(required.size()) +
                             " requirements; the requirements without a row are not shown.");
    if (!required.empty() && requiredSum == 0)
        engine::Log::Warning(label + " requires nothing; it completes as soon as it is entered.");

    const std::string text = engine::Store::GetString(o.AmountsKey());
    std::vector<int> parsed;
    const Parsed result = ParseAmounts(text, required.size(), parsed);
    if (result != Parsed::Amounts) {
        if (result != Parsed::Empty)
            engine::Log::Warning(label + " found the stored progress \"" + text + "\" under " +
                                 o.AmountsKey() + ", which is not " + std::to_string(required.size()) +
                                 " whole numbers; its deliveries start again from zero.");
        for (const ResourceElement& r : required) o.currentResources.emplace_back(r.GetResource(), 0);
        WriteAmountsNow(o);
        return false;
    }
    bool complete = true;
    bool negative = false;
    for (size_t i = 0; i < required.size(); ++i) {
        if (parsed[i] < required[i].GetAmount()) complete = false;
        if (parsed[i] < 0) negative = true;
        o.currentResources.emplace_back(required[i].GetResource(), parsed[i]);  // clamps at 0
    }
    if (negative)
        engine::Log::Warning(label + " found negative amounts in the stored progress \"" + text +
                             "\" under " + o.AmountsKey() + "; they count as 0.");
    return complete;
}

template <class Owner>
void ConsumptionMechanics::ScheduleSave(Owner& o) {
    o.StopRoutine(o.savingRoutine);
    if (!o.sceneObject.ActiveInHierarchy()) {
        WriteAmountsNow(o);
        return;
    }
    o.savePending = true;
    o.savingRoutine = o.StartRoutine(SavingResources(o));
}

template <class Owner>
void ConsumptionMechanics::WriteAmountsNow(Owner& o) {
    CancelPendingSave(o);
    if (o.AmountsKey().empty()) return;
    engine::Store::SetString(o.AmountsKey(), FormatAmounts(o.currentResources));
}

template <class Owner>
void ConsumptionMechanics::CancelPendingSave(Owner& o) {
    o.StopRoutine(o.savingRoutine);
    o.savePending = false;
}

template <class Owner>
engine::Routine ConsumptionMechanics::SavingResources(Owner& o) {
    co_await OstrigUtilities::GetWaitForSeconds(saveDelay);
    o.savePending = false;
    if (!o.AmountsKey().empty())
        engine::Store::SetString(o.AmountsKey(), FormatAmounts(o.currentResources));
    o.savingRoutine.Reset();
}

template <class Owner>
ResourceElementUI* ConsumptionMechanics::Row(const Owner& o, size_t i) {
    return i < o.requiredResourcesUI.size() ? o.requiredResourcesUI[i].Get() : nullptr;
}

template <class Owner>
void ConsumptionMechanics::InitializeRows(Owner& o) {
    const size_t n = std::min(o.requiredResources.size(), o.currentResources.size());
    for (size_t i = 0; i < n; ++i) {
        ResourceElementUI* row = Row(o, i);
        if (!row) continue;
        const ResourceElement& r = o.requiredResources[i];
        row->Initialize(r.GetResource() ? r.GetResource()->ResourceIcon() : std::string(),
                        RowText(o.currentResources[i].GetAmount(), r.GetAmount()));
    }
}

template <class Owner>
void ConsumptionMechanics::RefreshRows(Owner& o) {
    const size_t n = std::min(o.requiredResources.size(), o.currentResources.size());
    for (size_t i = 0; i < n; ++i)
        if (ResourceElementUI* row = Row(o, i))
            row->UpdateAmount(RowText(o.currentResources[i].GetAmount(), o.requiredResources[i].GetAmount()));
}

template <class Owner>
void ConsumptionMechanics::StartConsuming(Owner& o) {
    if (o.fullyConsumed) return;
    o.StopRoutine(o.consumingRoutine);
    o.isConsuming = false;
    o.consumingRoutine = o.StartRoutine(ConsumingResources(o));
}

template <class Owner>
void ConsumptionMechanics::StopConsuming(Owner& o) {
    o.StopRoutine(o.consumingRoutine);
    o.isConsuming = false;
}

template <class Owner>
bool ConsumptionMechanics::PlayerGotEnoughResources(const Owner& o) {
    const Inventory* inventory = o.inventory.Get();
    if (!inventory) return false;
    const size_t n = std::min(o.requiredResources.size(), o.currentResources.size());
    for (size_t i = 0; i < n; ++i) {
        const ResourceElement& r = o.requiredResources[i];
        if (o.currentResources[i].GetAmount() >= r.GetAmount() || !r.GetResource()) continue;
        if (inventory->GetResourceAmount(r.GetResource()) >= 1) return true;
    }
    return false;
}

template <class Owner>
void ConsumptionMechanics::TakeStep(Owner& o, bool& allMet, bool& tookAny) {
    allMet = true;
    tookAny = false;
    Inventory* inventory = o.inventory.Get();
    for (size_t i = 0; i < o.requiredResources.size(); ++i) {
        const ResourceElement& r = o.requiredResources[i];
        // Without loaded amounts (no stored key) a requirement can be neither met nor fed.
        if (i >= o.currentResources.size()) {
            allMet = false;
            continue;
        }
        ResourceElement& delivered = o.currentResources[i];
        if (delivered.GetAmount() >= r.GetAmount()) continue;
        allMet = false;
        if (!inventory || !r.GetResource()) continue;
        const int held = inventory->GetResourceAmount(r.GetResource());
        if (held < 1) continue;
        const int k = StepSize(o.curConsumptionRate, o.maxConsumeRate, held, o.maxConsumptionCount,
                               r.GetAmount() - delivered.GetAmount());
        inventory->Deduct(r.GetResource(), k);
        delivered.SetAmount(delivered.GetAmount() + k);
        if (VacuumCollector* vacuum = o.vacuumCollector.Get())
            vacuum->SpitChunk(r.GetResource(), o.resourceChunksTarget.Get());
        if (ResourceElementUI* row = Row(o, i))
            row->UpdateAmount(RowText(delivered.GetAmount(), r.GetAmount()));
        o.SaveResourceElements();
        tookAny = true;
    }
}

template <class Owner>
engine::Routine ConsumptionMechanics::ConsumingResources(Owner& o) {
    o.isConsuming = true;
    const double start = engine::Time::Now();
    const float rampLength = o.durationToReachMaxConsumptionRate;
    float rate = o.minConsumptionRate;
    bool allMet = false;
    bool tookAny = false;
    for (bool first = true;; first = false) {
        if (!first) {
            if (allMet) {
                o.fullyConsumed = true;
                // The amounts go into the store before the completion's flush, so a kill right
                // after it still reloads the taker as complete.
                WriteAmountsNow(o);
                o.OnConsumtionComplete();
                engine::Store::Flush();
            } else {
                o.fullyConsumed = false;
            }
            rate = RateAt(engine::Time::Now() - start, rampLength, o.minConsumptionRate, o.maxConsumeRate);
        }
        o.curConsumptionRate = rate;
        if (!first && (o.fullyConsumed || !tookAny)) {
            o.isConsuming = false;
            o.consumingRoutine.Reset();
            co_return;
        }
        TakeStep(o, allMet, tookAny);
        if (tookAny) o.OnConsuming.Invoke(o.GetConsumerProgress());
        // Ramp values are all different: waiting on them directly keeps the shared wait cache
        // from growing with every run.
        if (rate == o.maxConsumeRate || rate == o.minConsumptionRate)
            co_await OstrigUtilities::GetWaitForSeconds(rate);
        else
            co_await engine::Wait(rate);
    }
}

template <class Owner>
void ConsumptionMechanics::HandleEnter(Owner& o) {
    if (!o.fullyConsumed && !o.isConsuming) o.StartConsuming();
}

template <class Owner>
void ConsumptionMechanics::HandleStay(Owner& o) {
    if (!o.fullyConsumed && !o.isConsuming && o.PlayerGotEnoughResources()) o.StartConsuming();
}

template <class Owner>
void ConsumptionMechanics::HandleExit(Owner& o) {
    if (o.isConsuming) StopConsuming(o);
}

template <class Owner>
void ConsumptionMechanics::HandlePanelEnter(Owner& o) {
    if (o.alwaysOn || o.fullyConsumed) return;
    engine::UIElement* panel = o.requiredResourcesPanelUIE.Get();
    if (panel && !panel->IsVisible()) panel->Show();
}

template <class Owner>
void ConsumptionMechanics::HandlePanelExit(Owner& o) {
    if (o.alwaysOn) return;
    engine::UIElement* panel = o.requiredResourcesPanelUIE.Get();
    if (panel && panel->IsVisible()) panel->Hide();
}

template <class Owner>
void ConsumptionMechanics::HandleDisable(Owner& o) {
    if (o.savePending) WriteAmountsNow(o);
    StopConsuming(o);
}

}  // namespace game
