// The daily bonus areas of a level with three checkpoints; the area belongs to the second one.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/application.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "game/bonus/daily_bonus_area.h"
#include "game/bonus/daily_bonus_areas_manager.h"
#include "game/common/save_keys.h"
#include "tests/game/player/player_fixture.h"

namespace game {
namespace {

using engine::Application;
using engine::Store;

const std::string& DayKey() { return DailyBonusAreasManager::LastBonusDayKey; }

// Runs a level with the bonus area for a chosen day and saved checkpoint. Both come from outside
// the scene, from the application's date override and the settings store, so one test can load the
// level again to act out a restart.
class DailyBonusTest : public testsupport::PlayerWorldTest {
protected:
    // The override belongs to the application, not to the fixture, so it is reset here for the
    // tests that follow, also when an assertion ended this one early.
    ~DailyBonusTest() override { Application::SetTodayOverride(0); }

    // The child's id is the portal's id plus "Door", which is how the area refers to its triggers.
    // The height in at is ignored and 0 is written. The box is 2 high with its centre 1 up, so it
    // stands on the ground.
    static std::string Portal(const std::string& id, engine::vec3 at) {
        return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(at.x) + ", 0, " +
               std::to_string(at.z) + R"(], "children": [ { "id": ")" + id + R"(Door", "name": "Door", "layer": "Triggers",
                 "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [1.5, 2, 1.5], "center": [0, 1, 0] },
                                 { "type": "CustomTrigger", "layers": ["Player"] } ] } ] })";
    }

    // Days are whole numbers in year, month, day order, such as 20240301. Day and checkpoint must
    // be set before LoadLevel, because they decide during loading whether the portal opens.
    DailyBonusArea& Load(int today, int checkpoint) {
        Application::SetTodayOverride(today);
        Store::SetInt(SaveKeys::CheckpointIndex, checkpoint);
        std::string objects;
        // The checkpoints stand at x = -8, 0 and 8 on the line z = -10, each with a spawn point
        // 1.1 above it. The index starts at 0, so the area's cp1 is the middle one.
        for (int i = 0; i < 3; ++i)
            objects += R"({ "id": "cp)" + std::to_string(i) + R"(", "name": "Checkpoint )" + std::to_string(i) +
                       R"(", "position": [)" + std::to_string(-8 + 8 * i) + R"(, 0, -10], "components": [
                   { "type": "Checkpoint", "checkpointPosition": "#cp)" + std::to_string(i) + R"(/Spawn" } ],
                 "children": [ { "id": "cp)" + std::to_string(i) + R"(/Spawn", "name": "Spawn", "position": [0, 1.1, 0] } ] }, )";
        objects += R"({ "name": "Checkpoints", "components": [ { "type": "CheckpointsManager",
                        "checkpoints": ["#cp0:Checkpoint", "#cp1:Checkpoint", "#cp2:Checkpoint"] } ] },
            { "id": "area", "name": "Area", "components": [ { "type": "DailyBonusArea", "areaCheckpoint": "#cp1:Checkpoint",
                "areaSpawnPoint": "#areaSpawn", "entranceGO": "#entrance", "exitGO": "#exit",
                "entranceTrigger": "#entranceDoor:CustomTrigger", "exitTrigger": "#exitDoor:CustomTrigger",
                "blinkInDuration": 0.1, "blinkOutDuration": 0.1, "remainInBlinkDuration": 0.05, "portalShowingDuration": 0.5 } ] },
            )" + Portal("entrance", {6, 0, 6}) + ", " + Portal("exit", {0, 0, 15}) + R"(,
            { "id": "areaSpawn", "name": "Area Spawn", "position": [0, 1.1, 12] },
            { "name": "Bonus", "components": [ { "type": "DailyBonusAreasManager", "bonusAreas": ["#area:DailyBonusArea"] } ] })";
        LoadLevel(objects, {0, 1.1f, 0}, "LevelCamera");
        Step(0.1f);
        return *Find("Area")->GetComponent<DailyBonusArea>();
    }

    // The portal object is part of the level data in every case, so what Find returns tells
    // whether it is open.
    bool EntranceShown() { return Find("entrance") != nullptr; }
    // Puts the body there in one jump with its rotation kept; the step then gives the physics time
    // to notice the trigger.
    void WalkTo(engine::vec3 p) {
        body->Teleport(p, player->transform.Rotation());
        Step(0.1f);
    }
};

TEST_F(DailyBonusTest, TheFlagOpensThePortalOfTheSavedCheckpointOnlyAndIsSpentEitherWay) {
    struct Case {
        int checkpoint;
        bool portal;
    };
    // 7 is past the last of the three checkpoints and -2 is below the first. Neither may be
    // mistaken for checkpoint 1, yet both use up the flag.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{7, false}, Case{-2, false}}) {
        SCOPED_TRACE(testing::Message() << "checkpoint " << c.checkpoint);
        Store::DeleteAll();
        Store::SetInt(DayKey(), 20240301);  // today's bonus already had
        Store::SetInt(SaveKeys::DailyBonusAreaAvailable, 1);
        Load(20240301, c.checkpoint);
        EXPECT_EQ(EntranceShown(), c.portal);
        // The default of -1 makes sure that a 0 was really written and the key was not just
        // removed.
        EXPECT_EQ(Store::GetInt(SaveKeys::DailyBonusAreaAvailable, -1), 0);
        if (c.portal) {
            // The portal takes 0.5 s to grow to full size, and Load has only stepped 0.1 s.
            Step(0.6f);
            EXPECT_EQ(Find("entrance")->transform.LocalScale(), engine::vec3(1));
        }
        Load(20240301, c.checkpoint);
        EXPECT_FALSE(EntranceShown());
    }
}

// A bonus day is granted at the first load of a later day that starts at a checkpoint with an
// area; a load elsewhere leaves the day for later.
TEST_F(DailyBonusTest, ABonusIsGrantedOncePerNewDay) {
    struct Case {
        const char* what;
        int lastDay;  // 0: never
        int today;
        int checkpoint;
        bool portal;
        int dayAfter;
    };
    const Case cases[] = {
        {"first day ever", 0, 20240305, 1, true, 20240305},
        {"same day again", 20240305, 20240305, 1, false, 20240305},
        {"next day", 20240305, 20240306, 1, true, 20240306},
        {"a month on", 20240131, 20240201, 1, true, 20240201},
        {"clock set back", 20240310, 20240305, 1, false, 20240310},
        {"new day at a checkpoint without an area", 20240305, 20240306, 2, false, 20240305},
        {"a stored day that is no date", 20241399, 20240306, 1, true, 20240306},
    };
    // A later day compares as a larger number, also across months: 20240201 is above 20240131.
    // With the clock set back, 20240305 is below the stored 20240310, so nothing is granted and
    // the stored day stays. 20241399 is larger than today as a number, but it is no date, so it
    // must not block the bonus and is replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store::DeleteAll();
        // For a last day of 0 the key is left out, as on a first run.
        if (c.lastDay) Store::SetInt(DayKey(), c.lastDay);
        Load(c.today, c.checkpoint);
        EXPECT_EQ(EntranceShown(), c.portal);
        EXPECT_EQ(Store::GetInt(DayKey(), 0), c.dayAfter);
        EXPECT_EQ(Store::GetInt(SaveKeys::DailyBonusAreaAvailable, 0), 0);
        // A restart on the same day grants nothing more.
        Load(c.today, c.checkpoint);
        EXPECT_FALSE(EntranceShown());
    }
}

TEST_F(DailyBonusTest, ThePortalsLeadIntoTheAreaAndBackToItsCheckpoint) {
    DailyBonusArea& area = Load(20240401, 1);
    ASSERT_TRUE(EntranceShown());
    int entered = 0, left = 0;
    area.OnAreaEnter.AddListener([&] { ++entered; });
    area.OnAreaExit.AddListener([&] { ++left; });

    // The door reaches from z = 5.25 to 6.75, so the player's centre stops just short of it and
    // the width of its collider makes the contact.
    WalkTo({6, 1.1f, 5});
    // The blink takes 0.1 in, 0.05 held and 0.1 out, together 0.25 s, so the move is over by now.
    Step(0.5f);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(area.IsPlayerInside());
    EXPECT_FALSE(EntranceShown());
    EXPECT_NE(Find("exit"), nullptr);
    // The arrival point at z = 12 is well clear of the exit door, which begins at z = 14.25, so
    // arriving does not send the player straight out again.
    EXPECT_LT(glm::length(PlayerPosition() - engine::vec3(0, 1.1f, 12)), 0.5f);

    // This is inside the exit door. It leads to the spawn point of cp1, at x = -8 + 8 * 1 = 0 and
    // z = -10.
    WalkTo({0, 1.1f, 14.5f});
    Step(0.5f);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(area.IsPlayerInside());
    EXPECT_EQ(Find("exit"), nullptr);
    // Back at the area's checkpoint, not where the entrance stood.
    EXPECT_LT(glm::length(PlayerPosition() - engine::vec3(0, 1.1f, -10)), 0.5f);
}

}  // namespace
}  // namespace game
