/*
 * Tests the physics components on scene objects inside a running world: contact hooks, layers,
 * bodies under moving parents, sleeping, and the queries of Physics. The fixture builds boxes and
 * balls, the tests move them through transforms, RigidBody calls or forces, and World().Frame
 * advances the simulation by 0.02 s at a time. Results are read from transforms, from query hits,
 * or from a ContactLog that turns each hook call into a line of text. Several tests query or step
 * right after writing a transform, so they also check that transforms and bodies stay in step with
 * each other.
 */
#include <gtest/gtest.h>

#include "engine/assets/project_settings.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {
// Records the contact hooks its object receives.
class ContactLog : public Component {
public:
    // Lines have the form "enter Ball": the hook's word, a space and the other object's name, in
    // the order the calls came.
    std::vector<std::string> lines;
    void OnTriggerEnter(Collider& o) override { lines.push_back("enter " + o.sceneObject.name); }
    void OnTriggerStay(Collider& o) override { lines.push_back("stay " + o.sceneObject.name); }
    void OnTriggerExit(Collider& o) override { lines.push_back("exit " + o.sceneObject.name); }
    void OnCollisionEnter(const Collision& c) override {
        lines.push_back("hit " + c.sceneObject->name);
    }
    // Counts the lines that begin with `prefix`. rfind with position 0 can match at the start
    // alone, so "enter Ball" counts one object's entries and "exit" counts exits of whatever
    // object.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};
}  // namespace

class PhysicsComponentsTest : public testsupport::WorldTest {
protected:
    // gtest builds a new fixture for each test, so the type is registered again before each test
    // body runs.
    PhysicsComponentsTest() { engine::TypeRegistry::Instance().Register<ContactLog>("ContactLog"); }
    // The box has no RigidBody: it stands still unless the caller adds one or parents it to
    // something that moves.
    SceneObject& Box(const std::string& name, vec3 pos, vec3 size, bool trigger = false) {
        SceneObject& o = World().CreateObject(name);
        o.transform.SetPosition(pos);
        auto* c = o.AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        c->SetEnabled(false);  // re-register with the size set
        c->SetEnabled(true);
        return o;
    }
    // A ball of radius 0.25 that is dynamic and falls unless `kinematic` is set or the caller
    // switches gravity off.
    SceneObject& Ball(const std::string& name, vec3 pos, bool kinematic = false) {
        SceneObject& o = World().CreateObject(name);
        o.transform.SetPosition(pos);
        o.AddComponent<SphereCollider>()->SetRadius(0.25f);
        auto* rb = o.AddComponent<RigidBody>();
        rb->SetKinematic(kinematic);
        return o;
    }
    // The exact stay counts below rely on each 0.02 s frame running one physics step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) World().Frame(0.02f);
    }
};

TEST_F(PhysicsComponentsTest, TriggerEntersOnceStaysEveryStepAndExitsOnSeparation) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* log = zone.AddComponent<ContactLog>();
    SceneObject& ball = Ball("Ball", {0, 5, 0}, true);
    Steps(2);
    // At y = 5 the ball is well outside the zone, which reaches from -1 to 1 on each axis.
    EXPECT_TRUE(log->lines.empty());
    ball.transform.SetPosition({0, 0, 0});
    Steps(5);
    EXPECT_EQ(log->Count("enter Ball"), 1);
    // Of the five steps, the first gives the enter and the other four a stay each; an enter and a
    // stay never share a step.
    EXPECT_EQ(log->Count("stay Ball"), 4);
    // Resting inside, the stay goes on every step.
    Steps(50);
    EXPECT_EQ(log->Count("stay Ball"), 54);
    ball.transform.SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(log->Count("exit Ball"), 1);
    EXPECT_EQ(log->Count("enter Ball"), 1);
}

TEST_F(PhysicsComponentsTest, DisablingAndReenablingInsideGivesNoExitAndAFreshEnter) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* log = zone.AddComponent<ContactLog>();
    SceneObject& ball = Ball("Ball", {0, 0, 0}, true);
    Steps(2);
    ASSERT_EQ(log->Count("enter Ball"), 1);
    // Switching off a collider that is inside drops the contact silently, and switching it on
    // again counts as a new arrival.
    ball.GetComponent<SphereCollider>()->SetEnabled(false);
    Steps(3);
    ball.GetComponent<SphereCollider>()->SetEnabled(true);
    Steps(1);
    // The prefix has no name, so an exit for any object at all would fail this.
    EXPECT_EQ(log->Count("exit"), 0);
    EXPECT_EQ(log->Count("enter Ball"), 2);
    // Deactivating the object works the same way.
    ball.SetActive(false);
    Steps(2);
    ball.SetActive(true);
    Steps(1);
    EXPECT_EQ(log->Count("exit"), 0);
    EXPECT_EQ(log->Count("enter Ball"), 3);
}

TEST_F(PhysicsComponentsTest, LayerMatrixFiltersTriggersAndLayer16TouchesNothing) {
    // The position in the list is the layer number, so "A" is layer 8 and "B" is layer 9, and that
    // pair ignores each other.
    WriteAsset("project.json", R"({ "layers": ["Default", "", "", "", "", "", "", "", "A", "B"],
        "ignoreCollisions": [["A", "B"]] })");
    ProjectSettings::Load();
    // Loading fills the settings only; the matrix reaches the physics through this call, made here
    // before any object exists.
    physics->ApplySettings(ProjectSettings::Instance());
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.SetLayer(8);
    auto* log = zone.AddComponent<ContactLog>();
    SceneObject& b = Ball("OnB", {0, 0, 0}, true);
    b.SetLayer(9);
    SceneObject& ghost = Ball("Ghost", {0.2f, 0, 0}, true);
    ghost.SetLayer(16);
    SceneObject& ok = Ball("OnDefault", {-0.2f, 0, 0}, true);
    Steps(2);
    EXPECT_EQ(log->Count("enter OnB"), 0);
    EXPECT_EQ(log->Count("enter Ghost"), 0);
    // The control case: it shows the zone does report a ball, so the zeros above come from the
    // layers.
    EXPECT_EQ(log->Count("enter OnDefault"), 1);
    // A dynamic body on layer 16 falls through the floor.
    Box("Floor", {0, -3, 0}, {10, 1, 10});
    SceneObject& faller = Ball("Faller", {3, -1, 0});
    faller.SetLayer(16);
    Steps(60);
    // The floor's top is at y = -2.5, so a ball it stopped would rest at -2.25. Free fall covers
    // about 7 m in these 1.2 s.
    EXPECT_LT(faller.transform.Position().y, -5.0f);
    (void)ok;
}

TEST_F(PhysicsComponentsTest, DynamicBodyOnAMovingKinematicPlatformIsCarried) {
    SceneObject& platform = Box("Platform", {0, 0, 0}, {4, 0.5f, 4});
    platform.AddComponent<RigidBody>()->SetKinematic(true);
    // A ball of radius 0.25 on a platform whose top is at 0.25 rests with its centre at 0.5.
    SceneObject& crate = Ball("Crate", {0, 0.6f, 0});
    crate.transform.SetParent(&platform.transform, true);
    Steps(25);  // settle on the platform
    const float restY = crate.transform.Position().y;
    EXPECT_NEAR(restY, 0.5f, 0.05f);
    for (int i = 0; i < 50; ++i) {
        // The platform is moved through its transform, 0.04 m per frame or 2 m/s, and ends at x =
        // 2.
        platform.transform.SetPosition({0.04f * static_cast<float>(i + 1), 0, 0});
        World().Frame(0.02f);
    }
    // The tolerance leaves room for a little slip, but a ball left behind would fail by far.
    EXPECT_NEAR(crate.transform.Position().x, 2.0f, 0.15f);
    EXPECT_NEAR(crate.transform.Position().y, restY, 0.05f);
}

// The vacuum's tank on a walking player: a chunk resting inside moves with the tank, step by step,
// rather than being left a step behind (against the back wall, and through it in time).
TEST_F(PhysicsComponentsTest, AChunkInATankOnAMovingBodyKeepsItsPlaceInTheTank) {
    SceneObject& walker = Ball("Walker", {0, 0, 0});
    auto* walkerBody = walker.GetComponent<RigidBody>();
    walkerBody->SetUseGravity(false);
    SceneObject& tank = World().CreateObject("Tank");
    tank.transform.SetParent(&walker.transform, false);
    tank.transform.SetLocalPosition({0, 2, 0});
    tank.AddComponent<RigidBody>()->SetKinematic(true);
    // Five walls, a floor and four sides with no lid. Their inner faces lie 0.5 m from the tank's
    // centre, so the 0.2 m chunk in the middle has 0.4 m of space on each side.
    const std::pair<vec3, vec3> walls[] = {{{0, -0.55f, 0}, {1.2f, 0.1f, 1.2f}}, {{-0.55f, 0, 0}, {0.1f, 1.2f, 1.2f}},
                                           {{0.55f, 0, 0}, {0.1f, 1.2f, 1.2f}},  {{0, 0, -0.55f}, {1.2f, 1.2f, 0.1f}},
                                           {{0, 0, 0.55f}, {1.2f, 1.2f, 0.1f}}};
    for (const auto& [at, size] : walls) {
        SceneObject& wall = Box("Wall", {}, size);
        wall.transform.SetParent(&tank.transform, false);
        wall.transform.SetLocalPosition(at);
    }
    SceneObject& chunk = World().CreateObject("Chunk");
    chunk.transform.SetParent(&tank.transform, false);
    auto* chunkBox = chunk.AddComponent<BoxCollider>();
    chunkBox->SetSize(vec3(0.2f));
    // Without gravity the chunk floats at the tank's centre and touches no wall, so it can keep up
    // only by being carried with its parent.
    chunk.AddComponent<RigidBody>()->SetUseGravity(false);
    World().Frame(0.02f);
    for (int i = 0; i < 100; ++i) {
        // Set again each frame so that nothing can slow the walker: 3 m/s is 0.06 m per step.
        walkerBody->SetVelocity({3, 0, 0});
        World().Frame(0.02f);
        // The limit is well under the 0.06 m of one step, so lagging a single step behind already
        // fails.
        ASSERT_LT(glm::length(chunk.transform.LocalPosition()), 0.01f) << "step " << i;
    }
    // Guards against passing with a walker that never moved; 100 steps should bring it to about 6
    // m.
    EXPECT_GT(walker.transform.Position().x, 5.0f);
}

// Like a chunk in the tank on the walking player's back: carried along, it still falls asleep,
// is found where it was carried to, and wakes when code places it.
TEST_F(PhysicsComponentsTest, ABodyAtRestInAMovingParentSleepsThereAndIsFoundWhereItWasCarried) {
    SceneObject& tank = World().CreateObject("Tank");
    SceneObject& chunk = Ball("Chunk", {0, 1, 0});
    chunk.GetComponent<RigidBody>()->SetUseGravity(false);
    chunk.transform.SetParent(&tank.transform, true);
    auto* body = chunk.GetComponent<RigidBody>();
    float x = 0;
    // The tank moves during the whole wait, 0.05 m per frame, so the body can fall asleep only if
    // being carried does not count as its own motion.
    for (int i = 0; i < 200 && !body->IsSleeping(); ++i) {
        x += 0.05f;
        tank.transform.SetPosition({x, 0, 0});
        World().Frame(0.02f);
    }
    ASSERT_TRUE(body->IsSleeping()) << "still awake at x " << x;
    for (int i = 0; i < 10; ++i) {
        x += 0.05f;
        tank.transform.SetPosition({x, 0, 0});
        World().Frame(0.02f);
        EXPECT_TRUE(body->IsSleeping());
        RaycastHitInfo hit;
        ASSERT_TRUE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10)) << "frame " << i;
        EXPECT_EQ(hit.collider->sceneObject.name, "Chunk");
        // The ball's top is at 1.25, so a ray from y = 5 travels 3.75 m. One frame of lag would
        // put the ray 0.05 m off centre and lengthen it by about 0.005 m, more than the tolerance.
        EXPECT_NEAR(hit.distance, 3.75f, 1e-3f);
        // Looks 0.6 m back along the path, further than the ball's radius, to show that no
        // collider stayed behind.
        EXPECT_FALSE(Physics::Raycast({x - 0.6f, 5, 0}, {0, -1, 0}, hit, 10));
    }
    EXPECT_NEAR(chunk.transform.Position().x, x, 1e-4f);
    // A local position written by code differs from being carried: it has to wake the body and
    // move it.
    chunk.transform.SetLocalPosition({0, 2, 0});
    World().Frame(0.02f);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_NEAR(chunk.transform.Position().y, 2.0f, 1e-3f);
}

// A query syncs only what it can meet; what it skipped is synced for the next query that looks.
TEST_F(PhysicsComponentsTest, AQueryOnOtherLayersLeavesAMovedBodyForTheQueryThatLooksAtIt) {
    SceneObject& red = Ball("Red", {0, 0, 0}, true);
    SceneObject& blue = Ball("Blue", {0, 0, 2}, true);
    red.SetLayer(8);
    blue.SetLayer(9);
    World().Frame(0.02f);
    // Two rounds, because the skipped move must be caught up each time and not just once.
    for (float x : {3.0f, 6.0f}) {
        red.transform.SetPosition({x, 0, 0});
        blue.transform.SetPosition({x, 0, 2});
        RaycastHitInfo hit;
        // No frame runs between the moves and this query, so the query itself has to bring Blue's
        // body up to date. The mask leaves Red, on layer 8, out.
        ASSERT_TRUE(Physics::Raycast({x, 5, 2}, {0, -1, 0}, hit, 10, LayerMask{1u << 9}));
        EXPECT_EQ(hit.collider->sceneObject.name, "Blue");
        EXPECT_FALSE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10, LayerMask{1u << 9}));
        ASSERT_TRUE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10, LayerMask{1u << 8})) << "x " << x;
        EXPECT_EQ(hit.collider->sceneObject.name, "Red");
        // Red's previous place, 3 m back, must be empty: x = 0 in the first round and x = 3 in the
        // second.
        EXPECT_FALSE(Physics::Raycast({x - 3, 5, 0}, {0, -1, 0}, hit, 10, LayerMask{1u << 8}));
    }
}

// A kinematic body nothing moves lets what rests on it sleep; moved, it wakes it and lifts it.
TEST_F(PhysicsComponentsTest, ABodyOnAStillKinematicLiftSleepsAndIsLiftedWhenTheLiftMoves) {
    SceneObject& lift = Box("Lift", {0, 0, 0}, {4, 0.5f, 4});
    auto* liftBody = lift.AddComponent<RigidBody>();
    liftBody->SetKinematic(true);
    SceneObject& crate = Ball("Crate", {0, 0.6f, 0});
    auto* crateBody = crate.GetComponent<RigidBody>();
    // Four seconds, enough for the ball to settle on the lift and fall asleep.
    Steps(200);
    ASSERT_TRUE(crateBody->IsSleeping());
    const float restY = crate.transform.Position().y;
    for (int i = 1; i <= 25; ++i) {
        // Rises 0.02 m per frame, 1 m/s, and reaches 0.5 m after 25 frames, which is the height
        // the ball must gain.
        liftBody->MovePosition({0, 0.02f * static_cast<float>(i), 0});
        World().Frame(0.02f);
    }
    EXPECT_FALSE(crateBody->IsSleeping());
    EXPECT_NEAR(crate.transform.Position().y, restY + 0.5f, 0.06f);
}

TEST_F(PhysicsComponentsTest, TransformWrittenByCodeTeleportsTheBodyAndWriteBackFollowsIt) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& ball = Ball("Ball", {0, 3, 0});
    auto* log = ball.AddComponent<ContactLog>();
    // The drop from 3 to 0.25 takes about 0.75 s of these 1.2 s, so the ball has landed and lies
    // still on the floor.
    Steps(60);
    EXPECT_NEAR(ball.transform.Position().y, 0.25f, 0.03f);
    EXPECT_EQ(log->Count("hit Floor"), 1);
    ball.transform.SetPosition({5, 2, 0});
    Steps(1);
    EXPECT_NEAR(ball.transform.Position().x, 5.0f, 1e-3f);
    // Below 2 after one step: the body took over the new place, fell from there, and its pose was
    // written back to the transform.
    EXPECT_LT(ball.transform.Position().y, 2.0f);
}

TEST_F(PhysicsComponentsTest, HoverSpringSettlesWhereTheProbeSays) {
    // A body held up by a spring on a downward sphere cast, like the player's controller.
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& body = World().CreateObject("Hover");
    body.transform.SetPosition({0, 2, 0});
    body.AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* rb = body.AddComponent<RigidBody>();
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    // The probe's mask has bit 0 set alone, so on layer 1 the body is invisible to its own cast.
    body.SetLayer(1);
    const float rideDistance = 0.78f, strength = 300, damping = 30;
    LayerMask ground{1u};
    float distance = 0;
    for (int i = 0; i < 300; ++i) {
        RaycastHitInfo hit;
        // The cast reaches 2 m. From the start height the probe touches the ground after 2 - 0.3 =
        // 1.7 m, so the spring acts from the first frame; a miss would simply leave the body
        // falling.
        if (Physics::SphereCast(body.transform.Position(), 0.3f, {0, -1, 0}, hit, 2.0f, ground)) {
            distance = hit.distance;
            // Gravity is cancelled by the added 9.81, so the spring term is zero exactly at
            // rideDistance and there is no sag to allow for.
            const float spring = (rideDistance - hit.distance) * strength - rb->Velocity().y * damping +
                                 9.81f;  // carries its own weight
            rb->AddForce({0, spring, 0}, ForceMode::Acceleration);
        }
        World().Frame(0.02f);
    }
    EXPECT_NEAR(distance, 0.78f, 0.02f);
    // The cast starts at the body's centre: centre height = distance + probe radius.
    EXPECT_NEAR(body.transform.Position().y, 0.78f + 0.3f, 0.03f);
}

TEST_F(PhysicsComponentsTest, QueriesSeeCollidersByLayerAndSkipTriggersUnlessAsked) {
    Box("Wall", {0, 0, 5}, {4, 4, 0.5f});
    Box("Mist", {0, 0, 2}, {4, 4, 0.5f}, true);
    RaycastHitInfo hit;
    // By default the ray passes through the trigger at z = 2 and stops at the wall's near face, 5
    // - 0.25 = 4.75 m away.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider->sceneObject.name, "Wall");
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
    // With triggers asked for, the nearer Mist is returned instead.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, LayerMask::Everything(), true));
    EXPECT_EQ(hit.collider->sceneObject.name, "Mist");
    // Neither box is on layer 3, so this mask leaves nothing to hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, LayerMask{1u << 3}));
    std::vector<Collider*> found;
    // The sphere reaches from z = 1.5 to 2.5, clear of the wall, so Mist is the one possible
    // result, and it drops out again when triggers are not asked for.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2}, 0.5f, found, LayerMask::Everything(), true), 1);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2}, 0.5f, found), 0);
}
