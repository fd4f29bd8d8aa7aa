/*
 * Asks a physics world what a ray, a moving sphere or a resting sphere meets, and compares the
 * answers with distances worked out by hand. Small helpers place shapes either as static colliders
 * or on kinematic bodies, because a mesh on a body is treated as a hull. Most queries run straight
 * after the colliders are created, without a step. The later tests compare an overlap query with
 * the trigger events of a step, and check that bad input is logged and leaves the world usable.
 */
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

// A closed unit cube, faces wound so (v1 - v0) x (v2 - v0) points outwards.
const std::vector<glm::vec3> CubeVertices = {
    {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},
};
// For example, the first triangle 0, 2, 1 has the sides (1, 1, 0) and (1, 0, 0), whose cross
// product is (0, 0, -1), pointing out of the -Z face.
const std::vector<uint32_t> CubeIndices = {
    0, 2, 1, 0, 3, 2,  // -Z
    4, 5, 6, 4, 6, 7,  // +Z
    0, 1, 5, 0, 5, 4,  // -Y
    3, 6, 2, 3, 7, 6,  // +Y
    0, 4, 7, 0, 7, 3,  // -X
    1, 2, 6, 1, 6, 5,  // +X
};

// The capsule lies along X with a total length of 2, so its tip is 1.0 from the centre while the
// box, sphere and cube mesh end at 0.5. The final return covers values outside the enumeration.
ColliderShape ShapeOf(ShapeType type) {
    switch (type) {
        case ShapeType::Box: return ColliderShape::Box({1, 1, 1});
        case ShapeType::Sphere: return ColliderShape::Sphere(0.5f);
        case ShapeType::Capsule: return ColliderShape::Capsule(0.5f, 2.0f, Axis::X);
        case ShapeType::Mesh: return ColliderShape::Mesh(CubeVertices, CubeIndices);
    }
    return {};
}

// On a body, the position goes to the body and the collider keeps a zero offset; otherwise the
// collider itself is placed and is static. The body is kinematic, so gravity does not move it when
// a test steps the world.
ColliderId Add(PhysicsWorld& world, ColliderShape shape, glm::vec3 position, bool onBody = false, int layer = 0,
               bool trigger = false) {
        ColliderDesc desc;
        desc.shape = shape;
        desc.layer = layer;
        desc.isTrigger = trigger;
        if (onBody) {
            BodyDesc body;
            body.pose.position = position;
            body.isKinematic = true;
            desc.body = world.CreateBody(body);
        } else {
            desc.pose.position = position;
        }
        return world.CreateCollider(desc);
}

// Each test gets its own fixture and so an empty world. The member hides the free function of the
// same name, which is why the forwarding call needs the leading ::.
struct PhysicsQueries : testing::Test {
    PhysicsWorld world;

    ColliderId Add(ColliderShape shape, glm::vec3 position, bool onBody = false, int layer = 0, bool trigger = false) {
        return ::Add(world, shape, position, onBody, layer, trigger);
    }
};

}  // namespace

TEST(PhysicsQueriesByShape, RayHitsSurfacesAndIgnoresTheColliderItStartsIn) {
    struct Case { ShapeType type; bool onBody; float surface; };
    // Surface along +X measured from the shape's centre.
    const Case cases[] = {
        {ShapeType::Box, false, 0.5f},     {ShapeType::Sphere, false, 0.5f}, {ShapeType::Capsule, false, 1.0f},
        {ShapeType::Mesh, false, 0.5f},    {ShapeType::Mesh, true, 0.5f},    {ShapeType::Box, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.type) << " on body " << c.onBody);
        PhysicsWorld world;
        const ColliderId shape = ::Add(world, ShapeOf(c.type), {0, 0, 0}, c.onBody);
        const ColliderId backstop = ::Add(world, ColliderShape::Box({1, 4, 4}), {5, 0, 0});

        // The ray starts 5 m before the centre, so a box is met after 5 - 0.5 = 4.5 m and the
        // capsule's tip after 4 m.
        const auto outside = world.Raycast({-5, 0, 0}, {1, 0, 0}, 20, AllPhysicsLayers, false);
        ASSERT_TRUE(outside.has_value());
        EXPECT_EQ(outside->collider, shape);
        // Hulls (meshes on bodies) are rounded out by up to 1 cm.
        const float tolerance = c.type == ShapeType::Mesh && c.onBody ? 0.012f : 2e-3f;
        EXPECT_NEAR(outside->distance, 5.0f - c.surface, tolerance);
        EXPECT_NEAR(outside->normal.x, -1.0f, 1e-3f);
        EXPECT_NEAR(outside->point.x, -c.surface, tolerance);

        // The ray starts within the shape, which must not be reported on the way out either. The
        // next thing is the backstop, whose near face is at 5 - 0.5 = 4.5.
        const auto inside = world.Raycast({0, 0.1f, 0.1f}, {1, 0, 0}, 20, AllPhysicsLayers, false);
        ASSERT_TRUE(inside.has_value());
        EXPECT_EQ(inside->collider, backstop);
        EXPECT_NEAR(inside->distance, 4.5f, 2e-3f);
    }
}

// The colliders are added out of order, so the expected list can only come from sorting by
// distance. From z = -1 the hits lie at 1.5, 3.5, 6 and 9.5 m. The mesh must appear once even
// though the ray crosses both its front and its back.
TEST_F(PhysicsQueries, RaycastAllListsEachColliderOnceNearestFirst) {
    const ColliderId far = Add(ColliderShape::Box({1, 1, 1}), {0, 0, 9});
    const ColliderId mesh = Add(ShapeOf(ShapeType::Mesh), {0, 0, 3});
    const ColliderId near = Add(ColliderShape::Sphere(0.5f), {0, 0, 1}, true);
    const ColliderId zone = Add(ColliderShape::Box({2, 2, 2}), {0, 0, 6}, false, 0, true);
    Add(ColliderShape::Box({1, 1, 1}), {0, 0, 12}, false, 5);  // masked out
    std::vector<RaycastHit> hits;
    hits.reserve(8);
    world.RaycastAll({0, 0, -1}, {0, 0, 1}, 20, ~(1u << 5), true, hits);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, near);
    EXPECT_EQ(hits[1].collider, mesh);
    EXPECT_EQ(hits[2].collider, zone);
    EXPECT_EQ(hits[3].collider, far);
    EXPECT_NEAR(hits[1].distance, 3.5f, 1e-3f);
    // The same vector is passed again and must end up with three hits, not seven, so the call
    // replaces earlier results. The zone drops out because triggers are excluded.
    world.RaycastAll({0, 0, -1}, {0, 0, 1}, 20, ~(1u << 5), false, hits);
    EXPECT_EQ(hits.size(), 3u);
    // The start lies between the mesh, which ends at z = 3.5, and the zone, which begins at 5, so
    // the zone is met from outside.
    const auto closest = world.Raycast({0, 0, 4.5f}, {0, 0, 1}, 20, AllPhysicsLayers, true);
    ASSERT_TRUE(closest.has_value());
    EXPECT_EQ(closest->collider, zone);
}

// The sphere stops when its surface touches, one radius before its centre would arrive. Going down
// that is 5 - 0.5 = 4.5 m, and sideways to the crate's face at x = 2.5 it is 2.5 - 0.25 = 2.25 m.
TEST_F(PhysicsQueries, SphereCastDistanceIsHowFarTheCentreTravelled) {
    const ColliderId ground = Add(ColliderShape::Box({20, 1, 20}), {0, -0.5f, 0});
    const ColliderId crate = Add(ColliderShape::Box({1, 1, 1}), {3, 0.5f, 0});
    const auto down = world.SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, 10, AllPhysicsLayers, false);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->collider, ground);
    EXPECT_NEAR(down->distance, 4.5f, 5e-3f);
    EXPECT_NEAR(down->normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(down->point.y, 0.0f, 5e-3f);

    const auto side = world.SphereCast({0, 0.5f, 0}, 0.25f, {1, 0, 0}, 10, AllPhysicsLayers, false);
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->collider, crate);
    EXPECT_NEAR(side->distance, 2.25f, 5e-3f);
    EXPECT_FALSE(world.SphereCast({0, 5, 0}, 0.5f, {0, 1, 0}, 10, AllPhysicsLayers, false).has_value());

    // Starting inside the crate, the sphere ignores it and finds what lies beyond.
    const ColliderId wall = Add(ColliderShape::Box({1, 4, 4}), {8, 0.5f, 0});
    const auto fromInside = world.SphereCast({3, 0.6f, 0}, 0.25f, {1, 0, 0}, 10, AllPhysicsLayers, false);
    ASSERT_TRUE(fromInside.has_value());
    EXPECT_EQ(fromInside->collider, wall);
    // The wall's near face is at x = 7.5, so the centre travels 7.5 - 3 - 0.25 = 4.25 m.
    EXPECT_NEAR(fromInside->distance, 4.25f, 5e-3f);
}

TEST(PhysicsQueriesByShape, SphereCastMeetsBoxFacesEdgesAndCorners) {
    // A 0.5 m sphere cast along +X from x = -5 at a box whose near face is at x = -1.
    struct Case { const char* name; glm::vec3 origin; glm::vec3 size; float yaw; float distance; glm::vec3 normal; };
    // The path passes the corner 0.3 m off in both y and z. At contact the centre is sqrt(0.25 -
    // 0.18) = 0.265 m before the corner in x, so it has travelled about 3.735 m of the 4 m.
    const float corner = 4.0f - std::sqrt(0.25f - 2 * 0.09f);
    // In the edge case the centre is 0.3 m above the edge and sqrt(0.25 - 0.09) = 0.4 m before it,
    // giving 3.6 m and the normal (-0.4, 0.3) / 0.5. The turned box shows its 4 m side along X, so
    // its face is at x = -2. The miss passes 0.6 m above the edge line, and its negative distance
    // marks that no hit is expected.
    const Case cases[] = {
        {"face", {-5, 0.5f, 0}, {2, 2, 2}, 0, 3.5f, {-1, 0, 0}},
        {"edge", {-5, 1.3f, 0}, {2, 2, 2}, 0, 3.6f, {-0.8f, 0.6f, 0}},
        {"corner", {-5, 1.3f, 1.3f}, {2, 2, 2}, 0, corner, {}},  // checked by its contact point
        {"turned", {-5, 0, 0}, {2, 2, 4}, 90, 2.5f, {-1, 0, 0}},
        {"miss", {-5, 1.6f, 0}, {2, 2, 2}, 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        ColliderDesc desc;
        desc.shape = ColliderShape::Box(c.size);
        desc.pose.rotation = glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0));
        const ColliderId box = world.CreateCollider(desc);
        const auto hit = world.SphereCast(c.origin, 0.5f, {1, 0, 0}, 10, AllPhysicsLayers, false);
        if (c.distance < 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, box);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        const glm::vec3 centre = c.origin + glm::vec3(hit->distance, 0, 0);
        EXPECT_NEAR(glm::length(centre - hit->point), 0.5f, 1e-3f);  // the contact lies on the sphere
        if (std::string(c.name) != "corner") {
            EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-3f);
            EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-3f);
        } else {
            EXPECT_NEAR(glm::length(hit->point - glm::vec3(-1, 1, 1)), 0.0f, 1e-3f);  // touches the corner
        }
    }
}

// The gaps lie on both sides of the radii used, so each call must measure to the surface and not
// to the centre. Results are expected in creation order, and the vector is reused, so a call has
// to drop what the previous one found.
TEST_F(PhysicsQueries, OverlapSphereFindsWhatTouchesIt) {
    const ColliderId box = Add(ColliderShape::Box({1, 1, 1}), {1.4f, 0, 0});              // gap 0.9
    const ColliderId sphere = Add(ColliderShape::Sphere(0.5f), {0, 0, 0.9f}, true);       // gap 0.4
    const ColliderId capsule = Add(ColliderShape::Capsule(0.25f, 3.0f), {0, 0, -1.2f});   // gap 0.95
    const ColliderId mesh = Add(ShapeOf(ShapeType::Mesh), {-1.3f, 0, 0});                  // gap 0.8
    const ColliderId zone = Add(ColliderShape::Box({8, 8, 8}), {0, 0, 0}, false, 0, true); // contains it
    const ColliderId far = Add(ColliderShape::Sphere(0.5f), {0, 3, 0});                    // gap 1.5
    const ColliderId masked = Add(ColliderShape::Box({1, 1, 1}), {0, -1, 0}, false, 7);
    (void)far;
    std::vector<ColliderId> found;
    world.OverlapSphere({0, 0, 0}, 1.0f, ~(1u << 7), true, found);
    EXPECT_EQ(found, (std::vector<ColliderId>{box, sphere, capsule, mesh, zone}));
    world.OverlapSphere({0, 0, 0}, 1.0f, AllPhysicsLayers, false, found);
    EXPECT_EQ(found, (std::vector<ColliderId>{box, sphere, capsule, mesh, masked}));
    // With a radius of 0.85 the sphere at 0.4 and the mesh at 0.8 remain, while the box at 0.9 and
    // the capsule at 0.95 fall out. The mask keeps layer 0 alone.
    world.OverlapSphere({0, 0, 0}, 0.85f, 1u << 0, false, found);
    EXPECT_EQ(found, (std::vector<ColliderId>{sphere, mesh}));
}

// A hull (a mesh on a body) against a sphere: well inside and far away are told apart without
// measuring, near the sphere's surface by measuring; the answers must not differ by the way.
TEST_F(PhysicsQueries, ASphereMeetsAHullWellInsideOrAtItsSurfaceButNotJustBeyondOrFarAway) {
    struct Case {
        float x;  // the hull's centre; its near face is 0.5 closer
        bool meets;
    };
    // With a radius of 1, a hull at 1.45 has its face at 0.95 and one at 1.55 has it at 1.05. The
    // 5 cm margins are wider than the rounding of hulls, which is up to 1 cm.
    const Case cases[] = {{0.0f, true}, {0.3f, true}, {1.45f, true}, {1.55f, false}, {3.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        PhysicsWorld w;
        const ColliderId hull = ::Add(w, ShapeOf(ShapeType::Mesh), {c.x, 0, 0}, true);
        std::vector<ColliderId> found;
        w.OverlapSphere({0, 0, 0}, 1.0f, AllPhysicsLayers, false, found);
        EXPECT_EQ(!found.empty(), c.meets);
        // The zone has the same centre and radius as the query, so the step must agree with it. It
        // is added after the query, which keeps it out of the found list, and it can be static
        // because the hull is on a body.
        const ColliderId zone = ::Add(w, ColliderShape::Sphere(1.0f), {0, 0, 0}, false, 0, true);
        w.Step(0.02f);
        bool entered = false;
        for (const ContactEvent& e : w.Events())
            entered |= (e.colliderA == zone || e.colliderB == zone) && (e.colliderA == hull || e.colliderB == hull);
        EXPECT_EQ(entered, c.meets);
    }
}

TEST_F(PhysicsQueries, BrokenQueriesAndMeshesLogAndFallBack) {
    // Created before the calls, so that their warnings are counted. A zero direction and a
    // negative radius each give one warning and an empty result.
    LogCapture log;
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10, AllPhysicsLayers, true).has_value());
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, -1.0f, {0, 1, 0}, 10, AllPhysicsLayers, true).has_value());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);

    // Seven indices make two triangles and one left over. The second triangle names vertex 99 of a
    // mesh with 8 vertices, so one triangle is left, which is enough for the collider to be in the
    // world.
    const std::vector<uint32_t> broken = {0, 1, 2, 0, 2, 99, 4};  // one good triangle, one bad, a stray index
    const ColliderId mesh = Add(ColliderShape::Mesh(CubeVertices, broken), {0, 0, 0});
    EXPECT_EQ(log.Count(LogLevel::Warning, "multiple of three"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "past its vertices"), 1);
    EXPECT_TRUE(world.IsColliderInWorld(mesh));
    // A mesh without triangles still yields an id, but its collider stays out of the world. The
    // closing step checks that the world can go on with both broken meshes present.
    const ColliderId empty = Add(ColliderShape::Mesh({}, {}), {0, 0, 0});
    EXPECT_FALSE(world.IsColliderInWorld(empty));
    EXPECT_EQ(log.Count(LogLevel::Warning, "no triangles"), 1);
    world.Step(0.02f);
}
