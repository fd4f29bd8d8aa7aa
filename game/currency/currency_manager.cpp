/*
 * Keeps amounts by currency id and plays the animation that shows a gain. FindItem turns an id
 * into an entry of currencies, and StoredAmount reads its amount from the gold manager or the
 * settings store. Additions and deductions are written before the bar is touched, so an
 * interrupted animation loses nothing. RewardAnimating runs the show: it pops the units up, starts
 * CountingUp once, then sends off one FlyingUnit per unit, each of which sets off the text flash
 * and the icon pulse on landing. The per-frame routines look their objects up again after each
 * wait, because a level unload can take them away.
 */
#include "game/currency/currency_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_text.h"
#include "game/common/ostrig_utilities.h"
#include "game/common/save_keys.h"
#include "game/currency/currency.h"
#include "game/currency/currency_bar.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/inventory/resource_bar.h"

namespace game {
namespace {

engine::RectTransform* RectOf(engine::SceneObject* o) {
    return o ? o->GetComponent<engine::RectTransform>() : nullptr;
}

// Null when the bar or its label is missing; callers then leave the text out and carry on.
engine::UIText* TextOf(const CurrencyManager::CurrencyItem& item) {
    CurrencyBar* bar = item.currencyBar.Get();
    return bar ? bar->currencyText.Get() : nullptr;
}

engine::RectTransform* IconOf(const CurrencyManager::CurrencyItem& item) {
    CurrencyBar* bar = item.currencyBar.Get();
    return bar ? bar->currencyIcon.Get() : nullptr;
}

// The gold branches also ask for a living gold manager; without one, gold is read and written in
// the store like the other currencies.
bool IsGold(std::string_view id) {
    return id == SaveKeys::GoldKey();
}

}  // namespace

void CurrencyManager::CurrencyItem::Describe(engine::TypeBuilder<CurrencyItem>& type) {
    type.Field("currency", &CurrencyItem::currency)
        .Field("currencyBar", &CurrencyItem::currencyBar)
        .Field("unitTemplate", &CurrencyItem::unitTemplate)
        .Field("poolHolder", &CurrencyItem::poolHolder)
        .Field("additionColor", &CurrencyItem::additionColor)
        .Field("defaultColor", &CurrencyItem::defaultColor);
}

void CurrencyManager::Describe(engine::TypeBuilder<CurrencyManager>& type) {
    type.Field("currencies", &CurrencyManager::currencies)
        .Field("randomDelayRange", &CurrencyManager::randomDelayRange)
        .Field("maxUnitsToShow", &CurrencyManager::maxUnitsToShow)
        .Field("currencyAppearDuration", &CurrencyManager::currencyAppearDuration)
        .Field("currencyMovementDuration", &CurrencyManager::currencyMovementDuration)
        .Field("currencyAppearMotionType", &CurrencyManager::currencyAppearMotionType)
        .Field("currencyMovementMotionType", &CurrencyManager::currencyMovementMotionType)
        .Field("targetIconScale", &CurrencyManager::targetIconScale)
        .Field("scaleDuration", &CurrencyManager::scaleDuration)
        .Method("InitializeCurrenciesText", &CurrencyManager::InitializeCurrenciesText);
}

void CurrencyManager::OnCreate() {
    if (CurrencyManager* first = Instance.Get(); first && first != this) {
        GetWorld().Destroy(this);
        return;
    }
    Instance = this;
}

void CurrencyManager::OnDestroy() {
    // A duplicate that destroyed itself in OnCreate also ends up here and must not clear the first
    // manager's entry.
    if (Instance.Get() == this) Instance.Reset();
}

void CurrencyManager::OnStart() {
    // The dictionary comes first: InitializeCurrenciesText walks it and would find nothing to
    // show.
    BuildDictionary();
    InitializeCurrenciesText();
}

void CurrencyManager::BuildDictionary() {
    // Built once, so entries added to currencies after the first lookup are not found by id.
    if (built) return;
    built = true;
    currenciesDictionary.clear();
    for (size_t i = 0; i < currencies.size(); ++i) {
        const Currency* currency = currencies[i].currency;
        // Whatever gets into the dictionary therefore has a currency with an id, which
        // StoredAmount relies on when it dereferences the pointer.
        if (!currency || currency->GetID().empty()) {
            engine::Log::Error("CurrencyManager on " + sceneObject.Path() +
                               " lists a currency without an id at position " + std::to_string(i) +
                               "; it is left out.");
            continue;
        }
        // emplace leaves an existing entry alone: an id listed at positions 0 and 3 keeps 0.
        if (!currenciesDictionary.emplace(currency->GetID(), i).second)
            engine::Log::Error("CurrencyManager on " + sceneObject.Path() + " lists the currency " +
                               currency->GetID() + " twice; the first one counts.");
    }
}

CurrencyManager::CurrencyItem* CurrencyManager::FindItem(std::string_view currencyId) {
    // Designer events may call in before this manager's start has run.
    BuildDictionary();
    auto it = currenciesDictionary.find(currencyId);
    return it == currenciesDictionary.end() ? nullptr : &currencies[it->second];
}

const CurrencyManager::CurrencyItem* CurrencyManager::Find(std::string_view currencyId) const {
    // The cast is needed because the first lookup may build the dictionary; the amounts are not
    // touched by it.
    return const_cast<CurrencyManager*>(this)->FindItem(currencyId);
}

int CurrencyManager::StoredAmount(const CurrencyItem& item) const {
    const Currency& c = *item.currency;
    if (IsGold(c.GetID()))
        if (const VirtualCurrencyManager* gold = VirtualCurrencyManager::Instance.Get())
            return gold->GetCurrentGoldAmount();
    // The start amount is only a fallback for a missing key and is not written by reading it. A
    // stored -5 counts as 0.
    return std::max(engine::Store::GetInt(c.GetID(), c.GetStartAmount()), 0);
}

int CurrencyManager::GetAmount(const std::string& currencyId) const {
    const CurrencyItem* item = Find(currencyId);
    return item ? StoredAmount(*item) : 0;
}

void CurrencyManager::InitializeCurrenciesText() {
    for (const auto& [id, index] : currenciesDictionary)
        if (engine::UIText* text = TextOf(currencies[index]))
            text->SetText(std::to_string(StoredAmount(currencies[index])));
}

void CurrencyManager::AddCurrency(const std::string& currencyId, int amount, bool animated) {
    CurrencyItem* item = FindItem(currencyId);
    if (!item) {
        engine::Log::Error("currencyId not found, check id and that it's in the Currency list.");
        return;
    }
    if (amount < 0) {
        engine::Log::Error("CurrencyManager refused to add " + std::to_string(amount) + " " +
                           currencyId + ".");
        return;
    }
    const Currency& c = *item->currency;
    if (IsGold(currencyId) && VirtualCurrencyManager::Instance) {
        // The gold manager holds the amount in memory and flushes it: writing the key here would
        // be overwritten by its next save.
        VirtualCurrencyManager::Instance->AddGold(amount);
    } else {
        // The cap is applied after the saturating sum: 90 held plus 20 with a cap of 100 stores
        // 100. A negative cap counts as 0.
        int next = AddSaturating(StoredAmount(*item), amount);
        if (c.IsCapped() && next > c.GetMaxCap()) next = std::max(c.GetMaxCap(), 0);
        engine::Store::SetInt(c.GetID(), next);
    }
    // The animation gets the amount asked for, not what fitted under the cap: 95 plus 20 with a
    // cap of 100 sends units for 20, yet the number stops at 100.
    if (animated) PlayRewardAnimation(currencyId, amount);
}

bool CurrencyManager::DeductCurrency(const std::string& currencyId, int amount) {
    CurrencyItem* item = FindItem(currencyId);
    if (!item) {
        engine::Log::Error("currencyId not found, check id and that it's in the Currency list.");
        return false;
    }
    // Both branches below depend on this check: with 30 held, taking 30 leaves 0 and taking 31 is
    // refused before anything is written.
    if (amount < 0 || StoredAmount(*item) < amount) return false;
    if (IsGold(currencyId) && VirtualCurrencyManager::Instance) {
        VirtualCurrencyManager::Instance->DeductGold(amount);
    } else {
        engine::Store::SetInt(item->currency->GetID(), StoredAmount(*item) - amount);
    }
    // Read back after the write, so the bar shows the right amount whichever branch stored it.
    if (engine::UIText* text = TextOf(*item)) text->SetText(std::to_string(StoredAmount(*item)));
    return true;
}

void CurrencyManager::PlayRewardAnimation(const std::string& currencyId, int amount) {
    CurrencyItem* item = FindItem(currencyId);
    if (!item) {
        engine::Log::Error("currencyId not found, check id and that it's in the Currency list.");
        return;
    }
    // The routine gets the entry's position, worked out from its address in currencies, and not
    // the pointer. A negative amount becomes 0: no units fly, but the number and colour still
    // settle.
    StartRoutine(
        RewardAnimating(static_cast<size_t>(item - currencies.data()), std::max(amount, 0)));
}

engine::SceneObject* CurrencyManager::CreateUnit(CurrencyItem& item) {
    engine::RectTransform* holder = item.poolHolder.Get();
    if (!item.unitTemplate || !holder) return nullptr;
    engine::SceneObject* unit = engine::Instantiate(item.unitTemplate, &holder->transform);
    if (!unit) return nullptr;
    // Inactive means free: FreeUnit hands out inactive units, and FlyingUnit returns one to the
    // pool by deactivating it.
    unit->SetActive(false);
    item.currencyPool.emplace_back(unit);
    return unit;
}

engine::SceneObject* CurrencyManager::FreeUnit(CurrencyItem& item) {
    for (const auto& ref : item.currencyPool)
        if (engine::SceneObject* unit = ref.Get(); unit && !unit->ActiveSelf()) return unit;
    // Units of an earlier reward may still be on screen, so the pool can grow beyond what one
    // reward needs.
    return CreateUnit(item);
}

engine::Routine CurrencyManager::RewardAnimating(size_t index, int amount) {
    CurrencyItem& item = currencies[index];
    // With maxUnitsToShow at 10, an amount of 3 shows 3 units and 250 shows 10. The number counted
    // up does not depend on this.
    const int units = std::clamp(amount, 0, std::max(maxUnitsToShow, 0));
    // Prune units a level unload took with it (a holder under a level's canvas).
    std::erase_if(item.currencyPool,
                  [](const engine::Ref<engine::SceneObject>& r) { return !r.Get(); });
    for (size_t have = item.currencyPool.size(); have < static_cast<size_t>(units); ++have)
        if (!CreateUnit(item)) break;

    // Sorted here, so a range entered as (max, min) works too.
    const float lo = std::min(randomDelayRange.x, randomDelayRange.y);
    const float hi = std::max(randomDelayRange.x, randomDelayRange.y);
    std::vector<engine::Ref<engine::SceneObject>> shown;
    shown.reserve(static_cast<size_t>(units));
    for (int i = 0; i < units; ++i) {
        engine::SceneObject* unit = FreeUnit(item);
        if (!unit) break;
        // Scaled to nothing before activation, otherwise the unit would appear at its old size
        // before PoppingUnit takes over.
        unit->transform.SetLocalScale(engine::vec3(0));
        if (engine::RectTransform* rect = RectOf(unit))
            rect->anchoredPosition = engine::Random::InsideUnitCircle() * 180.0f;
        unit->SetActive(true);
        StartRoutine(PoppingUnit(unit));
        shown.emplace_back(unit);
        co_await engine::Wait(engine::Random::Range(lo, hi));
    }
    std::vector<float> delays(shown.size());
    float total = 0;
    // The delays are drawn before the first flight because CountingUp needs their sum. Delays of
    // 0.05, 0.1 and 0.15 give a count of 0.3 seconds, which begins one flight time from now, about
    // when the first unit lands.
    for (float& d : delays) total += d = engine::Random::Range(lo, hi);
    StartRoutine(CountingUp(index, total));
    for (size_t i = 0; i < shown.size(); ++i) {
        StartRoutine(FlyingUnit(index, shown[i]));
        co_await engine::Wait(delays[i]);
    }
    // The last unit set off before its own delay was waited out, so after one more flight time the
    // units have landed and the text can go back to its default colour.
    co_await OstrigUtilities::GetWaitForSeconds(currencyMovementDuration);
    co_await ChangingTextColor(index, currencies[index].defaultColor);
}

// Touches only the scale while FlyingUnit touches only the position, so a unit can still be
// growing when its flight begins.
engine::Routine CurrencyManager::PoppingUnit(engine::Ref<engine::SceneObject> unit) {
    const double start = engine::Time::Now();
    const float duration = std::max(currencyAppearDuration, 0.0f);
    while (engine::Time::Now() - start < duration) {
        engine::SceneObject* u = unit.Get();
        if (!u) co_return;
        const float t = static_cast<float>((engine::Time::Now() - start) / duration);
        u->transform.SetLocalScale(engine::vec3(currencyAppearMotionType.Evaluate(t)));
        co_await engine::NextFrame();
    }
    // Full size is set outright, whatever value the easing ended on; a duration of 0 comes
    // straight here.
    if (engine::SceneObject* u = unit.Get()) u->transform.SetLocalScale(engine::vec3(1));
}

engine::Routine CurrencyManager::FlyingUnit(size_t index, engine::Ref<engine::SceneObject> unit) {
    engine::RectTransform* rect = RectOf(unit.Get());
    const engine::vec2 from = rect ? rect->anchoredPosition : engine::vec2(0);
    const double start = engine::Time::Now();
    const float duration = std::max(currencyMovementDuration, 0.0f);
    for (;;) {
        rect = RectOf(unit.Get());
        if (!rect) co_return;
        // A duration of 0 lands the unit on the first pass and avoids dividing by zero.
        const float t =
            duration > 0 ? static_cast<float>((engine::Time::Now() - start) / duration) : 1.0f;
        // The icon is followed where it is now, in case the bar moves during the flight.
        engine::vec2 to = from;
        engine::vec2 local;
        engine::RectTransform* holder = currencies[index].poolHolder.Get();
        // The icon's screen position is converted into the holder's space and then into the unit's
        // anchored position. If the icon or holder is missing or the conversion fails, the unit
        // stays where it started and still finishes its flight.
        if (engine::RectTransform* icon = IconOf(currencies[index]);
            icon && holder && holder->ScreenPointToLocalPoint(icon->ScreenPosition(), local))
            to = rect->AnchoredPositionFor(local);
        if (t >= 1) {
            rect->anchoredPosition = to;
            break;
        }
        rect->anchoredPosition = from + (to - from) * currencyMovementMotionType.Evaluate(t);
        co_await engine::NextFrame();
    }
    // Back in the pool from here on. Each landing starts its own flash and pulse, so several may
    // overlap on one bar.
    if (engine::SceneObject* u = unit.Get()) u->SetActive(false);
    StartRoutine(ChangingTextColor(index, currencies[index].additionColor));
    StartRoutine(PulsingIcon(index));
}

engine::Routine CurrencyManager::CountingUp(size_t index, float duration) {
    // One flight time passes first, so the number does not move before the first unit has reached
    // the icon.
    co_await OstrigUtilities::GetWaitForSeconds(currencyMovementDuration);
    engine::UIText* text = TextOf(currencies[index]);
    if (!text || !currencies[index].currency) co_return;
    int from = 0;
    const std::string& shown = text->Text();
    // The count starts from the number on the bar, since the store already holds the new amount.
    // The whole text must be digits with an optional minus: "12a" or an empty label starts from 0.
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), from);
    if (error != std::errc() || end != shown.data() + shown.size()) {
        engine::Log::Warning("The bar of " + currencies[index].currency->GetID() + " shows \"" +
                             shown + "\", which is no whole number; it counts up from 0.");
        from = 0;
    }
    const double start = engine::Time::Now();
    for (;;) {
        text = TextOf(currencies[index]);
        if (!text) co_return;
        // Read anew each frame, so a change made meanwhile is included: from 100 towards 150,
        // halfway shows 125, and if the stored amount has become 200 by then it shows 150.
        const int target = StoredAmount(currencies[index]);
        const double t =
            duration > 0 ? std::clamp((engine::Time::Now() - start) / duration, 0.0, 1.0) : 1.0;
        if (t >= 1) {
            text->SetText(std::to_string(target));
            co_return;
        }
        // The difference is taken in double, where two far-apart ints cannot overflow.
        text->SetText(
            std::to_string(RoundHalfEven(from + (static_cast<double>(target) - from) * t)));
        co_await engine::NextFrame();
    }
}

engine::Routine CurrencyManager::ChangingTextColor(size_t index, engine::Color target) {
    engine::UIText* text = TextOf(currencies[index]);
    if (!text) co_return;
    // Starting from the colour shown now lets a new flash take over from an unfinished one without
    // a jump.
    const engine::Color from = text->GetColor();
    const double start = engine::Time::Now();
    // Half a pulse, in step with one leg of PulsingIcon: a scaleDuration of 0.1 gives 0.05
    // seconds.
    const float duration = scaleDuration * 0.5f;
    while (duration > 0 && engine::Time::Now() - start < duration) {
        text = TextOf(currencies[index]);
        if (!text) co_return;
        const float t =
            std::clamp(static_cast<float>((engine::Time::Now() - start) / duration), 0.0f, 1.0f);
        text->SetColor(engine::Color::Lerp(from, target, t));
        co_await engine::NextFrame();
    }
    if ((text = TextOf(currencies[index]))) text->SetColor(target);
}

engine::Routine CurrencyManager::PulsingIcon(size_t index) {
    engine::RectTransform* icon = IconOf(currencies[index]);
    if (!icon) co_return;
    const float half = scaleDuration * 0.5f;
    // The first leg starts from the current scale, which may be mid-pulse from an earlier landing;
    // the second returns to 1, not to the scale found here.
    const engine::vec3 legs[2][2] = {{icon->transform.LocalScale(), targetIconScale},
                                     {targetIconScale, engine::vec3(1)}};
    for (const auto& leg : legs) {
        const double start = engine::Time::Now();
        while (half > 0 && engine::Time::Now() - start < half) {
            icon = IconOf(currencies[index]);
            if (!icon) co_return;
            const float t =
                std::clamp(static_cast<float>((engine::Time::Now() - start) / half), 0.0f, 1.0f);
            icon->transform.SetLocalScale(leg[0] + (leg[1] - leg[0]) * t);
            co_await engine::NextFrame();
        }
    }
    // Ends at exactly 1, also when a scaleDuration of 0 skipped both legs.
    if ((icon = IconOf(currencies[index]))) icon->transform.SetLocalScale(engine::vec3(1));
}

}  // namespace game
