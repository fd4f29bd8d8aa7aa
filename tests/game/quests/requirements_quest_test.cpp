#include "game/quests/requirements_quest.h"

#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "game/quests/quest_analytics_holder.h"
#include "game/quests/quests_manager.h"
#include "tests/game/construction/delivery_fixture.h"
#include "tests/support/killed_child.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;
using testsupport::TakeJournal;

class RequirementsQuestTest : public testsupport::DeliveryTest {
protected:
    RequirementsQuest& LoadQuest(Setup s = {}) {
        s.type = "RequirementsQuest";
        return LoadAs<RequirementsQuest>(s);
    }
    static std::vector<int> Delivered(const RequirementsQuest& q) {
        std::vector<int> out;
        for (const ResourceElement& e : q.GetCurrentResources()) out.push_back(e.GetAmount());
        return out;
    }
    bool TriggersActive() { return Zone()->ActiveSelf() || PanelZone()->ActiveSelf(); }
};

TEST_F(RequirementsQuestTest, DefaultsRampOverTwoSecondsThenTakeUpToTenPerStep) {
    RequirementsQuest& quest = LoadQuest({.required = {{"grass", 300}}, .grass = 300});
    struct StepSeen {
        double at;
        int taken, missingBefore;
    };
    std::vector<StepSeen> steps;
    int last = 0;
    quest.OnConsuming.AddListener([&](float) {
        const int now = quest.GetCurrentResources()[0].GetAmount();
        steps.push_back({engine::Time::Now(), now - last, 300 - last});
        last = now;
    });
    Enter();
    RunUntil([&] { return quest.IsFullyConsumed(); }, 5.0f, 0.001f);
    ASSERT_GT(steps.size(), 10u);
    const double start = steps.front().at;
    for (size_t i = 0; i < steps.size(); ++i) {
        const double elapsed = steps[i].at - start;
        SCOPED_TRACE(testing::Message() << "step " << i << " at " << elapsed << " s");
        if (i + 1 < steps.size()) {
            const double expectedWait = elapsed < 2.0 ? 0.1 + (0.01 - 0.1) * (elapsed / 2.0) : 0.01;
            EXPECT_NEAR(steps[i + 1].at - steps[i].at, expectedWait, 0.0025);
        }
        EXPECT_EQ(steps[i].taken, elapsed < 2.0 ? 1 : std::min(10, steps[i].missingBefore));
    }
    EXPECT_GT(steps.back().at - start, 2.0);
    EXPECT_TRUE(quest.IsFullyConsumed());
    EXPECT_EQ(Held("grass"), 0);
}

TEST_F(RequirementsQuestTest, CompletionStoresBothKeysFiresTwiceAndHidesTheTriggers) {
    RequirementsQuest& quest =
        LoadQuest({.grass = 5, .stone = 3, .fields = R"(, "minConsumptionRate": 0.01, "alwaysOn": true)"});
    std::vector<int> statesSeen;
    quest.OnQuestComplete.AddListener([&] { statesSeen.push_back(Store::GetInt("QUEST_0", -1)); });
    Enter();
    TakeJournal();
    ASSERT_TRUE(RunUntil([&] { return quest.IsFullyConsumed(); }, 3.0f, 0.001f));
    // Once before the state is stored and once after; both keys are flushed together.
    EXPECT_EQ(statesSeen, (std::vector<int>{-1, 1}));
    EXPECT_EQ(Store::GetInt("QUEST_0"), 1);
    EXPECT_EQ(Store::GetString("QUESTVALUE_0"), "5,3");
    EXPECT_FALSE(Store::Current().HasPendingChanges());
    std::vector<std::string> journal = TakeJournal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "complete"), 2);
    EXPECT_FALSE(TriggersActive());
    EXPECT_FALSE(Panel()->IsVisible());
    EXPECT_EQ(quest.GetQuestState(), 1);

    // A second completion does nothing.
    quest.ForceCompleteConsumption();
    EXPECT_TRUE(TakeJournal().empty());

    // Reloaded: complete at once, its triggers off, the completion not repeated.
    RequirementsQuest& reloaded = LoadQuest();
    EXPECT_TRUE(reloaded.IsFullyConsumed());
    EXPECT_FALSE(TriggersActive());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"progress 1.000", "loaded complete"}));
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
        Unload();
        Store::DeleteAll();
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
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "complete"), 0);
    }
}

TEST_F(RequirementsQuestTest, ResetQuestDeletesBothKeysAndStartsOverWithoutSaving) {
    Store::SetInt("QUEST_0", 1);
    Store::SetString("QUESTVALUE_0", "5,3");
    RequirementsQuest& quest = LoadQuest({.fields = R"(, "alwaysOn": true)"});
    ASSERT_TRUE(quest.IsFullyConsumed());
    quest.ResetQuest();
    EXPECT_FALSE(Store::HasKey("QUEST_0"));
    EXPECT_FALSE(Store::HasKey("QUESTVALUE_0"));
    EXPECT_FALSE(Store::Current().HasPendingChanges());
    EXPECT_FALSE(quest.IsFullyConsumed());
    EXPECT_EQ(quest.GetQuestState(), 0);
    EXPECT_EQ(Delivered(quest), (std::vector<int>{0, 0}));
    EXPECT_EQ(RowText(0), "0/5");
    EXPECT_EQ(RowText(1), "0/3");
    EXPECT_TRUE(Panel()->IsVisible());
    Step(0.3f);
    EXPECT_FALSE(Store::HasKey("QUESTVALUE_0"));
}

TEST_F(RequirementsQuestTest, ResetRightAfterADeliveryLeavesNoAmountsBehind) {
    RequirementsQuest& quest = LoadQuest({.grass = 3});
    Enter();
    Step(0.05f, 0.005f);
    ASSERT_GT(quest.GetCurrentResources()[0].GetAmount(), 0);
    Leave();
    quest.ResetQuest();
    Step(0.3f);
    EXPECT_FALSE(Store::HasKey("QUESTVALUE_0"));
}

TEST_F(RequirementsQuestTest, ForcedCompletionStoresTheFullAmountsBeforeItsFlush) {
    RequirementsQuest& quest = LoadQuest({.grass = 2});
    Enter();
    Step(0.05f, 0.005f);
    TakeJournal();
    quest.ForceCompleteConsumption();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"complete", "complete"}));
    EXPECT_EQ(Delivered(quest), (std::vector<int>{5, 3}));
    EXPECT_EQ(RowText(0), "5/5");
    EXPECT_EQ(Store::GetString("QUESTVALUE_0"), "5,3");
    EXPECT_EQ(Store::GetInt("QUEST_0"), 1);
    EXPECT_FALSE(Store::Current().HasPendingChanges());
    const int held = Held("grass");
    Step(0.5f);
    EXPECT_EQ(Held("grass"), held);
}

TEST_F(RequirementsQuestTest, AKillRightAfterCompletionReloadsComplete) {
    const std::filesystem::path path = tempDir / "settings.db";
    const std::string failure = testsupport::RunThenKill(path, [&] {
        RequirementsQuest& quest = LoadQuest(
            {.grass = 5, .stone = 3,
             .fields = R"(, "minConsumptionRate": 0.01, "durationToReachMaxConsumptionRate": 0.1)"});
        Store::Flush();
        Enter();
        return RunUntil([&] { return quest.IsFullyConsumed(); }, 3.0f, 0.001f);
    });
    ASSERT_EQ(failure, "");

    auto store = engine::SettingsStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("QUEST_0"), 1);
    EXPECT_EQ(store->GetString("QUESTVALUE_0"), "5,3");
    Store::Install(std::move(store));
    EXPECT_TRUE(LoadQuest().IsFullyConsumed());
}

TEST_F(RequirementsQuestTest, TheManagerKeysEachQuestByPositionAndResetsOnlyItsOwnList) {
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
