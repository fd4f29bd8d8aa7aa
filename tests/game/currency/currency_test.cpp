// Gold and the currency manager on a headless screen: what is stored, and what the bar shows.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_text.h"
#include "game/common/save_keys.h"
#include "game/currency/currency_bar.h"
#include "game/currency/currency_manager.h"
#include "game/currency/virtual_currency_manager.h"
#include "tests/engine/ui/ui_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;

// Loads a screen with three currencies: gems start at 5 and are capped at 100, stars set neither,
// and gold has a manager of its own. Tests that need a stored amount write it before Load(), so
// that the managers and bars start from it.
class CurrencyTest : public testsupport::UITest {
protected:
    CurrencyTest() {
        WriteAsset("data/currencies/gems.json",
                   R"({ "type": "Currency", "id": "GEMS", "startAmount": 5, "isCapped": true, "maxCap": 100 })");
        WriteAsset("data/currencies/stars.json", R"({ "type": "Currency", "id": "STARS" })");
        WriteAsset("data/currencies/gold.json", R"({ "type": "Currency", "id": "GOLD_VCURRENCY" })");
        WriteAsset("templates/Unit.json",
                   R"({ "objects": [ { "name": "Unit", "components": [ { "type": "RectTransform", "sizeDelta": [40, 40] },
                                                                       { "type": "UIImage" } ] } ] })");
    }

    // A screen with one bar per currency in the top right and the units' holder in the middle.
    void Load(const std::string& managerFields = "") {
        std::string items, bars;
        const char* ids[] = {"gems", "stars", "gold"};
        for (int i = 0; i < 3; ++i) {
            const std::string id = ids[i];
            // Only the items need a separator that skips the first entry. The bars each begin with
            // a comma, because they follow the holder in the list of children.
            items += std::string(i ? ", " : "") + R"({ "currency": "@data/currencies/)" + id +
                     R"(.json", "currencyBar": "#)" + id + R"(Bar:CurrencyBar", "unitTemplate": "Unit",
                        "poolHolder": "#holder:RectTransform", "additionColor": "#ffd24aff", "defaultColor": "#ffffffff" })";
            // The bars are 60 high and 80 apart, at y = -40, -120 and -200 from the top, so they
            // don't overlap.
            bars += R"(, { "id": ")" + id + R"(Bar", "name": ")" + id + R"( Bar", "components": [
                  { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, )" +
                    std::to_string(-40 - 80 * i) + R"(], "sizeDelta": [160, 60] },
                  { "type": "CurrencyBar", "currencyIcon": "#)" + id + R"(Icon:RectTransform", "currencyText": "#)" + id +
                    R"(Text:UIText" } ],
                "children": [ { "id": ")" + id + R"(Icon", "name": "Icon", "components": [ { "type": "RectTransform", "sizeDelta": [40, 40] },
                                                                            { "type": "UIImage" } ] },
                              { "id": ")" + id + R"(Text", "name": "Text", "components": [ { "type": "RectTransform" },
                                                                            { "type": "UIText", "text": "-" } ] } ] })";
        }
        LoadSceneText(R"({ "objects": [
          { "name": "Screen", "components": [ { "type": "RectTransform" },
              { "type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0 },
              { "type": "VirtualCurrencyManager", "currentCoinsText": "#goldText:UIText" },
              { "type": "CurrencyManager", "currencies": [ )" + items + R"( ], "maxUnitsToShow": 10,
                "currencyAppearDuration": 0.2, "currencyMovementDuration": 0.5, "randomDelayRange": [0.05, 0.15],
                "currencyMovementMotionType": "Linear", "currencyAppearMotionType": "EaseOut" )" + managerFields + R"( } ],
            "children": [ { "id": "holder", "name": "Holder", "components": [ { "type": "RectTransform", "sizeDelta": [10, 10] } ] } )" +
                      bars + R"( ] } ] })");
        // Looked up again on every load, because some tests load the screen several times and the
        // pointers must belong to the current one.
        manager = CurrencyManager::Instance.Get();
        gold = VirtualCurrencyManager::Instance.Get();
    }

    engine::UIText* BarText(const std::string& id) { return Find(id + " Bar")->FindChild("Text")->GetComponent<engine::UIText>(); }
    int ActiveUnits() {
        int n = 0;
        for (const auto& u : Find("Holder")->Children()) n += u->ActiveSelf();
        return n;
    }
    // Counts inactive units too, so it gives the size of the pool and not the number in flight.
    int CreatedUnits() { return static_cast<int>(Find("Holder")->Children().size()); }

    CurrencyManager* manager = nullptr;
    VirtualCurrencyManager* gold = nullptr;
};

TEST_F(CurrencyTest, AdditionsAreStoredAtOnceHeldAtTheCapAndNeverWrapRound) {
    struct Case {
        const char* id;
        int stored;  // -1: nothing stored yet
        int add;
        int expected;
    };
    // Gems at 98 plus 3 would be 101 and stop at 100, while with nothing stored the 10 are added
    // to the start amount of 5. Stars have no cap of their own, so INT_MAX - 1 plus 5 has to stop
    // at INT_MAX instead of turning negative.
    const Case cases[] = {
        {"GEMS", 98, 3, 100},           // capped
        {"GEMS", -1, 10, 15},           // from the start amount
        {"GEMS", 100, 0, 100},
        {"STARS", INT_MAX - 1, 5, INT_MAX},
        {"STARS", 7, -3, 7},            // refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.stored << " + " << c.add);
        // Wiping the store keeps one case's amount out of the next, and lets the -1 row run with
        // its key really missing.
        Store::DeleteAll();
        if (c.stored >= 0) Store::SetInt(c.id, c.stored);
        Load();
        // Cleared after loading, so that the count below covers only what AddCurrency() logs.
        log.Clear();
        manager->AddCurrency(c.id, c.add, false);
        // The default of -99 is no expected result, so a missing key can't pass for a stored
        // amount.
        EXPECT_EQ(Store::GetInt(c.id, -99), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Error), c.add < 0 ? 1 : 0);
    }
    log.Clear();
    // Asks for the animation as well, to show that an unknown id is turned away before a key is
    // written or a unit is made.
    manager->AddCurrency("RUBIES", 4, true);
    EXPECT_EQ(log.Count(LogLevel::Error, "currencyId not found, check id and that it's in the Currency list."), 1);
    EXPECT_FALSE(Store::HasKey("RUBIES"));
    EXPECT_EQ(CreatedUnits(), 0);
}

// The units are only a picture: at most maxUnitsToShow of them fly, whatever was added, and the
// bar ends on the stored amount with its colours and icon back at rest.
TEST_F(CurrencyTest, RewardShowsAtMostTheMostUnitsAndTheBarEndsOnTheStoredAmount) {
    struct Case {
        const char* id;
        int stored, add;
        int units;
        int shown;
    };
    // The units follow the amount asked for, not the amount gained: gems at 98 gain only 2 from an
    // addition of 3, yet three units fly. An addition of 25 is cut to the 10 of maxUnitsToShow,
    // and zero sends none.
    const Case cases[] = {
        {"GEMS", 98, 3, 3, 100},
        {"STARS", 0, 25, 10, 25},
        {"STARS", 4, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.stored << " + " << c.add);
        Store::DeleteAll();
        Store::SetInt(c.id, c.stored);
        Load();
        const std::string bar = std::string(c.id) == "GEMS" ? "gems" : "stars";
        EXPECT_EQ(BarText(bar)->Text(), std::to_string(c.stored));
        manager->AddCurrency(c.id, c.add, true);
        int most = 0;
        bool tinted = false;
        // These 200 frames make 4 s. Appearing and flying take 0.7 s, and even if the delays of
        // ten units, 0.15 s each at most, ran one after another, all would be over after 2.2 s.
        for (int i = 0; i < 200; ++i) {
            Frame(0.02f);
            most = std::max(most, ActiveUnits());
            // The tint is temporary, so it is looked for in every frame. The numbers are the
            // additionColor ffd24a as fractions: 210/255 and 74/255.
            tinted = tinted || BarText(bar)->GetColor() == engine::Color{1, 0.82352941f, 0.29019608f, 1};
        }
        EXPECT_EQ(most, c.units);
        EXPECT_EQ(CreatedUnits(), c.units);
        EXPECT_EQ(ActiveUnits(), 0);
        EXPECT_EQ(tinted, c.units > 0);
        EXPECT_EQ(BarText(bar)->Text(), std::to_string(c.shown));
        EXPECT_EQ(BarText(bar)->GetColor(), (engine::Color{1, 1, 1, 1}));
        EXPECT_EQ(Find(bar + " Bar")->FindChild("Icon")->transform.LocalScale(), engine::vec3(1));
    }
}

TEST_F(CurrencyTest, UnitsFlyIntoTheIconAndArePooledForTheNextReward) {
    Load();
    manager->AddCurrency("STARS", 4, true);
    const engine::vec2 icon = Find("stars Bar")->FindChild("Icon")->GetComponent<engine::RectTransform>()->ScreenPosition();
    // Starts far too large, so the check below fails if no unit is ever seen active.
    float closest = 1e9f;
    // Steps of 0.01 s are finer than in the other tests, so that a unit is sampled close to the
    // end of its flight.
    for (int i = 0; i < 150; ++i) {
        Frame(0.01f);
        for (const auto& u : Find("Holder")->Children())
            if (u->ActiveSelf())
                closest = std::min(closest, glm::length(u->GetComponent<engine::RectTransform>()->ScreenPosition() - icon));
    }
    // The last frame of a flight is at the icon, where the unit goes back to the pool.
    EXPECT_LT(closest, 20.0f);
    EXPECT_EQ(ActiveUnits(), 0);
    manager->AddCurrency("STARS", 3, true);
    Step(2.0f, 0.02f);
    // The second reward needs three units and finds the four of the first one idle, so the pool
    // doesn't grow.
    EXPECT_EQ(CreatedUnits(), 4);
    EXPECT_EQ(BarText("stars")->Text(), "7");
}

// The count starts from the number read off the bar's text. Text that can't be read gives one
// warning and a start from zero, and the bar still ends on the stored amount.
TEST_F(CurrencyTest, ABarThatShowsNoNumberCountsUpFromNothing) {
    Load();
    BarText("stars")->SetText("lots");
    log.Clear();
    manager->AddCurrency("STARS", 2, true);
    Step(2.0f, 0.02f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no whole number"), 1);
    EXPECT_EQ(BarText("stars")->Text(), "2");
}

TEST_F(CurrencyTest, DeductingTakesOnlyWhatIsHeld) {
    Store::SetInt("GEMS", 30);
    Load();
    // Taking exactly what is held is allowed and leaves a stored 0, which the default of -1 in the
    // next check tells apart from a missing key.
    EXPECT_TRUE(manager->DeductCurrency("GEMS", 30));
    EXPECT_EQ(Store::GetInt("GEMS", -1), 0);
    EXPECT_EQ(BarText("gems")->Text(), "0");
    EXPECT_FALSE(manager->DeductCurrency("GEMS", 1));
    // A negative amount is refused too; subtracting -5 would otherwise add 5.
    EXPECT_FALSE(manager->DeductCurrency("GEMS", -5));
    EXPECT_EQ(Store::GetInt("GEMS", -1), 0);
}

TEST_F(CurrencyTest, GoldChangesAreStoredFlushedAndShownAtOnce) {
    Store::SetInt(SaveKeys::GoldKey(), 120);
    // Flushed here so that nothing is pending before AddGold(), and the later check speaks for
    // that call alone.
    Store::Flush();
    Load();
    EXPECT_EQ(BarText("gold")->Text(), "120");
    gold->AddGold(50);
    EXPECT_EQ(Store::GetInt(SaveKeys::GoldKey()), 170);
    EXPECT_EQ(BarText("gold")->Text(), "170");
    EXPECT_FALSE(Store::Instance().HasPendingChanges());

    // 170 plus INT_MAX doesn't fit in an int, so the amount has to stop at the maximum.
    gold->AddGold(INT_MAX);
    EXPECT_EQ(gold->GetCurrentGoldAmount(), INT_MAX);
    log.Clear();
    gold->AddGold(-10);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(Store::GetInt(SaveKeys::GoldKey()), INT_MAX);

    // Listed with the currencies, gold is still the gold manager's: stored, flushed, shown.
    Store::SetInt(SaveKeys::GoldKey(), 10);
    Load();
    manager->AddCurrency("GOLD_VCURRENCY", 15, true);
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 25);
    // Checked before a frame has run: the gold is stored and flushed with the call, and only the
    // bar waits for the units.
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    Step(2.0f, 0.02f);
    EXPECT_EQ(BarText("gold")->Text(), "25");
}

TEST_F(CurrencyTest, DeductingMoreGoldThanHeldWritesNothing) {
    Store::SetInt(SaveKeys::GoldKey(), 49);
    Store::Flush();
    Load();
    gold->DeductGold(50);
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 49);
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    // Exactly the amount held can be taken, one less than the 50 refused above.
    gold->DeductGold(49);
    EXPECT_EQ(Store::GetInt(SaveKeys::GoldKey(), -1), 0);
    EXPECT_EQ(BarText("gold")->Text(), "0");
}

TEST_F(CurrencyTest, NegativeStoredGoldCountsAsNone) {
    Store::SetInt(SaveKeys::GoldKey(), -30);
    Load();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 0);
    // The log isn't cleared after loading, so this is one warning for the load and the query
    // together.
    EXPECT_EQ(log.Count(LogLevel::Warning, "negative"), 1);
}

}  // namespace
}  // namespace game
