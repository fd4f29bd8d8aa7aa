// The hats menu and the character's hat: buying with gold, wearing, the stored states.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/flow/level_manager.h"
#include "game/hats/hat_data.h"
#include "game/hats/hat_scriptable.h"
#include "game/hats/hats_listener.h"
#include "game/hats/hats_manager.h"
#include "game/player/input_manager.h"
#include "tests/support/killed_child.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;

// Hats are stored by position, so i here must follow the order in which Load() lists them in the
// manager.
std::string StateKey(int i) { return SaveKeys::HatState + std::to_string(i); }

// Four hats (the third has no model), their cards, the gold and a character with a hat holder.
class HatsTest : public testsupport::WorldTest {
protected:
    // Hat 3 is the one most tests try to buy: 150 gold leaves 50, and 99 is one short. Hat 0 is
    // worn from the start without being bought.
    static constexpr int kPrices[] = {0, 30, 60, 100};

    // The files must exist before Load() builds a scene that refers to them by path. Hat 2 gets no
    // "hatTemplate" field at all; its template file is still written, but no hat points to it.
    HatsTest() {
        for (int i = 0; i < 4; ++i) {
            const std::string model = i == 2 ? "" : R"(, "hatTemplate": "Hat)" + std::to_string(i) + "\"";
            WriteAsset("data/hats/hat" + std::to_string(i) + ".json",
                       R"({ "type": "HatScriptable", "hatPrice": )" + std::to_string(kPrices[i]) + R"(, "hatName": "Hat )" +
                           std::to_string(i) + "\"" + model + " }");
            WriteAsset("templates/Hat" + std::to_string(i) + ".json",
                       R"({ "objects": [ { "name": "Hat Model )" + std::to_string(i) + R"(" } ] })");
        }
    }

    // Gold and states go into the store before the scene, so the managers find them as they start.
    // Keys left out of `stored` are not cleared: they keep what an earlier load or the test itself
    // put there. The flush keeps the setup's own writes out of later checks for pending changes.
    void Load(int goldHeld = 0, const std::map<std::string, int>& stored = {}) {
        Store::SetInt(SaveKeys::GoldKey(), goldHeld);
        for (const auto& [key, value] : stored) Store::SetInt(key, value);
        Store::Flush();
        std::string hats, cards;
        for (int i = 0; i < 4; ++i) {
            const std::string c = "card" + std::to_string(i);
            hats += std::string(i ? ", " : "") + R"({ "hatScriptable": "@data/hats/hat)" + std::to_string(i) +
                    R"(.json", "hatUIData": "#)" + c + R"(:HatData" })";
            // Each card starts with a comma because the cards follow the button in the same list
            // of children, while the first entry of `hats` opens its own list and must not.
            cards += R"(, { "id": ")" + c + R"(", "name": "Card )" + std::to_string(i) + R"(", "components": [
                  { "type": "HatData", "purchaseGO": "#)" + c + R"(/Buy", "equipGO": "#)" + c + R"(/Wear", "equipedGO": "#)" + c + R"(/Worn" } ],
                "children": [ { "id": ")" + c + R"(/Buy", "name": "Buy" }, { "id": ")" + c + R"(/Wear", "name": "Wear" },
                              { "id": ")" + c + R"(/Worn", "name": "Worn" } ] })";
        }
        LoadSceneText(R"({ "objects": [
          { "name": "Global", "components": [
              { "type": "VirtualCurrencyManager" },
              { "type": "HatsManager", "hats": [ )" + hats + R"( ], "hatsMenuUIE": "#menu:UIElement",
                "hatsButtonUIE": "#button:UIElement" } ],
            "children": [ { "id": "menu", "name": "Menu", "active": false, "components": [ { "type": "RectTransform" },
                              { "type": "UIElement", "showAnimation": { "duration": 0.1 }, "hideAnimation": { "duration": 0.1 } } ] },
                          { "id": "button", "name": "Button", "active": false, "components": [ { "type": "RectTransform" },
                              { "type": "UIElement" } ] } )" + cards + R"( ] },
          { "name": "Character", "components": [ { "type": "HatsListener", "hatsParent": "#holder" } ],
            "children": [ { "id": "holder", "name": "Holder" } ] } ] })");
        // These are fetched again on each load, so a test that loads twice works on the latest
        // scene and not on pointers from the previous one.
        hatsManager = HatsManager::Instance.Get();
        gold = VirtualCurrencyManager::Instance.Get();
        listener = Find("Character")->GetComponent<HatsListener>();
        // One frame passes here, so a test can look at Worn() straight after Load() and find the
        // stored hat on the head.
        Frame();
    }

    HatData& Card(int i) { return *Find("Card " + std::to_string(i))->GetComponent<HatData>(); }
    // Which of its three controls a card shows.
    std::string Controls(int i) {
        engine::SceneObject* card = Find("Card " + std::to_string(i));
        std::string out;
        // Shown controls are joined with "+", so a card wrongly showing two reads "Buy+Wear" and
        // fails the comparison instead of passing on the first match. ActiveSelf() looks at the
        // control alone, whatever its parents do.
        for (const char* c : {"Buy", "Wear", "Worn"})
            if (card->FindChild(c)->ActiveSelf()) out += out.empty() ? c : std::string("+") + c;
        return out;
    }
    std::string Worn() {
        engine::SceneObject* hat = listener->CurrentHatObject();
        return hat ? hat->name : "nothing";
    }
    std::vector<int> States() {
        std::vector<int> out;
        // -1 marks a key that is not in the store, which keeps it apart from a stored 0.
        for (int i = 0; i < 4; ++i) out.push_back(Store::GetInt(StateKey(i), -1));
        return out;
    }

    // A component on an object of its own that outlives the loads, as the global object does.
    template <class T>
    T* Global(const std::string& name) {
        // Tests call this before Load(), so the object is already there when the hats objects
        // start and is still there after the scene comes in.
        engine::SceneObject& o = World().CreateObject(name);
        World().KeepAcrossLoads(o);
        return o.AddComponent<T>();
    }

    HatsManager* hatsManager = nullptr;
    VirtualCurrencyManager* gold = nullptr;
    HatsListener* listener = nullptr;
};

TEST_F(HatsTest, TheFirstRunWearsTheFirstHat) {
    Load();
    // With nothing stored, the first hat is written as worn (2) without a purchase, and the other
    // three get no key.
    EXPECT_EQ(States(), (std::vector<int>{2, -1, -1, -1}));
    EXPECT_EQ(Controls(0), "Worn");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Controls(i), "Buy") << i;
    EXPECT_EQ(Worn(), "Hat Model 0");
    EXPECT_EQ(listener->CurrentHatObject()->Parent(), Find("Holder"));
}

// One flush for the gold and both hat states: a kill right after can only find the purchase
// whole or not at all.
TEST_F(HatsTest, BuyingHatThreeForAHundredWithOneHundredAndFiftyGold) {
    Load(150);
    Card(3).PurchaseHat();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 50);
    EXPECT_EQ(Store::GetInt(SaveKeys::GoldKey()), 50);
    // 1 is bought and 2 is worn: buying also puts the hat on, so hat 0 drops from 2 to 1 in the
    // same step.
    EXPECT_EQ(States(), (std::vector<int>{1, -1, -1, 2}));
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_EQ(Controls(3), "Worn");
    EXPECT_EQ(Controls(0), "Wear");
    Frame();
    EXPECT_EQ(Worn(), "Hat Model 3");
    // A single child shows that the first hat's model was taken away and not merely joined by the
    // new one.
    EXPECT_EQ(Find("Holder")->Children().size(), 1u);

    // A second press on the worn hat's card, or on a card it cannot pay, changes nothing.
    Card(3).PurchaseHat();
    // Hat 2 costs 60 and only 50 is left.
    Card(2).PurchaseHat();
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 50);
    EXPECT_EQ(States(), (std::vector<int>{1, -1, -1, 2}));
}

TEST_F(HatsTest, PressingBuyWithTooLittleGoldChangesNothing) {
    Load(99);
    Store::Flush();  // the first hat's default state, written at load
    Card(3).PurchaseHat();
    // The manager is also called directly, so the refusal has to hold without the card in front of
    // it.
    hatsManager->HatPurchased(hatsManager->hats[3].hatScriptable);
    EXPECT_EQ(gold->GetCurrentGoldAmount(), 99);
    EXPECT_EQ(States(), (std::vector<int>{2, -1, -1, -1}));
    // Everything was flushed before the presses, so a pending change could only come from a
    // refused purchase.
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_EQ(Controls(3), "Buy");
    EXPECT_EQ(Worn(), "Hat Model 0");
}

TEST_F(HatsTest, WearingAnotherBoughtHatSwapsTheMarksAndTheHat) {
    // With no gold held, the swaps below also show that wearing a bought hat costs nothing.
    Load(0, {{StateKey(0), 2}, {StateKey(1), 1}, {StateKey(2), 1}});
    EXPECT_EQ(Controls(1), "Wear");
    Card(1).EquipHat();
    EXPECT_EQ(States(), (std::vector<int>{1, 2, 1, -1}));
    EXPECT_EQ(Controls(1), "Worn");
    EXPECT_EQ(Controls(0), "Wear");
    Frame();
    EXPECT_EQ(Worn(), "Hat Model 1");

    // A hat without a model leaves the head bare.
    Card(2).EquipHat();
    Frame();
    EXPECT_EQ(Worn(), "nothing");
    EXPECT_TRUE(Find("Holder")->Children().empty());

    // Wearing a hat that was never bought is refused.
    log.Clear();
    Card(3).EquipHat();
    hatsManager->HatEquipped(hatsManager->hats[3].hatScriptable);
    EXPECT_EQ(Store::GetInt(StateKey(3), -1), -1);
    // Two refused calls leave one warning in total, and the -1 above shows that neither wrote a
    // state.
    EXPECT_EQ(log.Count(LogLevel::Warning, "never bought"), 1);
}

TEST_F(HatsTest, StoredStatesOutOfLineAreReadAsOneHatWorn) {
    struct Case {
        std::map<std::string, int> stored;
        std::vector<int> states;
        const char* worn;
        int warnings;
    };
    // In the first case hat 2 is worn but has no model, so the head is bare and hat 0 is not given
    // its default. In the second, hats 1 and 3 both claim to be worn: the lower index keeps 2, the
    // other falls back to 1, with one warning. In the third, neither 7 nor -4 means worn, so hat
    // 0's 7 is replaced by 2 while the -4 stays as it was.
    const Case cases[] = {
        {{{StateKey(2), 2}}, {-1, -1, 2, -1}, "nothing", 0},               // another hat worn: no default
        {{{StateKey(1), 2}, {StateKey(3), 2}}, {-1, 2, -1, 1}, "Hat Model 1", 1},
        {{{StateKey(0), 7}, {StateKey(1), -4}}, {2, -4, -1, -1}, "Hat Model 0", 0},  // no value worn: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Load() only adds keys, so without this the states of one case would leak into the next.
        Store::DeleteAll();
        log.Clear();
        Load(0, c.stored);
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(Worn(), c.worn);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    }
}

TEST_F(HatsTest, TheListenerFollowsTheHatsAfterBeingSwitchedOffAndOn) {
    Load(100);
    engine::SceneObject* character = Find("Character");
    // If switching on did not subscribe the listener again, the purchase below would change the
    // states but leave hat 0 on the head.
    character->SetActive(false);
    character->SetActive(true);
    Card(1).PurchaseHat();
    Frame();
    EXPECT_EQ(Worn(), "Hat Model 1");
}

TEST_F(HatsTest, EachLevelStartPutsTheWornHatOnAgain) {
    auto* levels = Global<LevelManager>("Levels");
    Load(0, {{StateKey(3), 2}});
    // Only the model goes; the stored state stays 2, which is what the level start puts back. The
    // frame after it shows that the hat does not return by itself.
    World().Destroy(listener->CurrentHatObject());
    Frame();
    EXPECT_EQ(Worn(), "nothing");
    levels->OnLevelStart.Invoke(2);
    Frame();
    EXPECT_EQ(Worn(), "Hat Model 3");
}

// The menu turns movement off while it is open, and leaves it as it found it.
TEST_F(HatsTest, TheMenuGivesMovementBackOnlyWhenItTookIt) {
    auto* input = Global<InputManager>("Input");
    Load();
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "movement on" : "movement off");
        // The false pass matters most: closing the menu must not switch on movement that was
        // already off.
        input->SetInput(before);
        hatsManager->ShowHatsTutorial();
        EXPECT_FALSE(input->InputEnabled());
        // The menu's show and hide animations last 0.1 seconds each, so 0.2 lets each one finish
        // before the next step.
        Step(0.2f);
        hatsManager->hatsMenuUIE->Hide();
        Step(0.2f);
        EXPECT_EQ(input->InputEnabled(), before);
        EXPECT_TRUE(hatsManager->hatsButtonUIE->IsVisible());
    }
}

TEST_F(HatsTest, IntroducedHatsShowTheButtonAfterEachLoad) {
    Load();
    // The load callbacks are called by hand. Without the introduced flag in the store, the end of
    // a load leaves the button hidden.
    hatsManager->OnLoadEnd();
    EXPECT_FALSE(hatsManager->hatsButtonUIE->IsVisible());
    SpawnText(R"({ "objects": [ { "name": "Intro", "components": [ { "type": "HatsIntro" } ] } ] })");
    EXPECT_EQ(Store::GetInt(SaveKeys::HatsIntroduced), 1);
    EXPECT_TRUE(hatsManager->hatsButtonUIE->IsVisible());
    // The menu is opened first, so the start of a load has both an open menu and a button to hide.
    hatsManager->ShowHatsTutorial();
    hatsManager->OnLoadStart();
    EXPECT_FALSE(hatsManager->hatsButtonUIE->IsVisible());
    EXPECT_FALSE(hatsManager->hatsMenuUIE->IsVisible());
    hatsManager->OnLoadEnd();
    EXPECT_TRUE(hatsManager->hatsButtonUIE->IsVisible());
}

TEST_F(HatsTest, TheVersionMigrationKeepsEveryHatsState) {
    auto* levels = Global<LevelManager>("Levels");
    Load(80, {{StateKey(0), 1}, {StateKey(1), 1}, {StateKey(3), 2}, {StateKey(9), 1}});
    levels->UpdateProgressToNewVersion();
    // Hat 2 had no key and comes out as an explicit 0; the three stored states pass through
    // unchanged.
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 0, 2}));
    EXPECT_FALSE(Store::HasKey(StateKey(9)));  // beyond the list
    EXPECT_FALSE(Store::HasKey(SaveKeys::GoldKey()));
}

TEST_F(HatsTest, AKillRightAfterAPurchaseReloadsItWhole) {
    const std::filesystem::path path = tempDir / "settings.db";
    // Only what reached the file counts from here on: the store is opened afresh from the path and
    // read directly before any game code runs on it.
    const std::string failure = testsupport::RunThenKill(path, [&] {
        Load(150);
        Card(3).PurchaseHat();
        return Card(3).GetState() == HatState::Equipped;
    });
    ASSERT_EQ(failure, "");
    auto store = engine::SettingsStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt(SaveKeys::GoldKey(), -1), 50);
    EXPECT_EQ(store->GetInt(StateKey(3), -1), 2);
    EXPECT_EQ(store->GetInt(StateKey(0), -1), 1);
    Store::Install(std::move(store));
    LoadSceneText(R"({ "objects": [] })", "empty.json");
    // Load() always writes the gold, so it is given the 50 that survived. No hat states are
    // passed, so those shown below come from the reopened file.
    Load(50);
    EXPECT_EQ(Controls(3), "Worn");
    EXPECT_EQ(Worn(), "Hat Model 3");
}

}  // namespace
}  // namespace game
