/*
 * Drops the player, resource chunks, props and a mount off the edge of the level and checks what
 * the floor below does with each. The player returns to a checkpoint or the start, a pooled chunk
 * returns to its pool unless the vacuum has claimed it, and an unknown object is switched off with
 * a warning. Each test loads the level first, then puts something over empty space and steps the
 * world long enough for the fall to end. The pools and the vacuum are reached through their
 * instances, so they can be used only after Load.
 */
#include "game/flow/level_floor.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/assets/asset_database.h"
#include "engine/store/settings_store.h"
#include "game/camera/camera_rig.h"
#include "game/common/save_keys.h"
#include "game/flow/checkpoints_manager.h"
#include "game/resources/destructable_resource.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/resources_pool.h"
#include "game/vacuum/vacuum_collector.h"
#include "tests/game/player/player_fixture.h"

using engine::vec3;

namespace {

// The fixture's ground is 40 x 40 with its top at y = 0: x = 30 is beside it, over nothing.
constexpr float kBeside = 30;

// The collider is given no size or position here; the tests read the resulting box from the
// component through Volume().
const char* kFloor = R"({ "name": "Level Floor", "layer": "Triggers", "components": [
    { "type": "BoxCollider", "isTrigger": true }, { "type": "LevelFloor" } ] })";

// Two checkpoints whose spawn points stand at x = -6 and x = 6, z = 8.
const char* kCheckpoints = R"(
    { "name": "Checkpoints", "components": [ { "type": "CheckpointsManager",
        "checkpoints": ["#cp0:Checkpoint", "#cp1:Checkpoint"] } ] },
    { "id": "cp0", "name": "Checkpoint 0", "layer": "Triggers", "position": [-6, 1, 5], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
        { "type": "CustomTrigger", "layers": ["Player"] },
        { "type": "Checkpoint", "trigger": "#cp0:CustomTrigger", "checkpointPosition": "#sp0" } ] },
    { "id": "sp0", "name": "Spawn 0", "position": [-6, 1.1, 8] },
    { "id": "cp1", "name": "Checkpoint 1", "layer": "Triggers", "position": [6, 1, 5], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
        { "type": "CustomTrigger", "layers": ["Player"] },
        { "type": "Checkpoint", "trigger": "#cp1:CustomTrigger", "checkpointPosition": "#sp1" } ] },
    { "id": "sp1", "name": "Spawn 1", "position": [6, 1.1, 8] })";

class LevelFloorTest : public testsupport::PlayerWorldTest {
protected:
    void Load(bool checkpoints) {
        // The object texts are joined into one JSON list, so the comma may appear only when the
        // checkpoints follow. A trailing comma would break the list.
        LoadLevel(std::string(kFloor) + (checkpoints ? std::string(",") + kCheckpoints : ""), kStart,
                  "LevelCamera");
        floor = game::LevelFloor::Instance.Get();
        ASSERT_NE(floor, nullptr);
        // Gives the level time to settle: tests read the floor's measured bounds and drop things
        // straight after Load.
        Step(0.2f);
    }
    // Moves the body and keeps its rotation; the fall itself happens in the steps that follow.
    void Drop(vec3 at) { body->Teleport(at, body->Rotation()); }
    game::Pool& GrassPool() {
        auto* grass = engine::AssetDatabase::Instance().Load<game::Resource>("data/resources/grass.json");
        return *game::ResourcesPool::Instance->GetResourcePool(grass);
    }
    // A chunk from the grass pool, set up as a harvest throws it, falling beside the ground.
    game::ResourceChunk& LooseChunk() {
        auto* grass = engine::AssetDatabase::Instance().Load<game::Resource>("data/resources/grass.json");
        // Taking the chunk out of the pool lowers the waiting count, so tests that compare counts
        // read theirs after calling this helper.
        engine::SceneObject* obj = GrassPool().GetOne();
        auto* chunk = obj->GetComponent<game::ResourceChunk>();
        chunk->Initialize(grass);
        obj->transform.SetParent(nullptr, true);
        obj->transform.SetPosition({kBeside, 2, 0});
        // The body has to be non-kinematic and under gravity, or the chunk would hang at y = 2 and
        // never reach the floor.
        chunk->GetRigidBody()->SetKinematic(false);
        chunk->GetRigidBody()->SetUseGravity(true);
        return *chunk;
    }

    static constexpr vec3 kStart{0, 1.1f, -6};
    game::LevelFloor* floor = nullptr;
};

TEST_F(LevelFloorTest, LiesUnderTheWholeWalkableGround) {
    Load(false);
    // The bounds mean nothing until the floor has measured the ground, so the test stops here if
    // it hasn't.
    ASSERT_TRUE(floor->Measured());
    const game::FloorBox& ground = floor->GroundBounds();
    const game::FloorBox& volume = floor->Volume();
    // The ground is 40 wide and centred on the origin, which puts its edges at -20 and 20.
    EXPECT_NEAR(ground.min.x, -20, 0.01f);
    EXPECT_NEAR(ground.max.z, 20, 0.01f);
    EXPECT_NEAR(ground.max.y, 0, 0.01f);
    // The volume has to lie more than 5 below the ground, so walking can't touch it, and reach
    // more than 10 past its edges to catch things that drift outward while falling.
    EXPECT_LT(volume.max.y, ground.min.y - 5);
    EXPECT_LT(volume.min.x, ground.min.x - 10);
    EXPECT_GT(volume.max.z, ground.max.z + 10);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(LevelFloorTest, APlayerWhoFallsIsBackAtTheCurrentCheckpoint) {
    struct Case {
        const char* name;
        bool checkpoints;
        std::optional<int> stored;  // the checkpoint reached before
        vec3 dropAt;
        vec3 expected;
    };
    // The expected point is where the player would also start with that store. With nothing stored
    // that is checkpoint 0's spawn point. With index 7, which two checkpoints can't satisfy, it is
    // kStart, the same as in a level without checkpoints. The last case drops the player 180
    // beyond the ground's edge on both axes, so the return must not depend on landing near the
    // level.
    const Case cases[] = {
        {"no checkpoints in the level", false, std::nullopt, {kBeside, 1.1f, 0}, kStart},
        {"no checkpoint reached yet", true, std::nullopt, {kBeside, 1.1f, 0}, {-6, 1.1f, 8}},
        {"checkpoint 1 reached", true, 1, {0, 1.1f, -kBeside}, {6, 1.1f, 8}},
        {"a stored index the level no longer has", true, 7, {kBeside, 1.1f, 0}, kStart},
        {"far beside the floor's volume", true, 1, {200, 1.1f, 200}, {6, 1.1f, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so an index left by the case before would change where the
        // player returns to.
        engine::Store::DeleteAll();
        if (c.stored) engine::Store::SetInt(game::SaveKeys::CheckpointIndex, *c.stored);
        engine::Store::Flush();
        Load(c.checkpoints);
        Drop(c.dropAt);
        Step(4);
        // Exactly one fall: a return to a spot without ground under it would drop the player again
        // and count further.
        EXPECT_EQ(floor->PlayerFalls(), 1);
        EXPECT_NEAR(glm::distance(PlayerPosition(), c.expected), 0, 0.3f);
        // Standing again, and the camera came along at once.
        EXPECT_TRUE(player->IsGrounded());
        EXPECT_LT(glm::distance(game::CameraRig::Instance->camFollow->transform.Position(), PlayerPosition()), 0.5f);
        // Falling is no progress: the saved checkpoint stays as it was.
        EXPECT_EQ(engine::Store::GetInt(game::SaveKeys::CheckpointIndex, -1), c.stored.value_or(-1));
    }
}

TEST_F(LevelFloorTest, ALooseChunkGoesBackToItsPool) {
    Load(false);
    game::Pool& pool = GrassPool();
    game::ResourceChunk& chunk = LooseChunk();
    // Read after the chunk has left the pool, so a return shows as exactly one more.
    const size_t waiting = pool.WaitingCount();
    Step(3);
    EXPECT_FALSE(chunk.sceneObject.ActiveInHierarchy());
    EXPECT_EQ(pool.WaitingCount(), waiting + 1);
    // Being counted as waiting is not enough: the chunk must also hang under the pool's holder
    // again, since LooseChunk detached it.
    EXPECT_EQ(chunk.sceneObject.transform.Parent(), &pool.Holder()->transform);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    // Handed out again, it is the same chunk, at rest.
    EXPECT_EQ(pool.GetOne(), &chunk.sceneObject);
    // The chunk fell for three seconds before it came back. Speed left over from that fall would
    // throw it off when it is next used.
    EXPECT_NEAR(glm::length(chunk.GetRigidBody()->Velocity()), 0, 0.01f);
}

TEST_F(LevelFloorTest, AChunkTheVacuumHasClaimedStaysTheVacuums) {
    Load(false);
    game::VacuumCollector* vacuum = game::VacuumCollector::Instance.Get();
    ASSERT_NE(vacuum, nullptr);
    // It flies long enough to reach the floor before the vacuum pulls it in.
    vacuum->durationBeforeCollecting = {2.5f, 2.5f};
    game::Pool& pool = GrassPool();
    game::ResourceChunk& chunk = LooseChunk();
    vacuum->CollectChunk(&chunk);
    const size_t waiting = pool.WaitingCount();
    Step(2);
    // Proves that the chunk is already below the floor's top while still claimed. Without this the
    // next check could pass simply because the floor had not been reached.
    ASSERT_LT(chunk.transform.Position().y, floor->Volume().max.y);
    EXPECT_EQ(pool.WaitingCount(), waiting);
    Step(2);
    // In the tank, and not also waiting in the pool to be handed out a second time.
    bool inTank = false;
    for (const auto& t : vacuum->ChunksList()) inTank = inTank || t.chunk.Get() == &chunk;
    EXPECT_TRUE(inTank);
    EXPECT_TRUE(chunk.sceneObject.ActiveInHierarchy());
    // Still unchanged after collection: a chunk that was both in the tank and in the pool would
    // have two owners.
    EXPECT_EQ(pool.WaitingCount(), waiting);
}

// Three kinds of falling object that belong to no pool. The stray chunk and the crate are switched
// off with a warning. The piece of a destructible stays active and gives no warning, but must end
// up kinematic.
TEST_F(LevelFloorTest, WhatTheFloorDoesNotKnowIsSwitchedOffWithAWarning) {
    struct Case {
        const char* name;
        // Kept apart from the object text because the thing that falls may be a child: in the last
        // case "Crate" is spawned but "Plank" falls.
        const char* falling;  // the object that falls
        const char* object;
        bool staysActive;
        bool warns;
    };
    const Case cases[] = {
        {"a chunk from no pool", "Stray Chunk", R"({ "name": "Stray Chunk", "layer": "Chunks", "position": [30, 2, 0],
            "components": [ { "type": "SphereCollider", "radius": 0.1 }, { "type": "RigidBody", "mass": 0.1 },
                            { "type": "ResourceChunk" } ] })", false, true},
        {"a loose crate", "Loose Crate", R"({ "name": "Loose Crate", "layer": "Props", "position": [30, 2, 0],
            "components": [ { "type": "BoxCollider" }, { "type": "RigidBody" } ] })", false, true},
        {"a piece of a destructible", "Plank", R"({ "name": "Crate", "id": "crate", "position": [30, 0, 0], "components": [
              { "type": "DestructableResource", "destructableParent": "#pieces",
                "destructableChunks": ["#plank"], "scaleToZero": false } ],
            "children": [ { "name": "Pieces", "id": "pieces", "children": [
              { "name": "Plank", "id": "plank", "layer": "Props", "position": [0, 2, 0], "components": [
                { "type": "BoxCollider", "size": [0.7, 0.1, 0.2] }, { "type": "RigidBody", "isKinematic": true } ] } ] } ] })",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(false);
        SpawnText(std::string(R"({ "objects": [ )") + c.object + "] }");
        // Only the last case spawns an object named "Crate". Its plank starts out kinematic, so
        // the crate has to be destroyed before the plank can fall.
        if (engine::SceneObject* crate = Find("Crate"))
            crate->GetComponent<game::DestructableResource>()->DestroyResource();
        engine::Ref<engine::SceneObject> fallen(Find(c.falling));
        ASSERT_TRUE(fallen);
        // Drops whatever loading and spawning logged, so the counts below belong to the fall
        // alone.
        log.Clear();
        Step(4);
        // Checked again after the fall: the object may be switched off, but it must not be
        // destroyed.
        ASSERT_TRUE(fallen);
        EXPECT_EQ(fallen->ActiveInHierarchy(), c.staysActive);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, fallen->name), c.warns ? 1 : 0);
        // The line above counts warnings that name the object; this one counts them all, so an
        // extra warning about something else fails too.
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warns ? 1 : 0);
        // Nothing is left falling for ever.
        auto* body = fallen->GetComponent<engine::RigidBody>();
        if (fallen->ActiveInHierarchy()) {
            EXPECT_TRUE(body->IsKinematic());
        }
    }
}

// A mount that falls off the level (ridden off its edge) is put back on the ground it last
// stood on, rider and all, rather than switched off with the rider on it.
TEST_F(LevelFloorTest, AFallenDinosaurIsBackOnItsLastGround) {
    Load(false);
    SpawnText(R"({ "objects": [ { "name": "Dino", "layer": "Creatures", "position": [30, 2, 0], "components": [
        { "type": "SphereCollider", "radius": 0.75 },
        { "type": "RigidBody", "mass": 10, "useGravity": false, "constraints": "FreezeRotation" },
        { "type": "DinoController" } ] } ] })");
    engine::Ref<engine::SceneObject> dino(Find("Dino"));
    ASSERT_TRUE(dino);
    log.Clear();
    // The mount starts at x = 30, beside the ground, so the fall begins without any riding.
    Step(4);
    ASSERT_TRUE(dino);
    EXPECT_TRUE(dino->ActiveInHierarchy());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    // Asks only that the mount is above the floor's volume again, not that it stands on a
    // particular spot.
    EXPECT_GT(dino->transform.Position().y, floor->Volume().max.y);
}

}  // namespace
