// The whole harvest loop on the game's own player, vacuum and level systems: standing in a patch
// of tufts credits exactly what the harvest rules give, and the store follows the inventory.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "engine/store/settings_store.h"
#include "game/inventory/inventory.h"
#include "game/resources/resource.h"
#include "game/vacuum/vacuum_collector.h"
#include "tests/game/player/player_fixture.h"

namespace {

using testsupport::PlayerWorldTest;

// Tufts as the levels place them: stock 3, restock after 8 s, needing the first vacuum.
std::string Tuft(int i, float x, float z) {
    const std::string id = "t" + std::to_string(i);
    return R"({ "id": ")" + id + R"(", "name": "Tuft )" + id + R"(", "layer": "Resources",
        "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) + R"(],
        "components": [
          { "type": "SphereCollider", "radius": 0.35, "center": [0, 0.3, 0] },
          { "type": "SingleResource", "resourceElement": { "resource": "@data/resources/grass.json", "amount": 3 },
            "rechargeTime": 8, "requiredHarvesterLevel": 1, "resourceGO": "#)" + id + R"(m",
            "resoureceUIESpawnPoint": "#)" + id + R"(m", "resourceCollider": "#)" + id + R"(:SphereCollider" } ],
        "children": [ { "id": ")" + id + R"(m", "name": "Model", "components": [
          { "type": "MeshRenderer", "mesh": "cone", "size": [0.4, 0.7, 0.4], "color": "#58b84a" } ] } ] })";
}

class HarvestFieldTest : public PlayerWorldTest {};

TEST_F(HarvestFieldTest, StandingInAPatchCreditsWhatTheRulesGiveAndTheStoreFollows) {
    // Five tufts inside the nozzle's range in front of the player's spawn.
    LoadLevel(Tuft(0, 0.0f, 1.0f) + "," + Tuft(1, 0.6f, 1.2f) + "," + Tuft(2, -0.3f, 0.7f) + "," +
              Tuft(3, 0.5f, 0.5f) + "," + Tuft(4, 0.2f, 1.6f),
              {0, 1.1f, 0}, "LevelCamera");
    game::Inventory* inventory = game::Inventory::Instance.Get();
    ASSERT_NE(inventory, nullptr);
    const game::Resource* grass = inventory->resources.at(0).GetResource();
    ASSERT_EQ(grass->Id(), "Grass");

    double lastChange = -1;
    int changes = 0;
    inventory->OnResourceAmountChange.AddListener([&](const game::Resource*, int) {
        lastChange = engine::Time::Now();
        ++changes;
    });

    Step(30.0f);
    // Each tuft: three portions of one, a beat (0.5 s) apart from the beat after it came into
    // range; depleted, it restocks 8 s later and comes back into range, so cycles start near 0,
    // 9.5, 19 and 28.5 s. By 30 s three whole cycles and two portions of the fourth have come.
    EXPECT_EQ(inventory->GetResourceAmount(grass), 5 * (3 + 3 + 3 + 2));
    EXPECT_EQ(changes, 5 * 11);

    // Walk away (out of every tuft's reach) so nothing more is gathered, then check the debounced
    // save: nothing written 0.05 s after the last change, everything 0.1 s after it.
    player->transform.SetPosition({0, 1.1f, -12});
    const int held = inventory->GetResourceAmount(grass);
    const int storedBefore = engine::Store::GetInt("Grass_RESOURCE", -1);
    while (engine::Time::Now() < lastChange + 0.05f) Frame();
    EXPECT_EQ(engine::Store::GetInt("Grass_RESOURCE", -1), storedBefore);
    while (engine::Time::Now() < lastChange + 0.12f) Frame();
    EXPECT_EQ(inventory->GetResourceAmount(grass), held);
    EXPECT_EQ(engine::Store::GetInt("Grass_RESOURCE", -1), held);

    // The tank shows at most its capacity of chunks, however much was harvested.
    game::VacuumCollector* collector = game::VacuumCollector::Instance.Get();
    ASSERT_NE(collector, nullptr);
    EXPECT_LE(static_cast<int>(collector->ChunksList().size()), 30);
    EXPECT_GT(static_cast<int>(collector->ChunksList().size()), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
