/*
 * Sets the common ground for the resource tests: the constructor writes JSON assets and templates,
 * and Scene loads a scene whose Managers object holds the inventory and the pools. The accessors
 * reach these through their Instance pointers and dereference them unchecked, so a test calls
 * Scene, or a helper built on it, before Inv, Pools, GrassChunks or PopUps. Names tie the parts
 * together: a pool's pooledObject names a template written here, and an "@" reference gives the
 * path of an asset written here.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/inventory/inventory.h"
#include "game/resources/resource.h"
#include "game/resources/resources_pool.h"
#include "tests/support/world_fixture.h"

namespace testsupport {

// A headless world with two resource kinds (Grass, Stone), their chunk templates, a pop-up
// template, and a scene builder that puts an inventory and the pool registry first.
class ResourceWorld : public WorldTest {
protected:
    ResourceWorld() {
        WriteAsset("data/grass.json", R"({ "type": "Resource", "id": "Grass", "resourceIcon": "sprites/grass.png" })");
        WriteAsset("data/stone.json", R"({ "type": "Resource", "id": "Stone", "resourceIcon": "sprites/stone.png" })");
        WriteAsset("data/grass_tuft.json", R"({ "type": "SpawnableScriptableResource", "resourceType": "@data/grass.json" })");
        // The kind goes into both the file name and the object name: Grass gives
        // templates/GrassChunk.json, the name Scene hands to the grass pool. The body starts
        // kinematic and without gravity, so a test can tell whether a chunk was released.
        for (const char* kind : {"Grass", "Stone"})
            WriteAsset(std::string("templates/") + kind + "Chunk.json",
                       std::string(R"({ "objects": [ { "name": ")") + kind + R"(Chunk", "scale": 0.5, "components": [
                           { "type": "SphereCollider", "radius": 0.1 },
                           { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                           { "type": "ResourceChunk" } ] } ] })");
        WriteAsset("templates/Popup.json", R"({ "objects": [ { "name": "Popup" } ] })");
    }

    const game::Resource* Grass() { return engine::AssetDatabase::Instance().Load<game::Resource>("data/grass.json"); }
    const game::Resource* Stone() { return engine::AssetDatabase::Instance().Load<game::Resource>("data/stone.json"); }
    game::Inventory& Inv() { return *game::Inventory::Instance.Get(); }
    game::ResourcesPool& Pools() { return *game::ResourcesPool::Instance.Get(); }
    game::Pool& GrassChunks() { return *Pools().GetResourcePool(Grass()); }
    game::Pool& PopUps() { return *Pools().GetResourceUIEPool(); }

    // The managers object, then `objects` (comma-separated JSON objects), loaded as a scene.
    // `spawnablePools` is the JSON list of spawnable pools.
    std::vector<engine::SceneObject*> Scene(const std::string& objects,
                                            const std::string& spawnablePools = "[]") {
        std::string json = R"({ "objects": [ { "name": "Managers", "components": [
            { "type": "Inventory", "resources": [ { "resource": "@data/grass.json", "amount": 0 },
                                                  { "resource": "@data/stone.json", "amount": 0 } ] },
            { "type": "ResourcesPool",
              "resourcesPools": [ { "resource": "@data/grass.json", "resourcePool": { "pooledObject": "GrassChunk" } },
                                  { "resource": "@data/stone.json", "resourcePool": { "pooledObject": "StoneChunk" } } ],
              "spawnableResourcesPools": )" + spawnablePools + R"(,
              "resourceUIEPool": { "pooledObject": "Popup" } } ] })";
        // The comma is added just for a non-empty list, since JSON allows no trailing comma in an
        // array.
        if (!objects.empty()) json += ", " + objects;
        json += " ] }";
        auto roots = LoadSceneText(json);
        // An error logged by now fails the test at the load, with the first log line, whatever its
        // level, as the message.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        return roots;
    }

    // Active objects under the pool holder plus handed-out ones: everything the pool made.
    static int Created(const game::Pool& pool) { return static_cast<int>(pool.CreatedCount()); }

    template <class T>
    T* Get(const std::string& name) {
        // A missing object is reported by name and gives null. ASSERT_NE can't be used here,
        // because it returns from the function without a value; callers that dereference the
        // result at once therefore need the name to be right.
        engine::SceneObject* o = Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<T>() : nullptr;
    }
};

}  // namespace testsupport
