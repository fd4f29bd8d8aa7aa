/*
 * Runs NavMeshAgent through whole walks in a small test level and checks what it reports on the
 * way. A test loads the level, spawns an agent, gives it a destination and then advances frames,
 * because paths and movement are worked out during frames rather than inside SetDestination.
 * Agents share one crowd owned by the NavSystem, so several tests also count its members as agents
 * are disabled, destroyed or added. Position, velocity, remaining distance and path flags are read
 * back between frames.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/time.h"
#include "engine/nav/nav_system.h"
#include "tests/engine/nav/nav_test_level.h"

namespace {

using engine::NavMeshAgent;
using engine::NavPathStatus;
using engine::NavSystem;
using engine::vec3;
using testsupport::Flat;
using testsupport::NavTest;

// Heading in degrees about the vertical axis: 0 faces +z and 90 faces +x, because x is passed to
// atan2 first. The result lies between -180 and 180.
float Yaw(const NavMeshAgent& a) {
    const vec3 f = a.transform.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

float YawDelta(float from, float to) {
    // Wraps the difference so that crossing the ±180 seam counts as a small turn. From 170 to -170
    // the sum is -340 + 540 = 200, and 200 - 180 gives 20 degrees rather than 340. Adding 540 also
    // keeps the fmod argument positive for two headings from Yaw.
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return std::abs(d);
}

TEST_F(NavTest, AgentWalksAroundTheWallAndStopsWithinStoppingDistance) {
    LoadLevel();
    auto& agent = SpawnAgent({-5, 0, 3}, R"("stoppingDistance": 0.5, "speed": 3.5, "angularSpeed": 120)");
    ASSERT_TRUE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);

    ASSERT_TRUE(agent.SetDestination({5, 0, 3}));
    // SetDestination only accepts the request, and the path is there after the next frame. Until
    // then the agent must not look arrived, even though it has no path with distance left on it.
    EXPECT_TRUE(agent.PathPending());
    EXPECT_FALSE(Arrived(agent));
    Frame();
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    // The wall blocks the direct 10 m line and ends 5 m away in z on both sides. Even a detour
    // that just touched an end at x = 0 would take 2 * sqrt(5² + 5²), about 14.1 m.
    EXPECT_GT(agent.RemainingDistance(), 14.0f);

    float lastRemaining = agent.RemainingDistance();
    float lastYaw = Yaw(agent);
    float topSpeed = 0;
    const float dt = 1.0f / 60.0f;
    bool arrived = false;
    // The limit is 15 seconds of frames. A walk of some 14.5 m at 3.5 m/s needs a little over 4,
    // so only a stuck agent runs into it.
    for (int i = 0; i < 60 * 15 && !arrived; ++i) {
        Frame(dt);
        const vec3 p = agent.transform.Position();
        ASSERT_FALSE(p.x > -0.5f && p.x < 0.5f && p.z > -2.0f && p.z < 8.0f) << "walked through the wall";
        EXPECT_NEAR(p.y, 0.0f, 0.15f);
        const float remaining = agent.RemainingDistance();
        // The distance left may not grow beyond a small slack, which would show an agent
        // backtracking or switching to a longer route.
        EXPECT_LE(remaining, lastRemaining + 0.02f) << "frame " << i;
        lastRemaining = remaining;
        const float speed = glm::length(agent.Velocity());
        EXPECT_LE(speed, 3.5f + 1e-3f);
        topSpeed = std::max(topSpeed, speed);
        // At 60 frames a second the turn limit is 120 / 60 = 2 degrees a frame. lastYaw is renewed
        // only after this check, so each frame is measured against the one before.
        EXPECT_LE(YawDelta(lastYaw, Yaw(agent)), 120.0f * dt + 0.01f) << "turned faster than angularSpeed";
        lastYaw = Yaw(agent);
        arrived = Arrived(agent);
    }
    ASSERT_TRUE(arrived);
    EXPECT_GT(topSpeed, 3.0f);
    // Arriving does not clear the path; here it stays while the velocity is exactly zero.
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.Velocity(), vec3(0));
    const float left = Flat(agent.transform.Position(), vec3(5, 0, 3));
    EXPECT_LE(left, 0.5f + 0.1f);
    EXPECT_GE(left, 0.3f);  // stops short of the point rather than on it
    // Facing the way it last walked: towards +x, roughly.
    EXPECT_GT(agent.transform.Forward().x, 0.3f);

    // Stays put once there.
    const vec3 rest = agent.transform.Position();
    Step(1.0f);
    EXPECT_LT(glm::distance(agent.transform.Position(), rest), 0.02f);
    EXPECT_TRUE(Arrived(agent));
}

TEST_F(NavTest, AgentWithNoStoppingDistanceEndsOnTheDestination) {
    LoadLevel();
    auto& agent = SpawnAgent({3, 0, -3});
    ASSERT_TRUE(agent.SetDestination({9, 0, 2}));
    // WalkUntilArrived counts as a success only when its result is above zero.
    ASSERT_GT(WalkUntilArrived(agent, 10.0f), 0.0f);
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    EXPECT_LT(Flat(agent.transform.Position(), vec3(9, 0, 2)), 0.05f);
}

TEST_F(NavTest, AgentClimbsTheRampOntoThePlatform) {
    LoadLevel();
    auto& agent = SpawnAgent({2, 0, -7}, R"("stoppingDistance": 0.2)");
    ASSERT_TRUE(agent.SetDestination({-7, 1, -7}));
    ASSERT_GT(WalkUntilArrived(agent, 12.0f), 0.0f);
    // Height proves the ramp was used: the goal is on the platform at y = 1, and stopping
    // underneath it would leave y near 0.
    EXPECT_NEAR(agent.transform.Position().y, 1.0f, 0.15f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
}

TEST_F(NavTest, UnreachableDestinationLeadsToTheClosestPointAndCountsAsArrival) {
    LoadLevel();
    auto& agent = SpawnAgent({3, 0, -3}, R"("stoppingDistance": 0.3)");
    // Accepted although the top cannot be reached, because the point itself lies on walkable
    // ground. The path is then Partial and ends on the floor near the tower.
    ASSERT_TRUE(agent.SetDestination({8, 3, -8}));  // the tower top
    ASSERT_GT(WalkUntilArrived(agent, 10.0f), 0.0f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
    EXPECT_TRUE(agent.HasPath());
    EXPECT_NEAR(agent.transform.Position().y, 0.0f, 0.15f);
    EXPECT_LT(Flat(agent.transform.Position(), vec3(8, 0, -8)), 3.5f);

    // Nothing walkable anywhere near: refused, and the agent keeps what it had.
    EXPECT_FALSE(agent.SetDestination({40, 0, 40}));
    EXPECT_TRUE(agent.HasPath());
}

TEST_F(NavTest, WarpJumpsOntoTheMeshAndDropsThePath) {
    LoadLevel();
    auto& agent = SpawnAgent({-5, 0, 3});
    ASSERT_TRUE(agent.SetDestination({5, 0, 3}));
    Step(0.5f);
    ASSERT_TRUE(agent.HasPath());

    // The target hangs 0.7 above the floor, and Warp puts the agent on the mesh below it. The old
    // destination goes too, otherwise the agent would set off again during the next step.
    EXPECT_TRUE(agent.Warp({6, 0.7f, -4}));
    EXPECT_LT(Flat(agent.transform.Position(), vec3(6, 0, -4)), 0.05f);
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    Step(0.5f);
    EXPECT_LT(Flat(agent.transform.Position(), vec3(6, 0, -4)), 0.1f);  // stays

    // A failed warp must change nothing: the agent keeps its place on the mesh and can still take
    // a new destination.
    EXPECT_FALSE(agent.Warp({40, 0, 40}));
    EXPECT_LT(Flat(agent.transform.Position(), vec3(6, 0, -4)), 0.1f);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.SetDestination({6, 0, 0}));
    EXPECT_GT(WalkUntilArrived(agent, 5.0f), 0.0f);
}

TEST_F(NavTest, StoppedAgentBrakesToRestKeepsItsPathAndResumes) {
    LoadLevel();
    auto& agent = SpawnAgent({3, 0, -4}, R"("acceleration": 8)");
    ASSERT_TRUE(agent.SetDestination({10, 0, 6}));
    Step(1.0f);
    ASSERT_GT(glm::length(agent.Velocity()), 2.0f);

    agent.SetIsStopped(true);
    EXPECT_TRUE(agent.IsStopped());
    Step(1.0f);  // 3.5 m/s at 8 m/s² is gone in under half a second
    EXPECT_EQ(agent.Velocity(), vec3(0));
    const vec3 held = agent.transform.Position();
    const float remaining = agent.RemainingDistance();
    Step(1.0f);
    // Exact equality is intended, as a stopped agent may not creep at all, not even from crowd
    // corrections.
    EXPECT_EQ(agent.transform.Position(), held);
    EXPECT_TRUE(agent.HasPath());
    // Being at rest is not arrival: the path is kept and distance remains, so code waiting for the
    // agent goes on waiting.
    EXPECT_FALSE(Arrived(agent));
    EXPECT_NEAR(agent.RemainingDistance(), remaining, 1e-3f);

    agent.SetIsStopped(false);
    EXPECT_GT(WalkUntilArrived(agent, 10.0f), 0.0f);
    EXPECT_LT(Flat(agent.transform.Position(), vec3(10, 0, 6)), 0.1f);
}

TEST_F(NavTest, ResetPathStandsTheAgentDown) {
    LoadLevel();
    auto& agent = SpawnAgent({3, 0, -4});
    ASSERT_TRUE(agent.SetDestination({10, 0, 6}));
    Step(0.5f);
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    // With the path gone the remaining distance drops to 0 at once, while the speed is given a
    // second to die down. Having no path and no speed then counts as arrived.
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    Step(1.0f);
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_TRUE(Arrived(agent));
}

TEST_F(NavTest, DisabledAgentLeavesTheCrowdAndComesBackWhenEnabled) {
    LoadLevel();
    auto* nav = NavSystem::Instance();
    auto& agent = SpawnAgent({3, 0, -4});
    ASSERT_TRUE(agent.SetDestination({10, 0, 6}));
    Step(0.5f);
    EXPECT_EQ(nav->CrowdAgentCount(), 1);

    // Disabling takes effect at once, with no frame in between: the crowd slot, the path and the
    // velocity are gone, and new orders are refused until the agent is enabled again.
    agent.SetEnabled(false);
    EXPECT_EQ(nav->CrowdAgentCount(), 0);
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_FALSE(agent.SetDestination({5, 0, 5}));
    EXPECT_FALSE(agent.Warp({5, 0, 5}));
    const vec3 held = agent.transform.Position();
    Step(1.0f);
    EXPECT_EQ(agent.transform.Position(), held);
    // Code may move a disabled agent's object freely; enabling places it there.
    agent.transform.SetPosition({6, 0.4f, -2});
    agent.SetEnabled(true);
    EXPECT_EQ(nav->CrowdAgentCount(), 1);
    EXPECT_LT(Flat(agent.transform.Position(), vec3(6, 0, -2)), 0.05f);
    // Enabling does not bring back the destination from before, so the caller has to set it again.
    EXPECT_FALSE(agent.HasPath());
    ASSERT_TRUE(agent.SetDestination({10, 0, 6}));
    EXPECT_GT(WalkUntilArrived(agent, 10.0f), 0.0f);
}

TEST_F(NavTest, AgentsComeAndGoAtRunTimeWithoutStaleCrowdSlots) {
    LoadLevel();
    auto* nav = NavSystem::Instance();
    std::vector<NavMeshAgent*> walkers;
    for (int i = 0; i < 4; ++i) {
        // The walkers start side by side at x = 2, 4, 6 and 8, and each heads straight along +z in
        // its own lane.
        walkers.push_back(&SpawnAgent({2.0f + 2.0f * static_cast<float>(i), 0, -4}, "", "W" + std::to_string(i)));
        ASSERT_TRUE(walkers.back()->SetDestination({2.0f + 2.0f * static_cast<float>(i), 0, 10}));
    }
    Step(0.5f);
    EXPECT_EQ(nav->CrowdAgentCount(), 4);
    // walkers[1] and walkers[2] must not be used after this. The final loop therefore names only
    // the two survivors and the late arrival.
    World().Destroy(&walkers[1]->sceneObject);
    World().Destroy(&walkers[2]->sceneObject);
    Frame();
    EXPECT_EQ(nav->CrowdAgentCount(), 2);
    EXPECT_EQ(nav->AgentCount(), 2u);
    // New agents take the freed slots; the old ones walk on unaffected.
    auto& late = SpawnAgent({4, 0, -4}, "", "Late");
    ASSERT_TRUE(late.SetDestination({4, 0, 10}));
    EXPECT_EQ(nav->CrowdAgentCount(), 3);
    for (NavMeshAgent* a : {walkers[0], walkers[3], &late}) {
        SCOPED_TRACE(a->sceneObject.name);
        EXPECT_GT(WalkUntilArrived(*a, 12.0f), 0.0f);
        EXPECT_NEAR(a->transform.Position().z, 10.0f, 0.3f);
    }
}

TEST_F(NavTest, ManyAgentsFitAndKeepApart) {
    LoadLevel();
    auto* nav = NavSystem::Instance();
    std::vector<NavMeshAgent*> crowd;
    // More than the first crowd holds, so it has to grow.
    for (int i = 0; i < 80; ++i) {
        // Ten columns and eight rows, 1 m apart. With radius 0.4 each agent is 0.8 m wide, so none
        // overlap at the start, and x begins at 1.5 to stay clear of the wall.
        const float x = 1.5f + static_cast<float>(i % 10);
        const float z = static_cast<float>(i / 10);
        crowd.push_back(&SpawnAgent({x, 0, z}, R"("radius": 0.4)", "C" + std::to_string(i)));
    }
    EXPECT_EQ(nav->CrowdAgentCount(), 80);
    for (NavMeshAgent* a : crowd) ASSERT_TRUE(a->IsOnNavMesh());
    // Two walkers head straight at each other and must pass.
    auto& a = SpawnAgent({-10, 0, 10}, "", "A");
    auto& b = SpawnAgent({-2, 0, 10}, "", "B");
    ASSERT_TRUE(a.SetDestination({-2, 0, 10}));
    ASSERT_TRUE(b.SetDestination({-10, 0, 10}));
    float closest = 100;
    // Eight seconds for two 8 m walks. The closest distance is sampled every frame, since the end
    // positions alone would not show the two passing through each other.
    for (int i = 0; i < 60 * 8; ++i) {
        Frame();
        closest = std::min(closest, glm::distance(a.transform.Position(), b.transform.Position()));
    }
    EXPECT_GT(closest, 0.6f);  // radii 0.5 + 0.5, some squeeze allowed
    EXPECT_LT(Flat(a.transform.Position(), vec3(-2, 0, 10)), 0.6f);
    EXPECT_LT(Flat(b.transform.Position(), vec3(-10, 0, 10)), 0.6f);
}

TEST_F(NavTest, AgentAwayFromTheMeshSnapsWhenCloseOrWarnsOnceAndIdles) {
    LoadLevel();
    // At 0.6 above the floor the agent is near enough to be pulled down onto the mesh, whereas the
    // one at height 6 below is not.
    auto& near = SpawnAgent({5, 0.6f, 5}, "", "Near");
    EXPECT_TRUE(near.IsOnNavMesh());
    EXPECT_NEAR(near.transform.Position().y, 0.0f, 0.1f);

    auto& floating = SpawnAgent({5, 6, 5}, "", "Floating");
    Step(1.0f);
    EXPECT_FALSE(floating.IsOnNavMesh());
    EXPECT_EQ(floating.transform.Position(), vec3(5, 6, 5));
    EXPECT_FALSE(floating.SetDestination({5, 0, 0}));
    Step(1.0f);
    // Two seconds of frames and a refused destination still leave a single warning, so an idle
    // agent does not fill the log.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "NavMeshAgent on Floating stays idle"), 1);
    EXPECT_FALSE(floating.HasPath());

    // Brought down by code, it joins in.
    floating.transform.SetPosition({4, 0.2f, 4});
    // No call to Warp or SetEnabled is needed: an idle agent looks for the mesh again as frames
    // run, and 0.2 above the floor is close enough.
    Frame();
    EXPECT_TRUE(floating.IsOnNavMesh());
    EXPECT_TRUE(floating.SetDestination({4, 0, 0}));
}

TEST_F(NavTest, BaseOffsetAndFixedRotationArePlacedAsAuthored) {
    LoadLevel();
    auto& raised = SpawnAgent({5, 1, 5}, R"("baseOffset": 1, "updateRotation": false)");
    ASSERT_TRUE(raised.IsOnNavMesh());
    // The offset lifts the object above the mesh, so standing on a floor at y = 0 puts the
    // transform at y = 1.
    EXPECT_NEAR(raised.transform.Position().y, 1.0f, testsupport::kSurfaceTolerance);
    const engine::quat facing = raised.transform.Rotation();
    // The destination is given at floor level, without the offset. The straight line would cross x
    // = 0 at z = 1, inside the wall, so the agent has to turn on its way and the fixed rotation is
    // really put to the test.
    ASSERT_TRUE(raised.SetDestination({-5, 0, -3}));
    // Guards against an empty pass: an agent that never walked would also keep its height and
    // rotation.
    bool moved = false;
    for (int i = 0; i < 60 * 6 && !Arrived(raised); ++i) {
        Frame();
        moved = moved || glm::length(raised.Velocity()) > 1.0f;
        ASSERT_NEAR(raised.transform.Position().y, 1.0f, testsupport::kSurfaceTolerance);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(Arrived(raised));
    EXPECT_EQ(raised.transform.Rotation(), facing);
}

TEST_F(NavTest, AgentSetBeforeTheSurfaceInTheFileWaitsForTheBake) {
    // The agent and its destination come before the surface in load order.
    LoadSceneText(R"({ "objects": [
        { "name": "Early", "position": [-5, 0, 3], "components": [ { "type": "NavMeshAgent" } ] },
        )" + testsupport::NavLevelObjects() + " ] }");
    auto* agent = Find("Early")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->IsOnNavMesh());
    // The agent must not report itself idle merely because it was loaded before there was a mesh.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    ASSERT_TRUE(agent->SetDestination({5, 0, 3}));
    EXPECT_GT(WalkUntilArrived(*agent, 10.0f), 0.0f);
}

TEST_F(NavTest, MovingTheTransformJumpsTheAgentAndKeepsItsDestination) {
    LoadLevel();
    auto& agent = SpawnAgent({3, 0, -4});
    ASSERT_TRUE(agent.SetDestination({10, 0, -4}));
    Step(0.3f);
    agent.transform.SetPosition({3, 0, 6});
    Frame();
    EXPECT_LT(Flat(agent.transform.Position(), vec3(3, 0, 6)), 0.2f);
    // Either flag will do, because the new route from the moved position may still be waiting to
    // be computed.
    EXPECT_TRUE(agent.HasPath() || agent.PathPending());
    EXPECT_GT(WalkUntilArrived(agent, 10.0f), 0.0f);
    EXPECT_LT(Flat(agent.transform.Position(), vec3(10, 0, -4)), 0.1f);
}

TEST_F(NavTest, RebakingKeepsAgentsWalking) {
    LoadLevel();
    auto& agent = SpawnAgent({3, 0, -4}, R"("stoppingDistance": 0.2)");
    ASSERT_TRUE(agent.SetDestination({10, 0, 6}));
    Step(0.5f);
    World().FindFirstOfType<engine::NavMeshSurface>()->Bake();
    // Checked straight after Bake with no frame in between, so the agent is already on the new
    // mesh when the call returns.
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_GT(WalkUntilArrived(agent, 10.0f), 0.0f);
    // The allowance is the stopping distance of 0.2 plus 0.15 of slack.
    EXPECT_LT(Flat(agent.transform.Position(), vec3(10, 0, 6)), 0.35f);
}

TEST_F(NavTest, GameClockPausedFreezesAgents) {
    LoadLevel();
    auto& agent = SpawnAgent({3, 0, -4});
    ASSERT_TRUE(agent.SetDestination({10, 0, 6}));
    Step(0.5f);
    // The time scale is global, so it is saved here and put back below. The check in between is an
    // EXPECT, which lets the test run on to that line even when it fails; an ASSERT would return
    // first.
    const float scale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    const vec3 held = agent.transform.Position();
    Step(0.5f);
    EXPECT_EQ(agent.transform.Position(), held);
    engine::Time::SetTimeScale(scale);
    EXPECT_GT(WalkUntilArrived(agent, 10.0f), 0.0f);
}

}  // namespace
