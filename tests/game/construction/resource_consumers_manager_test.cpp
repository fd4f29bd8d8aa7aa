/*
 * Checks how the saved progress of a level is keyed, reset and wiped. The tests fill the settings
 * store, load a level, trigger a reset through the consumers manager, the level's end or the
 * tutorial exit, and then read back the store, the bag and the grass pool. Progress has to be
 * stored before the level loads, because the consumer takes it over while loading. A wipe may
 * delete the keys of positions the level really lists and must leave the neighbouring ones alone.
 */
#include "game/construction/resource_consumers_manager.h"

#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/construction/resource_consumer.h"
#include "game/flow/level_trigger.h"
#include "game/flow/tutorial_exit.h"
#include "game/quests/quests_manager.h"
#include "game/quests/requirements_quest.h"
#include "game/resources/resources_pool.h"
#include "tests/game/construction/delivery_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;

// A second delivery point (a requirements quest at position 0 of its own manager), a pool
// registry with one warm chunk pool, and the level's end and tutorial exit.
const char* kLevelExtras = R"(,
  { "name": "Quests", "components": [ { "type": "QuestsManager", "Quests": ["#quest:RequirementsQuest"] } ] },
  { "id": "quest", "name": "Quest", "components": [ { "type": "RequirementsQuest",
      "requiredResources": [ { "resource": "@data/resources/stone.json", "amount": 4 } ] } ] },
  { "name": "Pools", "components": [ { "type": "ResourcesPool", "resourcesPools": [
      { "resource": "@data/resources/grass.json", "resourcePool": { "pooledObject": "Bit" } } ] } ] },
  { "name": "End", "components": [ { "type": "LevelTrigger" }, { "type": "TutorialExit" } ] })";

class ConsumersManagerTest : public testsupport::DeliveryTest {
protected:
    // Has to be written before LoadLevel runs, because the grass pool in kLevelExtras names Bit as
    // its pooled object.
    ConsumersManagerTest() { WriteAsset("templates/Bit.json", R"({ "objects": [ { "name": "Bit" } ] })"); }

    ResourceConsumer& LoadLevel(Setup s = {}) {
        // The extras open with a comma, so they continue the list of objects and keep whatever a
        // test put into its own setup.
        s.objects += kLevelExtras;
        return LoadAs<ResourceConsumer>(s);
    }
    Pool& GrassPool() { return *ResourcesPool::Instance->GetResourcePool(Kind("grass")); }
    LevelTrigger& End() { return *Find("End")->GetComponent<LevelTrigger>(); }
    TutorialExit& Exit() { return *Find("End")->GetComponent<TutorialExit>(); }

    // Progress a level leaves behind, and keys of other positions that no list of it names.
    void StoreProgress() {
        Store::SetString("RESOURCE_CONSUMER_0", "1,1");
        Store::SetString("RESOURCE_CONSUMER_1", "7");
        Store::SetString("RESOURCE_CONSUMER_2", "8");
        Store::SetInt("QUEST_0", 1);
        Store::SetString("QUESTVALUE_0", "4");
        Store::SetInt("QUEST_1", 1);
        Store::SetString("QUESTVALUE_1", "9");
        Store::SetInt(SaveKeys::CheckpointIndex, 2);
        Store::SetInt(SaveKeys::LevelChestTaken, 1);
        Store::SetInt(SaveKeys::ResourceKey("grass"), 7);
    }
    // The inventory key is left to the callers: it is set to 0 instead of being deleted, and the
    // tutorial test reads it only after LoadFirstLevel.
    void ExpectLevelProgressGone() {
        for (const char* key : {"RESOURCE_CONSUMER_0", "QUEST_0", "QUESTVALUE_0", "CHECKPOINT_INDEX", "LEVEL_CHEST_TAKEN"}) {
            SCOPED_TRACE(key);
            EXPECT_FALSE(Store::HasKey(key));
        }
        EXPECT_EQ(Store::GetString("RESOURCE_CONSUMER_1"), "7");
        EXPECT_EQ(Store::GetString("RESOURCE_CONSUMER_2"), "8");
        EXPECT_EQ(Store::GetInt("QUEST_1"), 1);
        EXPECT_EQ(Store::GetString("QUESTVALUE_1"), "9");
    }
};

TEST_F(ConsumersManagerTest, EachConsumerIsKeyedByItsPositionAndLoadedBeforeAnyStart) {
    // Enough to cover all that the fixture's consumer asks for, which is why the journal below
    // opens with progress 1.000.
    Store::SetString("RESOURCE_CONSUMER_0", "5,3");
    ResourceConsumer& consumer = LoadLevel();
    EXPECT_EQ(consumer.GetConsumerSaveId(), "RESOURCE_CONSUMER_0");
    EXPECT_EQ(consumer.GetConsumerGameId(), "0");
    EXPECT_EQ(ResourceConsumersManager::Instance.Get(), Find("Manager")->GetComponent<ResourceConsumersManager>());
    // Loaded complete before its own start ran: the start reported it.
    EXPECT_EQ(testsupport::TakeJournal(), (std::vector<std::string>{"progress 1.000", "loaded complete"}));
}

TEST_F(ConsumersManagerTest, ResetDeletesOnlyThisListsKeysAndNothingComesBackAfterIt) {
    StoreProgress();
    // Without the stored "1,1" the consumer starts empty, so an amount above 0 after the visit can
    // only come from this delivery.
    Store::DeleteKey("RESOURCE_CONSUMER_0");
    ResourceConsumer& consumer = LoadLevel({.grass = 10});
    Enter();
    Step(0.05f, 0.005f);
    Leave();  // a delivery save is still waiting
    ASSERT_GT(consumer.GetCurrentResources()[0].GetAmount(), 0);
    ResourceConsumersManager::Instance->ResetResourceConsumers();
    // Gives the waiting save time to fire. If the reset did not cancel it, RESOURCE_CONSUMER_0
    // would be written again here.
    Step(0.5f);
    EXPECT_FALSE(Store::HasKey("RESOURCE_CONSUMER_0"));
    EXPECT_EQ(Store::GetString("RESOURCE_CONSUMER_1"), "7");
    EXPECT_EQ(Store::GetString("RESOURCE_CONSUMER_2"), "8");
    // The consumer in memory keeps its amounts.
    EXPECT_GT(consumer.GetCurrentResources()[0].GetAmount(), 0);

    ResourceConsumersManager& manager = *ResourceConsumersManager::Instance;
    // Resetting by index is not limited to the list: 2 is past its end, yet that key is deleted
    // without a warning. A negative index deletes nothing and warns once.
    for (int index : {2, -1}) {
        SCOPED_TRACE(index);
        log.Clear();
        manager.resetConsumerIndex = index;
        manager.ResetSpecificConsumer();
        EXPECT_EQ(log.Count(LogLevel::Warning), index < 0 ? 1 : 0);
    }
    EXPECT_FALSE(Store::HasKey("RESOURCE_CONSUMER_2"));
    EXPECT_EQ(Store::GetString("RESOURCE_CONSUMER_1"), "7");
}

TEST_F(ConsumersManagerTest, TheLevelsWipeClearsQuestsConsumersPoolsInventoryCheckpointAndChest) {
    StoreProgress();
    LoadLevel({.grass = 10});
    // Taking one chunk and giving it back leaves the pool with one created object, so the drop to
    // 0 after the wipe can be seen.
    GrassPool().Release(GrassPool().GetOne());
    ASSERT_EQ(GrassPool().CreatedCount(), 1u);
    Enter();
    Step(0.05f, 0.005f);
    log.Clear();
    // The player still stands in the trigger, and the half second that follows would let a late
    // delivery or save bring the deleted keys back.
    End().WipeLevelSavedData();
    Step(0.5f);
    ExpectLevelProgressGone();
    // The fallback of -1 tells a stored 0 from a missing key: the bag's entry is overwritten, not
    // removed.
    EXPECT_EQ(Store::GetInt(SaveKeys::ResourceKey("grass"), -1), 0);
    EXPECT_EQ(Held("grass"), 0);
    EXPECT_EQ(GrassPool().CreatedCount(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ConsumersManagerTest, TheWipeReportsEachMissingManagerAndStillDoesTheRest) {
    Store::SetInt(SaveKeys::CheckpointIndex, 2);
    Store::SetInt(SaveKeys::ResourceKey("grass"), 7);
    LoadSceneText(R"({ "objects": [ { "name": "End", "components": [ { "type": "LevelTrigger" } ] } ] })");
    ASSERT_FALSE(QuestsManager::Instance);
    ASSERT_FALSE(ResourceConsumersManager::Instance);
    log.Clear();
    End().WipeLevelSavedData();
    // The total equals the two errors named below, so a level without pools or an inventory adds
    // none of its own.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "[QuestsManager] is null!, make sure there is one in scene!"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "[ResourceConsumersManager] is null, make sure there is one in scene!"), 1);
    EXPECT_FALSE(Store::HasKey(SaveKeys::CheckpointIndex));
}

TEST_F(ConsumersManagerTest, FinishingTheTutorialLeavesNoneOfItsProgressBehind) {
    StoreProgress();
    LoadLevel({.grass = 10});
    GrassPool().Release(GrassPool().GetOne());
    log.Clear();
    // Clears the progress keys at once and records the tutorial as finished. The bag and the pool
    // are checked only after LoadFirstLevel, which empties them.
    Exit().FinishedTutorial();
    ExpectLevelProgressGone();
    EXPECT_EQ(Store::GetInt(SaveKeys::FinishedTutorialLevel), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Leaving empties the pools and the inventory, flushed; without a level manager that is
    // the one error.
    Exit().LoadFirstLevel();
    EXPECT_EQ(Held("grass"), 0);
    EXPECT_EQ(Store::GetInt(SaveKeys::ResourceKey("grass"), -1), 0);
    EXPECT_EQ(GrassPool().CreatedCount(), 0u);
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace game
