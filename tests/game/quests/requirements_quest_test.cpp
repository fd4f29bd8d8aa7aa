/*
 * Drives a delivery quest through loading, delivery, completion and reset, and checks what the
 * store holds under its state key and its amounts key. A quest reads its record when it is
 * initialised, so tests seed the store before that and then use Enter, Step and Leave to play the
 * delivery. The journal and the log gather entries across loads, so tests empty them just before
 * the part they judge. Amounts are saved after a delay, which is why several tests step on for a
 * while before reading the keys.
 */
#include "game/quests/requirements_quest.h"

#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "game/quests/quest_analytics_holder.h"
#include "game/quests/quests_manager.h"
#include "tests/game/construction/delivery_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;
using testsupport::TakeJournal;

class RequirementsQuestTest : public testsupport::DeliveryTest {
protected:
    // The setup is taken by value, so forcing its type leaves the caller's copy alone. Take a
    // fresh reference after each load instead of keeping the one from the load before.
    RequirementsQuest& LoadQuest(Setup s = {}) {
        s.type = "RequirementsQuest";
        return LoadAs<RequirementsQuest>(s);
    }
    // True when either volume is on, so a false result proves that both are off.
    bool TriggersActive() { return Zone()->ActiveSelf() || PanelZone()->ActiveSelf(); }
};

// A completed quest records its state between its two completion events and puts its volumes
// away, then and on every later load.
TEST_F(RequirementsQuestTest, CompletionStoresTheStateBetweenItsTwoEventsAndPutsTheVolumesAway) {
    RequirementsQuest& quest =
        LoadQuest({.grass = 5, .stone = 3, .fields = R"(, "minConsumptionRate": 0.01, "alwaysOn": true)"});
    std::vector<int> statesSeen;
    // The default of -1 tells a missing key from a stored 0.
    quest.OnQuestComplete.AddListener([&] { statesSeen.push_back(Store::GetInt("QUEST_0", -1)); });
    Enter();
    ASSERT_TRUE(RunUntil([&] { return quest.IsFullyConsumed(); }, 3.0f, 0.001f));
    // The event fires twice: the first call finds no key yet and the second reads the stored 1.
    // Storing the state before the first event would give {1, 1}.
    EXPECT_EQ(statesSeen, (std::vector<int>{-1, 1}));
    EXPECT_FALSE(TriggersActive());
    EXPECT_EQ(quest.GetQuestState(), 1);

    // Drops the entries of the first run, so the comparison below sees the reload alone.
    TakeJournal();
    RequirementsQuest& reloaded = LoadQuest();
    EXPECT_TRUE(reloaded.IsFullyConsumed());
    EXPECT_FALSE(TriggersActive());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"progress 1.000", "loaded complete"}));
    // Entering a finished quest must add no journal entry, so nothing is delivered or completed
    // again.
    Enter();
    Step(0.5f);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(RequirementsQuestTest, StoredStateAndAmountsDecideTheLoadedQuest) {
    struct Case {
        int state;  // -1: absent
        const char* amounts;  // nullptr: absent
        bool complete;
        int stateAfter;
        const char* amountsAfter;
        int warnings;
    };
    // The quest asks for 5 grass and 3 stone. "5,2" is one stone short and stays open, while
    // "1,2,3" has three amounts for two requirements and falls back to "0,0" with a warning. A
    // state of 9 also warns but is kept, and the quest counts as open.
    const Case cases[] = {
        {-1, nullptr, false, 0, "0,0", 0},
        {-1, "5,2", false, 0, "5,2", 0},
        // Done: the state is the completion's own record, whatever became of the amounts.
        {1, nullptr, true, 1, "5,3", 0},
        {1, "2,1", true, 1, "5,3", 0},
        {1, "7,x", true, 1, "5,3", 1},
        // Every amount delivered but the state never stored: done, and now stored.
        {0, "5,3", true, 1, "5,3", 0},
        {-1, "1,2,3", false, 0, "0,0", 1},
        {-1, "-4,3", false, 0, "-4,3", 1},
        {9, "5,2", false, 9, "5,2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " amounts " << (c.amounts ? c.amounts : "(none)"));
        // The quest of the previous row goes before the store is wiped, so a save it still had
        // waiting can't land in this row's keys.
        Unload();
        Store::DeleteAll();
        // A row with state -1 writes no key at all, which is a different case from a stored 0.
        if (c.state >= 0) Store::SetInt("QUEST_0", c.state);
        if (c.amounts) Store::SetString("QUESTVALUE_0", c.amounts);
        log.Clear();
        TakeJournal();
        RequirementsQuest& quest = LoadQuest();
        EXPECT_EQ(quest.IsFullyConsumed(), c.complete);
        EXPECT_EQ(Store::GetInt("QUEST_0"), c.stateAfter);
        EXPECT_EQ(Store::GetString("QUESTVALUE_0"), c.amountsAfter);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        EXPECT_EQ(TriggersActive(), !c.complete);
        std::vector<std::string> journal = TakeJournal();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "loaded complete"), c.complete ? 1 : 0);
        // The count compares whole strings, so "loaded complete" is not taken for "complete".
        // Loading a finished quest must not report a new completion.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "complete"), 0);
    }
}

TEST_F(RequirementsQuestTest, ResetQuestDeletesBothKeysAtOnceAndSetsTheStateBackToOpen) {
    Store::SetInt("QUEST_0", 1);
    Store::SetString("QUESTVALUE_0", "5,3");
    RequirementsQuest& quest = LoadQuest();
    ASSERT_EQ(quest.GetQuestState(), 1);
    quest.ResetQuest();
    EXPECT_FALSE(Store::HasKey("QUEST_0"));
    EXPECT_FALSE(Store::HasKey("QUESTVALUE_0"));
    // Read with no step in between, so the deletion has to be written out inside ResetQuest
    // itself.
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_EQ(quest.GetQuestState(), 0);
    Step(0.3f);
    EXPECT_FALSE(Store::HasKey("QUESTVALUE_0"));
}

TEST_F(RequirementsQuestTest, ResetRightAfterADeliveryLeavesNoAmountsBehind) {
    RequirementsQuest& quest = LoadQuest({.grass = 3});
    Enter();
    Step(0.05f, 0.005f);
    // Without a delivery no save would be waiting, and the final check would pass without testing
    // anything.
    ASSERT_GT(quest.GetCurrentResources()[0].GetAmount(), 0);
    // Leaving first stops further deliveries, which would start a new save during the wait below.
    Leave();
    quest.ResetQuest();
    // Long enough for the delayed save to run. If the reset left it waiting, it would bring the
    // amounts key back.
    Step(0.3f);
    EXPECT_FALSE(Store::HasKey("QUESTVALUE_0"));
}

TEST_F(RequirementsQuestTest, ForcedCompletionFillsTheAmountsAndTheRows) {
    RequirementsQuest& quest = LoadQuest({.grass = 2});
    Enter();
    Step(0.05f, 0.005f);
    // With 2 grass for a need of 5, delivery alone can't fill the quest, so the full amounts
    // checked below come from this call. The store is read without another step, so the call also
    // saves them at once.
    quest.ForceCompleteConsumption();
    EXPECT_EQ(Delivered(quest), (std::vector<int>{5, 3}));
    EXPECT_EQ(RowText(0), "5/5");
    EXPECT_EQ(RowText(1), "3/3");
    EXPECT_EQ(Store::GetString("QUESTVALUE_0"), "5,3");
}

TEST_F(RequirementsQuestTest, TheManagerKeysEachQuestByPositionAndResetsOnlyItsOwnList) {
    // Position 1 is stored as finished before the second quest is initialised. Position 2 has keys
    // but no quest in the list, to show that a reset leaves it alone.
    Store::SetInt("QUEST_1", 1);
    Store::SetString("QUESTVALUE_1", "1");
    Store::SetInt("QUEST_2", 1);
    Store::SetString("QUESTVALUE_2", "4");
    RequirementsQuest& quest = LoadQuest({.grass = 5});
    // A second quest at position 1 of the same list.
    SpawnText(R"({ "objects": [ { "name": "Second", "components": [ { "type": "RequirementsQuest",
        "requiredResources": [ { "resource": "@data/resources/grass.json", "amount": 1 } ] } ] } ] })");
    auto* second = Find("Second")->GetComponent<RequirementsQuest>();
    QuestsManager* manager = QuestsManager::Instance.Get();
    ASSERT_NE(manager, nullptr);
    manager->Quests.emplace_back(second);
    // The key has to match the quest's index in the list, because ResetQuests is expected to clear
    // the keys of positions 0 and 1.
    second->InitializeQuest("QUEST_1", "1");
    EXPECT_EQ(quest.GetSaveId(), "QUEST_0");
    EXPECT_EQ(quest.GetIngameId(), "0");
    EXPECT_TRUE(second->IsFullyConsumed());

    Enter();
    Step(0.05f, 0.005f);
    Leave();  // its delivery save is still waiting
    manager->ResetQuests();
    Step(0.5f);
    for (const char* key : {"QUEST_0", "QUESTVALUE_0", "QUEST_1", "QUESTVALUE_1"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Store::HasKey(key));
    }
    EXPECT_EQ(Store::GetInt("QUEST_2"), 1);
    EXPECT_EQ(Store::GetString("QUESTVALUE_2"), "4");
    // The quests in memory keep what they had.
    EXPECT_GT(quest.GetCurrentResources()[0].GetAmount(), 0);
    EXPECT_TRUE(second->IsFullyConsumed());
}

TEST_F(RequirementsQuestTest, AnalyticsHolderHandsEachQuestItsNameAndOrder) {
    // The warning about the entry with no questRef is raised while loading, so the log is cleared
    // before the load and not after it.
    log.Clear();
    LoadQuest({.objects = R"(, { "name": "Analytics", "components": [ { "type": "QuestAnalyticsHolder", "questsData": [
        { "questName": "Feed the goat", "questOrder": 3, "questRef": "#taker:RequirementsQuest" },
        { "questName": "Nobody", "questOrder": 4 } ] } ] })"});
    auto* quest = Find("Taker")->GetComponent<RequirementsQuest>();
    EXPECT_TRUE(quest->LogsAnalyticEvents());
    EXPECT_EQ(quest->GetAnalyticsQuestName(), "Feed the goat");
    EXPECT_EQ(quest->GetAnalyticsQuestOrder(), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Nobody"), 1);
}

}  // namespace
}  // namespace game
