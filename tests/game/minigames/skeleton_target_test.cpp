/*
 * Checks a skeleton target that swaps between whole meshes and loose physical bones, depending on
 * whether it is shown, hit or caught by a killer volume. Showing it pulls the bones back under the
 * skeleton, switches them off and turns the meshes on; falling apart does the reverse and moves
 * the bones to a separate parent. The tests go through that swap from the first loaded state,
 * through a ball fired in a running round, and through a trigger volume that reacts to the
 * skeleton's layer.
 */
#include <gtest/gtest.h>

#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/creatures/skeleton_killer_trigger.h"
#include "game/creatures/skeleton_target.h"
#include "tests/game/minigames/cannon_fixture.h"

using engine::vec3;

namespace {

// Supplies the skeleton's scene text and two checks of its state, which look at all bones and
// renderers and not just at the flag the skeleton reports.
class SkeletonTargetTest : public testsupport::CannonWorldTest {
protected:
    // A skeleton of a skull and a chest, each a mesh while whole and a loose bone when apart.
    static std::string Skeleton(bool visibleAtStart) {
        // Bones begin inactive and kinematic under their own parent, beside the meshes they
        // replace. Two trigger boxes share the body: the one on the Targets layer takes cannon
        // balls, and the one on the Creatures layer lets killer volumes notice the skeleton. The
        // loose bones' parent lies outside the skeleton, so scattered bones do not follow it.
        return std::string(R"(
          { "id": "loose", "name": "Loose Bones" },
          { "id": "sk", "name": "Skeleton", "position": [0, 0, 8], "components": [
              { "type": "RigidBody", "isKinematic": true },
              { "type": "SkeletonTarget", "trigger": "#zone:CustomObjectTypeTrigger", "visibleAtStart": )") +
               (visibleAtStart ? "true" : "false") + R"(, "showAnimationDuration": 0.4, "hideAnimationDuration": 0.3,
                "bones": ["#skull:RigidBody", "#chest:RigidBody"],
                "renderers": ["#skullMesh:MeshRenderer", "#chestMesh:MeshRenderer"],
                "resettingBonesVFX": "#puff:ParticleSystem", "explosionPoint": "#burst", "bonesTempParent": "#loose",
                "explosionForce": 2, "explosionTorque": 0.05 } ] },
          { "id": "skullMesh", "name": "Skull Mesh", "parent": "sk", "position": [0, 1.5, 0], "components": [
              { "type": "MeshRenderer", "mesh": "sphere", "size": [0.3, 0.3, 0.3] } ] },
          { "id": "chestMesh", "name": "Chest Mesh", "parent": "sk", "position": [0, 1.1, 0], "components": [
              { "type": "MeshRenderer", "mesh": "box", "size": [0.4, 0.5, 0.2] } ] },
          { "id": "bones", "name": "Bones", "parent": "sk" },
          { "id": "skull", "name": "Skull", "parent": "bones", "layer": "Chunks", "active": false,
            "position": [0, 1.5, 0], "components": [ { "type": "SphereCollider", "radius": 0.15 },
              { "type": "RigidBody", "mass": 0.2, "isKinematic": true } ] },
          { "id": "chest", "name": "Chest", "parent": "bones", "layer": "Chunks", "active": false,
            "position": [0, 1.1, 0], "components": [ { "type": "BoxCollider", "size": [0.4, 0.5, 0.2] },
              { "type": "RigidBody", "mass": 0.2, "isKinematic": true } ] },
          { "id": "zone", "name": "Zone", "parent": "sk", "layer": "Targets", "position": [0, 0.9, 0], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [0.8, 1.8, 0.6] },
              { "type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"] } ] },
          { "id": "body", "name": "Body Zone", "parent": "sk", "layer": "Creatures", "position": [0, 0.9, 0],
            "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 1.6, 0.4] } ] },
          { "id": "burst", "name": "Burst", "parent": "sk", "position": [0, 1.2, 0.2] },
          { "id": "puff", "name": "Puff", "parent": "sk", "components": [
              { "type": "ParticleSystem", "playOnAwake": false, "looping": false } ] })";
    }
    game::SkeletonTarget* Skel() { return Get<game::SkeletonTarget>("Skeleton"); }
    // Needs the flag, active and non-kinematic bones, and disabled meshes together, so a
    // half-finished swap does not count.
    bool Apart() {
        auto* s = Skel();
        bool apart = s->IsBonesVisible();
        for (const auto& b : s->bones) apart = apart && b->sceneObject.ActiveInHierarchy() && !b->IsKinematic();
        for (const auto& r : s->renderers) apart = apart && !r->IsEnabled();
        return apart;
    }
    // Tests the opposite of each condition and is not simply a negated Apart: a skeleton with some
    // parts swapped fails both.
    bool Whole() {
        auto* s = Skel();
        bool whole = !s->IsBonesVisible();
        for (const auto& b : s->bones) whole = whole && !b->sceneObject.ActiveInHierarchy() && b->IsKinematic();
        for (const auto& r : s->renderers) whole = whole && r->IsEnabled();
        return whole;
    }
};

TEST_F(SkeletonTargetTest, AHiddenSkeletonLiesInPiecesFromTheFirstFrameAndPullsTogetherWhenShown) {
    Load(Skeleton(false));
    // No frame is stepped after loading, so the pieces must already be out and the whole skeleton
    // must not flash up first.
    EXPECT_TRUE(Apart());
    EXPECT_FALSE(Skel()->IsAlive());
    EXPECT_EQ(Any("Skull")->transform.Parent(), &Any("Loose Bones")->transform);
    Step(1);
    // The skull's place is 1.5 up on a skeleton at z 8, so this measures how far it has moved from
    // there after a second of physics.
    EXPECT_GT(glm::length(Any("Skull")->transform.Position() - vec3(0, 1.5f, 8)), 0.05f);

    Skel()->ShowTarget(10);
    // The swap is complete within the call itself and does not wait for the 0.4 s show time.
    EXPECT_TRUE(Whole());
    EXPECT_TRUE(Skel()->IsAlive());
    EXPECT_TRUE(Get<engine::ParticleSystem>("Puff")->IsPlaying());
    // Every bone is back in its place on the skeleton.
    EXPECT_EQ(Any("Skull")->transform.Parent(), &Any("Bones")->transform);
    // Compared exactly: the bone must get its original local position back, without drift from the
    // time it lay loose.
    EXPECT_EQ(Any("Skull")->transform.LocalPosition(), vec3(0, 1.5f, 0));
}

TEST_F(SkeletonTargetTest, AHitScoresScattersTheBonesOnceAndAKillerVolumeKnocksAWholeOneApart) {
    Load(Skeleton(true) + "," + Round("round", {"sk"}, R"(, "targetScore": 2, "roundDuration": 30)") + R"(,
          { "id": "pit", "name": "Pit", "layer": "Triggers", "position": [0, 1, 20], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
              { "type": "CustomTrigger", "layers": ["Creatures"] },
              { "type": "SkeletonKillerTrigger", "trigger": "#pit:CustomTrigger" } ] })");
    EXPECT_TRUE(Whole());
    auto* round = Get<game::CannonTargetsManager>("round");
    // The goal of 2 keeps the round running after the single hit worth 1.
    round->StartRound();
    Step(0.6f);
    // The skeleton is not permanent, so it is shown by hand once the round runs. Half a second
    // then covers its 0.4 s show time.
    Skel()->ShowTarget(10);
    Step(0.5f);
    ASSERT_TRUE(Skel()->IsHittable());
    // The ball is given this pool's address, so the pool has to live as long as the ball is in
    // use.
    game::Pool pool;
    pool.pooledObject = engine::AssetDatabase::Instance().LoadTemplate("CannonBall");
    engine::SceneObject* ball = pool.GetOne();
    ball->GetComponent<game::CannonBullet>()->Initialize(&pool, rig);
    // From z 5 at 20 units a second the ball reaches the zone, whose front is at 7.7, after about
    // 0.14 s; the 0.4 s step leaves time for the hit to be handled.
    ball->transform.SetPosition({0, 1, 5});
    ball->GetComponent<game::CannonBullet>()->Shoot({0, 0, 1}, 20);
    Step(0.4f);
    EXPECT_EQ(round->CurScore(), 1);
    EXPECT_TRUE(Apart());
    const vec3 skull = Any("Skull")->transform.Position();
    Skel()->ShowBones();  // already apart: nothing more
    Step(0.02f);
    // A second burst would fling the skull again. Less than 0.2 units in 0.02 s allows for the
    // motion it already had.
    EXPECT_LT(glm::length(Any("Skull")->transform.Position() - skull), 0.2f);

    // Whole again, it walks into the pit and falls apart.
    Skel()->ShowTarget(10);
    ASSERT_TRUE(Whole());
    // The pit spans z 19 to 21 and listens for the Creatures layer, so it is the body zone carried
    // along with the skeleton that sets it off, with no ball involved.
    Any("Skeleton")->transform.SetPosition({0, 0, 20});
    Step(0.1f);
    EXPECT_TRUE(Apart());
}

}  // namespace
