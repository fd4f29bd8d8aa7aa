#include "game/mounts/dino_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/mounts/dino_fixture.h"

using engine::vec2;
using engine::vec3;

namespace {

class DinoControllerTest : public testsupport::DinoWorldTest {};

TEST_F(DinoControllerTest, RiddenSpeedFollowsTheSquaredStick) {
    struct Case { float deflection, speedShare; };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.5f, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << "deflection " << c.deflection);
        LoadDino();
        Mount();
        SetStick({0, c.deflection});
        Step(1.5f);
        const float top = dino->maxMovementSpeed;
        EXPECT_NEAR(dino->CurrentSpeed(), c.speedShare * top, 0.02f);
        EXPECT_NEAR(MoveBlend(), c.speedShare, 0.01f);
        // Away from the camera along +Z, at the stick's length times the speed.
        EXPECT_NEAR(dinoBody->Velocity().z, c.deflection * c.speedShare * top, 0.05f);
        EXPECT_NEAR(dinoBody->Velocity().x, 0, 0.02f);
        EXPECT_NEAR(BodyYaw(), 0, 1);
    }
}

TEST_F(DinoControllerTest, UnriddenItIgnoresTheStickAndLeavesItsMoveBlendAlone) {
    LoadDino();
    Mount();
    SetStick({-1, 0});
    Step(1);
    ASSERT_NEAR(MoveBlend(), 1, 0.01f);
    mount->Dismount();
    ASSERT_FALSE(dino->IsControlled());
    EXPECT_EQ(MoveBlend(), 0);  // it stands at once, rather than run on the spot
    const vec3 at = DinoPosition();
    dino->animator->SetFloat("Move Blend", 0.5f);
    Step(1);  // the stick is still held (and walks the player away)
    EXPECT_NEAR(glm::distance(DinoPosition(), at), 0, 0.02f);
    EXPECT_EQ(dino->CurrentSpeed(), 0);
    EXPECT_EQ(MoveBlend(), 0.5f);  // written only while ridden
}

TEST_F(DinoControllerTest, StopsAtALedgeAndCanStillTurn) {
    // A 14 m deep platform: its far edge at z = 7.
    LoadDino("", {0, 1.3f, -3}, R"(
      { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
          { "type": "BoxCollider", "size": [20, 1, 14] } ] })");
    Mount();
    SetStick({0, 1});
    Step(3);
    EXPECT_FALSE(dino->HasFutureGround());
    EXPECT_TRUE(dino->IsGrounded());
    EXPECT_LT(DinoPosition().z, 7.0f);
    EXPECT_GT(DinoPosition().z, 4.0f);
    EXPECT_NEAR(glm::length(dinoBody->Velocity()), 0, 0.05f);
    EXPECT_NEAR(DinoPosition().y, RestHeight(), 0.05f);
    // Turning along the edge: the body turns, and it walks on once there is ground ahead.
    const float edgeZ = DinoPosition().z;
    SetStick({1, 0});
    Step(1.5f);
    EXPECT_NEAR(BodyYaw(), 90, 2);
    EXPECT_NEAR(DinoPosition().z, edgeZ, 0.1f);
    EXPECT_GT(DinoPosition().x, 2.0f);
}

TEST_F(DinoControllerTest, UnriddenItHoldsStillOnItsSpringAndFallsWithoutGround) {
    LoadDino("", {0, 3.0f, 6});
    Step(2);
    EXPECT_TRUE(dino->IsGrounded());
    EXPECT_NEAR(DinoPosition().y, RestHeight(), 0.03f);
    // A shove does not carry it away: its velocity is zeroed every step.
    dinoBody->AddForce({40, 0, 40}, engine::ForceMode::VelocityChange);
    Step(0.5f);
    EXPECT_NEAR(DinoPosition().x, 0, 0.05f);
    EXPECT_NEAR(DinoPosition().z, 6, 0.05f);
    // Carried over the edge of the ground, it drops.
    dinoBody->Teleport({30, 1.3f, 6}, dinoBody->Rotation());
    Step(0.5f);
    EXPECT_FALSE(dino->IsGrounded());
    EXPECT_LT(DinoPosition().y, -1.0f);
}

// Ridden over the edge of the ground with the stick held, it drops as it does unridden, rather
// than running on through the air.
TEST_F(DinoControllerTest, RiddenOffTheGroundItFallsWhileRunning) {
    LoadDino();
    Mount();
    SetStick({0, 1});
    Step(1.0f);
    ASSERT_TRUE(dino->IsGrounded());
    dinoBody->Teleport({30, 1.3f, 6}, dinoBody->Rotation());
    Step(0.5f);
    EXPECT_FALSE(dino->IsGrounded());
    EXPECT_LT(DinoPosition().y, -1.0f);
}

TEST_F(DinoControllerTest, SettlesOnItsSpringInLongFrames) {
    // At four frames a second each frame runs several physics steps; the spring must feel each
    // step's ground or it bounces ever higher.
    LoadDino("", {0, 3.0f, 6});
    Step(6, 0.25f);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 8; ++i) {
        Frame(0.25f);
        low = std::min(low, DinoPosition().y);
        high = std::max(high, DinoPosition().y);
    }
    EXPECT_NEAR(low, RestHeight(), 0.05f);
    EXPECT_NEAR(high, RestHeight(), 0.05f);
}

}  // namespace
