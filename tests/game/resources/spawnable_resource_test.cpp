/*
 * Checks a resource object that comes from a pool, gives its stock in portions and returns to the
 * pool when empty. The spawner takes the tuft out and places it at the spot, and each gather
 * credits the inventory and throws chunks taken from a second pool. SetInHarvestRange comes before
 * gathering, because the level it is given sets the portion size and it also starts the model's
 * jitter. The later cases cover the single-chunk option, the jitter, and clearing the pools while
 * chunks are in flight.
 */
#include "game/resources/spawnable_resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/rigid_body.h"
#include "game/resources/resource_chunk.h"
#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::vec3;

class SpawnableResourceTest : public testsupport::ResourceWorld {
protected:
    SpawnableResourceTest() {
        // The model sits 1 above the root at twice its scale, so chunks placed or sized by the
        // root instead of the model would be noticed.
        WriteAsset("templates/GrassTuft.json", R"({ "objects": [ { "name": "GrassTuft", "id": "t", "components": [
            { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
            { "type": "SpawnableResource", "resourceElement": { "resource": "@data/grass.json", "amount": 4 },
              "spawnableResourceScriptable": "@data/grass_tuft.json", "resourceGO": "#t/Model",
              "resourceCollider": "#t:BoxCollider", "chunksSpawnForce": 3, "torque": 1,
              "useVibration": true, "vibrationPower": 0.1 } ],
            "children": [ { "name": "Model", "position": [0, 1, 0], "scale": 2 } ] } ] })");
        // The template must be written before this, because the pool entry names it as the object
        // to copy.
        Scene(R"({ "name": "Spawner", "components": [ { "type": "ResourceSpawner", "resourceToSpawn": "@data/grass_tuft.json",
                                                       "spawnPosition": "#spot" } ] },
                 { "name": "Spot", "id": "spot", "position": [5, 0, 5] })",
              R"([ { "resourceScriptable": "@data/grass_tuft.json", "resourcePool": { "pooledObject": "GrassTuft" } } ])");
        Frame();
    }
    Pool& Tufts() {
        return *Pools().GetResourcePool(
            engine::AssetDatabase::Instance().Load<SpawnableScriptableResource>("data/grass_tuft.json"));
    }
    SpawnableResource& Spawn() {
        Get<ResourceSpawner>("Spawner")->SpawnResource();
        // Gives the new object a frame to start before a test uses it.
        Frame();
        // Find passes over inactive objects, so a tuft waiting in its pool is not returned.
        SceneObject* obj = Find("GrassTuft");
        EXPECT_NE(obj, nullptr);
        return *obj->GetComponent<SpawnableResource>();
    }
};

TEST_F(SpawnableResourceTest, GivesItsStockInPortionsThrowsChunksAndGoesBackToItsPool) {
    SpawnableResource& tuft = Spawn();
    SceneObject& obj = tuft.sceneObject;
    EXPECT_EQ(obj.transform.Position(), vec3(5, 0, 5)) << "placed at the spawn point";
    EXPECT_EQ(tuft.GetCurAmount(), 4);
    SceneObject* model = Find("Model");
    const vec3 modelAt = model->transform.Position();

    // Level 2 against a stock of 4 makes two gathers of 2: the first leaves the tuft standing, the
    // second empties it.
    tuft.SetInHarvestRange(true, 2);
    tuft.Gather();
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 2) << "the vacuum level itself, not the level difference plus one";
    ASSERT_EQ(Created(GrassChunks()), 2);
    std::vector<ResourceChunk*> chunks;
    World().FindAllOfType(chunks);
    ASSERT_EQ(chunks.size(), 2u);
    for (ResourceChunk* c : chunks) {
        EXPECT_EQ(c->GetResource(), Grass());
        EXPECT_EQ(c->sceneObject.Parent(), nullptr) << "handed over unparented";
        EXPECT_FALSE(c->GetRigidBody()->IsKinematic());
        EXPECT_TRUE(c->GetRigidBody()->useGravity);
        // No frame has run since the gather, so the chunks have not moved yet and must still be
        // where the model is.
        EXPECT_NEAR(glm::distance(c->transform.Position(), model->transform.Position()), 0.0f, 1e-4f);
        EXPECT_NEAR(c->transform.LossyScale().x, 2.0f, 1e-4f) << "the model's world scale";
        EXPECT_FALSE(c->IsCollected());
    }
    Step(0.3f);
    EXPECT_GT(chunks[0]->transform.Position().y, modelAt.y) << "thrown upwards";

    tuft.Gather();
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 4);
    EXPECT_EQ(Created(GrassChunks()), 4);
    EXPECT_FALSE(obj.ActiveSelf()) << "released to its pool when empty";
    EXPECT_EQ(obj.Parent(), Tufts().Holder());
    EXPECT_EQ(Tufts().WaitingCount(), 1u);
    // Time enough for a restock to show if one had been left running on the released object.
    Step(5.0f);
    EXPECT_FALSE(obj.ActiveSelf()) << "it never restocks by itself";
    EXPECT_EQ(Find("GrassTuft"), nullptr);

    SpawnableResource& again = Spawn();
    EXPECT_EQ(&again, &tuft) << "the spawner takes the same object out again";
    EXPECT_TRUE(obj.ActiveSelf());
    EXPECT_TRUE(Find("Model")->ActiveSelf());
    EXPECT_FALSE(again.IsDepleted());
    // Taking it out again refills the stock to 4, while the created count of 1 shows that no
    // second tuft was made.
    EXPECT_EQ(again.GetCurAmount(), 4);
    EXPECT_EQ(Created(Tufts()), 1);
}

TEST_F(SpawnableResourceTest, OneChunkOptionStillCreditsTheWholePortion) {
    SpawnableResource& tuft = Spawn();
    // Separates the chunks thrown from the amount paid: a portion of 3 makes one chunk but credits
    // 3.
    tuft.alwaysSpawnOneChunk = true;
    tuft.SetInHarvestRange(true, 3);
    tuft.Gather();
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 3);
    EXPECT_EQ(Created(GrassChunks()), 1);
    // Takes the 1 that is left of 4, so the total reaches 4 with a second chunk and the tuft is
    // released.
    tuft.GatherResourceOneGo();
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 4);
    EXPECT_EQ(Created(GrassChunks()), 2);
    EXPECT_FALSE(tuft.sceneObject.ActiveSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "no restock wait on a released object";
}

TEST_F(SpawnableResourceTest, ModelJittersInItsPlaneOnlyWhileInRange) {
    SpawnableResource& tuft = Spawn();
    SceneObject* model = Find("Model");
    const vec3 rest = model->transform.LocalPosition();
    tuft.SetInHarvestRange(true, 1);
    // Kept over all ten frames, since the offset in a single frame could be too small to count.
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        Frame();
        // Measured from the resting place each time: offsets that added up from frame to frame
        // could drift past the 0.1 limit.
        const vec3 d = model->transform.LocalPosition() - rest;
        moved = moved || std::abs(d.x) > 1e-4f || std::abs(d.y) > 1e-4f;
        EXPECT_LE(std::abs(d.x), 0.1f + 1e-5f);
        EXPECT_LE(std::abs(d.y), 0.1f + 1e-5f);
        EXPECT_EQ(d.z, 0.0f) << "depth is never jittered";
    }
    EXPECT_TRUE(moved);
    tuft.SetInHarvestRange(false, 1);
    // Checked before another frame runs, so leaving the range itself must put the model back.
    EXPECT_EQ(model->transform.LocalPosition(), rest);
    Step(0.2f);
    EXPECT_EQ(model->transform.LocalPosition(), rest);
}

TEST_F(SpawnableResourceTest, ClearingThePoolsWhileChunksFlyEndsCleanly) {
    SpawnableResource& tuft = Spawn();
    // References that turn empty when their object is destroyed, so they can be tested after the
    // clear.
    engine::Ref<SceneObject> obj = &tuft.sceneObject;
    tuft.SetInHarvestRange(true, 1);
    tuft.Gather();
    std::vector<ResourceChunk*> chunks;
    World().FindAllOfType(chunks);
    ASSERT_EQ(chunks.size(), 1u);
    engine::Ref<SceneObject> chunk = &chunks[0]->sceneObject;
    Pools().ClearAllPools();
    // Runs the world on after the clear, so anything still holding a cleared chunk or tuft would
    // be exercised.
    Step(0.5f);
    EXPECT_FALSE(chunk);
    EXPECT_FALSE(obj);
    EXPECT_EQ(Created(GrassChunks()), 0);
    // The next spawn makes a fresh object under the same holder.
    SpawnableResource& fresh = Spawn();
    EXPECT_EQ(fresh.sceneObject.Parent(), Tufts().Holder());
    EXPECT_EQ(fresh.GetCurAmount(), 4);
}

}  // namespace
}  // namespace game
