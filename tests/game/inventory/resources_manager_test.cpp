/*
 * Loads a scene with two registries, the first of which lists grass twice, and checks which
 * registry and which records win. Lookups by resource must give the first matching record with its
 * scene and template references resolved, or null for a kind that was not listed.
 */
#include "game/inventory/resources_manager.h"

#include <gtest/gtest.h>

#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

class ResourcesManagerTest : public testsupport::ResourceWorld {};

TEST_F(ResourcesManagerTest, KeepsOneRecordPerKindAndTheFirstRegistry) {
    LoadSceneText(R"({ "objects": [ { "name": "Registry", "id": "reg", "components": [ { "type": "ResourcesManager", "resourceItems": [
               { "resource": "@data/grass.json", "chunkTemplate": "GrassChunk", "poolHolder": "#reg/Holder",
                 "resourceBar": "#reg/Bar", "additionColor": [0, 1, 0, 1], "defaultColor": [1, 1, 1, 1] },
               { "resource": "@data/stone.json", "chunkTemplate": "StoneChunk" },
               { "resource": "@data/grass.json" } ] } ],
             "children": [ { "name": "Holder" }, { "name": "Bar" } ] },
           { "name": "Second", "components": [ { "type": "ResourcesManager" } ] } ] })");
    // The frame lets the scene settle before the checks, as the later registry has to be gone from
    // its object by then.
    Frame();
    ResourcesManager* registry = ResourcesManager::Instance.Get();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(&registry->sceneObject, Find("Registry"));
    EXPECT_EQ(Find("Second")->GetComponent<ResourcesManager>(), nullptr) << "the later registry removed itself";
    EXPECT_NE(Find("Second"), nullptr) << "but not its object";
    // Counting all errors and then those that say "twice" shows that the duplicate grass record is
    // the only thing reported; the second registry goes without an error.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "twice"), 1);

    ResourcesManager::ResourceItem* grass = registry->GetResourceItem(Grass());
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass, &registry->resourceItems[0]) << "the first record of a kind listed twice";
    EXPECT_EQ(grass->chunkTemplate->name, "GrassChunk");
    EXPECT_EQ(grass->poolHolder.Get(), Find("Holder"));
    EXPECT_EQ(grass->resourceBar.Get(), Find("Bar"));
    EXPECT_TRUE(grass->resourcePool.empty());
    EXPECT_EQ(registry->GetResourceItem(Stone())->chunkTemplate->name, "StoneChunk");
    // Snow is a valid resource without a record, so the lookup returns null and callers have to
    // allow for that.
    WriteAsset("data/snow.json", R"({ "type": "Resource", "id": "Snow" })");
    EXPECT_EQ(registry->GetResourceItem(engine::AssetDatabase::Instance().Load<Resource>("data/snow.json")), nullptr);
}

}  // namespace
}  // namespace game
