/*
 * Checks where an inventory's amounts come from, how they change and when they are written back.
 * Stored amounts are read on load, so tests seed the store before calling Build, which loads a
 * scene with two kinds and records change events in a list. Writes wait until changes have stopped
 * for 0.1 s, so tests that look at the store step past that delay. Wiping is the exception and
 * reaches the store at once.
 */
#include "game/inventory/inventory.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "engine/store/settings_store.h"
#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;

class InventoryTest : public testsupport::ResourceWorld {
protected:
    // An inventory holding Grass (starting with `grassStart`) and Stone (starting with 0).
    Inventory& Build(int grassStart = 0) {
        // Loads a new scene but leaves the store alone, so keys set earlier in a test decide the
        // amounts over the ones given here.
        LoadSceneText(R"({ "objects": [ { "name": "Bag", "components": [ { "type": "Inventory", "resources": [
            { "resource": "@data/grass.json", "amount": )" + std::to_string(grassStart) + R"( },
            { "resource": "@data/stone.json", "amount": 0 } ] } ] } ] })");
        Inventory& inv = *Inventory::Instance.Get();
        // Added after the load, so events fired while loading are not recorded.
        inv.OnResourceAmountChange.AddListener(
            [this](const Resource* r, int amount) { changes.emplace_back(r, amount); });
        return inv;
    }
    // Pairs of kind and new total, oldest first. They pile up until a test clears them.
    std::vector<std::pair<const Resource*, int>> changes;
};

// The first block has to run while the store has no keys, since the later ones leave theirs
// behind.
TEST_F(InventoryTest, StartingAmountsApplyUntilAKindIsStored) {
    {
        SCOPED_TRACE("first run");
        Inventory& inv = Build(10);
        EXPECT_EQ(inv.GetResourceAmount(Grass()), 10);
        Step(0.5f);
        EXPECT_FALSE(Store::HasKey("Grass_RESOURCE")) << "nothing is written before the first change";
    }
    {
        SCOPED_TRACE("stored 0 beats the starting 10");
        Store::SetInt("Grass_RESOURCE", 0);
        Store::SetInt("Stone_RESOURCE", 4);
        Inventory& inv = Build(10);
        EXPECT_EQ(inv.GetResourceAmount(Grass()), 0);
        EXPECT_EQ(inv.GetResourceAmount(Stone()), 4);
    }
    {
        SCOPED_TRACE("a negative stored amount is damage");
        // The -7 becomes 0 and does not fall back to the starting 10, because a stored key, even a
        // damaged one, still counts as stored.
        Store::SetInt("Grass_RESOURCE", -7);
        log.Clear();
        Inventory& inv = Build(10);
        EXPECT_EQ(inv.GetResourceAmount(Grass()), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning, "Grass_RESOURCE"), 1);
    }
}

TEST_F(InventoryTest, AddAndDeductReportTheNewTotal) {
    Inventory& inv = Build();
    inv.Add(Grass(), 4);
    inv.Add(Grass(), 3);
    EXPECT_EQ(changes.back(), std::make_pair(Grass(), 7)) << "the event carries the total, not the difference";
    changes.clear();

    // Asking for 8 with 7 held is refused whole; no part of it is taken.
    EXPECT_FALSE(inv.Deduct(Grass(), 8));
    EXPECT_EQ(inv.GetResourceAmount(Grass()), 7);
    EXPECT_TRUE(changes.empty()) << "a refused deduction fires nothing";

    EXPECT_TRUE(inv.Deduct(Grass(), 2));
    // Takes exactly what is left (7 - 2 = 5, then 5 - 5 = 0), so a deduction may empty a kind.
    EXPECT_TRUE(inv.Deduct(Grass(), 5));
    EXPECT_EQ(inv.GetResourceAmount(Grass()), 0);
    EXPECT_EQ(changes, (std::vector<std::pair<const Resource*, int>>{{Grass(), 5}, {Grass(), 0}}));
    EXPECT_EQ(inv.GetResourceAmount(Stone()), 0) << "kinds are kept apart";
}

TEST_F(InventoryTest, BadAmountsAndUnknownKindsChangeNothing) {
    Inventory& inv = Build();
    inv.Add(Grass(), 5);
    changes.clear();
    log.Clear();
    inv.Add(Grass(), -3);
    EXPECT_FALSE(inv.Deduct(Grass(), -3)) << "a negative deduction would hand out resources";
    // Snow is a valid resource asset that this inventory does not list.
    WriteAsset("data/snow.json", R"({ "type": "Resource", "id": "Snow" })");
    const Resource* snow = engine::AssetDatabase::Instance().Load<Resource>("data/snow.json");
    inv.Add(snow, 1);
    EXPECT_FALSE(inv.Deduct(snow, 1));
    EXPECT_EQ(inv.GetResourceAmount(Grass()), 5);
    EXPECT_TRUE(changes.empty());
    // A delivery point asking after an unknown kind every step is reported once, not every time.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(inv.GetResourceAmount(snow), 0);
    // One error for the negative addition, one for the negative deduction and one for Snow, which
    // is shared by its Add, its Deduct and the ten queries.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "Snow"), 1);

    // A long session saturates instead of wrapping round to a negative amount.
    inv.Add(Grass(), std::numeric_limits<int>::max());
    EXPECT_EQ(inv.GetResourceAmount(Grass()), std::numeric_limits<int>::max());
}

TEST_F(InventoryTest, ABurstOfChangesIsWrittenOnceAfterTheLast) {
    Inventory& inv = Build();
    const float dt = 0.01f;
    // Three additions 0.05 s apart; watch when the key first appears and every value it takes.
    std::vector<int> written;
    float firstWrite = -1;
    float t = 0;
    // The 40 frames cover 0.4 s, about 0.2 s past the expected write, so a second write with
    // another value would still be seen.
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 0 || frame == 5 || frame == 10) inv.Add(Grass(), 1);
        Frame(dt);
        t += dt;
        if (Store::HasKey("Grass_RESOURCE")) {
            if (firstWrite < 0) firstWrite = t;
            const int v = Store::GetInt("Grass_RESOURCE");
            // Keeps a value only when it differs from the last one. Had each change not restarted
            // the wait, the first addition would have been written at about 0.10 s and a smaller
            // total would stand before the 3.
            if (written.empty() || written.back() != v) written.push_back(v);
        }
    }
    // The third addition came at 0.10 s; the write lands 0.1 s later, with every kind.
    EXPECT_NEAR(firstWrite, 0.20f, 0.015f);
    EXPECT_EQ(written, std::vector<int>{3});
    // Stone never changed, yet its key appears, since one save covers the whole list.
    EXPECT_TRUE(Store::HasKey("Stone_RESOURCE"));
}

TEST_F(InventoryTest, WipeZeroesEveryKindSilently) {
    Inventory& inv = Build(10);
    // Leaves a save waiting, so the wipe is tested against a write that is still to come.
    inv.Add(Stone(), 2);
    changes.clear();
    EXPECT_FALSE(inv.IsEmpty());
    inv.WipeInventoryData();
    EXPECT_EQ(Store::GetInt("Grass_RESOURCE", -1), 0) << "set to 0, not removed, so the start amount is gone";
    EXPECT_EQ(Store::GetInt("Stone_RESOURCE", -1), 0);
    EXPECT_EQ(inv.GetResourceAmount(Grass()), 0);
    EXPECT_TRUE(inv.IsEmpty());
    EXPECT_TRUE(changes.empty());
    // The save still pending from the addition writes the wiped amounts, not the old ones.
    Step(0.3f);
    EXPECT_EQ(Store::GetInt("Stone_RESOURCE", -1), 0);
    inv.Add(Stone(), 1);
    EXPECT_FALSE(inv.IsEmpty());
}

// With no resources listed there is no amount above zero, and the inventory must load and answer
// without any kinds.
TEST_F(InventoryTest, EmptyListCountsAsEmpty) {
    LoadSceneText(R"({ "objects": [ { "name": "Bag", "components": [ { "type": "Inventory" } ] } ] })");
    EXPECT_TRUE(Inventory::Instance->IsEmpty());
}

}  // namespace
}  // namespace game
