/*
 * Runs a level with three checkpoints and checks the link between the stored checkpoint index, the
 * player's position and the manager. On loading, the index in the store decides where the player
 * is placed one frame later. After that, entering a trigger volume writes the index back and
 * flushes it. The store and the log outlast a single level load, so a test that loads several
 * times clears both in between.
 */
#include "game/flow/checkpoints_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/store/settings_store.h"
#include "game/camera/camera_rig.h"
#include "game/common/save_keys.h"
#include "tests/game/player/player_fixture.h"

using engine::vec3;

namespace {

// Checkpoint i has its volume at (x_i, 1, 10) and its spawn point at (x_i, 1.1, 12).
const float kX[] = {-8, 0, 8};

// Each checkpoint needs two objects, "cpN" with the volume and "cpNspawn" with the spawn point,
// joined by "#id" references. The volumes reach from z = 9 to 11 and the spawn points lie at z =
// 12, so a player placed at a spawn point is not inside a trigger.
std::string CheckpointObjects() {
    std::string json = R"({ "name": "Checkpoints", "components": [ { "type": "CheckpointsManager",
        "checkpoints": ["#cp0:Checkpoint", "#cp1:Checkpoint", "#cp2:Checkpoint"] } ] })";
    for (int i = 0; i < 3; ++i) {
        const std::string id = "cp" + std::to_string(i), x = std::to_string(kX[i]);
        json += R"(, { "id": ")" + id + R"(", "name": "Checkpoint )" + std::to_string(i) +
                R"(", "layer": "Triggers", "position": [)" + x + R"(, 1, 10], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
            { "type": "CustomTrigger", "layers": ["Player"] },
            { "type": "Checkpoint", "trigger": ")" + "#" + id + R"(:CustomTrigger",
              "checkpointPosition": "#)" + id + R"(spawn" } ] },
          { "id": ")" + id + R"(spawn", "name": "Spawn )" + std::to_string(i) + R"(",
            "position": [)" + x + R"(, 1.1, 12] })";
    }
    return json;
}

class CheckpointsTest : public testsupport::PlayerWorldTest {
protected:
    void Load() {
        LoadLevel(CheckpointObjects(), kStart, "LevelCamera");
        manager = game::CheckpointsManager::Instance.Get();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(manager, nullptr);
    }
    vec3 FollowPoint() { return game::CameraRig::Instance->camFollow->transform.Position(); }
    // Goes into volume i and then back to kStart, which lies outside all three volumes. Without
    // the way back, a later call for the same checkpoint would not be a new entry.
    void Enter(int i) {
        body->Teleport({kX[i], 1.1f, 10}, body->Rotation());
        Step(0.1f);
        body->Teleport(kStart, body->Rotation());
        Step(0.1f);
    }
    static constexpr vec3 kStart{0, 1.1f, -10};
    game::CheckpointsManager* manager = nullptr;
};

TEST_F(CheckpointsTest, PlayerStartsAtTheStoredCheckpointWhenTheCameraIsReady) {
    const char* warning = "Current saved checkpoint index is out of checkpoints list range!";
    struct Case { std::optional<int> stored; std::optional<int> placedAt; };
    // The valid indices are 0 to 2, so 3 and -1 are the nearest values outside on either side. An
    // empty store counts as checkpoint 0 without a warning, while a bad index leaves the player at
    // kStart with one.
    const Case cases[] = {{std::nullopt, 0}, {1, 1}, {2, 2}, {3, std::nullopt}, {-1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "none"));
        engine::Store::DeleteAll();
        if (c.stored) engine::Store::SetInt(game::SaveKeys::CheckpointIndex, *c.stored);
        log.Clear();
        Load();
        EXPECT_NEAR(PlayerPosition().z, kStart.z, 0.01f);  // not before the camera is ready
        Frame();
        const vec3 expected = c.placedAt ? vec3(kX[*c.placedAt], 1.1f, 12) : kStart;
        EXPECT_NEAR(PlayerPosition().x, expected.x, 0.01f);
        EXPECT_NEAR(PlayerPosition().z, expected.z, 0.01f);
        if (c.placedAt) {
            // The follow point jumped with the player instead of gliding after it.
            EXPECT_NEAR(glm::distance(FollowPoint(), PlayerPosition()), 0, 0.01f);
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, warning), c.placedAt ? 0 : 1);
        Step(1);
        EXPECT_NEAR(PlayerPosition().z, expected.z, 0.05f);
        if (c.placedAt) {
            // The player stands outside the volume here, so the current checkpoint comes from the
            // placement and not from a trigger.
            EXPECT_EQ(manager->GetCurrentCheckpoint(), manager->GetCheckpoint(*c.placedAt));
        }
    }
}

TEST_F(CheckpointsTest, TheLastCheckpointEnteredIsSavedAndFlushed) {
    Load();
    // Lets the placement that follows loading finish, so it can't move the player during the first
    // visit.
    Step(0.2f);
    struct Visit { int checkpoint; int saved; };
    // The order goes down as well as up: after 2, entering 1 must store 1. The last checkpoint
    // entered counts, not the highest.
    for (const Visit& v : {Visit{2, 2}, Visit{1, 1}, Visit{0, 0}, Visit{2, 2}}) {
        SCOPED_TRACE(testing::Message() << "checkpoint " << v.checkpoint);
        Enter(v.checkpoint);
        EXPECT_EQ(engine::Store::GetInt(game::SaveKeys::CheckpointIndex, -1), v.saved);
        EXPECT_FALSE(engine::Store::Instance().HasPendingChanges());
        EXPECT_EQ(manager->CurrentIndex(), v.saved);
    }
    // Walking into the current checkpoint again writes and flushes nothing.
    engine::Store::SetInt("UNRELATED", 1);
    Enter(2);
    // The unrelated key left the store with an unflushed change. If entering checkpoint 2 again
    // flushed, that change would no longer be pending.
    EXPECT_TRUE(engine::Store::Instance().HasPendingChanges());
}

TEST_F(CheckpointsTest, AnOutOfRangeStoredIndexIsReplacedByTheNextCheckpointEntered) {
    engine::Store::SetInt(game::SaveKeys::CheckpointIndex, 7);
    Load();
    Step(0.2f);
    // Checkpoint 0 is where the fallback start is: walking into it must still be saved.
    Enter(0);
    EXPECT_EQ(engine::Store::GetInt(game::SaveKeys::CheckpointIndex, -1), 0);
    // The log is not cleared in this test, so the single warning covers both the load with index 7
    // and the later visit.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST_F(CheckpointsTest, OutOfRangeLookupsGiveNoCheckpoint) {
    Load();
    EXPECT_NE(manager->GetCheckpoint(2), nullptr);
    EXPECT_EQ(manager->GetCheckpoint(3), nullptr);
    EXPECT_EQ(manager->GetCheckpoint(-1), nullptr);
}

}  // namespace
