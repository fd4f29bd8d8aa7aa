/*
 * Tests how the vacuum's upgrade manager moves through its upgrade list and keeps its position in
 * the settings store. The fixture writes small JSON assets, loads a scene holding one manager and
 * records what that manager announces. The tests then compare three views of the same state: the
 * manager's getters, the stored index and the recorded announcements. Store values have to be set
 * before the scene is loaded to affect the starting index; a later change counts only after a
 * refresh.
 */
#include "game/vacuum/vacuum_upgrades_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;

class VacuumUpgradesManagerTest : public testsupport::WorldTest {
protected:
    VacuumUpgradesManagerTest() {
        WriteAsset("data/grass.json", R"({ "type": "Resource", "id": "Grass" })");
        // Upgrade i asks for 10 * (i + 1) Grass, so the three cost 10, 20 and 30 and can be told
        // apart by amount.
        for (int i = 0; i < 3; ++i)
            WriteAsset("data/upgrade" + std::to_string(i) + ".json",
                       R"({ "type": "VacuumUpgrade", "upgradeIcon": "sprites/u)" + std::to_string(i) +
                           R"(.png", "requiredResources": [ { "resource": "@data/grass.json", "amount": )" +
                           std::to_string(10 * (i + 1)) + " } ] }");
    }
    // A manager with `count` upgrades (at most 3).
    VacuumUpgradesManager& Build(int count, int defaultIndex = 0) {
        std::string list;
        // Only entries after the first get a leading comma, which keeps the JSON array valid: a
        // count of 2 gives "@data/upgrade0.json", "@data/upgrade1.json".
        for (int i = 0; i < count; ++i) list += (i ? ", " : "") + std::string("\"@data/upgrade") + std::to_string(i) + ".json\"";
        LoadSceneText(R"({ "objects": [ { "name": "Global", "components": [ { "type": "VacuumUpgradesManager",
            "defaultUpgradeIndex": )" + std::to_string(defaultIndex) + R"(, "upgrades": [)" + list + "] } ] } ] }");
        VacuumUpgradesManager& m = *VacuumUpgradesManager::Instance.Get();
        // The listener is added after the load, so an announcement made while the scene loads
        // would not be recorded.
        m.OnVacuumUpgrade.AddListener([this](const VacuumUpgrade* u) { announced.push_back(u); });
        return m;
    }
    std::vector<const VacuumUpgrade*> announced;
};

TEST_F(VacuumUpgradesManagerTest, PurchasesAdvanceStoreFlushAndAnnounceUntilTheLast) {
    VacuumUpgradesManager& m = Build(3);
    EXPECT_EQ(m.GetCurUpgradeIndex(), 0);
    EXPECT_EQ(m.GetCurUpgradeLevel(), 1);
    EXPECT_EQ(m.GetCurUpgrade(), m.upgrades[0]);
    EXPECT_EQ(m.GetNextUpgrade(), m.upgrades[1]);
    EXPECT_EQ(m.GetCurUpgrade()->GetRequiredResources()[0].GetAmount(), 10);
    EXPECT_EQ(m.GetLastUpgradeIndex(), 2);

    m.UpgradeVacuum();
    EXPECT_EQ(m.GetCurUpgradeIndex(), 1);
    EXPECT_EQ(m.GetCurUpgradeLevel(), 2);
    // The key is spelled out here, while other checks use SaveKeys::UpgradeIndex, so renaming the
    // stored key fails the test. The fallback of -1 tells a missing value from a stored 0.
    EXPECT_EQ(Store::GetInt("UPGRADE_INDEX", -1), 1);
    EXPECT_FALSE(Store::Instance().HasPendingChanges()) << "a purchase is flushed";
    EXPECT_EQ(announced, std::vector<const VacuumUpgrade*>{m.upgrades[1]});

    m.UpgradeVacuum();
    m.UpgradeVacuum();  // already the last: nothing
    EXPECT_EQ(m.GetCurUpgradeLevel(), 3);
    EXPECT_EQ(m.GetNextUpgrade(), nullptr);
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(Store::GetInt("UPGRADE_INDEX", -1), 2);

    m.ResetUpgradeLevel();
    EXPECT_EQ(m.GetCurUpgradeLevel(), 1);
    EXPECT_EQ(Store::GetInt("UPGRADE_INDEX", -1), 0);
    EXPECT_TRUE(Store::Instance().HasPendingChanges()) << "a reset is stored, not flushed";
    EXPECT_EQ(announced.size(), 2u) << "and not announced";

    // The store is changed behind the manager's back; the refresh must pick up index 2 without
    // announcing it.
    Store::SetInt(SaveKeys::UpgradeIndex, 2);
    m.RefreshUpgrade();
    EXPECT_EQ(m.GetCurUpgradeIndex(), 2);
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(m.GetUpgrade(3), nullptr);
    EXPECT_EQ(m.GetUpgrade(-1), nullptr);
}

TEST_F(VacuumUpgradesManagerTest, StartsFromTheStoredIndexOrASafeDefault) {
    struct Case {
        const char* what;
        int upgrades, defaultIndex;
        // The marker must differ from every stored value under test, including the negative one,
        // -3.
        int stored;  // -100: nothing stored
        int index;
        int warnings;
    };
    // Only a bad stored index warns; a default of 5 with 3 upgrades quietly becomes 0. A stored 7
    // with 2 upgrades gives 1, and a stored -3 gives 0.
    const Case cases[] = {
        {"fresh store", 3, 0, -100, 0, 0},
        {"designer default", 3, 2, -100, 2, 0},
        {"default beyond the list", 3, 5, -100, 0, 0},
        {"stored index", 3, 0, 1, 1, 0},
        {"stored index beyond the list", 2, 1, 7, 1, 1},
        {"negative stored index", 3, 0, -3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store::DeleteAll();
        if (c.stored != -100) Store::SetInt(SaveKeys::UpgradeIndex, c.stored);
        // Warnings are counted per case, so those of earlier cases must go first.
        log.Clear();
        VacuumUpgradesManager& m = Build(c.upgrades, c.defaultIndex);
        EXPECT_EQ(m.GetCurUpgradeIndex(), c.index);
        EXPECT_EQ(m.GetCurUpgradeLevel(), c.index + 1);
        EXPECT_NE(m.GetCurUpgrade(), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning, "upgrade index"), c.warnings);
        if (c.stored != -100) {
            EXPECT_EQ(Store::GetInt(SaveKeys::UpgradeIndex), c.stored) << "the stored value is kept";
        }
    }
}

TEST_F(VacuumUpgradesManagerTest, TheFirstManagerStays) {
    VacuumUpgradesManager& first = Build(3);
    World().KeepAcrossLoads(first.sceneObject);
    // Stored after the first manager has read its index, so a second read would show as 1 instead
    // of 0.
    Store::SetInt(SaveKeys::UpgradeIndex, 1);
    LoadSceneText(R"({ "objects": [ { "name": "Late", "components": [ { "type": "VacuumUpgradesManager",
        "upgrades": ["@data/upgrade0.json"] } ] } ] })");
    Frame();
    EXPECT_EQ(VacuumUpgradesManager::Instance.Get(), &first);
    EXPECT_EQ(Find("Late"), nullptr) << "a later manager removes its own object";
    EXPECT_EQ(first.GetCurUpgradeIndex(), 0) << "the survivor does not re-read the store on a level load";
}

}  // namespace
}  // namespace game
