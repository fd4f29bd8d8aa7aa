#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "game/common/easing_type.h"

namespace game {

class Currency;
class CurrencyBar;

// Keeps any number of currencies, each with its bar and an optional cap. An addition is stored
// at once; the bar is only a picture of it: unit icons pop up around a point of the screen, fly
// one after another into the bar's icon, which pulses while the text flashes, and the number
// counts up to whatever is stored by then.
class CurrencyManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CurrencyManager>& type);
    // The first manager created; a later one removes itself.
    static inline engine::Ref<CurrencyManager> Instance;

    struct CurrencyItem {
        static void Describe(engine::TypeBuilder<CurrencyItem>& type);

        const Currency* currency = nullptr;              // designer-set
        engine::Ref<CurrencyBar> currencyBar;            // designer-set
        const engine::Template* unitTemplate = nullptr;  // designer-set: one flying unit
        engine::Ref<engine::RectTransform> poolHolder;   // designer-set: the units pop up around it
        engine::Color additionColor{1, 0.85f, 0.2f,
                                    1};          // designer-set: the text while units arrive
        engine::Color defaultColor{1, 1, 1, 1};  // designer-set
        std::vector<engine::Ref<engine::SceneObject>> currencyPool;  // run time: created on demand
    };

    std::vector<CurrencyItem> currencies;         // designer-set
    engine::vec2 randomDelayRange{0.05f, 0.15f};  // designer-set: (min, max) seconds between units
    int32_t maxUnitsToShow = 10;                  // designer-set
    float currencyAppearDuration = 1;             // designer-set, seconds
    float currencyMovementDuration = 0.5f;        // designer-set, seconds
    EasingType currencyAppearMotionType;          // designer-set
    EasingType currencyMovementMotionType;        // designer-set
    engine::vec3 targetIconScale{1.1f, 1.1f, 1.1f};  // designer-set
    float scaleDuration = 0.1f;                      // designer-set: a whole pulse, seconds

    // Stores the new amount (held at the cap of a capped currency) and, when `animated`, shows
    // `amount` arriving. Gold (the id "GOLD_VCURRENCY") is kept by the gold manager, which
    // stores and flushes it; a negative amount is refused.
    void AddCurrency(const std::string& currencyId, int amount, bool animated);
    // Takes `amount` when the stored amount covers it, and shows the new amount at once. False
    // for an unknown id, a negative amount or too little held: nothing changes then.
    bool DeductCurrency(const std::string& currencyId, int amount);
    // The reward animation alone, for an amount stored by someone else (a chest's gold).
    void PlayRewardAnimation(const std::string& currencyId, int amount);
    // Every bar shows its stored amount.
    void InitializeCurrenciesText();
    // Stored amount of a listed currency (its start amount before anything was stored).
    int GetAmount(const std::string& currencyId) const;
    const CurrencyItem* Find(std::string_view currencyId) const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void BuildDictionary();
    CurrencyItem* FindItem(std::string_view currencyId);
    int StoredAmount(const CurrencyItem& item) const;
    engine::SceneObject* FreeUnit(CurrencyItem& item);
    engine::SceneObject* CreateUnit(CurrencyItem& item);
    engine::Routine RewardAnimating(size_t item, int amount);
    engine::Routine PoppingUnit(engine::Ref<engine::SceneObject> unit);
    engine::Routine FlyingUnit(size_t item, engine::Ref<engine::SceneObject> unit);
    engine::Routine CountingUp(size_t item, float duration);
    engine::Routine ChangingTextColor(size_t item, engine::Color target);
    engine::Routine PulsingIcon(size_t item);

    std::map<std::string, size_t, std::less<>>
        currenciesDictionary;  // id -> position in currencies
    bool built = false;
};

}  // namespace game
