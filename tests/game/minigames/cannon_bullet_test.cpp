#include <gtest/gtest.h>

#include "engine/physics/rigid_body.h"
#include "game/minigames/bullseye_target.h"
#include "tests/game/minigames/cannon_fixture.h"

using engine::vec3;

namespace {

class CannonBulletTest : public testsupport::CannonWorldTest {
protected:
    game::CannonBullet* Fire(vec3 from, vec3 direction, float force) {
        engine::SceneObject* ball = pool.GetOne();
        auto* bullet = ball->GetComponent<game::CannonBullet>();
        bullet->Initialize(&pool, rig);
        ball->transform.SetPosition(from);
        bullet->Shoot(direction, force);
        return bullet;
    }
    game::Pool pool = [] {
        game::Pool p;
        p.pooledObject = engine::AssetDatabase::Instance().LoadTemplate("CannonBall");
        return p;
    }();
};

TEST_F(CannonBulletTest, AFullSpeedBallNeverPassesThroughAThinBoard) {
    // 60 m/s is over a metre a physics step; the board is 2 cm deep, far thinner than the ball.
    Load(Board("board", {0, 2, 15}, R"(, "permenantOnVisible": true)", 0.02f));
    auto* board = Get<game::BullseyeTarget>("board");
    int hits = 0;
    board->OnHit.AddListener([&] { ++hits; });
    struct Case {
        float force, x;
    };
    for (const Case& c : {Case{60, 0}, Case{45, 0.8f}, Case{90, -0.5f}}) {
        SCOPED_TRACE(c.force);
        board->ShowTarget(0);
        Step(0.6f);
        ASSERT_TRUE(board->IsHittable());
        const int before = hits;
        auto* ball = Fire({c.x, 2, 0}, {0, 0, 1}, c.force);
        Step(0.5f);
        EXPECT_EQ(hits, before + 1);
        // It stopped at the board, not beyond it.
        EXPECT_FALSE(ball->IsFlying());
        EXPECT_LT(ball->transform.Position().z, 15.3f);
        Step(1);
    }
}

TEST_F(CannonBulletTest, BallsGoBackToThePoolAfterTheirLifetimeOrTheirImpactEffect) {
    Load(R"({ "name": "Wall", "layer": "Props", "position": [0, 2, 8], "components": [
               { "type": "BoxCollider", "size": [4, 4, 1] } ] })");
    // Up and away over nothing: back after disableAfter (3 s of the game's ball).
    auto* lost = Fire({30, 50, 0}, {0, 1, 0}, 5);
    EXPECT_NEAR(TimeUntil([&] { return lost->IsReleased(); }, 5), 3.0, 0.03);
    EXPECT_FALSE(lost->sceneObject.ActiveSelf());
    EXPECT_EQ(pool.WaitingCount(), pool.CreatedCount());
    // Into the wall: stops there, hidden, and goes back fxDuration (0.7 s) after the hit.
    auto* hit = Fire({0, 2, 0}, {0, 0, 1}, 20);
    const double flight = TimeUntil([&] { return !hit->IsFlying(); }, 2);
    ASSERT_GT(flight, 0);
    EXPECT_LT(hit->transform.Position().z, 8.0f);
    EXPECT_TRUE(hit->sceneObject.GetComponent<engine::RigidBody>()->IsKinematic());
    EXPECT_FALSE(hit->visualsGO->ActiveSelf());
    EXPECT_NEAR(TimeUntil([&] { return hit->IsReleased(); }, 2), 0.7, 0.03);
    // Reused from the pool, the same ball flies again.
    auto* again = Fire({0, 2, 0}, {0, 0, 1}, 20);
    EXPECT_EQ(again, lost);
    EXPECT_TRUE(again->visualsGO->ActiveSelf());
    EXPECT_TRUE(again->IsFlying());
}

TEST_F(CannonBulletTest, ASpentBallLyingInABoardDoesNotScoreWhenTheBoardComesUp) {
    Load(Board("board", {0, 0.5f, 6}));
    auto* board = Get<game::BullseyeTarget>("board");
    int hits = 0;
    board->OnHit.AddListener([&] { ++hits; });
    // Dropped onto the ground inside the (down) board's volume.
    auto* ball = Fire({0, 1.2f, 6}, {0, -1, 0}, 1);
    Step(0.5f);
    ASSERT_FALSE(ball->IsFlying());
    ASSERT_FALSE(ball->IsReleased());
    board->ShowTarget(5);
    Step(0.5f);
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(board->IsHittable());
}

}  // namespace
