/*
 * Checks the two ways chunks travel through a vacuum. Collected chunks wait briefly, are pulled to
 * the mouth and drop into the tank; delivered ones are launched, home in on a taker and return to
 * their pool. Each test calls Build first, then feeds in chunks with CollectChunk or asks for
 * deliveries with SpitChunk, and steps the world to let the routines run. Results are read from
 * the tank's list, its counts per kind, the pools' copy counts and the sound manager's source
 * index.
 */
#include "game/vacuum/vacuum_collector.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/audio/sfx_manager.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/resources_pool.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::vec3;

// Must match the layer written into the chunk templates, since a chunk has to be back on it after
// its flight.
constexpr int kChunkLayer = 10;

// A vacuum at the origin whose mouth is at (0, 1, 1) facing +Z, a tank at (0, 1, -1) with its
// drop point, one launch direction pointing up, a taker at (6, 0, 0), chunk pools of grass and
// stone, and a sound-effects manager with eight sources.
class VacuumCollectorTest : public testsupport::WorldTest {
protected:
    VacuumCollectorTest() : WorldTest(WithAudio()) {
        // Resources and templates are written in the constructor because Build's scene refers to
        // them by path and loads them.
        WriteAsset("data/resources/grass.json", R"({ "type": "Resource", "id": "grass" })");
        WriteAsset("data/resources/stone.json", R"({ "type": "Resource", "id": "stone" })");
        for (const char* kind : {"Grass", "Stone"})
            WriteAsset(std::string("templates/") + kind + "Chunk.json",
                       R"({ "objects": [ { "name": ")" + std::string(kind) + R"(Chunk", "layer": 10,
                 "components": [ { "type": "SphereCollider", "radius": 0.1 },
                                 { "type": "RigidBody", "mass": 0.1 },
                                 { "type": "ResourceChunk", "insideVacuumScale": [0.5, 0.5, 0.5],
                                   "spittingScale": [1.5, 1.5, 1.5] } ] } ] })");
        // 800 samples at 8000 Hz make a clip of 0.1 s.
        auto clip = std::make_shared<engine::AudioClip>("whoosh", 8000, 1, std::vector<float>(800, 0.1f));
        sound.clips.emplace_back(clip);
    }

    // The extra fields are pasted in right after another JSON field, so they must start with a
    // comma. An empty string builds a vacuum without launch directions.
    VacuumCollector& Build(const std::string& collectorFields = R"(, "spitTransforms": ["#launch"])") {
        // Each source appears twice: as a reference in the manager's list and as a child carrying
        // the matching id. The separator is left out before the first entry to keep the JSON
        // valid.
        std::string sources, children;
        for (int i = 0; i < 8; ++i) {
            const std::string id = "s" + std::to_string(i);
            sources += (i ? ", \"#" : "\"#") + id + ":AudioSource\"";
            children += std::string(i ? ", " : "") + R"({ "id": ")" + id +
                        R"(", "components": [ { "type": "AudioSource" } ] })";
        }
        // The two ends of each duration are equal, which fixes the wait before a pull at 0.2 s and
        // the free flight after a launch at 0.3 s. The steps in the tests are counted from these.
        LoadSceneText(R"({ "objects": [
            { "name": "Pools", "components": [ { "type": "ResourcesPool", "resourcesPools": [
                { "resource": "@data/resources/grass.json", "resourcePool": { "pooledObject": "GrassChunk" } },
                { "resource": "@data/resources/stone.json", "resourcePool": { "pooledObject": "StoneChunk" } } ] } ] },
            { "name": "SFX", "components": [ { "type": "SFXManager", "Sources": [)" + sources + R"(] } ],
              "children": [)" + children + R"(] },
            { "name": "Taker", "id": "taker", "position": [6, 0, 0] },
            { "name": "Vacuum", "components": [ { "type": "VacuumCollector",
                "collectionPoint": "#mouth", "spittingPoint": "#drop", "vacuumParent": "#tank",
                "durationBeforeCollecting": [0.2, 0.2], "durationAfterSpitting": [0.3, 0.3])" +
                      collectorFields + R"( } ],
              "children": [
                { "name": "Mouth", "id": "mouth", "position": [0, 1, 1] },
                { "name": "Launch", "id": "launch", "rotation": [-90, 0, 0] },
                { "name": "Tank", "id": "tank", "position": [0, 1, -1],
                  "children": [ { "name": "Drop", "id": "drop", "position": [0, 0.3, 0], "rotation": [90, 0, 0] } ] } ] }
        ] })");
        grass = engine::AssetDatabase::Instance().Load<Resource>("data/resources/grass.json");
        stone = engine::AssetDatabase::Instance().Load<Resource>("data/resources/stone.json");
        VacuumCollector* collector = VacuumCollector::Instance.Get();
        EXPECT_NE(collector, nullptr);
        // Both directions share one clip, so a single index counts sucking and spitting sounds
        // alike.
        collector->suckingChunkSFX = &sound;
        collector->spittingChunkSFX = &sound;
        return *collector;
    }

    Pool& PoolOf(const Resource* kind) { return *ResourcesPool::Instance->GetResourcePool(kind); }

    // A chunk as a harvest throws it: initialised, unparented, falling.
    ResourceChunk& Harvested(const Resource* kind, vec3 at = {3, 1, 0}) {
        SceneObject* obj = PoolOf(kind).GetOne();
        auto* chunk = obj->GetComponent<ResourceChunk>();
        chunk->Initialize(kind);
        obj->transform.SetParent(nullptr, true);
        obj->transform.SetPosition(at);
        // The body is handed over moving freely, so it is the collector that has to make it
        // kinematic for the pull.
        chunk->GetRigidBody()->SetKinematic(false);
        chunk->GetRigidBody()->SetUseGravity(true);
        return *chunk;
    }

    // The manager's source index stands in for a count of sounds. That holds while fewer sounds
    // play than the eight sources; the tests using it compare against 3 at most.
    int SoundsPlayed() const { return SFXManager::Instance->curAS; }
    SceneObject& Tank() { return *Find("Tank"); }

    SFXClip sound;
    const Resource* grass = nullptr;
    const Resource* stone = nullptr;
};

TEST_F(VacuumCollectorTest, CollectedChunksLandInTheTankAndTheOldestLeavesPastCapacity) {
    VacuumCollector& vacuum = Build();
    std::vector<engine::Ref<ResourceChunk>> collected;
    for (int i = 0; i < 31; ++i) {
        // Only the first chunk is stone, so when the 31st arrival pushes out the oldest, the
        // counts by kind show which one left: 30 grass and 0 stone.
        ResourceChunk& c = Harvested(i == 0 ? stone : grass);
        collected.emplace_back(&c);
        vacuum.CollectChunk(&c);
        // A frame between hand-overs staggers the arrivals, which the oldest-first checks below
        // depend on.
        Frame();
    }
    // The last chunk still needs its 0.2 s wait and its pull before it is in the tank.
    Step(0.5f);
    ASSERT_EQ(vacuum.ChunksList().size(), 30u);
    EXPECT_EQ(vacuum.InVacuumCount(grass), 30);
    EXPECT_EQ(vacuum.InVacuumCount(stone), 0);
    EXPECT_EQ(vacuum.InVacuumResources().size(), 1u);  // a kind at 0 is dropped
    // The first chunk went back to its pool; the others sit in the tank, oldest first.
    EXPECT_FALSE(collected[0]->sceneObject.ActiveSelf());
    EXPECT_EQ(PoolOf(stone).WaitingCount(), 1u);
    EXPECT_EQ(vacuum.ChunksList().front().chunk.Get(), collected[1].Get());
    EXPECT_EQ(vacuum.ChunksList().back().chunk.Get(), collected[30].Get());
    ResourceChunk& last = *collected[30];
    EXPECT_EQ(last.sceneObject.Parent(), &Tank());
    EXPECT_EQ(last.transform.LocalScale(), vec3(0.5f));
    // In the tank a chunk is a solid, moving body without gravity, so it can jostle against others
    // but does not fall by itself.
    EXPECT_FALSE(last.GetRigidBody()->IsKinematic());
    EXPECT_FALSE(last.GetRigidBody()->useGravity);
    EXPECT_FALSE(last.GetCollider()->IsTrigger());
    // Chunks in the tank move with it.
    const vec3 before = last.transform.Position();
    Tank().transform.SetPosition(Tank().transform.Position() + vec3(10, 0, 0));
    Frame();
    // The tolerance leaves room for the chunk's own movement inside the tank during the frame.
    EXPECT_NEAR(last.transform.Position().x - before.x, 10.0f, 0.5f);
}

TEST_F(VacuumCollectorTest, APulledChunkReachesTheMouthThenDropsAlongTheDropPoint) {
    VacuumCollector& vacuum = Build();
    ResourceChunk& c = Harvested(grass);
    vacuum.CollectChunk(&c);
    vacuum.CollectChunk(&c);  // handed over twice: animated once
    // This uses up the wait, so the pull is under way in the step that follows.
    Step(0.2f);
    // Mid-pull: kinematic, between its start and the mouth, shrinking toward the tank scale.
    Step(0.125f);
    EXPECT_TRUE(c.GetRigidBody()->IsKinematic());
    EXPECT_EQ(c.sceneObject.Parent(), nullptr);
    // The scale goes from 1 to the 0.5 set for the inside of the vacuum, so a value strictly
    // between shows the shrinking is spread over the pull.
    EXPECT_GT(c.transform.LocalScale().x, 0.5f);
    EXPECT_LT(c.transform.LocalScale().x, 1.0f);
    // Stops at the first frame the chunk belongs to the tank, so its position is read before
    // physics carries it off. The cap of 20 frames turns a chunk that never arrives into a failed
    // assert instead of a hang.
    for (int i = 0; i < 20 && c.sceneObject.Parent() != &Tank(); ++i) Frame();
    ASSERT_EQ(c.sceneObject.Parent(), &Tank());
    // (0, 0.3, 0) is where the drop point sits in the tank's own space.
    EXPECT_NEAR(glm::length(c.transform.LocalPosition() - vec3(0, 0.3f, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(vacuum.ChunksList().size(), 1u);
    EXPECT_EQ(vacuum.InVacuumCount(grass), 1);
    EXPECT_EQ(SoundsPlayed(), 1);
    // Dropped at the drop point with an impulse along its forward (down).
    Frame();
    // Gravity is off for chunks in the tank, so this downward speed comes from the impulse alone.
    EXPECT_LT(c.GetRigidBody()->Velocity().y, -10.0f);
    Step(1.0f);
    // A second animation from the repeated hand-over would have finished by now and shown up as
    // another entry or another sound.
    EXPECT_EQ(vacuum.ChunksList().size(), 1u);
    EXPECT_EQ(SoundsPlayed(), 1);
}

TEST_F(VacuumCollectorTest, DeliveryShootsAChunkOfTheKindAndTakesOneFromTheTankWhenThere) {
    VacuumCollector& vacuum = Build();
    for (int i = 0; i < 2; ++i) vacuum.CollectChunk(&Harvested(grass));
    Step(1.0f);
    // Two grass and no stone let the same tank serve both cases: a kind it lacks and a kind it
    // holds.
    ASSERT_EQ(vacuum.InVacuumCount(grass), 2);
    SceneObject* taker = Find("Taker");

    // Stone is not in the tank: a fresh stone chunk flies, the tank keeps its grass.
    vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(vacuum.InVacuumCount(grass), 2);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 1);
    EXPECT_EQ(PoolOf(stone).CreatedCount(), 1u);
    // Grass is: one leaves the tank and one flies.
    vacuum.SpitChunk(grass, taker);
    EXPECT_EQ(vacuum.InVacuumCount(grass), 1);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 2);
    // The harvest made both copies. Shooting before the tank's chunk was back in the pool would
    // have needed a third.
    EXPECT_EQ(PoolOf(grass).CreatedCount(), 2u);  // the released tank chunk was reused
    Step(1.0f);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 0);
    EXPECT_EQ(PoolOf(stone).WaitingCount(), 1u);
    // Only the flown grass is waiting; the other copy is still in the tank.
    EXPECT_EQ(PoolOf(grass).WaitingCount(), 1u);
}

TEST_F(VacuumCollectorTest, ASpatChunkFliesOnTheEmptyLayerThenHomesInOnAMovingTaker) {
    VacuumCollector& vacuum = Build();
    SceneObject* taker = Find("Taker");
    vacuum.SpitChunk(stone, taker);
    ASSERT_EQ(PoolOf(stone).CreatedCount(), 1u);
    ResourceChunk* chunk = nullptr;
    // A flying chunk has no parent, so it is found among the scene's roots.
    for (auto& root : World().ActiveScene().Roots())
        if (root->name == "StoneChunk") chunk = root->GetComponent<ResourceChunk>();
    ASSERT_NE(chunk, nullptr);
    // In flight the chunk is on layer 16 instead of its own; the last check of the test makes sure
    // it is put back, since the pool hands the same object out again.
    EXPECT_EQ(chunk->sceneObject.Layer(), 16);
    EXPECT_NEAR(glm::length(chunk->transform.Position() - vec3(0, 1, 1)), 0.0f, 1e-4f);
    EXPECT_EQ(chunk->transform.LocalScale(), vec3(0.5f));
    // Launched along the launch direction (up) under gravity.
    EXPECT_GT(chunk->GetRigidBody()->Velocity().y, 10.0f);
    Step(0.15f);
    // 0.15 s is half of the 0.3 s free flight, so physics still moves the chunk and homing has not
    // begun.
    EXPECT_FALSE(chunk->GetRigidBody()->IsKinematic());
    EXPECT_GT(chunk->transform.LocalScale().x, 0.5f);  // growing toward the spitting scale
    int frames = 0;
    // The taker moves 0.1 a frame, or 6 units a second, so aiming at where it stood at launch
    // would miss. The frame cap ends the loop if the chunk never lands.
    while (vacuum.SpittedChunksCount() > 0 && frames++ < 120) {
        taker->transform.SetPosition(taker->transform.Position() + vec3(0, 0, 0.1f));
        Frame();
    }
    ASSERT_EQ(vacuum.SpittedChunksCount(), 0);
    // The chunk is already back in its pool here, but it keeps the place where it ended, which
    // must be the taker's latest position.
    EXPECT_NEAR(glm::length(chunk->transform.Position() - taker->transform.Position()), 0.0f, 1e-4f);
    // Guards the test itself: the taker has to have moved more than 1 unit for the match above to
    // prove homing.
    EXPECT_GT(taker->transform.Position().z, 1.0f);
    EXPECT_FALSE(chunk->sceneObject.ActiveSelf());
    EXPECT_EQ(chunk->sceneObject.Layer(), kChunkLayer);
}

TEST_F(VacuumCollectorTest, WithTwentyInFlightADeliveryOnlyEmptiesTheTank) {
    VacuumCollector& vacuum = Build();
    vacuum.CollectChunk(&Harvested(grass));
    Step(1.0f);
    SceneObject* taker = Find("Taker");
    // All twenty leave without a frame between them, so none can land and free a place before the
    // next delivery.
    for (int i = 0; i < 20; ++i) vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 20);
    const size_t grassCopies = PoolOf(grass).CreatedCount();
    vacuum.SpitChunk(grass, taker);
    EXPECT_EQ(vacuum.InVacuumCount(grass), 0);
    EXPECT_TRUE(vacuum.ChunksList().empty());
    // The tank gives up its grass even though nothing may fly, so its contents keep in step with
    // what was delivered while the number in flight stays at its limit.
    EXPECT_EQ(vacuum.SpittedChunksCount(), 20);
    EXPECT_EQ(PoolOf(grass).WaitingCount(), 1u);  // released, not shot
    EXPECT_EQ(PoolOf(grass).CreatedCount(), grassCopies);
    Step(1.0f);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 0);
    vacuum.SpitChunk(grass, taker);
    // Landed chunks free their places, so deliveries are shown again.
    EXPECT_EQ(vacuum.SpittedChunksCount(), 1);
}

TEST_F(VacuumCollectorTest, VacuumSoundsShareOneCooldown) {
    VacuumCollector& vacuum = Build();
    // Two chunks reaching the tank in the same frame: one sucking sound.
    vacuum.CollectChunk(&Harvested(grass));
    vacuum.CollectChunk(&Harvested(grass));
    Step(0.5f);
    // Both chunks did arrive, so the single sound below is due to the cooldown and not to a
    // missing chunk.
    EXPECT_EQ(vacuum.ChunksList().size(), 2u);
    EXPECT_EQ(SoundsPlayed(), 1);
    // Past the cooldown a spit sounds; a second one within 0.05 s does not.
    SceneObject* taker = Find("Taker");
    vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(SoundsPlayed(), 2);
    EXPECT_TRUE(vacuum.IsSfxOnCooldown());
    // One frame is about 0.017 s, inside the 0.05 s cooldown, so the next spit still flies but
    // stays silent.
    Frame();
    vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(SoundsPlayed(), 2);
    Step(0.1f);
    EXPECT_FALSE(vacuum.IsSfxOnCooldown());
    vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(SoundsPlayed(), 3);
}

TEST_F(VacuumCollectorTest, WithoutLaunchDirectionsChunksLeaveAlongTheMouthWithOneWarning) {
    VacuumCollector& vacuum = Build("");
    SceneObject* taker = Find("Taker");
    vacuum.SpitChunk(stone, taker);
    // The second spit is there to show that the warning is given once and not once per chunk.
    vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    for (auto& root : World().ActiveScene().Roots())
        if (root->name == "StoneChunk") {
            const vec3 v = root->GetComponent<engine::RigidBody>()->Velocity();
            EXPECT_GT(v.z, 10.0f);  // the mouth faces +Z
            EXPECT_NEAR(v.x, 0.0f, 1e-3f);
        }
    // Homing does not depend on the launch direction, so these chunks still reach the taker.
    Step(1.0f);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 0);
}

TEST_F(VacuumCollectorTest, ClearingThePoolsMidTrafficEndsEveryRoutineCleanly) {
    VacuumCollector& vacuum = Build();
    for (int i = 0; i < 3; ++i) vacuum.CollectChunk(&Harvested(grass));
    Step(1.0f);
    ASSERT_EQ(vacuum.InVacuumCount(grass), 3);
    // Some being pulled (waiting and moving), some flying out.
    vacuum.CollectChunk(&Harvested(grass));
    // Takes the fourth grass past its 0.2 s wait, so it is being pulled when the pools are
    // cleared, while the stone collected next has had only 0.1 s and is still waiting.
    Step(0.25f);
    vacuum.CollectChunk(&Harvested(stone));
    SceneObject* taker = Find("Taker");
    for (int i = 0; i < 3; ++i) vacuum.SpitChunk(stone, taker);
    Step(0.1f);
    // This one has just left, while the three before it have flown for 0.1 s, so clearing meets
    // launches of different ages.
    vacuum.SpitChunk(stone, taker);

    ResourcesPool::Instance->ClearAllPools();
    // The tank is emptied by the clearing itself, before a frame runs, so it never lists chunks
    // that are gone.
    EXPECT_TRUE(vacuum.ChunksList().empty());
    EXPECT_TRUE(vacuum.InVacuumResources().empty());
    // Gives routines that were waiting or moving time to resume and find their chunk gone; they
    // must end without an error and bring the flight count down to 0.
    Step(1.0f);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 0);
    EXPECT_TRUE(vacuum.ChunksList().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    for (auto& root : World().ActiveScene().Roots()) EXPECT_NE(root->name, "StoneChunk");

    // The traffic goes on with fresh copies.
    vacuum.CollectChunk(&Harvested(grass));
    // The tank has no stone and the collected grass is still waiting, so this delivery relies on a
    // copy made after the clearing.
    vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 1);
    Step(1.0f);
    EXPECT_EQ(vacuum.InVacuumCount(grass), 1);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 0);
}

TEST_F(VacuumCollectorTest, AVacuumSwitchedOffMidTrafficReturnsItsChunksAndStartsAfreshWhenBack) {
    VacuumCollector& vacuum = Build();
    SceneObject* taker = Find("Taker");
    ResourceChunk& pulled = Harvested(grass);
    vacuum.CollectChunk(&pulled);
    // Fills the flight limit on purpose: if the count survived switching off, the spit after
    // switching on would be refused.
    for (int i = 0; i < 20; ++i) vacuum.SpitChunk(stone, taker);
    Frame();
    vacuum.sceneObject.SetActive(false);
    // Routines end with the object, so the count, the cooldown and the chunks have to be put right
    // at that moment; no frame runs before these checks.
    EXPECT_EQ(vacuum.SpittedChunksCount(), 0);
    EXPECT_FALSE(vacuum.IsSfxOnCooldown());
    EXPECT_EQ(PoolOf(stone).WaitingCount(), 20u);
    EXPECT_FALSE(pulled.sceneObject.ActiveSelf());
    for (auto& root : World().ActiveScene().Roots())
        if (root->name == "StoneChunk") ADD_FAILURE() << "a spat chunk was left in the world";
    vacuum.sceneObject.SetActive(true);
    const int sounds = SoundsPlayed();
    vacuum.SpitChunk(stone, taker);
    EXPECT_EQ(vacuum.SpittedChunksCount(), 1);
    // The sound shows that the cooldown was cleared too and does not carry over from before the
    // switch.
    EXPECT_EQ(SoundsPlayed(), sounds + 1);
}

}  // namespace
}  // namespace game
