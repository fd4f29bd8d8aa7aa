/*
 * Checks the handover of control between player and dinosaur: standing on the pad seats the
 * player, the hop-off button sets them down, and the ride goes on when there is nowhere free to
 * land. Listeners count the mount and dismount events, while an overlap query tells whether the
 * player was put down clear of other colliders. LoadDino has to come first in every test, because
 * it sets the `mount` and `dino` pointers that everything else here uses.
 */
#include "game/mounts/dino_mount.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "tests/game/mounts/dino_fixture.h"

using engine::vec3;

namespace {

class DinoMountTest : public testsupport::DinoWorldTest {
protected:
    void Count() {
        mount->OnMount.AddListener([this] { ++mounts; });
        mount->OnDismount.AddListener([this] { ++dismounts; });
    }
    // Tells whether a collider other than the player's own lies within 0.38 m of the player's
    // position. At the standing height of 1.08 m the sphere's lowest point is at 0.70 m, so the
    // ground underfoot (top at 0) does not count as a hit.
    bool Overlapping() const {
        std::vector<engine::Collider*> hits;
        engine::Physics::OverlapSphere(PlayerPosition(), 0.38f, hits, engine::LayerMask::Everything(), false);
        // The query covers every layer, so the player's own colliders can be among the hits;
        // without this filter a free spot could look blocked.
        for (const engine::Collider* c : hits)
            if (&c->sceneObject != &player->sceneObject && !c->transform.IsChildOf(player->transform)) return true;
        return false;
    }
    int mounts = 0;
    int dismounts = 0;
};

TEST_F(DinoMountTest, SteppingOnThePadSeatsThePlayerAndHoppingOffPutsThemBeside) {
    LoadDino();
    Count();
    engine::SceneObject* pad = mount->mountTriggerGO.Get();
    engine::SceneObject* hopOff = mount->dismountTriggerGO.Get();
    ASSERT_TRUE(pad->ActiveInHierarchy());
    ASSERT_FALSE(hopOff->ActiveInHierarchy());
    // Read before mounting, because the ride moves the player under the saddle and getting off
    // must restore this parent.
    engine::Transform* home = player->transform.Parent();

    // Only the position is set; the mount itself has to come from the pad during the following
    // steps, not from a direct call to Mount().
    player->transform.SetPosition(pad->transform.Position() + vec3(0, 1.1f, 0));
    Step(0.3f);
    ASSERT_TRUE(mount->IsRidden());
    EXPECT_EQ(mounts, 1);
    EXPECT_EQ(player->transform.Parent(), &mount->saddle->transform);
    EXPECT_NEAR(glm::length(player->transform.LocalPosition()), 0, 1e-4f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(player->IsControlled());
    EXPECT_TRUE(dino->IsControlled());
    EXPECT_FALSE(pad->ActiveInHierarchy());
    EXPECT_TRUE(hopOff->ActiveInHierarchy());

    // The stick now drives the dinosaur, and the rider goes with it.
    const vec3 from = DinoPosition();
    SetStick({0, 1});
    Step(1.5f);
    // Letting go of the stick before measuring gives the dinosaur half a second to come to rest.
    SetStick({0, 0});
    Step(0.5f);
    EXPECT_GT(DinoPosition().z, from.z + 4);
    EXPECT_NEAR(glm::distance(PlayerPosition(), mount->saddle->transform.Position()), 0, 0.01f);

    HopOff();
    EXPECT_FALSE(mount->IsRidden());
    EXPECT_EQ(dismounts, 1);
    EXPECT_EQ(player->transform.Parent(), home);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(player->IsControlled());
    EXPECT_FALSE(dino->IsControlled());
    // Compared before the next step, while physics has not yet moved the player down to standing
    // height.
    EXPECT_NEAR(glm::distance(PlayerPosition(), mount->dismountPosition->transform.Position()), 0, 1e-3f);
    EXPECT_FALSE(hopOff->ActiveInHierarchy());
    EXPECT_TRUE(pad->ActiveInHierarchy());  // the level's template offers the mount again
    Step(1);
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.03f);
    EXPECT_FALSE(mount->IsRidden());  // put down clear of the pad
}

// The walkway spans x from -2 to 2, so a dismount point at x = -2.4 hangs 0.4 m past its edge. The
// wall spans x from -3.4 to -1.8, which puts the same point inside it.
TEST_F(DinoMountTest, GettingOffOverADropOrIntoAWallLandsOnFreeGroundNearby) {
    // The dinosaur stands on a 4 m wide walkway; its dismount point is 2.4 m to its left.
    const std::string walkway = R"(
      { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 6], "components": [
          { "type": "BoxCollider", "size": [4, 1, 30] } ] })";
    const std::string wide = R"(
      { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
          { "type": "BoxCollider", "size": [40, 1, 40] } ] })";
    const std::string wall = R"(
      { "name": "Wall", "layer": "Props", "position": [-2.6, 1.5, 6], "components": [
          { "type": "BoxCollider", "size": [1.6, 3, 12] } ] })";
    const std::string surface = R"(
      { "name": "Walkable", "components": [ { "type": "NavMeshSurface", "layerMask": ["Ground"],
          "agentRadius": 0.4, "agentHeight": 1.6, "agentMaxClimb": 0.45 } ] })";
    struct Case { const char* name; std::string ground, extra; };
    const Case cases[] = {
        {"over a drop", walkway, ""},
        {"over a drop, with a walkable surface", walkway, surface},
        {"inside a wall", wide, wall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDino(c.extra, {0, 1.3f, 6}, c.ground);
        Mount();
        HopOff();
        ASSERT_FALSE(mount->IsRidden());
        EXPECT_LT(glm::distance(PlayerPosition(), mount->dismountPosition->transform.Position()), 3.0f);
        // Checked both at once and after a second: the first shows the chosen spot was free, the
        // second that the player did not settle into something.
        EXPECT_FALSE(Overlapping());
        Step(1);
        EXPECT_TRUE(player->IsGrounded());
        EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.05f);
        EXPECT_FALSE(Overlapping());
    }
}

// The pillar reaches only 0.8 m from the dinosaur's centre to each side, so the dismount point is
// over the pit and the rest of the top lies under the dinosaur.
TEST_F(DinoMountTest, WithNoFreeGroundInReachTheRiderStaysOn) {
    // A pillar just big enough for the dinosaur, in a deep pit.
    LoadDino("", {0, 1.3f, 6}, R"(
      { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 6], "components": [
          { "type": "BoxCollider", "size": [1.6, 1, 1.6] } ] })");
    Mount();
    // Drops whatever loading and mounting logged, so the single warning counted below comes from
    // the refused hop-off.
    log.Clear();
    HopOff();
    EXPECT_TRUE(mount->IsRidden());
    EXPECT_TRUE(dino->IsControlled());
    EXPECT_EQ(player->transform.Parent(), &mount->saddle->transform);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

}  // namespace
