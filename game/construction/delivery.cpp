/*
 * Takes resources from the inventory in timed steps until the requirements are met, and keeps the
 * delivered amounts in the settings store as comma-joined text. LoadAmounts fills
 * currentResources, which pairs by index with the requirements; a volume handler then starts
 * ConsumingResources, which alternates TakeStep with a wait that moves from the minimum to the
 * maximum rate. Steps that take something save through ScheduleSave, so a quick burst shares one
 * write. isConsuming and fullyConsumed decide whether a handler may start a run.
 */
#include "game/construction/delivery.h"

#include <algorithm>
#include <charconv>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/store/settings_store.h"
#include "game/common/ostrig_utilities.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/vacuum/vacuum_collector.h"

namespace game {

// The rates are waits in seconds, so with the default settings the wait shrinks as the run goes
// on. From 0.1 to 0.01 over a ramp of 2 s, an elapsed time of 1 s gives 0.055.
float Delivery::RateAt(double elapsed, float rampLength, float minRate, float maxRate) {
    // The negated test also catches a ramp of 0 or NaN before the division. Returning maxRate
    // itself matters, because StepSize and the choice of wait in ConsumingResources compare
    // against it.
    if (!(elapsed < rampLength)) return maxRate;
    const float t = elapsed <= 0 ? 0.0f : static_cast<float>(elapsed / rampLength);
    return minRate + (maxRate - minRate) * t;
}

int Delivery::StepSize(float rate, float maxRate, int held, int maxCount, int missing) {
    // Bulk steps need the full rate and a player holding a whole batch. With maxCount 5 and 3
    // missing, holding 7 takes 3, while holding 4 takes 1. Either way the result exceeds neither
    // what is held nor what is missing.
    if (rate <= maxRate && held >= maxCount && maxCount >= 1) return std::min(maxCount, missing);
    return 1;
}

Delivery::Parsed Delivery::ParseAmounts(std::string_view text, size_t expectedCount, std::vector<int>& out) {
    out.clear();
    if (text.empty()) return Parsed::Empty;
    bool wholeNumbers = true;
    size_t begin = 0;
    for (;;) {
        // Without a further comma, find returns npos and min turns it into the end of the text,
        // which also ends the loop below.
        const size_t end = std::min(text.find(',', begin), text.size());
        const std::string_view piece = text.substr(begin, end - begin);
        int value = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character it can't use, so "12x" is caught by the pointer
        // check, an overflowing number by ec, and the empty last piece of "4," by piece.empty(). A
        // minus sign is accepted here; LoadAmounts deals with negatives.
        if (piece.empty() || ec != std::errc() || ptr != piece.data() + piece.size()) wholeNumbers = false;
        out.push_back(value);
        if (end == text.size()) break;
        begin = end + 1;
    }
    if (!wholeNumbers) {
        out.clear();
        return Parsed::NotWholeNumbers;
    }
    // Checked after the number format, so a text that fails both ways reports NotWholeNumbers. On
    // either failure the caller gets an empty vector.
    if (out.size() != expectedCount) {
        out.clear();
        return Parsed::WrongCount;
    }
    return Parsed::Amounts;
}

// An empty list gives an empty text, which ParseAmounts reads back as Empty rather than as zero
// amounts.
std::string Delivery::FormatAmounts(const std::vector<ResourceElement>& amounts) {
    std::string text;
    for (size_t i = 0; i < amounts.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(amounts[i].GetAmount());
    }
    return text;
}

std::string Delivery::RowText(int delivered, int required) {
    return std::to_string(delivered) + "/" + std::to_string(required);
}

// The kinds are pooled: 5 of 10 and 5 of 30 make 10 of 40, so 0.25. Summing in double keeps large
// amounts from overflowing an int, and the clamp holds any surplus at 1.
float Delivery::Progress(const std::vector<ResourceElement>& delivered,
                         const std::vector<ResourceElement>& required, bool fullyConsumed) {
    double deliveredSum = 0;
    double requiredSum = 0;
    for (const ResourceElement& e : delivered) deliveredSum += e.GetAmount();
    for (const ResourceElement& e : required) requiredSum += e.GetAmount();
    if (!(requiredSum > 0)) return fullyConsumed ? 1.0f : 0.0f;
    const float progress = OstrigUtilities::Remap(static_cast<float>(deliveredSum), 0.0f,
                                                  static_cast<float>(requiredSum), 0.0f, 1.0f);
    return std::clamp(progress, 0.0f, 1.0f);
}

float Delivery::Progress() const {
    return Progress(currentResources, settings.requiredResources, fullyConsumed);
}

std::string Delivery::Label() const {
    return std::string(component.TypeName()) + " on " + component.sceneObject.Path();
}

// Null stands both for an index past the row list and for an entry that refers to nothing, so
// callers need just one check.
ResourceElementUI* Delivery::Row(size_t i) const {
    return i < settings.requiredResourcesUI.size() ? settings.requiredResourcesUI[i].Get() : nullptr;
}

bool Delivery::LoadAmounts() {
    const std::vector<ResourceElement>& required = settings.requiredResources;
    const std::string label = Label();
    const std::string& key = owner.AmountsKey();
    currentResources.clear();
    currentResources.reserve(required.size());
    fullyConsumed = false;

    size_t rows = 0;
    long long requiredSum = 0;
    for (size_t i = 0; i < required.size(); ++i) {
        if (Row(i)) ++rows;
        // Negative requirements count as 0, so they can't cancel out a real one and set off the
        // warning below.
        requiredSum += required[i].GetAmount() > 0 ? required[i].GetAmount() : 0;
    }
    if (rows < required.size())
        engine::Log::Warning(label + " has " + std::to_string(rows) + " requirement rows for " +
                             std::to_string(required.size()) +
                             " requirements; the requirements without a row are not shown.");
    if (!required.empty() && requiredSum == 0)
        engine::Log::Warning(label + " requires nothing; it completes as soon as it is entered.");

    const std::string text = engine::Store::GetString(key);
    std::vector<int> parsed;
    const Parsed result = ParseAmounts(text, required.size(), parsed);
    if (result != Parsed::Amounts) {
        // Empty text is what a delivery point without stored progress has, so it gets zeros
        // without a warning.
        if (result != Parsed::Empty)
            engine::Log::Warning(label + " found the stored progress \"" + text + "\" under " + key +
                                 ", which is not " + std::to_string(required.size()) +
                                 " whole numbers; its deliveries start again from zero.");
        // One zero entry per requirement keeps the two lists paired by index, which TakeStep
        // relies on.
        for (const ResourceElement& r : required) currentResources.emplace_back(r.GetResource(), 0);
        WriteAmountsNow();
        return false;
    }
    bool complete = true;
    bool negative = false;
    for (size_t i = 0; i < required.size(); ++i) {
        // Each kind must be met by itself. For requirements 10 and 5, "10,7" is complete and
        // "12,4" is not, although both sum to more than 15.
        if (parsed[i] < required[i].GetAmount()) complete = false;
        if (parsed[i] < 0) negative = true;
        currentResources.emplace_back(required[i].GetResource(), parsed[i]);  // clamps at 0
    }
    if (negative)
        engine::Log::Warning(label + " found negative amounts in the stored progress \"" + text + "\" under " +
                             key + "; they count as 0.");
    fullyConsumed = complete;
    return complete;
}

// With 7 delivered of 5 required, keepSurplus leaves 7 and otherwise the amount drops to 5. It
// changes only the amounts in memory; saving, the rows and fullyConsumed are left to the caller.
void Delivery::FillToRequirements(bool keepSurplus) {
    const std::vector<ResourceElement>& required = settings.requiredResources;
    for (size_t i = 0; i < currentResources.size() && i < required.size(); ++i) {
        const int amount = required[i].GetAmount();
        currentResources[i].SetAmount(keepSurplus ? std::max(currentResources[i].GetAmount(), amount) : amount);
    }
}

// Nothing is stored here, so a caller that wants the zeros to last must save afterwards.
void Delivery::Reset() {
    for (ResourceElement& delivered : currentResources) delivered.SetAmount(0);
    fullyConsumed = false;
    ShowOpen();
}

void Delivery::Reprice(const std::vector<ResourceElement>& required) {
    // A run reads both lists by index between its waits, so it has to end before they are
    // exchanged.
    StopPendingWork();
    std::vector<ResourceElement> carried;
    carried.reserve(required.size());
    for (const ResourceElement& r : required) {
        int held = 0;
        for (ResourceElement& delivered : currentResources)
            if (delivered.GetResource() == r.GetResource() && delivered.GetAmount() > 0) {
                // Units taken are subtracted from the old entry, so a kind listed twice doesn't
                // count them twice: 8 delivered against new entries of 5 and 6 become 5 and 3.
                const int take = std::min(delivered.GetAmount(), r.GetAmount() - held);
                held += take;
                delivered.SetAmount(delivered.GetAmount() - take);
            }
        carried.emplace_back(r.GetResource(), held);
    }
    // Both lists must be in place before the next two calls, which store currentResources and
    // build the row texts from the pair.
    settings.requiredResources = required;
    currentResources = std::move(carried);
    WriteAmountsNow();
    InitializeRows();
}

void Delivery::ShowOpen() {
    InitializeRows();
    if (settings.alwaysOn)
        if (engine::UIElement* panel = settings.requiredResourcesPanelUIE.Get()) panel->ShowImmediately();
}

void Delivery::InitializeRows() {
    const std::vector<ResourceElement>& required = settings.requiredResources;
    // The shorter list sets the bound, because currentResources stays empty until LoadAmounts has
    // run.
    const size_t n = std::min(required.size(), currentResources.size());
    for (size_t i = 0; i < n; ++i) {
        ResourceElementUI* row = Row(i);
        if (!row) continue;
        const ResourceElement& r = required[i];
        row->Initialize(r.GetResource() ? r.GetResource()->ResourceIcon() : std::string(),
                        RowText(currentResources[i].GetAmount(), r.GetAmount()));
    }
}

// Changes only the texts; InitializeRows is the one that also sets the icons.
void Delivery::RefreshRows() {
    const std::vector<ResourceElement>& required = settings.requiredResources;
    const size_t n = std::min(required.size(), currentResources.size());
    for (size_t i = 0; i < n; ++i)
        if (ResourceElementUI* row = Row(i))
            row->UpdateAmount(RowText(currentResources[i].GetAmount(), required[i].GetAmount()));
}

void Delivery::HidePanel() {
    engine::UIElement* panel = settings.requiredResourcesPanelUIE.Get();
    if (panel && panel->IsVisible()) panel->Hide();
}

void Delivery::ScheduleSave() {
    // Stopping the earlier routine restarts the delay. Steps 0.01 s apart keep pushing the 0.1 s
    // wait ahead, and one write follows the last of them.
    component.StopRoutine(savingRoutine);
    if (!component.sceneObject.ActiveInHierarchy()) {
        WriteAmountsNow();
        return;
    }
    // Disable looks at this flag to write amounts whose delay has not run out yet.
    savePending = true;
    savingRoutine = component.StartRoutine(SavingResources());
}

void Delivery::WriteAmountsNow() {
    // The current amounts are about to be written, so a delayed save of them would be redundant.
    CancelPendingSave();
    const std::string& key = owner.AmountsKey();
    if (key.empty()) return;
    engine::Store::SetString(key, FormatAmounts(currentResources));
}

void Delivery::CancelPendingSave() {
    component.StopRoutine(savingRoutine);
    savePending = false;
}

void Delivery::StopPendingWork() {
    CancelPendingSave();
    StopConsuming();
}

engine::Routine Delivery::SavingResources() {
    co_await OstrigUtilities::GetWaitForSeconds(saveDelay);
    savePending = false;
    // Writes directly, because WriteAmountsNow would stop savingRoutine, the very routine running
    // here.
    if (const std::string& key = owner.AmountsKey(); !key.empty())
        engine::Store::SetString(key, FormatAmounts(currentResources));
    savingRoutine.Reset();
}

void Delivery::Start(bool listed, std::string_view manager) {
    if (!listed)
        engine::Log::Warning(Label() + " is not listed in the " + std::string(manager) + "; it takes no deliveries.");
    vacuumCollector = VacuumCollector::Instance;
    inventory = Inventory::Instance;
    // Until a run sets its own rate, the slowest step applies.
    curConsumptionRate = settings.minConsumptionRate;
    settings.OnConsuming.Invoke(Progress());
}

void Delivery::StartConsuming() {
    if (fullyConsumed) return;
    component.StopRoutine(consumingRoutine);
    isConsuming = false;
    consumingRoutine = component.StartRoutine(ConsumingResources());
}

// Leaves a pending save alone, so units already taken from the inventory still reach the store.
void Delivery::StopConsuming() {
    component.StopRoutine(consumingRoutine);
    isConsuming = false;
}

// True as soon as the player holds a single unit of any kind still short, not the whole remainder.
bool Delivery::PlayerGotEnoughResources() const {
    const Inventory* held = inventory.Get();
    if (!held) return false;
    const std::vector<ResourceElement>& required = settings.requiredResources;
    const size_t n = std::min(required.size(), currentResources.size());
    for (size_t i = 0; i < n; ++i) {
        const ResourceElement& r = required[i];
        if (currentResources[i].GetAmount() >= r.GetAmount() || !r.GetResource()) continue;
        if (held->GetResourceAmount(r.GetResource()) >= 1) return true;
    }
    return false;
}

// allMet describes the amounts before this step. The step that delivers the last unit still
// reports false; the next one finds nothing missing and reports true with tookAny false.
void Delivery::TakeStep(bool& allMet, bool& tookAny) {
    allMet = true;
    tookAny = false;
    Inventory* held = inventory.Get();
    const std::vector<ResourceElement>& required = settings.requiredResources;
    for (size_t i = 0; i < required.size(); ++i) {
        const ResourceElement& r = required[i];
        // Without loaded amounts (no stored key) a requirement can be neither met nor fed.
        if (i >= currentResources.size()) {
            allMet = false;
            continue;
        }
        ResourceElement& delivered = currentResources[i];
        if (delivered.GetAmount() >= r.GetAmount()) continue;
        allMet = false;
        if (!held || !r.GetResource()) continue;
        // Read afresh for each requirement, so two entries of the same kind see what the earlier
        // one has left.
        const int have = held->GetResourceAmount(r.GetResource());
        if (have < 1) continue;
        const int k = StepSize(curConsumptionRate, settings.maxConsumeRate, have, settings.maxConsumptionCount,
                               r.GetAmount() - delivered.GetAmount());
        held->Deduct(r.GetResource(), k);
        delivered.SetAmount(delivered.GetAmount() + k);
        if (VacuumCollector* vacuum = vacuumCollector.Get())
            vacuum->SpitChunk(r.GetResource(), settings.resourceChunksTarget.Get());
        if (ResourceElementUI* row = Row(i)) row->UpdateAmount(RowText(delivered.GetAmount(), r.GetAmount()));
        ScheduleSave();
        tookAny = true;
    }
}

engine::Routine Delivery::ConsumingResources() {
    isConsuming = true;
    const double start = engine::Time::Now();
    const float rampLength = settings.durationToReachMaxConsumptionRate;
    float rate = settings.minConsumptionRate;
    bool allMet = false;
    bool tookAny = false;
    for (bool first = true;; first = false) {
        // The first pass has no step to judge yet. Later passes judge the step taken before the
        // wait, so completion comes one wait after the step that finds everything met.
        if (!first) {
            if (allMet) {
                // Set before the owner is told, so its completion handlers already see the point
                // as complete.
                fullyConsumed = true;
                // The amounts go into the store before the completion's flush, so a kill right
                // after it still reloads the delivery point as complete.
                WriteAmountsNow();
                owner.OnConsumtionComplete();
                engine::Store::Flush();
            } else {
                fullyConsumed = false;
            }
            rate = RateAt(engine::Time::Now() - start, rampLength, settings.minConsumptionRate,
                          settings.maxConsumeRate);
        }
        curConsumptionRate = rate;
        // A run also ends when a step took nothing, as when the player runs out. Clearing
        // isConsuming lets HandleStay start a new one.
        if (!first && (fullyConsumed || !tookAny)) {
            isConsuming = false;
            consumingRoutine.Reset();
            co_return;
        }
        TakeStep(allMet, tookAny);
        if (tookAny) settings.OnConsuming.Invoke(Progress());
        // Ramp values are all different: waiting on them directly keeps the shared wait cache
        // from growing with every run.
        if (rate == settings.maxConsumeRate || rate == settings.minConsumptionRate)
            co_await OstrigUtilities::GetWaitForSeconds(rate);
        else
            co_await engine::Wait(rate);
    }
}

// Doesn't ask what the player holds, so a point whose amounts are all met but not yet marked
// complete can finish on entry.
void Delivery::HandleEnter() {
    if (!fullyConsumed && !isConsuming) StartConsuming();
}

void Delivery::HandleStay() {
    // The inventory check keeps a player with nothing to give from starting one empty run after
    // another.
    if (!fullyConsumed && !isConsuming && PlayerGotEnoughResources()) StartConsuming();
}

void Delivery::HandleExit() {
    if (isConsuming) StopConsuming();
}

void Delivery::HandlePanelEnter() {
    if (settings.alwaysOn || fullyConsumed) return;
    engine::UIElement* panel = settings.requiredResourcesPanelUIE.Get();
    if (panel && !panel->IsVisible()) panel->Show();
}

void Delivery::HandlePanelExit() {
    // Unlike on entry, fullyConsumed isn't tested, so a panel opened before completion can still
    // close.
    if (settings.alwaysOn) return;
    engine::UIElement* panel = settings.requiredResourcesPanelUIE.Get();
    if (panel && panel->IsVisible()) panel->Hide();
}

}  // namespace game
