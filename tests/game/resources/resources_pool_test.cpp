/*
 * Checks how a pool hands out scene objects, takes them back and is cleared, and how the registry
 * of pools treats a second registry and an unknown kind. An object is made under the pool's holder
 * on demand, goes to the caller, and returns through Release to wait there inactive until it is
 * taken again. Clearing ends both waiting and handed-out objects but leaves the holder, so the
 * pool can go on. Each test loads an empty scene before it reaches the pool.
 */
#include "game/resources/resources_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/rigid_body.h"
#include "game/resources/resource_chunk.h"
#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

class ResourcesPoolTest : public testsupport::ResourceWorld {};

TEST_F(ResourcesPoolTest, FirstTakeMakesTheHolderAndReleasedObjectsComeBackInOrder) {
    Scene("");
    Pool& pool = GrassChunks();
    EXPECT_EQ(pool.Holder(), nullptr) << "nothing is made in advance";
    SceneObject* a = pool.GetOne();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(pool.Holder(), nullptr);
    EXPECT_EQ(pool.Holder()->name, "GrassChunk Pool Holder");
    EXPECT_EQ(pool.Holder()->Parent(), nullptr);
    // A taken object stays under the holder until its user moves it elsewhere.
    EXPECT_EQ(a->Parent(), pool.Holder());
    EXPECT_EQ(Created(pool), 1);

    SceneObject* b = pool.GetOne();
    // Moved away first, so that finding it under the holder later shows Release put it back.
    a->transform.SetParent(nullptr);
    pool.Release(a);
    pool.Release(b);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(a->Parent(), pool.Holder()) << "a released object waits under the holder";
    // A null release is ignored: the count below stays at the two real objects.
    pool.Release(nullptr);
    EXPECT_EQ(pool.WaitingCount(), 2u);

    // First in, first out: a was released before b, so taking the latest first would return b
    // here.
    EXPECT_EQ(pool.GetOne(), a) << "the earliest released first";
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(pool.GetOne(), b);
    EXPECT_EQ(Created(pool), 2) << "reuse creates nothing";
}

TEST_F(ResourcesPoolTest, GetTakesWaitingObjectsFirstThenGrows) {
    Scene("");
    Pool& pool = GrassChunks();
    SceneObject* waiting = pool.GetOne();
    pool.Release(waiting);
    std::vector<SceneObject*> out;
    // One object waits, so three are served by reusing it and making two.
    pool.Get(3, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], waiting);
    EXPECT_TRUE(waiting->ActiveSelf());
    EXPECT_NE(out[1], out[2]);
    EXPECT_EQ(Created(pool), 3) << "two new copies";
    // The list still holds three objects from the call before, so an empty result shows that Get
    // clears it even when nothing is asked for. A negative count behaves like zero.
    pool.Get(0, out);
    EXPECT_TRUE(out.empty());
    pool.Get(-2, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(ResourcesPoolTest, ReleasingTwiceDoesNotHandTheObjectOutTwice) {
    Scene("");
    Pool& pool = GrassChunks();
    SceneObject* a = pool.GetOne();
    pool.Release(a);
    pool.Release(a);
    // Queued twice, the same object would be given to two users at once. The two takes below must
    // therefore return different objects.
    EXPECT_EQ(pool.WaitingCount(), 1u);
    EXPECT_EQ(pool.GetOne(), a);
    EXPECT_NE(pool.GetOne(), a);
}

TEST_F(ResourcesPoolTest, ClearEndsHandedOutAndWaitingObjectsAndKeepsTheHolder) {
    Scene("");
    Pool& pool = GrassChunks();
    std::vector<SceneObject*> out;
    pool.Get(4, out);
    // One flying free of the holder, one waiting, two handed out under it.
    out[0]->transform.SetParent(nullptr);
    // Leaves it to the physics, so the clear also meets a body in motion.
    out[0]->GetComponent<engine::RigidBody>()->SetKinematic(false);
    pool.Release(out[1]);
    // Weak references are taken before the clear, since the raw pointers in out can no longer be
    // used after it.
    std::vector<engine::Ref<SceneObject>> refs(out.begin(), out.end());
    SceneObject* holder = pool.Holder();
    Pools().ClearAllPools();
    Frame();
    for (const auto& r : refs) EXPECT_FALSE(r) << "every object the pool made is gone";
    EXPECT_EQ(pool.Holder(), holder);
    EXPECT_EQ(pool.WaitingCount(), 0u);
    // The count starts over with the clear, which is why the next take brings it to 1 and not 5.
    EXPECT_EQ(Created(pool), 0);

    // A late release of an object that went with the clear is ignored.
    pool.Release(refs[2].Get());
    SceneObject* fresh = pool.GetOne();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->ActiveInHierarchy());
    EXPECT_EQ(fresh->Parent(), holder);
    EXPECT_EQ(Created(pool), 1);
    Step(0.5f);  // the world runs on without dangling objects
}

TEST_F(ResourcesPoolTest, RegistryKeepsTheFirstAndReportsUnknownKinds) {
    Scene("");
    ResourcesPool* first = &Pools();
    SpawnText(R"({ "objects": [ { "name": "Second", "components": [ { "type": "ResourcesPool" } ] } ] })");
    Frame();
    EXPECT_EQ(ResourcesPool::Instance.Get(), first);
    EXPECT_EQ(Find("Second"), nullptr) << "a later registry removes its own object";
    // The asset itself loads, but no pool is set up for it, so the lookup must return null.
    WriteAsset("data/snow.json", R"({ "type": "Resource", "id": "Snow" })");
    // Cleared so that the count covers only the message from this lookup.
    log.Clear();
    EXPECT_EQ(first->GetResourcePool(engine::AssetDatabase::Instance().Load<Resource>("data/snow.json")), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Snow"), 1);
}

}  // namespace
}  // namespace game
