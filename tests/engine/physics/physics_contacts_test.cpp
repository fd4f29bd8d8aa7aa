/*
 * Steps a physics world by hand and checks which contact events it reports for chosen pairs of
 * colliders, and what they carry. Helpers build boxes, a ground slab and bodies, then turn the
 * events into one letter per step, so a pair's whole life reads as a string such as
 * "---ESSX--ESS". Enter, stay and exit must follow overlap, while disabling, scaling away or
 * destroying a side ends a pair without an exit. Layers, sleeping, compound bodies, zero scale and
 * trigger switching are covered through the same world pointer, which is replaced whenever a case
 * needs a clean start.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

// Fifty steps make one simulated second, so step counts below convert to fall times: 25 steps are
// 0.5 s, in which a free body drops about 1.2 m.
constexpr float Dt = 0.02f;

// The raw pointer mirrors the owning one for short access in the tests. The two must change
// together, otherwise world would point at a destroyed object.
struct PhysicsContacts : testing::Test {
    std::unique_ptr<PhysicsWorld> owned = std::make_unique<PhysicsWorld>();
    PhysicsWorld* world = owned.get();

    // Ids handed out by the previous world mean nothing in the new one, so colliders and bodies
    // have to be created again after this call. Passing no settings gives the defaults.
    void Reset(const PhysicsSettings& settings = {}) {
        owned = std::make_unique<PhysicsWorld>(settings);
        world = owned.get();
    }

    // With a body given, position is the collider's offset in that body's frame; without one it is
    // a world position and the collider is static.
    ColliderId Box(glm::vec3 position, glm::vec3 size, int layer = 0, bool trigger = false, BodyId body = {}) {
        ColliderDesc desc;
        desc.shape = ColliderShape::Box(size);
        desc.pose.position = position;
        desc.layer = layer;
        desc.isTrigger = trigger;
        desc.body = body;
        return world->CreateCollider(desc);
    }

    // The slab is 1 m thick and centred at y = -0.5, which puts its top at y = 0. A unit crate
    // therefore rests with its centre at y = 0.5.
    ColliderId Ground(int layer = 0) { return Box({0, -0.5f, 0}, {40, 1, 40}, layer); }

    // A body carrying one unit box at its origin.
    BodyId Crate(glm::vec3 position, bool kinematic = false, int layer = 0, ColliderId* collider = nullptr) {
        // The position goes to the body while the box keeps a zero offset, so moving the body
        // moves the box with it. The layer belongs to the collider, and its id is handed back
        // through the optional pointer.
        BodyDesc desc;
        desc.pose.position = position;
        desc.isKinematic = kinematic;
        const BodyId body = world->CreateBody(desc);
        const ColliderId c = Box({}, {1, 1, 1}, layer, false, body);
        if (collider) *collider = c;
        return body;
    }

    // Both orders are tried because the world decides which collider becomes A. The result points
    // into the world's own event list and is null when the pair reported nothing, so tests read it
    // before they step again.
    const ContactEvent* Find(ColliderId a, ColliderId b) const {
        for (const ContactEvent& e : world->Events())
            if ((e.colliderA == a && e.colliderB == b) || (e.colliderA == b && e.colliderB == a)) return &e;
        return nullptr;
    }

    // One letter per step for the pair: '-' nothing, E enter, S stay, X exit.
    char Letter(ColliderId a, ColliderId b) const {
        // Trigger and collision events share letters, so a test that cares about the kind must
        // look at the type itself. If a pair has two events in one step, the letter shows the
        // first one listed.
        const ContactEvent* e = Find(a, b);
        if (!e) return '-';
        switch (e->type) {
            case ContactEventType::TriggerEnter:
            case ContactEventType::CollisionEnter: return 'E';
            case ContactEventType::TriggerStay:
            case ContactEventType::CollisionStay: return 'S';
            default: return 'X';
        }
    }

    // The callback runs just before the step with the same index, so a change made in it is
    // already visible in that step's letter. Without a callback the world simply advances.
    std::string Run(int steps, ColliderId a, ColliderId b, const std::function<void(int)>& before = {}) {
        std::string letters;
        for (int i = 0; i < steps; ++i) {
            if (before) before(i);
            world->Step(Dt);
            letters += Letter(a, b);
        }
        return letters;
    }
};

// Collapses runs so "--EESSS-" reads "-ES-".
std::string Runs(const std::string& letters) {
    // Comparing the collapsed form leaves the exact step of a change open while still fixing the
    // order of the phases. A second enter or a gap in the stays would add letters and fail the
    // comparison.
    std::string out;
    for (char c : letters)
        if (out.empty() || out.back() != c) out += c;
    return out;
}

// Tells trigger events from collision events, a difference that the step letters drop.
bool IsTrigger(ContactEventType t) {
    return t == ContactEventType::TriggerEnter || t == ContactEventType::TriggerStay || t == ContactEventType::TriggerExit;
}

}  // namespace

// The zone reaches 1 m from the origin and the probe 0.5 m, so they overlap while the centres are
// less than 1.5 m apart. The probe advances 0.1 m per step from x = -2.9 to 3.0 and is inside from
// -1.4 to 1.4, which is 29 steps, one of them the enter. Whether the steps at exactly 1.5 m count
// depends on the contact offset, hence the tolerance of 2.
TEST_F(PhysicsContacts, TriggerEntersOnceStaysEachStepAndExitsOnSeparation) {
    const ColliderId zone = Box({0, 0, 0}, {2, 2, 2}, 0, true);
    ColliderId probe;
    const BodyId mover = Crate({-3, 0, 0}, true, 0, &probe);
    const std::string letters = Run(60, zone, probe, [&](int i) {
        world->MovePosition(mover, {-3.0f + 0.1f * static_cast<float>(i + 1), 0, 0});
    });
    EXPECT_EQ(Runs(letters), "-ESX-") << letters;
    // Overlap while |x| < 1.5 (+ contact offset): about 30 steps of stay.
    EXPECT_NEAR(std::count(letters.begin(), letters.end(), 'S'), 29, 2) << letters;
    // The sweep ended at x = 3, outside the zone, so going back to the centre must give a new
    // enter. Trigger events name the body but carry no contact points.
    const ContactEvent* e = nullptr;
    world->MovePosition(mover, {0, 0, 0});
    world->Step(Dt);
    e = Find(zone, probe);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, ContactEventType::TriggerEnter);
    EXPECT_EQ(e->bodyA == mover || e->bodyB == mover, true);
    EXPECT_EQ(e->pointCount, 0u);
}

// The crate starts inside the zone, drops 0.5 m onto the ground and falls asleep within 6 s.
// Neither pair may drop out once the body sleeps, although nothing moves any more.
TEST_F(PhysicsContacts, RestingBodyKeepsReportingStayWhileAsleep) {
    const ColliderId ground = Ground();
    const ColliderId zone = Box({0, 1, 0}, {4, 2, 4}, 0, true);
    ColliderId crateBox;
    const BodyId crate = Crate({0, 1, 0}, false, 0, &crateBox);
    const std::string trigger = Run(300, zone, crateBox);
    ASSERT_TRUE(world->IsSleeping(crate));
    EXPECT_EQ(Runs(trigger), "ES") << trigger;
    const std::string touching = Run(100, ground, crateBox);
    EXPECT_EQ(Runs(touching), "S") << touching;
    EXPECT_TRUE(world->IsSleeping(crate));
    // Events come sorted by collider pair.
    const auto& events = world->Events();
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(), [](const ContactEvent& x, const ContactEvent& y) {
        return x.colliderA.index != y.colliderA.index ? x.colliderA.index < y.colliderA.index
                                                       : x.colliderB.index < y.colliderB.index;
    }));
    // One event is for ground and crate, the other for zone and crate. Zone and ground also touch
    // at y = 0, but both are static and so form no reported pair.
    EXPECT_EQ(events.size(), 2u);
}

// Three steps inside, three with one side taken out and three after its return must read
// "ESS---ESS". An exit on removal would put an X in the fourth place, and a remembered pair would
// come back as S instead of E.
TEST_F(PhysicsContacts, TakingEitherSideOutEndsThePairSilentlyAndReturnIsAFreshEnter) {
    struct Case {
        const char* name;
        std::function<void(PhysicsContacts&, ColliderId zone, ColliderId probe, BodyId body, bool out)> toggle;
    };
    // The lambdas reach the world through the fixture instead of holding a pointer to it, because
    // Reset replaces the world for each case. A single zero axis is enough to take a collider out,
    // as the (1, 0, 1) scale shows.
    const Case cases[] = {
        {"trigger disabled", [](PhysicsContacts& t, ColliderId zone, ColliderId, BodyId, bool out) {
             t.world->SetColliderEnabled(zone, !out);
         }},
        {"probe disabled", [](PhysicsContacts& t, ColliderId, ColliderId probe, BodyId, bool out) {
             t.world->SetColliderEnabled(probe, !out);
         }},
        {"body disabled", [](PhysicsContacts& t, ColliderId, ColliderId, BodyId body, bool out) {
             t.world->SetBodyEnabled(body, !out);
         }},
        {"trigger scaled to zero", [](PhysicsContacts& t, ColliderId zone, ColliderId, BodyId, bool out) {
             t.world->SetColliderScale(zone, out ? glm::vec3(1, 0, 1) : glm::vec3(1));
         }},
        {"probe scaled to zero", [](PhysicsContacts& t, ColliderId, ColliderId probe, BodyId, bool out) {
             t.world->SetColliderScale(probe, out ? glm::vec3(0.0f) : glm::vec3(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsContacts& t = *this;
        Reset();
        const ColliderId zone = Box({0, 0, 0}, {3, 3, 3}, 0, true);
        ColliderId probe;
        const BodyId body = Crate({0, 0, 0}, false, 0, &probe);
        // The body is dynamic, so without this it would fall during the nine steps and the overlap
        // would no longer depend on the toggle alone.
        world->SetUseGravity(body, false);
        std::string letters = Run(3, zone, probe);
        c.toggle(t, zone, probe, body, true);
        letters += Run(3, zone, probe);
        c.toggle(t, zone, probe, body, false);
        letters += Run(3, zone, probe);
        EXPECT_EQ(letters, "ESS---ESS");
    }
}

// A still pair overlaps as it did at the last step; a trigger that changes size or place a
// hair's breadth away from a still body (their boxes keep touching) is looked at again.
TEST_F(PhysicsContacts, AStillBodyIsSeenToLeaveAndReenterATriggerThatResizesOrMovesBesideIt) {
    // The crate's near face is at x = 1.8 and the zone's face starts at 1.5. Reaching out puts the
    // zone's face at 2.1, by scale (1.5 * 1.4) or by shift (1.5 + 0.6). Drawing back puts it at
    // 1.77 (1.5 * 1.18 or 1.5 + 0.27), which is 3 cm clear.
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, ColliderId zone, bool reach)> change;
    };
    const Case cases[] = {
        {"resized", [](PhysicsWorld& w, ColliderId zone, bool reach) {
             w.SetColliderScale(zone, {reach ? 1.4f : 1.18f, 1, 1});
         }},
        {"moved", [](PhysicsWorld& w, ColliderId zone, bool reach) {
             Pose pose;
             pose.position = {reach ? 0.6f : 0.27f, 0.5f, 0};
             w.SetColliderWorldPose(zone, pose);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const ColliderId zone = Box({0, 0.5f, 0}, {3, 1, 3}, 0, true);
        ColliderId crateBox;
        Crate({2.3f, 0.5f, 0}, true, 0, &crateBox);  // 0.3 m from the zone
        std::string letters = Run(3, zone, crateBox);
        c.change(*world, zone, true);
        letters += Run(3, zone, crateBox);
        c.change(*world, zone, false);  // 3 cm short of the crate
        letters += Run(3, zone, crateBox);
        c.change(*world, zone, true);
        letters += Run(3, zone, crateBox);
        // Here the separation does give an X, unlike taking a collider out of the world, because
        // both sides are still present and just stop overlapping.
        EXPECT_EQ(letters, "---ESSX--ESS");
    }
}

// A box meeting a box zone: inside, across its face, within the contact offset, a few
// centimetres off, and turned so that only its corner comes near.
TEST_F(PhysicsContacts, ABoxMeetsABoxZoneWhenInsideAcrossOrWithinTheOffsetAndNotBeyond) {
    struct Case {
        const char* name;
        glm::vec3 at;
        float turn;  // degrees about y
        bool meets;
    };
    // The zone's face is at x = 1.5 and an unturned box reaches 0.5 towards it, so x = 2.005
    // leaves a 5 mm gap and still counts as meeting. Turned by 45 degrees the box reaches half its
    // diagonal, 0.7071. The last case would miss if the turn were ignored, since 2.177 - 0.5 is
    // 1.677.
    const Case cases[] = {
        {"inside", {0.2f, 0, 0}, 0, true},          {"across the face", {1.8f, 0, 0}, 0, true},
        {"within the offset", {2.005f, 0, 0}, 0, true}, {"5 cm off", {2.05f, 0, 0}, 0, false},
        {"corner 3 cm off", {1.5f + 0.7071f + 0.03f, 0, 0}, 45, false},
        {"corner 3 cm in", {1.5f + 0.7071f - 0.03f, 0, 0}, 45, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const ColliderId zone = Box({0, 0, 0}, {3, 3, 3}, 0, true);
        BodyDesc desc;
        desc.isKinematic = true;
        desc.pose.position = c.at;
        desc.pose.rotation = glm::angleAxis(glm::radians(c.turn), glm::vec3(0, 1, 0));
        const BodyId body = world->CreateBody(desc);
        const ColliderId probe = Box({}, {1, 1, 1}, 0, false, body);
        // One step is enough: a pair that meets shows its enter in the first step, and one that
        // does not shows nothing.
        world->Step(Dt);
        EXPECT_EQ(Letter(zone, probe), c.meets ? 'E' : '-');
    }
}

// Two kinematic boxes share the zone, so losing one can be told apart from losing the zone's pairs
// altogether: the second box must go on with S.
TEST_F(PhysicsContacts, DestroyingASideEndsThePairWithoutExit) {
    const ColliderId zone = Box({0, 0, 0}, {3, 3, 3}, 0, true);
    ColliderId probe, other;
    const BodyId body = Crate({0, 0, 0}, true, 0, &probe);
    Crate({0.2f, 0, 0}, true, 0, &other);
    world->Step(Dt);
    ASSERT_NE(Find(zone, probe), nullptr);
    world->DestroyBody(body);  // its collider stays, now static: a static pair is not reported
    world->Step(Dt);
    EXPECT_EQ(Find(zone, probe), nullptr);
    EXPECT_EQ(Letter(zone, other), 'S');
    world->DestroyCollider(zone);
    world->Step(Dt);
    // The leftover static box and the second kinematic box still overlap at this point, so the
    // empty list also shows that such a pair reports nothing.
    EXPECT_TRUE(world->Events().empty());
}

// The same scene runs with layers 3 and 4 colliding and not colliding. In 50 steps the crate
// either lands after falling 0.5 m or drops nearly 5 m through the ground, so the sign of its
// height tells the two apart.
TEST_F(PhysicsContacts, LayerMatrixFiltersTriggersAndCollisions) {
    for (bool collide : {true, false}) {
        SCOPED_TRACE(testing::Message() << "layers collide " << collide);
        PhysicsSettings settings;
        settings.SetLayersCollide(3, 4, collide);
        Reset(settings);
        const ColliderId ground = Ground(3);
        const ColliderId zone = Box({5, 0, 0}, {2, 2, 2}, 3, true);
        ColliderId crateBox, probe;
        const BodyId crate = Crate({0, 1, 0}, false, 4, &crateBox);
        Crate({5, 0, 0}, true, 4, &probe);
        const std::string landing = Run(50, ground, crateBox);
        EXPECT_EQ(Runs(landing), collide ? "-ES" : "-");
        EXPECT_EQ(world->GetPose(crate).position.y > 0.0f, collide);
        EXPECT_EQ(Letter(zone, probe), collide ? 'S' : '-');
    }
    // Switching the matrix at run time ends the pair with an exit.
    const ColliderId zone = Box({0, 0, 0}, {2, 2, 2}, 5, true);
    ColliderId probe;
    Crate({0, 0, 0}, true, 6, &probe);
    EXPECT_EQ(Run(2, zone, probe), "ES");
    // The overlap itself has not changed, yet the next step reports an exit, in contrast to
    // disabling a collider, which ends the pair silently.
    world->SetLayersCollide(5, 6, false);
    EXPECT_EQ(Run(2, zone, probe), "X-");
}

// Each quiet collider overlaps something that would otherwise react: the crate falls through a
// zone and the ground, the ghost stands across the ground's surface, and the ghost zone encloses a
// walker on the default layer.
TEST_F(PhysicsContacts, IgnoreLayerTouchesNothing) {
    const ColliderId ground = Ground();
    Box({0, 0, 0}, {4, 4, 4}, 0, true);
    ColliderId crateBox, ghost, walker;
    const BodyId crate = Crate({0, 1, 0}, false, IgnoreContactsLayer, &crateBox);
    const ColliderId ghostZone = Box({6, 0, 0}, {4, 4, 4}, IgnoreContactsLayer, true);
    Crate({6, 0.5f, 0}, true, 0, &walker);
    Crate({-6, 0.5f, 0}, true, IgnoreContactsLayer, &ghost);
    for (int i = 0; i < 50; ++i) {
        world->Step(Dt);
        for (const ContactEvent& e : world->Events())
            for (ColliderId quiet : {crateBox, ghostZone, ghost})
                EXPECT_FALSE(e.colliderA == quiet || e.colliderB == quiet);
    }
    EXPECT_LT(world->GetPose(crate).position.y, -1.0f);  // fell through the ground
    // Queries see the layer only when their mask includes it.
    const auto all = world->Raycast({-6, 5, 0}, {0, -1, 0}, 10, AllPhysicsLayers, false);
    const auto others = world->Raycast({-6, 5, 0}, {0, -1, 0}, 10, ~(1u << IgnoreContactsLayer), false);
    ASSERT_TRUE(all && others);
    EXPECT_EQ(all->collider, ghost);
    EXPECT_EQ(others->collider, ground);
}

TEST_F(PhysicsContacts, CollisionEventsCarryPointsNormalAndRelativeVelocity) {
    const ColliderId ground = Ground();
    ColliderId crateBox;
    // The crate's bottom starts at y = 1, so it falls 1 m before touching.
    const BodyId crate = Crate({0, 1.5f, 0}, false, 0, &crateBox);
    const ContactEvent* enter = nullptr;
    // The loop stops at the first step with an event, which keeps the pointer valid for the checks
    // below and makes sure that they see the enter and not a later stay.
    for (int i = 0; i < 100 && !enter; ++i) {
        world->Step(Dt);
        enter = Find(ground, crateBox);
    }
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->type, ContactEventType::CollisionEnter);
    EXPECT_EQ(enter->colliderA, ground);  // A is the lower index
    EXPECT_EQ(enter->bodyB, crate);
    // A fall of 1 m gives sqrt(2 * 9.81) = 4.43 m/s. The sign is positive because the velocity is
    // A minus B, 0 - (-4.43). Speed grows by about 0.2 m/s per step, so the tolerance covers
    // roughly two steps.
    EXPECT_NEAR(enter->relativeVelocity.y, std::sqrt(2 * 9.81f * 1.0f), 0.4f);  // ground minus falling crate
    const auto points = world->Points(*enter);
    ASSERT_FALSE(points.empty());
    for (const ContactPoint& p : points) {
        EXPECT_NEAR(p.normal.y, -1.0f, 1e-3f);  // from B (crate) towards A (ground)
        // Separation may be slightly positive, because contacts are already made within the
        // contact offset before the surfaces meet.
        EXPECT_LE(p.separation, 0.01f);
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_LE(std::abs(p.point.x), 0.51f);
    }
    EXPECT_EQ(Runs(Run(20, ground, crateBox)), "S");
    // Lifting the crate out of reach counts as a normal separation, so the pair gets its exit in
    // the next step.
    world->Teleport(crate, Pose{{0, 3, 0}, glm::identity<glm::quat>()});
    EXPECT_EQ(Run(2, ground, crateBox), "X-");
}

// One body carries a left box on layer 1, a right box on layer 2 that does not collide with the
// ground's layer 3, and a trigger sphere below the left box. Filtering must go by the child's
// layer, as the body has none of its own.
TEST_F(PhysicsContacts, CompoundChildrenKeepTheirOwnLayers) {
    PhysicsSettings settings;
    settings.SetLayersCollide(2, 3, false);
    Reset(settings);
    const ColliderId ground = Ground(3);
    BodyDesc desc;
    desc.pose.position = {0, 1, 0};
    const BodyId body = world->CreateBody(desc);
    ColliderDesc child;
    child.shape = ColliderShape::Box({1, 1, 1});
    child.body = body;
    child.pose.position = {-1, 0, 0};
    child.layer = 1;
    const ColliderId left = world->CreateCollider(child);
    child.pose.position = {1, 0, 0};
    child.layer = 2;
    const ColliderId right = world->CreateCollider(child);
    child.shape = ColliderShape::Sphere(0.3f);
    child.pose.position = {-1, -0.5f, 0};
    child.layer = 1;
    child.isTrigger = true;
    const ColliderId feeler = world->CreateCollider(child);

    // Queries name the child that was hit.
    const auto onRight = world->Raycast({1, 5, 0}, {0, -1, 0}, 10, 1u << 2, false);
    ASSERT_TRUE(onRight.has_value());
    EXPECT_EQ(onRight->collider, right);
    EXPECT_EQ(onRight->body, body);
    // The right box is centred at y = 1 with its top at 1.5, so a ray from y = 5 travels 3.5 m.
    EXPECT_NEAR(onRight->distance, 3.5f, 1e-3f);
    EXPECT_FALSE(world->Raycast({1, 5, 0}, {0, -1, 0}, 10, 1u << 1, false).has_value());
    const auto onLeft = world->Raycast({-1, 5, 0}, {0, -1, 0}, 10, AllPhysicsLayers, false);
    ASSERT_TRUE(onLeft.has_value());
    EXPECT_EQ(onLeft->collider, left);
    std::vector<ColliderId> found;
    // The query sphere spans y = 0.7 to 0.9. That lies inside the left box, which starts at 0.5,
    // and dips into the feeler, whose top is at 0.8. The expected list is in creation order.
    world->OverlapSphere({-1, -0.2f + 1, 0}, 0.1f, AllPhysicsLayers, true, found);
    EXPECT_EQ(found, (std::vector<ColliderId>{left, feeler}));

    // Only the left child lands; the right one passes through the ground.
    bool leftTouched = false, feelerTouched = false;
    for (int i = 0; i < 60; ++i) {
        world->Step(Dt);
        for (const ContactEvent& e : world->Events()) {
            EXPECT_FALSE(e.colliderA == right || e.colliderB == right);
            // The ground was created first and has the lower index, so it is A in both checks.
            leftTouched |= e.type == ContactEventType::CollisionEnter && e.colliderB == left && e.colliderA == ground;
            feelerTouched |= e.type == ContactEventType::TriggerEnter && e.colliderB == feeler && e.colliderA == ground;
            if (IsTrigger(e.type)) {
                EXPECT_TRUE(e.colliderA == feeler || e.colliderB == feeler);
            }
        }
    }
    EXPECT_TRUE(leftTouched);
    EXPECT_TRUE(feelerTouched);
    EXPECT_LT(world->GetPose(body).position.y + 0.0f, 1.0f);
    // Turns the right child's local offset into world space, since the body rotates once only its
    // left side is held up.
    const glm::vec3 rightAt = world->GetPose(body).position + world->GetPose(body).rotation * glm::vec3(1, 0, 0);
    EXPECT_LT(rightAt.y, 0.0f);  // tipped into the ground on its right side
}

// Scale changes must reach queries at once: the ray is cast right after each change, with no step
// between them. A scale of 1e-6 on one axis already counts as zero.
TEST_F(PhysicsContacts, ZeroScaleColliderLeavesTheWorldAndReturns) {
    const ColliderId wall = Box({0, 0, 5}, {4, 4, 1});
    auto hitsWall = [&] {
        const auto hit = world->Raycast({0, 0, 0}, {0, 0, 1}, 10, AllPhysicsLayers, false);
        return hit && hit->collider == wall;
    };
    ASSERT_TRUE(hitsWall());
    world->SetColliderScale(wall, {1, 1e-6f, 1});
    EXPECT_FALSE(world->IsColliderInWorld(wall));
    EXPECT_FALSE(hitsWall());
    world->Step(Dt);
    world->SetColliderScale(wall, {1, 0.5f, 1});
    EXPECT_TRUE(world->IsColliderInWorld(wall));
    EXPECT_TRUE(hitsWall());
    EXPECT_FALSE(world->Raycast({0, 1.5f, 0}, {0, 0, 1}, 10, AllPhysicsLayers, false).has_value());  // now 2 m tall
}

TEST_F(PhysicsContacts, TriggerOverlapHoldsForEveryShapePair) {
    // A closed unit cube, faces wound outwards.
    static const std::vector<glm::vec3> cube = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                                {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                                {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
    static const std::vector<uint32_t> faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                                3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    // Every shape reaches 0.5 m along +X and -X from its centre.
    struct Kind { const char* name; ColliderShape shape; bool onBody; };
    const Kind kinds[] = {
        {"box", ColliderShape::Box({1, 1, 1}), true},
        {"sphere", ColliderShape::Sphere(0.5f), true},
        {"capsule", ColliderShape::Capsule(0.5f, 2.0f), true},
        {"hull", ColliderShape::Mesh(cube, faces), true},
        {"mesh", ColliderShape::Mesh(cube, faces), false},
    };
    // The trigger sits at the origin with its surface at x = 0.5, and the other shape's surface
    // starts at 0.5 + gap. A gap of 0.05 is beyond the contact offset, -0.05 overlaps slightly,
    // and -1 puts both centres on the same spot, where surfaces alone might not reveal the
    // overlap.
    for (const Kind& trigger : kinds) {
        if (!trigger.onBody) continue;  // a static trigger needs a body on the other side
        for (const Kind& other : kinds) {
            for (float gap : {0.05f, -0.05f, -1.0f}) {
                SCOPED_TRACE(testing::Message() << trigger.name << " trigger, " << other.name << ", gap " << gap);
                Reset();
                BodyDesc holder;
                holder.isKinematic = true;
                ColliderDesc zone;
                zone.shape = trigger.shape;
                zone.isTrigger = true;
                zone.body = world->CreateBody(holder);
                const ColliderId zoneId = world->CreateCollider(zone);
                ColliderDesc thing;
                thing.shape = other.shape;
                const glm::vec3 at(1.0f + gap, 0, 0);
                if (other.onBody) {
                    // The descriptor is reused for the second body. The trigger's body was already
                    // created from it at the origin, so this must come after that call.
                    holder.pose.position = at;
                    thing.body = world->CreateBody(holder);
                } else {
                    thing.pose.position = at;
                }
                const ColliderId thingId = world->CreateCollider(thing);
                world->Step(Dt);
                EXPECT_EQ(Letter(zoneId, thingId), gap < 0.0f ? 'E' : '-');
            }
        }
    }
}

// The crate starts in contact with the ground. After the switch, one step must report the
// collision's exit and then the trigger's enter for the same pair. Joining the type numbers checks
// kind, count and order together.
TEST_F(PhysicsContacts, SwitchingTriggerFlagSwapsTheKindOfPair) {
    const ColliderId ground = Ground();
    ColliderId crateBox;
    const BodyId crate = Crate({0, 0.5f, 0}, false, 0, &crateBox);
    EXPECT_EQ(Runs(Run(10, ground, crateBox)), "ES");
    world->SetColliderTrigger(crateBox, true);
    world->Step(Dt);
    std::string kinds;
    for (const ContactEvent& e : world->Events()) kinds += std::to_string(static_cast<int>(e.type));
    EXPECT_EQ(kinds, std::to_string(static_cast<int>(ContactEventType::CollisionExit)) +
                         std::to_string(static_cast<int>(ContactEventType::TriggerEnter)));
    for (int i = 0; i < 20; ++i) world->Step(Dt);
    EXPECT_LT(world->GetPose(crate).position.y, 0.0f);  // no longer held up by the ground
}

// If the crate stayed asleep it would hang at y = 0.5. Once awake it falls about 1.2 m in 25
// steps, to roughly -0.7. The moved floor has its top at y = -4.5, too low to catch it in that
// time.
TEST_F(PhysicsContacts, SleepingBodyWakesWhenItsSupportGoes) {
    struct Case { const char* name; std::function<void(PhysicsWorld&, ColliderId)> remove; };
    const Case cases[] = {
        {"disabled", [](PhysicsWorld& w, ColliderId floor) { w.SetColliderEnabled(floor, false); }},
        {"moved", [](PhysicsWorld& w, ColliderId floor) { w.SetColliderWorldPose(floor, Pose{{0, -5, 0}, glm::identity<glm::quat>()}); }},
        {"scaled away", [](PhysicsWorld& w, ColliderId floor) { w.SetColliderScale(floor, {0, 1, 0}); }},
        {"destroyed", [](PhysicsWorld& w, ColliderId floor) { w.DestroyCollider(floor); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const ColliderId floor = Box({0, -0.5f, 0}, {4, 1, 4});
        const BodyId crate = Crate({0, 0.5f, 0});
        // Stops as soon as the crate sleeps, with a limit of 5 s so that a body that does not
        // settle fails the assertion instead of looping on.
        for (int i = 0; i < 250 && !world->IsSleeping(crate); ++i) world->Step(Dt);
        ASSERT_TRUE(world->IsSleeping(crate));
        c.remove(*world, floor);
        for (int i = 0; i < 25; ++i) world->Step(Dt);
        EXPECT_LT(world->GetPose(crate).position.y, -0.5f);
    }
}
