// Trading characters, event quests and the tickets counter, in a level built on the game's own
// player and level systems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/quests/event_quest.h"
#include "game/quests/exchange_quest_npc.h"
#include "game/quests/penguins_quest.h"
#include "game/quests/snow_shooting_quest.h"
#include "game/resources/resource.h"
#include "game/vacuum/vacuum_collector.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/killed_child.h"
#include "tests/support/probe.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;
using testsupport::TakeJournal;

// Writes the quest events bound to it to the journal.
class QuestRecorder : public engine::Component {
public:
    // Makes Note reachable by name, which the scene's event bindings need for their "method"
    // entry.
    static void Describe(engine::TypeBuilder<QuestRecorder>& type) {
        type.Method("Note", &QuestRecorder::Note);
    }
    void Note(std::string what) { testsupport::Journal().push_back(std::move(what)); }
};

// Builds the JSON for an event with one listener that journals `what`. The scene must hold an
// object with the id "rec" carrying a QuestRecorder. The text goes in unescaped, so it must not
// contain quotes or backslashes.
std::string Note(const std::string& what) {
    return R"([ { "target": "#rec:QuestRecorder", "method": "Note", "arg": ")" + what + R"(" } ])";
}

class TradeTest : public testsupport::PlayerWorldTest {
protected:
    // The type has to be registered before a scene that names "QuestRecorder" is loaded; doing it
    // in the constructor puts it ahead of any Load.
    TradeTest() { engine::TypeRegistry::Instance().Register<QuestRecorder>("QuestRecorder"); }

    // What a test can vary about the trade; by default 10 grass and 5 stone buy 6 sand and the
    // player holds neither. Tests name only the fields they change, and designated initializers
    // must keep the order of declaration.
    struct Setup {
        std::vector<std::pair<std::string, int>> price = {{"grass", 10}, {"stone", 5}};
        std::vector<std::pair<std::string, int>> reward = {{"sand", 6}};
        int grass = 0, stone = 0;
        bool handOver = false;  // the exchange hands the reward over at once, as the levels do
        std::string more;       // more root objects, each starting with ","
    };

    // Turns the pairs into the elements of a JSON array, without the brackets: {"grass", 10}
    // becomes { "resource": "@data/resources/grass.json", "amount": 10 }. The comma goes before
    // each item but the first, so an empty list gives an empty string.
    static std::string List(const std::vector<std::pair<std::string, int>>& items) {
        std::string out;
        for (size_t i = 0; i < items.size(); ++i)
            out += std::string(i ? ", " : "") + R"({ "resource": "@data/resources/)" + items[i].first + R"(.json", "amount": )" +
                   std::to_string(items[i].second) + " }";
        return out;
    }

    ExchangeQuestNPC& Load() { return Load(Setup()); }
    // Puts the starting stock into the store, then builds the level around one trader. The stock
    // has to be written first so that the inventory comes up with it. Other stored values are left
    // alone, which lets a test choose the quest's state before calling this.
    ExchangeQuestNPC& Load(const Setup& s) {
        Store::SetInt("Grass_RESOURCE", s.grass);
        Store::SetInt("Stone_RESOURCE", s.stone);
        // With the stock already saved, a pending change seen after a trade can only have come
        // from what happened since.
        Store::Flush();
        std::string rows, rowRefs;
        // There are two rows whatever the length of the price, so a price of three items has more
        // entries than rows. Each row starts inactive and refers to its own icon and text through
        // ids built from its own, such as "row0/Text".
        for (int i = 0; i < 2; ++i) {
            const std::string id = "row" + std::to_string(i);
            rowRefs += std::string(i ? ", " : "") + "\"#" + id + ":ResourceElementUI\"";
            rows += std::string(i ? ", " : "") + R"({ "id": ")" + id + R"(", "name": "Row )" + std::to_string(i) +
                    R"(", "active": false, "components": [ { "type": "RectTransform" },
                  { "type": "ResourceElementUI", "icon": "#)" + id + R"(/Icon:UIImage", "requiredAmountText": "#)" + id + R"(/Text:UIText" } ],
                "children": [ { "id": ")" + id + R"(/Icon", "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] },
                              { "id": ")" + id + R"(/Text", "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] } ] })";
        }
        // The order of the listeners shows in the journal: the reward is handed over first, so the
        // quest's completion is noted before "exchange".
        const std::string handover = R"([ { "target": "#trader:ExchangeQuestNPC", "method": "HandOverReward" },
                                          { "target": "#rec:QuestRecorder", "method": "Note", "arg": "exchange" } ])";
        // The text starts without a comma because LoadLevel adds the one that joins it to its own
        // objects. The trader is the first entry of the quests manager, which is why its state is
        // read under "QUEST_0". Each event writes a different word, so the journal tells which one
        // was raised and in what order.
        LoadLevel(R"({ "id": "rec", "name": "Recorder", "components": [ { "type": "QuestRecorder" } ] },
          { "id": "trader", "name": "Trader", "position": [0, 0, 10], "components": [ { "type": "ExchangeQuestNPC",
              "requiredResources": [ )" + List(s.price) + R"( ], "rewardResources": [ )" + List(s.reward) + R"( ],
              "resourceChunksTarget": "#trader", "exchangePanelTrigger": "#traderZone:CustomTrigger",
              "requiredResourcesUI": [ )" + rowRefs + R"( ], "exchangePanelUIE": "#panel:UIElement", "rewardUIE": "#marker:UIElement",
              "enoughResourcesColor": "#ffffffff", "notEnoughResourcesColor": "#ff0000ff",
              "OnExchangeComplete": )" + (s.handOver ? handover : Note("exchange")) + R"(,
              "OnSceneStartExchangeComplete": )" + Note("start exchanged") + R"(,
              "OnSceneStartQuestComplete": )" + Note("start complete") + R"(,
              "OnSceneLoadQuestComplete": )" + Note("loaded complete") + R"(,
              "OnQuestComplete": )" + Note("complete") + R"(, "OnQuestReset": )" + Note("reset") + R"( } ],
            "children": [
              { "id": "traderZone", "name": "Zone", "layer": "Triggers", "components": [
                  { "type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4] }, { "type": "CustomTrigger", "layers": ["Player"] } ] },
              { "id": "panel", "name": "Panel", "active": false, "components": [ { "type": "RectTransform" },
                  { "type": "UIElement", "showAnimation": { "duration": 0.1 }, "hideAnimation": { "duration": 0.1 } } ],
                "children": [ )" + rows + R"( ] },
              { "id": "marker", "name": "Marker", "active": false, "components": [ { "type": "RectTransform" },
                  { "type": "UIElement", "showAnimation": { "duration": 0.1 }, "hideAnimation": { "duration": 0.1 } } ] } ] },
          { "name": "Quests", "components": [ { "type": "QuestsManager", "Quests": ["#trader:ExchangeQuestNPC"] } ] })" + s.more);
        // Gives the new objects a few frames to start, so the events raised at the start of the
        // scene are in the journal when Load returns.
        Step(0.05f);
        return *Find("Trader")->GetComponent<ExchangeQuestNPC>();
    }

    const Resource* Kind(const std::string& id) {
        return engine::AssetDatabase::Instance().Load<Resource>("data/resources/" + id + ".json");
    }
    // Reads the live inventory. The stored amount is checked separately through Store, since the
    // two could differ until a save.
    int Held(const std::string& id) { return Inventory::Instance->GetResourceAmount(Kind(id)); }
    // Looks below the trader only, so a like-named object elsewhere in the level cannot be picked
    // up. A missing child counts as not shown.
    bool Shown(const std::string& name) {
        engine::SceneObject* o = Find("Trader")->FindChild(name);
        return o && o->GetComponent<engine::UIElement>()->IsVisible();
    }
    // Puts the player at the trader's own position, in the middle of its 4 x 4 zone. The 0.2 s
    // covers both the trigger's report and the 0.1 s show and hide animations.
    void Approach() {
        body->Teleport({0, 1.1f, 10}, player->transform.Rotation());
        Step(0.2f);
    }
    // z = -5 is well clear of the zone, which spans z = 8 to 12.
    void WalkAway() {
        body->Teleport({0, 1.1f, -5}, player->transform.Rotation());
        Step(0.2f);
    }
};

TEST_F(TradeTest, AnExchangeTakesEveryAmountAtOnceOrNothing) {
    struct Case {
        std::vector<std::pair<std::string, int>> price;
        int grass, stone;
        bool trades;
        int grassAfter, stoneAfter;
    };
    // In the first row the grass would do but one stone is missing, so neither may be touched. In
    // the third, 10 grass covers either entry of 6 taken alone but not the 12 they ask for
    // together; a check made entry by entry would wrongly accept it.
    const Case cases[] = {
        {{{"grass", 10}, {"stone", 5}}, 12, 4, false, 12, 4},
        {{{"grass", 10}, {"stone", 5}}, 12, 5, true, 2, 0},
        // A kind listed twice asks for both amounts.
        {{{"grass", 6}, {"stone", 1}, {"grass", 6}}, 10, 1, false, 10, 1},
        {{{"grass", 6}, {"stone", 1}, {"grass", 6}}, 12, 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grass " << c.grass << " stone " << c.stone << ", " << c.price.size() << " items");
        // Clears the quest state left by the previous case. Otherwise the trade in the second row
        // would leave the third starting with state 1 stored, where it expects no stored state at
        // all.
        Store::DeleteAll();
        ExchangeQuestNPC& trader = Load({.price = c.price, .grass = c.grass, .stone = c.stone});
        // Drops whatever the load itself noted, so the journal below holds the trade's events
        // only.
        TakeJournal();
        EXPECT_EQ(trader.CanExchange(), c.trades);
        trader.Exchange();
        EXPECT_EQ(Held("grass"), c.grassAfter);
        EXPECT_EQ(Held("stone"), c.stoneAfter);
        EXPECT_EQ(trader.GetQuestState(), c.trades ? 1 : 0);
        // The default of -1 tells a missing key from a stored 0: a refused trade must not write
        // any state.
        EXPECT_EQ(Store::GetInt("QUEST_0", -1), c.trades ? 1 : -1);
        // One chunk flies to the trader for every unit paid.
        EXPECT_EQ(VacuumCollector::Instance->SpittedChunksCount(), c.grass - c.grassAfter + c.stone - c.stoneAfter);
        // The amounts paid are in the store with the state, not waiting for the inventory's save.
        EXPECT_EQ(Store::GetInt("Grass_RESOURCE", -1), c.grassAfter);
        EXPECT_EQ(Store::GetInt("Stone_RESOURCE", -1), c.stoneAfter);
        // Load flushed the stock, so this shows that the trade saved its own changes before
        // returning.
        EXPECT_FALSE(Store::Instance().HasPendingChanges());
        EXPECT_EQ(TakeJournal(), c.trades ? std::vector<std::string>{"exchange"} : std::vector<std::string>{});
        // A second try must take nothing more, whether the first one was refused or went through.
        trader.Exchange();
        EXPECT_EQ(Held("grass"), c.grassAfter);
    }
}

TEST_F(TradeTest, TheStoredStateDecidesWhatTheLoadAnnounces) {
    struct Case {
        int state;
        std::vector<std::string> events;
        bool marker;
    };
    // State 0 is open, 1 exchanged and 2 complete. Only the open quest shows its marker. For a
    // completed one, the event raised on loading comes before the one raised on starting.
    const Case cases[] = {
        {0, {}, true},
        {1, {"start exchanged"}, false},
        {2, {"loaded complete", "start complete"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        Store::DeleteAll();
        Store::SetInt("QUEST_0", c.state);
        // Emptied before Load and not after it, because the events under test are raised during
        // the load.
        TakeJournal();
        Load();
        EXPECT_EQ(TakeJournal(), c.events);
        EXPECT_EQ(Shown("Marker"), c.marker);
    }
}

TEST_F(TradeTest, CompletingTakesAnOpenQuestStraightToDoneAndResetOpensItAgain) {
    ExchangeQuestNPC& trader = Load({.grass = 20, .stone = 20});
    TakeJournal();
    trader.CompleteQuest();
    EXPECT_EQ(trader.GetQuestState(), 2);
    EXPECT_EQ(Store::GetInt("QUEST_0"), 2);
    // Only OnQuestComplete is bound to the word "complete", so two entries mean that it is raised
    // twice on the way from open to done. "exchange" is absent: the skipped exchange is not
    // announced.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"complete", "complete"}));
    // None of these may act on a finished quest. The 20 grass and 20 stone would cover the price,
    // so it is the state and not the stock that turns Exchange down.
    trader.CompleteQuest();
    trader.CompleteExchange();
    trader.Exchange();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(Held("grass"), 20);

    trader.ResetQuest();
    // The reset stores an explicit 0 and does not remove the key, which would read as -1 here.
    EXPECT_EQ(Store::GetInt("QUEST_0", -1), 0);
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"reset"}));
    // Moves the reopened quest to state 1 only; unlike Exchange it does not charge the price.
    trader.CompleteExchange();
    EXPECT_EQ(trader.GetQuestState(), 1);
    EXPECT_EQ(Held("grass"), 20);  // marked done without taking anything
}

TEST_F(TradeTest, TheRewardIsHandedOverOnceAndCompletesTheQuest) {
    ExchangeQuestNPC& trader = Load({.grass = 10, .stone = 5, .handOver = true});
    TakeJournal();
    // Exchange raises its event, whose first listener calls HandOverReward, so the payment, the
    // reward and the completion are all done when this one call returns.
    trader.Exchange();
    EXPECT_EQ(Held("sand"), 6);
    EXPECT_EQ(Store::GetInt("Sand_RESOURCE", -1), 6);
    EXPECT_EQ(trader.GetQuestState(), 2);
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    // The completion runs inside the exchange event's first listener, so both "complete" entries
    // come before the second listener's "exchange".
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"complete", "complete", "exchange"}));
    // Calling it again on the completed quest must not pay the 6 sand a second time.
    trader.HandOverReward();
    EXPECT_EQ(Held("sand"), 6);
}

TEST_F(TradeTest, ThePanelShowsWhatIsAskedInTheColoursOfWhatIsHeld) {
    ExchangeQuestNPC& trader = Load({.grass = 10, .stone = 2});
    // Goes through the trader by path because the panel starts inactive and its rows are read
    // before it is ever shown.
    const auto row = [&](int i) {
        return Find("Trader")->FindChild("Panel/Row " + std::to_string(i) + "/Text")->GetComponent<engine::UIText>();
    };
    EXPECT_EQ(row(0)->Text(), "10");
    EXPECT_EQ(row(1)->Text(), "5");
    Approach();
    EXPECT_TRUE(Shown("Panel"));
    EXPECT_FALSE(Shown("Marker"));
    const auto colour = [&](int i) { return row(i)->GetColor(); };
    // Holding exactly the 10 that are asked counts as enough and gives white, while 2 stone of 5
    // gives red.
    EXPECT_EQ(colour(0), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(colour(1), (engine::Color{1, 0, 0, 1}));
    // 2 + 3 reaches the 5 asked. The colour is read with no Step in between, so the open panel has
    // to follow the inventory's change directly.
    Inventory::Instance->Add(Kind("stone"), 3);
    EXPECT_EQ(colour(1), (engine::Color{1, 1, 1, 1}));
    WalkAway();
    EXPECT_FALSE(Shown("Panel"));
    EXPECT_TRUE(Shown("Marker"));
    // The price can now be paid in full. Once traded, the quest is no longer open, so coming back
    // must not bring up the panel.
    trader.Exchange();
    Approach();
    EXPECT_FALSE(Shown("Panel"));
}

TEST_F(TradeTest, ATraderAskingForNoKindTradesNothing) {
    log.Clear();
    ExchangeQuestNPC& trader = Load({.price = {{"nothing", 3}}, .grass = 10});
    // The complaint belongs to the load, once, and not to each attempt to trade. Exchange
    // afterwards must leave the quest open.
    EXPECT_EQ(log.Count(LogLevel::Error, "trades nothing"), 1);
    trader.Exchange();
    EXPECT_EQ(trader.GetQuestState(), 0);
}

TEST_F(TradeTest, AKillRightAfterATradeReloadsItPaidAndRewarded) {
    for (bool handOver : {false, true}) {
        SCOPED_TRACE(handOver ? "reward handed over" : "exchange only");
        // Each round has its own database file, so nothing saved by the first can satisfy the
        // checks of the second.
        const std::filesystem::path path = tempDir / (handOver ? "a.db" : "b.db");
        const std::string failure = testsupport::RunThenKill(path, [&] {
            ExchangeQuestNPC& trader = Load({.grass = 12, .stone = 5, .handOver = handOver});
            trader.Exchange();
            // Reports whether the trade took place, so that a run in which it was refused is not
            // mistaken for one whose result was lost.
            return trader.GetQuestState() > 0;
        });
        ASSERT_EQ(failure, "");
        // Opens the file itself instead of asking the live Store, so the values below are those
        // that reached the disk before the kill.
        auto store = engine::SettingsStore::Open(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("QUEST_0", -1), handOver ? 2 : 1);
        // 12 - 10 leaves 2. Load had already flushed the 12, so a trade that was not saved would
        // read 12 here.
        EXPECT_EQ(store->GetInt("Grass_RESOURCE", -1), 2);
        EXPECT_EQ(store->GetInt("Stone_RESOURCE", -1), 0);
        // Without the hand-over sand may never have been stored, hence the default of 0 where the
        // other checks use -1.
        EXPECT_EQ(store->GetInt("Sand_RESOURCE", 0), handOver ? 6 : 0);
    }
}

class EventQuestTest : public testsupport::PlayerWorldTest {
protected:
    EventQuestTest() { engine::TypeRegistry::Instance().Register<QuestRecorder>("QuestRecorder"); }

    // The trader's counterpart for a quest with nothing to pay: a bell with a zone, a panel and a
    // marker. It leaves the store alone, so calling it again in one test reloads the level with
    // the state the first round saved.
    EventQuest& Load() {
        LoadLevel(R"({ "id": "rec", "name": "Recorder", "components": [ { "type": "QuestRecorder" } ] },
          { "id": "bell", "name": "Bell", "position": [0, 0, 10], "components": [ { "type": "EventQuest",
              "requirementsPanelTrigger": "#bellZone:CustomTrigger", "requirementsPanelUIE": "#bellPanel:UIElement",
              "rewardUIE": "#bellMarker:UIElement", "OnQuestComplete": )" + Note("complete") + R"(,
              "OnSceneLoadQuestComplete": )" + Note("loaded complete") + R"( } ],
            "children": [
              { "id": "bellZone", "name": "Zone", "layer": "Triggers", "components": [
                  { "type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4] }, { "type": "CustomTrigger", "layers": ["Player"] } ] },
              { "id": "bellPanel", "name": "Panel", "active": false, "components": [ { "type": "RectTransform" },
                  { "type": "UIElement", "showAnimation": { "duration": 0.1 }, "hideAnimation": { "duration": 0.1 } } ] },
              { "id": "bellMarker", "name": "Marker", "active": false, "components": [ { "type": "RectTransform" },
                  { "type": "UIElement", "showAnimation": { "duration": 0.1 }, "hideAnimation": { "duration": 0.1 } } ] } ] },
          { "name": "Quests", "components": [ { "type": "QuestsManager", "Quests": ["#bell:EventQuest"] } ] })");
        Step(0.05f);
        return *Find("Bell")->GetComponent<EventQuest>();
    }
    // Unlike the trader's version this searches the whole scene by name. An object that is not
    // found counts as hidden.
    bool Shown(const std::string& name) {
        engine::SceneObject* o = Find(name);
        return o && o->GetComponent<engine::UIElement>()->IsVisible();
    }
};

TEST_F(EventQuestTest, CompletionPutsThePanelAwayAndIsKeptAcrossLoads) {
    EventQuest& quest = Load();
    EXPECT_TRUE(Shown("Marker"));
    body->Teleport({0, 1.1f, 10}, player->transform.Rotation());
    Step(0.2f);
    EXPECT_TRUE(Shown("Panel"));
    EXPECT_FALSE(Shown("Marker"));
    TakeJournal();
    quest.CompleteQuest();
    // The second call must be silent: the journal is expected to hold one "complete", where a
    // trader's completion leaves two.
    quest.CompleteQuest();
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"complete"});
    EXPECT_EQ(Store::GetInt("QUEST_0"), 1);
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    // Time for the 0.1 s hide animation; the player is still standing in the zone, so the panel
    // goes because of the completion and not because of an exit.
    Step(0.2f);
    EXPECT_FALSE(Shown("Panel"));
    EXPECT_FALSE(Shown("Marker"));

    // This load puts up a new bell, so the test goes on with the new reference. The journal was
    // emptied above, which leaves only this load's events in it.
    EventQuest& reloaded = Load();
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"loaded complete"});
    EXPECT_FALSE(Shown("Marker"));
    reloaded.ResetQuest();
    EXPECT_EQ(Store::GetInt("QUEST_0", -1), 0);
    EXPECT_TRUE(Shown("Marker"));
}

class TicketsTest : public testsupport::WorldTest {};

TEST_F(TicketsTest, TheCounterShowsEachTicketLateAndFiresOnceAtTheRequirement) {
    LoadSceneText(R"({ "objects": [ { "name": "Counter", "components": [ { "type": "SnowShootingQuest",
        "requirementsUIE": "#panel:UIElement", "ticketsText": "#text:UIText", "requiredTickets": 3, "delayBeforeIncreasingText": 0.5 } ],
      "children": [ { "id": "panel", "name": "Panel", "active": false, "components": [ { "type": "UIElement",
                        "showAnimation": { "duration": 0.1 }, "hideAnimation": { "duration": 0.1 } } ],
                      "children": [ { "id": "text", "name": "Text", "components": [ { "type": "UIText" } ] } ] } ] } ] })");
    auto* counter = Find("Counter")->GetComponent<SnowShootingQuest>();
    auto* text = Find("Text")->GetComponent<engine::UIText>();
    auto* panel = Find("Panel")->GetComponent<engine::UIElement>();
    std::vector<double> fired;
    // Keeps the time of each firing and not just a count, so both the number and the delay can be
    // checked.
    counter->OnTicketsCollected.AddListener([&] { fired.push_back(engine::Time::Now()); });
    EXPECT_EQ(text->Text(), "0/3");
    EXPECT_TRUE(panel->IsVisible());
    std::vector<std::string> shown;
    double third = 0;
    for (int i = 0; i < 3; ++i) {
        // Overwritten on every round, so after the loop it holds the time of the third ticket.
        third = engine::Time::Now();
        counter->IncreaseTicketsCount();
        // The two steps straddle the 0.5 s delay: at 0.4 s the old number must still stand, at 0.6
        // s the new one must be there. The last 0.4 s makes the round a full second, so each
        // ticket is shown before the next is added, and the event, due at 0.75 s, falls inside the
        // third round.
        Step(0.4f, 0.01f);
        EXPECT_EQ(text->Text(), std::to_string(i) + "/3");  // not yet
        Step(0.2f, 0.01f);
        shown.push_back(text->Text());
        Step(0.4f, 0.01f);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    ASSERT_EQ(fired.size(), 1u);
    // Shown 0.5 s after the third ticket, fired 0.25 s after that.
    EXPECT_NEAR(fired[0] - third, 0.75, 0.03);
    EXPECT_FALSE(panel->IsVisible());
    // Tickets beyond the requirement still count and are shown, but they must not raise the event
    // again.
    counter->IncreaseTicketsCount();
    Step(1.0f, 0.01f);
    EXPECT_EQ(text->Text(), "4/3");
    EXPECT_EQ(fired.size(), 1u);
}

class PenguinsTest : public testsupport::WorldTest {};

TEST_F(PenguinsTest, TheCounterFiresOnTheLastPenguinNeededAndOnEveryOneAfter) {
    LoadSceneText(R"({ "objects": [ { "name": "Counter", "components": [ { "type": "PenguinsQuest",
        "requirementsCanvas": "#sign", "penguinsCountText": "#text:UIText", "requiredPenguinsCount": 3 } ] },
      { "id": "sign", "name": "Sign", "children": [ { "id": "text", "name": "Text", "components": [ { "type": "UIText" } ] } ] } ] })");
    auto* counter = Find("Counter")->GetComponent<PenguinsQuest>();
    // Taken before the loop because Find no longer returns the sign after the third penguin. The
    // pointer is read once more for the fourth, so the text has to outlive the sign's
    // disappearance from the scene.
    auto* text = Find("Text")->GetComponent<engine::UIText>();
    int added = 0, met = 0;
    counter->OnPenguinAdded.AddListener([&] { ++added; });
    counter->OnRequirementsMet.AddListener([&] { ++met; });
    EXPECT_EQ(text->Text(), "0/3");
    // With 3 required, the third penguin raises the event and so does the fourth. This differs
    // from the tickets counter, which fires once.
    const int metAfter[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        counter->IncrementPenguinsCount();
        EXPECT_EQ(text->Text(), std::to_string(i + 1) + "/3");
        EXPECT_EQ(added, i + 1);
        EXPECT_EQ(met, metAfter[i]) << "after penguin " << i + 1;
        EXPECT_EQ(Find("Sign") != nullptr, i < 2) << "the sign goes once the pen is full";
    }
}

TEST_F(TicketsTest, TicketsFasterThanTheTextFireOnceWhateverTheCountWhenItCatchesUp) {
    struct Case {
        int required;
        int tickets;
        float gap;  // seconds between tickets, below the text's delay
    };
    // In each case tickets arrive before the text has caught up. With {3, 5, 0.3} the third comes
    // at 0.6 s and its text is due at 1.1 s, by which time the fourth, at 0.9 s, is already
    // counted. With {2, 4, 0} all four are counted before the first text is due. The count can
    // therefore be past the requirement when it is looked at, and the event must still come, once.
    for (const Case c : {Case{1, 2, 0.2f}, Case{2, 2, 0.1f}, Case{3, 5, 0.3f}, Case{2, 4, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.required) + " of " + std::to_string(c.tickets));
        LoadSceneText(R"({ "objects": [ { "name": "Counter", "components": [ { "type": "SnowShootingQuest",
            "ticketsText": "#text:UIText", "requiredTickets": )" + std::to_string(c.required) + R"(,
            "delayBeforeIncreasingText": 0.5 } ], "children": [ { "id": "text", "name": "Text",
            "components": [ { "type": "UIText" } ] } ] } ] })");
        auto* counter = Find("Counter")->GetComponent<SnowShootingQuest>();
        int fired = 0;
        counter->OnTicketsCollected.AddListener([&] { ++fired; });
        for (int i = 0; i < c.tickets; ++i) {
            counter->IncreaseTicketsCount();
            if (c.gap > 0) Step(c.gap, 0.01f);
        }
        // Covers the last ticket's 0.5 s text delay and the 0.25 s before the event, with time to
        // spare for an unwanted second firing to show itself.
        Step(2, 0.01f);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(Find("Text")->GetComponent<engine::UIText>()->Text(),
                  std::to_string(c.tickets) + "/" + std::to_string(c.required));
    }
}

TEST_F(TicketsTest, ACounterAskingForNoTicketsSaysSoOnce) {
    // The counter gets no settings at all, neither a number of tickets nor a text or panel, and
    // must get through its start and several frames like that.
    LoadSceneText(R"({ "objects": [ { "name": "Counter", "components": [ { "type": "SnowShootingQuest" } ] } ] })");
    Step(0.1f);
    int warnings = 0;
    // Adds 1 for each warning in the log, whatever its text, so an unrelated warning during the
    // load would also fail this test.
    for (const auto& line : log.Lines()) warnings += line.level == engine::LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace game
