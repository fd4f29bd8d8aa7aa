/*
 * Drives PhysicsWorld directly, without scene objects, and checks the numbers it gives for forces,
 * drag, gravity, kinematic motion, frozen axes, contacts and bad input. Each test builds its own
 * world, fills it through the small helpers, applies a push or a move, and reads poses and
 * velocities back by BodyId. Pushes in Force or Acceleration mode need a Step before they are
 * read, because the step length is part of their effect; a VelocityChange shows at once. Expected
 * values come from short formulas or from the geometry of the scene.
 */
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

// Many expected values use this step length, and the thin-wall test depends on how far a ball
// travels in it.
constexpr float Dt = 0.02f;
// Has to equal the gravity a new PhysicsWorld applies, since no test here sets it.
constexpr float G = 9.81f;

// With a body, `position` is ignored and the box is centred on the body, so callers place the body
// through its own pose and pass {}. Without one, the box stands in the world at `position`.
ColliderId AddBox(PhysicsWorld& world, glm::vec3 position, glm::vec3 size, BodyId body = {}, int layer = 0) {
    ColliderDesc desc;
    desc.shape = ColliderShape::Box(size);
    desc.pose.position = body ? glm::vec3(0.0f) : position;
    desc.body = body;
    desc.layer = layer;
    return world.CreateCollider(desc);
}

// The box is 1 m thick and centred at y = -0.5, which puts the walking surface at y = 0.
ColliderId AddGround(PhysicsWorld& world) { return AddBox(world, {0, -0.5f, 0}, {40, 1, 40}); }

// `position` overwrites the one in `desc`; the rest of `desc`, such as rotation, velocity and
// freeze flags, is kept.
BodyId AddBall(PhysicsWorld& world, glm::vec3 position, float radius = 0.5f, BodyDesc desc = {}) {
    desc.pose.position = position;
    const BodyId body = world.CreateBody(desc);
    ColliderDesc collider;
    collider.shape = ColliderShape::Sphere(radius);
    collider.body = body;
    world.CreateCollider(collider);
    return body;
}

// With gravity and drag off, a velocity changes through the test's own push alone and can be
// compared with an exact value.
BodyDesc Floating(float mass = 1.0f) {
    BodyDesc desc;
    desc.mass = mass;
    desc.useGravity = false;
    desc.linearDrag = 0.0f;
    desc.angularDrag = 0.0f;
    return desc;
}

// Compares each component by itself, so a failure names the axis that is off.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// Force and Impulse divide by mass (or inertia), Acceleration and VelocityChange do not; Force and
// Acceleration are also scaled by the step. For example, a torque of 2 in Force mode on mass 4
// gives 2 * 0.02 / 0.4 = 0.1 rad/s, and in Impulse mode 2 / 0.4 = 5 rad/s.
TEST(PhysicsBodies, ForceModesChangeVelocityByModeAndMass) {
    // A sphere of radius 0.5 has inertia 0.4 m r^2 = 0.1 m about every axis.
    struct Case { bool torque; ForceMode mode; float mass; float expected; };
    const float in = 2.0f;
    const Case cases[] = {
        {false, ForceMode::Force, 1, in * Dt / 1},          {false, ForceMode::Force, 4, in * Dt / 4},
        {false, ForceMode::Acceleration, 1, in * Dt},       {false, ForceMode::Acceleration, 4, in * Dt},
        {false, ForceMode::Impulse, 1, in / 1},             {false, ForceMode::Impulse, 4, in / 4},
        {false, ForceMode::VelocityChange, 1, in},          {false, ForceMode::VelocityChange, 4, in},
        {true, ForceMode::Force, 1, in * Dt / 0.1f},        {true, ForceMode::Force, 4, in * Dt / 0.4f},
        {true, ForceMode::Acceleration, 1, in * Dt},        {true, ForceMode::Acceleration, 4, in * Dt},
        {true, ForceMode::Impulse, 1, in / 0.1f},           {true, ForceMode::Impulse, 4, in / 0.4f},
        {true, ForceMode::VelocityChange, 1, in},           {true, ForceMode::VelocityChange, 4, in},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.torque ? "torque" : "force") << " mode "
                                        << static_cast<int>(c.mode) << " mass " << c.mass);
        PhysicsWorld world;
        const BodyId ball = AddBall(world, {0, 5, 0}, 0.5f, Floating(c.mass));
        // The vector has length 3, so the direction is (1/3, 2/3, -2/3): no component is zero and
        // a mixed-up axis or sign shows.
        const glm::vec3 direction = glm::normalize(glm::vec3(1, 2, -2));
        if (c.torque) world.AddTorque(ball, direction * in, c.mode);
        else world.AddForce(ball, direction * in, c.mode);
        world.Step(Dt);
        const glm::vec3 change = c.torque ? world.GetAngularVelocity(ball) : world.GetVelocity(ball);
        // The tolerance is absolute up to an expected value of 1 and relative above it: 2 / 0.1 =
        // 20 rad/s may be off by 0.02.
        ExpectNear(change, direction * c.expected, 1e-3f * std::max(1.0f, c.expected));
        // Forces last one step only.
        world.Step(Dt);
        ExpectNear(c.torque ? world.GetAngularVelocity(ball) : world.GetVelocity(ball), change, 1e-3f * std::max(1.0f, c.expected));
    }
}

TEST(PhysicsBodies, RelativeForceAndTorqueFollowBodyAxes) {
    PhysicsWorld world;
    BodyDesc desc = Floating();
    desc.pose.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));  // local +Z faces world +X
    const BodyId ball = AddBall(world, {0, 5, 0}, 0.5f, desc);
    world.AddRelativeForce(ball, {0, 0, 3}, ForceMode::VelocityChange);
    world.AddRelativeTorque(ball, {0, 0, 1}, ForceMode::VelocityChange);
    // Read without a Step, as VelocityChange acts immediately. Local +Z has become world +X, so
    // both pushes must come out along X.
    ExpectNear(world.GetVelocity(ball), {3, 0, 0}, 1e-4f);
    ExpectNear(world.GetAngularVelocity(ball), {1, 0, 0}, 1e-4f);
}

// The push is force * (1 - distance / radius), with the distance taken to the body's centre and
// not to its surface: at 1 m of 4 it is 10 * 0.75 = 7.5.
TEST(PhysicsBodies, ExplosionFallsOffLinearlyToItsRadius) {
    struct Case { glm::vec3 offset; float upwards; glm::vec3 expected; };
    const float force = 10.0f, radius = 4.0f;
    const float half = force * 0.5f;
    // In the case with upwards 2, the lowered centre changes the direction alone. The strength
    // still follows the true distance of 2 m, giving 5; measured from the lowered centre, 2.83 m
    // away, it would be about 2.9.
    const Case cases[] = {
        {{1, 0, 0}, 0, {force * 0.75f, 0, 0}},
        {{0, 0, 2}, 0, {0, 0, half}},                               // half way: half the push
        {{2, 0, 0}, 2, glm::normalize(glm::vec3(2, 2, 0)) * half},  // lowered centre lifts the body
        {{4, 0, 0}, 0, {0, 0, 0}},                                  // at the radius: nothing
        {{0, 6, 0}, 0, {0, 0, 0}},                                  // beyond it: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y << "," << c.offset.z
                                        << " upwards " << c.upwards);
        PhysicsWorld world;
        const glm::vec3 centre(10, 10, 10);
        // Mass 2 shows that VelocityChange leaves the mass out: the expected speeds are not
        // halved.
        const BodyId ball = AddBall(world, centre + c.offset, 0.25f, Floating(2.0f));
        world.AddExplosionForce(ball, force, centre, radius, c.upwards, ForceMode::VelocityChange);
        ExpectNear(world.GetVelocity(ball), c.expected, 1e-4f);
    }
}

TEST(PhysicsBodies, DragScalesVelocityEachStep) {
    for (float drag : {0.0f, 1.0f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << "drag " << drag);
        PhysicsWorld world;
        BodyDesc desc = Floating();
        desc.linearDrag = drag;
        desc.angularDrag = drag;
        desc.velocity = {10, 0, 0};
        desc.angularVelocity = {0, 2, 0};
        const BodyId ball = AddBall(world, {0, 5, 0}, 0.5f, desc);
        for (int i = 0; i < 10; ++i) world.Step(Dt);
        // Each step divides the velocity by 1 + drag * Dt. With drag 5 that is 1.1 per step, so
        // ten steps leave a factor of about 0.386 and 10 m/s becomes about 3.86 m/s; drag 0 leaves
        // it unchanged.
        const float factor = std::pow(1.0f / (1.0f + drag * Dt), 10.0f);
        EXPECT_NEAR(world.GetVelocity(ball).x, 10.0f * factor, 1e-3f);
        EXPECT_NEAR(world.GetAngularVelocity(ball).y, 2.0f * factor, 1e-3f);
    }
}

TEST(PhysicsBodies, GravityFlagSwitchesAtRunTime) {
    PhysicsWorld world;
    BodyDesc desc;
    desc.useGravity = false;
    const BodyId ball = AddBall(world, {0, 5, 0}, 0.5f, desc);
    for (int i = 0; i < 10; ++i) world.Step(Dt);
    // Ten steps without gravity must not move the ball at all.
    EXPECT_FLOAT_EQ(world.GetPose(ball).position.y, 5.0f);
    world.SetUseGravity(ball, true);
    world.Step(Dt);
    EXPECT_NEAR(world.GetVelocity(ball).y, -G * Dt, 1e-4f);
    world.SetUseGravity(ball, false);
    world.Step(Dt);
    EXPECT_NEAR(world.GetVelocity(ball).y, -G * Dt, 1e-4f);  // keeps its speed, gains no more
}

TEST(PhysicsBodies, KinematicSwitchWakesTheBodyAndDynamicStartsFromRest) {
    PhysicsWorld world;
    AddGround(world);
    const BodyId ball = AddBall(world, {0, 0.5f, 0});
    // The ball starts touching the ground and gets at most 250 steps, 5 s, to fall asleep. The
    // assertion after the loop matters because the wake-up checks mean nothing for a body that
    // never slept.
    for (int i = 0; i < 250 && !world.IsSleeping(ball); ++i) world.Step(Dt);
    ASSERT_TRUE(world.IsSleeping(ball));

    world.SetKinematic(ball, true);
    EXPECT_FALSE(world.IsSleeping(ball));
    // Moved as a kinematic body it takes the velocity of its motion and ignores gravity.
    for (int i = 1; i <= 10; ++i) {
        world.MovePosition(ball, {0.1f * static_cast<float>(i), 2.0f, 0});
        world.Step(Dt);
    }
    // Moving 0.1 m per 0.02 s step gives 5 m/s.
    EXPECT_NEAR(world.GetVelocity(ball).x, 0.1f / Dt, 1e-2f);
    EXPECT_NEAR(world.GetPose(ball).position.y, 2.0f, 1e-5f);
    // A teleport is a jump, not a motion.
    world.Teleport(ball, Pose{{5, 2, 0}, glm::identity<glm::quat>()});
    world.Step(Dt);
    // Had the teleport counted as motion, the jump from x = 1 to x = 5 would show here as a huge
    // speed.
    ExpectNear(world.GetVelocity(ball), {0, 0, 0}, 1e-4f);

    world.SetKinematic(ball, false);
    EXPECT_FALSE(world.IsSleeping(ball));
    ExpectNear(world.GetVelocity(ball), {0, 0, 0}, 1e-6f);
    world.Step(Dt);
    // Exactly one step of gravity: nothing of the kinematic motion may leak into the dynamic body.
    ExpectNear(world.GetVelocity(ball), {0, -G * Dt, 0}, 1e-4f);
}

TEST(PhysicsBodies, KinematicBodyPushesDynamicOnes) {
    PhysicsWorld world;
    AddGround(world);
    BodyDesc pusherDesc;
    pusherDesc.isKinematic = true;
    pusherDesc.pose.position = {-2, 0.5f, 0};
    const BodyId pusher = world.CreateBody(pusherDesc);
    AddBox(world, {}, {1, 1, 1}, pusher);
    BodyDesc crateDesc;
    crateDesc.pose.position = {0, 0.5f, 0};
    const BodyId crate = world.CreateBody(crateDesc);
    AddBox(world, {}, {1, 1, 1}, crate);
    for (int i = 1; i <= 100; ++i) {
        // The pusher moves 0.04 m per step, 2 m/s, from x = -2 to x = 2. Both boxes are 1 m wide,
        // so they meet when its centre reaches x = -1, after 25 steps.
        world.MovePosition(pusher, {-2.0f + 0.04f * static_cast<float>(i), 0.5f, 0});
        world.Step(Dt);
    }
    EXPECT_GT(world.GetPose(crate).position.x, 1.5f);
    // The crate must not hold the pusher back: a kinematic body ends exactly where it was sent.
    EXPECT_NEAR(world.GetPose(pusher).position.x, 2.0f, 1e-4f);
}

TEST(PhysicsBodies, FreezeFlagsHoldAxes) {
    struct Case { Freeze freeze; glm::vec3 velocity; glm::vec3 angular; };
    const Case cases[] = {
        {Freeze::None, {1, 1, 1}, {1, 1, 1}},
        {Freeze::PositionX | Freeze::RotationZ, {0, 1, 1}, {1, 1, 0}},
        {Freeze::Position, {0, 0, 0}, {1, 1, 1}},
        {Freeze::Rotation | Freeze::PositionY, {1, 0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "freeze " << static_cast<int>(c.freeze));
        PhysicsWorld world;
        BodyDesc desc = Floating();
        desc.freeze = c.freeze;
        const BodyId ball = AddBall(world, {0, 5, 0}, 0.5f, desc);
        // The same push goes to all three axes, so a frozen axis must read 0 while its free
        // neighbours keep the full 1.
        world.AddForce(ball, {1, 1, 1}, ForceMode::VelocityChange);
        world.AddTorque(ball, {0.1f, 0.1f, 0.1f}, ForceMode::Impulse);  // inertia 0.1: 1 rad/s
        for (int i = 0; i < 5; ++i) world.Step(Dt);
        ExpectNear(world.GetVelocity(ball), c.velocity, 1e-4f);
        ExpectNear(world.GetAngularVelocity(ball), c.angular, 1e-4f);
    }

    // A box dropped corner-first onto a ledge does not tip while its rotation is frozen.
    PhysicsWorld world;
    AddBox(world, {0, -0.5f, 0}, {1, 1, 1});
    BodyDesc desc;
    desc.freeze = Freeze::Rotation;
    // The ledge ends at x = 0.5 and the crate spans x from -0.05 to 0.95, so nearly half of it
    // hangs over. Its underside starts 0.1 m above the ledge.
    desc.pose.position = {0.45f, 0.6f, 0};
    const BodyId crate = world.CreateBody(desc);
    AddBox(world, {}, {1, 1, 1}, crate);
    for (int i = 0; i < 100; ++i) world.Step(Dt);
    // The dot product with identity is the cosine of half the turn, and abs is needed because q
    // and -q are the same rotation. The limit allows a turn of roughly 0.16 degrees.
    EXPECT_GT(std::abs(glm::dot(world.GetPose(crate).rotation, glm::identity<glm::quat>())), 1.0f - 1e-6f);
    EXPECT_NEAR(world.GetPose(crate).position.y, 0.5f, 0.03f);
}

TEST(PhysicsBodies, HoverSpringSettlesAtRideHeight) {
    // A character-style hover: each step a 0.3 m sphere probe is cast down from the body's centre
    // and a damped spring pushes towards the ride height.
    constexpr int PlayerLayer = 8;
    constexpr float Probe = 0.3f, Stiffness = 200.0f, Damping = 28.0f, Target = 0.78f;
    // At the target distance the spring pushes 200 * (9.81 / 200) = 9.81 m/s2, which just cancels
    // gravity, so the body rests at Target and not below it.
    const float rideHeight = Target + G / Stiffness;  // the spring's sag under gravity
    PhysicsWorld world;
    AddGround(world);
    BodyDesc desc;
    desc.freeze = Freeze::Rotation;
    desc.pose.position = {0, 1.6f, 0};
    const BodyId player = world.CreateBody(desc);
    ColliderDesc capsule;
    capsule.shape = ColliderShape::Capsule(0.3f, 1.0f);
    capsule.body = player;
    capsule.layer = PlayerLayer;
    world.CreateCollider(capsule);

    float distance = 0.0f;
    auto hover = [&] {
        const glm::vec3 centre = world.GetPose(player).position;
        // The mask clears the player's own layer; otherwise the probe, which starts inside the
        // capsule, could hit it.
        const auto hit = world.SphereCast(centre, Probe, {0, -1, 0}, 2.0f, ~(1u << PlayerLayer), false);
        ASSERT_TRUE(hit.has_value());
        distance = hit->distance;
        const float push = Stiffness * (rideHeight - distance) - Damping * world.GetVelocity(player).y;
        // Acceleration mode keeps the spring constants independent of the body's mass.
        world.AddForce(player, {0, push, 0}, ForceMode::Acceleration);
        world.Step(Dt);
    };
    // The first 150 steps, 3 s, are for settling; the next 150 must then all stay within 2 cm.
    for (int i = 0; i < 150; ++i) hover();
    for (int i = 0; i < 150; ++i) {
        hover();
        ASSERT_NEAR(distance, Target, 0.02f) << "step " << i;
    }
}

TEST(PhysicsBodies, ContinuousCollisionStopsFastSmallBallAtThinWall) {
    struct Case { bool continuous; bool stopped; };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "continuous " << c.continuous);
        PhysicsWorld world;
        AddBox(world, {5, 0, 0}, {0.1f, 4, 4});  // faces at x = 4.95 and 5.05
        BodyDesc desc = Floating();
        desc.continuousCollision = c.continuous;
        // The ball covers 60 * 0.02 = 1.2 m per step. Its centre lands on x = 4.8 and then 6.0, so
        // stepwise positions never overlap the wall and only a swept test can notice it.
        desc.velocity = {60, 0, 0};
        const BodyId ball = AddBall(world, {0, 0, 0}, 0.1f, desc);
        float furthest = 0.0f;
        for (int i = 0; i < 20; ++i) {
            world.Step(Dt);
            // Tracks the furthest point, not the last one, since a stopped ball may bounce back.
            furthest = std::max(furthest, world.GetPose(ball).position.x);
        }
        EXPECT_EQ(furthest < 4.95f, c.stopped) << "furthest x " << furthest;
    }
}

TEST(PhysicsBodies, BadInputLogsAndFallsBack) {
    PhysicsWorld world;
    LogCapture log;
    BodyDesc desc;
    desc.mass = -3.0f;
    const BodyId body = world.CreateBody(desc);
    // A negative mass is replaced by 1 with a single warning, and the body is still created.
    EXPECT_FLOAT_EQ(world.GetMass(body), 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "mass"), 1);

    world.DestroyBody(body);
    log.Clear();
    world.AddForce(body, {1, 0, 0});
    EXPECT_EQ(world.GetPose(body).position, glm::vec3(0.0f));
    // AddForce and GetPose on the dead id each warn once; GetPose answers with a zero position.
    EXPECT_EQ(log.Count(LogLevel::Warning, "destroyed body"), 2);

    log.Clear();
    const BodyId ball = AddBall(world, {0, 0, 0});
    world.SetVelocity(ball, {NAN, 0, 0});
    world.Teleport(ball, Pose{{0, 0, 0}, glm::quat(0, 0, 0, 0)});
    world.Step(0.0f);
    // The NaN velocity, the zero-length quaternion and the zero step each give one warning. The
    // count takes warnings of any text, so creating the ball must log none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_EQ(world.GetVelocity(ball), glm::vec3(0.0f));
}
