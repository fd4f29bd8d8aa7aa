/*
 * Tests the navmesh itself through the static NavMesh queries: sampling a point, finding a path,
 * casting a ray and baking. Scenes are written as JSON text, and loading one with a usable
 * NavMeshSurface bakes its colliders into the mesh that the queries then read. The later tests
 * vary markers, layers, shapes and settings and use short-range samples to see what became
 * walkable. Geometry added afterwards does not count until a surface bakes again.
 */
#include "engine/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/layers.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "tests/engine/nav/nav_test_level.h"

namespace {

using engine::NavMesh;
using engine::NavMeshPath;
using engine::NavPathStatus;
using engine::vec3;
using testsupport::NavTest;

// The wall covers x from -0.5 to 0.5 and z from -2 to 8. Height is ignored, and margin widens the
// rectangle on every side to ask for clearance.
bool InsideWallFootprint(vec3 p, float margin) {
    return p.x > -0.5f - margin && p.x < 0.5f + margin && p.z > -2.0f - margin && p.z < 8.0f + margin;
}

TEST_F(NavTest, SamplingFindsWalkableSurfacesAndKeepsClearOfWallsAndVoid) {
    LoadLevel();
    ASSERT_TRUE(NavMesh::IsBuilt());
    EXPECT_GT(NavMesh::PolygonCount(), 0);
    struct Case {
        const char* what;
        vec3 point;
        float radius;
        std::optional<float> height;  // none: nothing found
    };
    // The radius decides several of these. At x = 0.8 a reach of 0.2 gets only to 1.0, while the
    // mesh starts about 1.1 from the middle of the wall, so nothing is found. The tower top is
    // found although no path leads there, as sampling does not ask about reachability.
    const Case cases[] = {
        {"open floor", {5, 0.3f, -3}, 1.0f, 0.0f},
        {"inside the wall", {0, 0, 3}, 0.3f, std::nullopt},
        {"hugging the wall, closer than the agent radius", {0.8f, 0, 3}, 0.2f, std::nullopt},
        {"platform top", {-7, 1.2f, -7}, 0.5f, 1.0f},
        {"middle of the ramp", {-3.5f, 0.6f, -7}, 0.5f, 0.5f},
        {"tower top, an island", {8, 3.2f, -8}, 0.5f, 3.0f},
        {"high above the floor", {5, 10, 5}, 1.0f, std::nullopt},
        {"outside the level", {30, 0, 0}, 2.0f, std::nullopt},
        {"negative radius", {5, 0, -3}, -1.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = NavMesh::SamplePosition(c.point, c.radius);
        // Fatal on purpose: past this line a found point guarantees that the case has a height, so
        // reading it below is valid.
        ASSERT_EQ(found.has_value(), c.height.has_value());
        if (!found) continue;
        // Building a std::string makes this compare the text rather than two pointers. The ramp
        // gets more slack because a sloping surface is matched less exactly than a flat one.
        EXPECT_NEAR(found->y, *c.height, c.what == std::string("middle of the ramp") ? 0.15f : testsupport::kSurfaceTolerance);
        // The radius bounds the full 3D distance, so a point straight below but too far down does
        // not count.
        EXPECT_LE(glm::distance(*found, c.point), c.radius + 1e-4f);
    }
}

TEST_F(NavTest, PathsGoAroundTheWallAndUpTheRamp) {
    LoadLevel();
    NavMeshPath path;

    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 3}, {5, 0, 3}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // A start, an end and at least one bend between them, since a straight path would have just
    // two corners.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(glm::distance(path.corners.front(), vec3(-5, 0, 3)), 0.2f);
    EXPECT_LT(glm::distance(path.corners.back(), vec3(5, 0, 3)), 0.2f);
    EXPECT_GT(path.Length(), 14.0f);  // the straight line is 10 m; around the end is farther
    // Walks each segment in steps of a twentieth, because corners that are clear of the wall could
    // still be joined by a line that cuts through it. i + 1 < size also avoids the unsigned wrap
    // that size - 1 would give on an empty list.
    for (size_t i = 0; i + 1 < path.corners.size(); ++i)
        for (float t = 0; t <= 1.0f; t += 0.05f) {
            const vec3 p = glm::mix(path.corners[i], path.corners[i + 1], t);
            ASSERT_FALSE(InsideWallFootprint(p, 0.3f)) << "segment " << i << " at t " << t;
        }

    ASSERT_TRUE(NavMesh::CalculatePath({2, 0, -7}, {-7, 1, -7}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().y, 1.0f, 0.15f);
    // The two ends are 9 m apart in x and 1 m in height, so even the direct line measures
    // sqrt(82), about 9.06.
    EXPECT_GT(path.Length(), 9.0f);
}

TEST_F(NavTest, UnreachableOrOffMeshEndsGivePartialOrNoPath) {
    LoadLevel();
    NavMeshPath path;
    // A partial path still returns true, so callers that need to reach the goal must look at the
    // status as well.
    ASSERT_TRUE(NavMesh::CalculatePath({3, 0, -3}, {8, 3, -8}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // Ends on the floor at the foot of the tower, the closest reachable place.
    EXPECT_NEAR(path.corners.back().y, 0.0f, 0.15f);
    EXPECT_LT(glm::distance(vec3(path.corners.back().x, 0, path.corners.back().z), vec3(8, 0, -8)), 3.5f);

    // path still holds the previous result here. A failed call has to overwrite it with Invalid
    // and no corners, so that old corners are not followed by mistake.
    EXPECT_FALSE(NavMesh::CalculatePath({3, 0, -3}, {40, 0, 40}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(NavMesh::CalculatePath({3, 20, -3}, {5, 0, 5}, path));
}

TEST_F(NavTest, RaycastStopsAtTheWallAndPassesOverOpenFloor) {
    LoadLevel();
    engine::NavMeshHit hit;
    // True means the ray was blocked. The normal points back along -x towards the start, and the
    // distance is measured from the start, here about 5 - 1.1 = 3.9.
    ASSERT_TRUE(NavMesh::Raycast({-5, 0, 3}, {5, 0, 3}, &hit));
    // The walkable edge lies an agent radius (and a cell) before the wall face at x = -0.5.
    EXPECT_NEAR(hit.position.x, -1.1f, 0.25f);
    EXPECT_NEAR(hit.position.z, 3.0f, 0.05f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 0.05f);
    EXPECT_NEAR(hit.distance, glm::distance(vec3(-5, 0, 3), hit.position), 0.05f);

    // Both ends lie at x = 3 or beyond, away from the wall. An unblocked ray returns false but
    // still fills in hit, with the end point as its position.
    EXPECT_FALSE(NavMesh::Raycast({3, 0, -4}, {9, 0, 4}, &hit));
    EXPECT_LT(testsupport::Flat(hit.position, vec3(9, 0, 4)), 0.01f);
    EXPECT_NEAR(hit.position.y, 0.0f, testsupport::kSurfaceTolerance);

    EXPECT_TRUE(NavMesh::Raycast({3, 30, -4}, {9, 0, 4}, &hit));  // the start is not on the mesh
}

TEST_F(NavTest, LevelWithNothingWalkableAnswersNothingAndAgentsStayIdle) {
    struct Case {
        const char* what;
        const char* objects;
    };
    // Each scene fails for a different reason: no marker, a marker that says ignore, a slope of 60
    // degrees, or no surface to do the baking.
    const Case cases[] = {
        {"floor not marked", R"({ "name": "Level", "components": [ { "type": "NavMeshSurface" } ], "children": [
            { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [24, 1, 24] } ] } ] })"},
        {"marked but ignored", R"({ "name": "Level", "components": [ { "type": "NavMeshSurface" },
            { "type": "NavWalkable", "area": "Ignore" } ], "children": [
            { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [24, 1, 24] } ] } ] })"},
        {"only too steep", R"({ "name": "Level", "components": [ { "type": "NavMeshSurface" }, { "type": "NavWalkable" } ],
            "children": [ { "name": "Slope", "rotation": [0, 0, 60],
              "components": [ { "type": "BoxCollider", "size": [24, 1, 24] } ] } ] })"},
        {"no surface at all", R"({ "name": "Floor", "position": [0, -0.5, 0],
            "components": [ { "type": "NavWalkable" }, { "type": "BoxCollider", "size": [24, 1, 24] } ] })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadSceneText(std::string(R"({ "objects": [ )") + c.objects + " ] }");
        // Drops whatever loading logged, so the counts at the end cover only the queries, the
        // extra bake and the agent of this case.
        log.Clear();
        EXPECT_FALSE(NavMesh::IsBuilt());
        EXPECT_EQ(NavMesh::PolygonCount(), 0);
        EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 5.0f).has_value());
        NavMeshPath path;
        EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {3, 0, 3}, path));
        // Without a mesh a ray counts as blocked, the cautious answer for code asking whether the
        // way is free. The hit argument can be left out.
        EXPECT_TRUE(NavMesh::Raycast({0, 0, 0}, {3, 0, 3}));
        // Baking again with nothing to bake must be harmless; the error count below confirms that
        // it logs none.
        NavMesh::Bake();

        auto& agent = SpawnAgent({1, 0, 1});
        Step(0.5f);
        EXPECT_FALSE(agent.IsOnNavMesh());
        EXPECT_FALSE(agent.SetDestination({3, 0, 3}));
        Step(0.5f);
        EXPECT_EQ(agent.transform.Position(), vec3(1, 0, 1));
        EXPECT_FALSE(agent.HasPath());
        EXPECT_EQ(agent.Velocity(), vec3(0));
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "stays idle"), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    }
}

TEST_F(NavTest, MarkersAndShapesDecideWhatBlocksAndWhatIsWalkedOn) {
    // Each case puts one object at (5, 0, 5) on the floor and asks whether the floor beside its
    // base, and its top, are walkable.
    struct Case {
        const char* what;
        const char* object;
        bool baseWalkable;
        bool topWalkable;  // top at y = 1.5 (where there is one)
    };
    // The boxes are 1.5 high and centred at y = 0.75, so they stand on the floor with their top at
    // 1.5. Colliders that do not count towards the mesh leave the floor open and give no top. The
    // last box gets its size from the object's scale and must behave like the first.
    const Case cases[] = {
        {"walkable box", R"({ "name": "X", "position": [5, 0.75, 5], "components": [ { "type": "BoxCollider", "size": [3, 1.5, 3] } ] })", false, true},
        {"not-walkable box", R"({ "name": "X", "position": [5, 0.75, 5], "components": [ { "type": "NavWalkable", "area": "NotWalkable" },
            { "type": "BoxCollider", "size": [3, 1.5, 3] } ] })", false, false},
        {"ignored box", R"({ "name": "X", "position": [5, 0.75, 5], "components": [ { "type": "NavWalkable", "area": "Ignore" },
            { "type": "BoxCollider", "size": [3, 1.5, 3] } ] })", true, false},
        {"marker for itself only, child ignored", R"({ "name": "X", "components": [ { "type": "NavWalkable", "area": "Ignore", "includeChildren": false } ],
            "children": [ { "name": "Y", "position": [5, 0.75, 5], "components": [ { "type": "BoxCollider", "size": [3, 1.5, 3] } ] } ] })", false, true},
        {"trigger", R"({ "name": "X", "position": [5, 0.75, 5], "components": [ { "type": "BoxCollider", "size": [3, 1.5, 3], "isTrigger": true } ] })", true, false},
        {"disabled collider", R"({ "name": "X", "position": [5, 0.75, 5], "components": [ { "type": "BoxCollider", "size": [3, 1.5, 3], "enabled": false } ] })", true, false},
        {"inactive object", R"({ "name": "X", "active": false, "position": [5, 0.75, 5], "components": [ { "type": "BoxCollider", "size": [3, 1.5, 3] } ] })", true, false},
        {"moved by a kinematic body", R"({ "name": "X", "position": [5, 0.75, 5], "components": [ { "type": "RigidBody", "isKinematic": true },
            { "type": "BoxCollider", "size": [3, 1.5, 3] } ] })", true, false},
        {"sphere", R"({ "name": "X", "position": [5, 1.0, 5], "components": [ { "type": "SphereCollider", "radius": 1.2 } ] })", false, false},
        {"upright capsule", R"({ "name": "X", "position": [5, 1.5, 5], "components": [ { "type": "CapsuleCollider", "radius": 1.2, "height": 3 } ] })", false, false},
        {"lying capsule", R"({ "name": "X", "position": [5, 0.6, 5], "components": [ { "type": "CapsuleCollider", "radius": 0.6, "height": 4, "direction": 2 } ] })", false, false},
        {"mesh", R"({ "name": "X", "position": [5, 0.75, 5], "components": [ { "type": "MeshCollider", "mesh": "box", "size": [3, 1.5, 3] } ] })", false, true},
        {"scaled box", R"({ "name": "X", "position": [5, 0.75, 5], "scale": [3, 1.5, 3], "components": [ { "type": "BoxCollider" } ] })", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The leading comma lets the object follow others in the level's JSON text.
        LoadLevel(std::string(", ") + c.object);
        // The two samples cannot be confused: this one reaches up to y = 0.3, and the one for the
        // top reaches down to 1.2, so neither can find the other's surface.
        EXPECT_EQ(NavMesh::SamplePosition({5, 0, 5}, 0.3f).has_value(), c.baseWalkable);
        const auto top = NavMesh::SamplePosition({5, 1.6f, 5}, 0.4f);
        EXPECT_EQ(top.has_value(), c.topWalkable);
        if (top) {
            EXPECT_NEAR(top->y, 1.5f, 0.15f);
        }
        // Without this, a bake that produced nothing at all would pass the cases that expect
        // neither base nor top.
        EXPECT_TRUE(NavMesh::SamplePosition({5, 0, -3}, 0.3f).has_value());  // the floor elsewhere
    }
}

TEST_F(NavTest, SurfaceLayerMaskBakesUnmarkedColliders) {
    // The name has to exist before the scenes load, as their text refers to the layer by it. No
    // object here has a NavWalkable marker, so the mask alone decides.
    engine::Layers::SetName(9, "Ground");
    for (const bool onMask : {true, false}) {
        SCOPED_TRACE(onMask ? "floor on the mask" : "floor on another layer");
        LoadSceneText(std::string(R"({ "objects": [ { "name": "Surface", "components": [ { "type": "NavMeshSurface",
            "layerMask": ["Ground"] } ] },
            { "name": "Floor", "layer": )") + (onMask ? "\"Ground\"" : "\"Default\"") +
                      R"(, "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [10, 1, 10] } ] } ] })");
        EXPECT_EQ(NavMesh::SamplePosition({1, 0, 1}, 0.5f).has_value(), onMask);
    }
}

TEST_F(NavTest, BakeAgainPicksUpNewGeometryAndUnloadClearsTheMesh) {
    LoadLevel();
    ASSERT_TRUE(NavMesh::SamplePosition({5, 0, 5}, 0.3f).has_value());
    // The crate covers x and z from 4 to 6, and marking it NotWalkable keeps its top off the mesh
    // too. The sample at its centre reaches only 0.3, so it cannot find the open floor around it.
    auto roots = SpawnText(R"({ "objects": [ { "name": "Crate", "position": [5, 0.5, 5], "components": [
        { "type": "NavWalkable", "area": "NotWalkable" }, { "type": "BoxCollider", "size": [2, 1, 2] } ] } ] })");
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0, 5}, 0.3f).has_value());  // not until baked again
    auto* surface = World().FindFirstOfType<engine::NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    surface->Bake();
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, 0.3f).has_value());
    EXPECT_GT(surface->LastBakeStats().polygons, 0);

    // The new scene has no surface, so the old mesh has to go with the old scene; a leftover would
    // still answer for ground that no longer exists.
    LoadSceneText(R"({ "objects": [ { "name": "Empty" } ] })", "empty.json");
    EXPECT_FALSE(NavMesh::IsBuilt());
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, -3}, 1.0f).has_value());
}

TEST_F(NavTest, SecondSurfaceWaitsForTheFirst) {
    LoadLevel("", R"(, { "name": "Other", "components": [ { "type": "NavMeshSurface", "collectChildrenOnly": true } ] })");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "already bakes the navmesh"), 1);
    EXPECT_TRUE(NavMesh::IsBuilt());
    // With the first gone the second bakes its own (empty) subtree.
    World().DestroyImmediate(Find("Level"));
    EXPECT_FALSE(NavMesh::IsBuilt());
    EXPECT_EQ(engine::NavSystem::Instance()->ActiveSurface(), Find("Other")->GetComponent<engine::NavMeshSurface>());
}

TEST_F(NavTest, BadSurfaceSettingsLogOneErrorAndBakeNothing) {
    // Apart from the cell size of 0 this is a marked floor under a surface, so the setting alone
    // makes the bake fail.
    LoadSceneText(std::string(R"({ "objects": [ )") + R"({ "name": "Level", "components": [ { "type": "NavMeshSurface", "cellSize": 0 },
        { "type": "NavWalkable" } ], "children": [
        { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [24, 1, 24] } ] } ] } ] })");
    EXPECT_FALSE(NavMesh::IsBuilt());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Navmesh bake"), 1);
}

}  // namespace
