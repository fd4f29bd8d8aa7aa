// Reading a live level into its snapshot.
#include "app/level_reader.h"

#include <gtest/gtest.h>

#include "app/level_rules.h"
#include "game/resources/spawnable_resource.h"
#include "tests/game/resources/resource_fixture.h"

namespace app {
namespace {

// Reads a running level into a snapshot, changes the level and reads it again, to show what the
// snapshot learns in between. The constructor sets up a hand-placed tuft, a pad that spawns from a
// pool and a level end that starts inactive. Both tests keep one reader and one snapshot across
// their reads, so the second read works on what the first left behind.
class LevelReaderTest : public testsupport::ResourceWorld {
protected:
    LevelReaderTest() {
        WriteAsset("templates/GrassTuft.json", R"({ "objects": [ { "name": "GrassTuft", "components": [
            { "type": "SpawnableResource", "resourceElement": { "resource": "@data/grass.json", "amount": 4 },
              "spawnableResourceScriptable": "@data/grass_tuft.json", "requiredHarvesterLevel": 2 } ] } ] })");
        // The second argument ties the pad's description to the GrassTuft template. The pad can be
        // looked up through that pool before it has spawned anything.
        Scene(R"({ "name": "Meadow Tuft", "components": [
                   { "type": "SingleResource", "resourceElement": { "resource": "@data/grass.json", "amount": 3 } } ] },
                 { "name": "Gift", "components": [ { "type": "ResourceSpawner", "resourceToSpawn": "@data/grass_tuft.json",
                                                     "spawnPosition": "#spot" } ] },
                 { "name": "Spot", "id": "spot", "position": [5, 0, 5] },
                 { "name": "Level End", "active": false })",
              R"([ { "resourceScriptable": "@data/grass_tuft.json", "resourcePool": { "pooledObject": "GrassTuft" } } ])");
        Frame();
    }

    // Gives the first source of that name, or null. The tests look sources up again after a second
    // Read instead of keeping pointers into the old list.
    const Source* Named(const std::string& name) const {
        for (const Source& s : level.sources)
            if (s.name == name) return &s;
        return nullptr;
    }

    LevelReader reader;
    LevelSnapshot level;
};

TEST_F(LevelReaderTest, SpawnedObjectsNeverRestockAndTellWhatTheirPadGives) {
    reader.Read(World(), level, {}, true);
    ASSERT_NE(Named("Meadow Tuft"), nullptr);
    EXPECT_TRUE(Named("Meadow Tuft")->restocks);
    ASSERT_NE(Named("Gift"), nullptr);
    const Spawnable* guess = level.FindSpawnable(Named("Gift")->spawnable);
    ASSERT_NE(guess, nullptr) << "a pool that handed nothing out yet is guessed at";
    EXPECT_FALSE(guess->seen);
    EXPECT_TRUE(AvailableAt(level, 1, Scope{Scope::Now, {}}).Renewable(Grass()));

    // The spawned tuft has to be in the world before the second Read. The level of 2 then comes
    // from requiredHarvesterLevel in its template, and YieldOf passes it on to the pad.
    Get<game::ResourceSpawner>("Gift")->SpawnResource();
    Frame();
    reader.Read(World(), level, {}, true);
    ASSERT_NE(Named("GrassTuft"), nullptr);
    EXPECT_FALSE(Named("GrassTuft")->restocks) << "a spawnable refills only when spawned again";
    const Spawnable* seen = level.FindSpawnable(Named("Gift")->spawnable);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->seen);
    EXPECT_EQ(seen->level, 2);
    EXPECT_EQ(YieldOf(level, *Named("Gift")).level, 2) << "the pad gives what its pool's objects need";
}

TEST_F(LevelReaderTest, TheLevelEndIsKnownOnceItOpensThoughItWasHiddenWhenListed) {
    reader.Read(World(), level, {}, true);
    EXPECT_FALSE(level.hasLevelEnd);
    engine::SceneObject* end = nullptr;  // hidden, so no search by name finds it
    for (const auto& root : World().ActiveScene().Roots())
        if (root->name == "Level End") end = root.get();
    ASSERT_NE(end, nullptr);
    end->SetActive(true);
    // Read without the last two arguments this time: opening the object must be noticed without
    // asking for what the first call asked for.
    reader.Read(World(), level);
    EXPECT_TRUE(level.hasLevelEnd);
}

}  // namespace
}  // namespace app
