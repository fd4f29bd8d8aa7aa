#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/layers.h"
#include "tests/game/player/player_fixture.h"

using engine::vec2;
using engine::vec3;

namespace {

class PlayerControllerTest : public testsupport::PlayerWorldTest {
protected:
    float MoveBlend() const { return player->animator.Get()->GetFloat("Move Blend"); }
    void CountRuns() {
        player->OnRunBegin.AddListener([this] { ++runBegins; });
        player->OnRunEnd.AddListener([this] { ++runEnds; });
    }
    // Yaw of the model in degrees, 0 = facing +Z, 90 = facing +X.
    float ModelYaw() const {
        const vec3 f = Model().transform.Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    int runBegins = 0;
    int runEnds = 0;
};

TEST_F(PlayerControllerTest, HoversAtItsHeightAboveFlatGround) {
    LoadLevel();
    Step(3);
    EXPECT_TRUE(player->IsGrounded());
    // The probe (at the body's centre) rests 0.78 m plus its 0.3 m radius above the ground.
    EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.02f);
    EXPECT_NEAR(body->Velocity().y, 0, 0.05f);
    // Dropped from higher up it comes down to the same height.
    body->Teleport({0, 2.5f, 0}, body->Rotation());
    Step(3);
    EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.02f);
}

TEST_F(PlayerControllerTest, SettlesAtItsHeightInLongFramesAfterADrop) {
    // At seven frames a second each frame runs several physics steps; the hover spring must feel
    // the ground of each step, not the frame's, or it overshoots and keeps bouncing.
    LoadLevel();
    Step(1);
    for (const float frame : {1.0f / 7.0f, 1.0f / 4.0f}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " s");
        body->Teleport({0, 1.5f, 0}, body->Rotation());
        Step(2, frame);
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 8; ++i) {
            Frame(frame);
            low = std::min(low, PlayerPosition().y);
            high = std::max(high, PlayerPosition().y);
        }
        EXPECT_NEAR(low, 1.08f, 0.05f);
        EXPECT_NEAR(high, 1.08f, 0.05f);
    }
}

TEST_F(PlayerControllerTest, SpeedFollowsTheSquaredDeflection) {
    struct Case { float deflection, speed, blend; };
    const Case cases[] = {{1.0f, 5.0f, 1.0f}, {0.5f, 1.25f, 0.25f}, {0.04f, 0.008f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "deflection " << c.deflection);
        LoadLevel();
        Step(1);
        SetStick({0, c.deflection});
        Step(1.5f);
        EXPECT_NEAR(player->CurrentSpeed(), c.speed, 0.01f);
        EXPECT_NEAR(MoveBlend(), c.blend, 0.01f);
        // Camera-relative: stick up walks away from the camera, along +Z. The direction keeps the
        // stick's length, so the body moves at deflection x speed.
        EXPECT_NEAR(body->Velocity().z, c.deflection * c.speed, 0.02f);
        EXPECT_NEAR(body->Velocity().x, 0, 0.02f);
    }
}

TEST_F(PlayerControllerTest, FullDeflectionRampsUpAndRaisesEachRunEventOnce) {
    LoadLevel();
    CountRuns();
    Step(1);
    SetStick({0, 1});
    // Critically damped with 0.1 s: about 59 % after 0.1 s, 91 % after 0.2 s.
    Step(0.1f);
    EXPECT_NEAR(player->CurrentSpeed(), 5 * 0.594f, 0.15f);
    EXPECT_EQ(runBegins, 0);
    Step(0.1f);
    EXPECT_NEAR(player->CurrentSpeed(), 5 * 0.908f, 0.15f);
    EXPECT_EQ(runBegins, 1);
    Step(1);
    EXPECT_EQ(runBegins, 1);
    EXPECT_EQ(runEnds, 0);
    EXPECT_TRUE(player->IsRunning());
    SetStick({0, 0});
    Step(1);
    EXPECT_EQ(runBegins, 1);
    EXPECT_EQ(runEnds, 1);
    EXPECT_NEAR(player->CurrentSpeed(), 0, 0.01f);
    EXPECT_EQ(MoveBlend(), 0);
}

TEST_F(PlayerControllerTest, TurnsOnlyForDeflectionAboveOneTenth) {
    struct Case { float deflection; bool turns; };
    for (const Case& c : {Case{0.09f, false}, Case{0.11f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "deflection " << c.deflection);
        LoadLevel();
        Step(0.5f);
        ASSERT_NEAR(ModelYaw(), 0, 0.5f);
        SetStick({c.deflection, 0});  // to the right of the screen: world +X
        Step(1);
        EXPECT_NEAR(ModelYaw(), c.turns ? 90.0f : 0.0f, 1.0f);
        // The body itself is never turned.
        EXPECT_NEAR(glm::degrees(glm::angle(player->transform.Rotation())), 0, 0.5f);
    }
}

TEST_F(PlayerControllerTest, StopsAtALedgeInsteadOfWalkingOff) {
    // A 6 m deep platform: its far edge at z = 3.
    LoadLevel("", {0, 1.1f, 0}, "plain", R"(
      { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
          { "type": "BoxCollider", "size": [10, 1, 6] } ] })");
    Step(1);
    SetStick({0, 1});
    Step(3);
    EXPECT_FALSE(player->HasFutureGround());
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_LT(PlayerPosition().z, 3.0f);
    EXPECT_GT(PlayerPosition().z, 2.0f);
    EXPECT_NEAR(glm::length(body->Velocity()), 0, 0.05f);
    EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.05f);
    // Turning back walks away from the edge again.
    SetStick({0, -1});
    Step(1);
    EXPECT_LT(PlayerPosition().z, 0.0f);
}

TEST_F(PlayerControllerTest, StopsAtALedgeItWalksTowardWhileTheModelStillTurns) {
    // A 6 m wide platform: its side edge at x = 3. The model turns slowly, so while the player
    // walks sideways it still faces along the edge, over ground.
    LoadLevel("", {1, 1.1f, 0}, "plain", R"(
      { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
          { "type": "BoxCollider", "size": [6, 1, 10] } ] })");
    player->rotationSpeed = 0.3f;
    Step(1);
    SetStick({1, 0});
    Step(3);
    EXPECT_FALSE(player->HasFutureGround());
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_LT(PlayerPosition().x, 3.0f);
    EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.05f);
}

TEST_F(PlayerControllerTest, StopsAtALedgeInLongFramesToo) {
    // At ten frames a second each frame runs five physics steps, half a metre of walking.
    LoadLevel("", {0, 1.1f, 0}, "plain", R"(
      { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
          { "type": "BoxCollider", "size": [10, 1, 6] } ] })");
    Step(1);
    for (const vec2 stick : {vec2(0, 1), vec2(0.7f, 0.7f)}) {
        SCOPED_TRACE(testing::Message() << "stick " << stick.x << ", " << stick.y);
        body->Teleport({0, 1.1f, 0}, body->Rotation());
        SetStick(stick);
        Step(3, 0.1f);
        EXPECT_TRUE(player->IsGrounded());
        EXPECT_LT(PlayerPosition().z, 3.0f);
        EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.05f);
    }
}

TEST_F(PlayerControllerTest, TakingControlAwayFreezesAndEndsTheRun) {
    LoadLevel();
    CountRuns();
    Step(1);
    SetStick({1, 0});
    Step(1);
    ASSERT_TRUE(player->IsRunning());
    player->SetControlled(false);
    EXPECT_EQ(MoveBlend(), 0);  // at once, not on the next frame
    EXPECT_EQ(runEnds, 0);
    Frame();
    EXPECT_EQ(runEnds, 1);
    const vec3 frozenAt = PlayerPosition();
    Step(1);  // the stick is still held
    EXPECT_NEAR(glm::distance(PlayerPosition(), frozenAt), 0, 0.02f);
    EXPECT_EQ(player->CurrentSpeed(), 0);
    EXPECT_EQ(MoveBlend(), 0);
    EXPECT_EQ(runBegins, 1);
    // Given back, the held stick moves the player again.
    player->SetControlled(true);
    Step(1);
    EXPECT_EQ(runBegins, 2);
    EXPECT_GT(PlayerPosition().x, frozenAt.x + 2);
}

TEST_F(PlayerControllerTest, HeldStillWhileItCannotMoveButStillTurns) {
    LoadLevel();
    Step(1);
    const vec3 start = PlayerPosition();
    player->SetCanMove(false);
    SetStick({1, 0});
    Step(1);
    EXPECT_NEAR(PlayerPosition().x, start.x, 0.02f);
    EXPECT_NEAR(PlayerPosition().y, 1.08f, 0.02f);  // the spring still holds it up
    EXPECT_NEAR(ModelYaw(), 90, 1);
    EXPECT_NEAR(MoveBlend(), 1, 0.01f);
}

TEST_F(PlayerControllerTest, PlayerLayerIsTheLayerNumberItself) {
    LoadLevel();
    const int layer = engine::Layers::NameToLayer("Player");
    ASSERT_EQ(layer, 9);
    EXPECT_EQ(player->GetPlayerLayer().bits, 9u);
}

}  // namespace
