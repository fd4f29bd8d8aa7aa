#pragma once
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "tests/support/world_fixture.h"

namespace testsupport {

// A 24 x 24 m floor (top at y = 0) with:
//   a wall 1 x 2 x 10 m standing across x = 0, from z = -2 to z = 8;
//   a platform 4 x 4 m with its top at y = 1, around (-7, 1, -7), reached by a ramp that
//   rises from the floor at x = -2 to the platform's edge at x = -5 (z from -8 to -6);
//   a tower 4 x 4 m with its top at y = 3 around (8, 3, -8), too tall to climb.
// Everything sits under one NavWalkable root beside the surface.
inline std::string NavLevelObjects(const std::string& extra = "") {
    return R"(
      { "name": "Level", "components": [ { "type": "NavMeshSurface" }, { "type": "NavWalkable" } ],
        "children": [
          { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [24, 1, 24] } ] },
          { "name": "Wall", "position": [0, 1, 3], "components": [ { "type": "BoxCollider", "size": [1, 2, 10] } ] },
          { "name": "Platform", "position": [-7, 0.5, -7], "components": [ { "type": "BoxCollider", "size": [4, 1, 4] } ] },
          { "name": "Ramp", "position": [-3.532, 0.405, -7], "rotation": [0, 0, -18.435],
            "components": [ { "type": "BoxCollider", "size": [3.6, 0.2, 2] } ] },
          { "name": "Tower", "position": [8, 1.5, -8], "components": [ { "type": "BoxCollider", "size": [4, 3, 4] } ] }
          )" + extra + R"(
        ] })";
}

// The baked surface lies within half a sampling cell (5 cm) of the real ground.
inline constexpr float kSurfaceTolerance = 0.06f;

// Horizontal distance.
inline float Flat(engine::vec3 a, engine::vec3 b) {
    return glm::distance(engine::vec2(a.x, a.z), engine::vec2(b.x, b.z));
}

class NavTest : public WorldTest {
protected:
    void LoadLevel(const std::string& extraChildren = "", const std::string& extraRoots = "") {
        LoadSceneText(R"({ "objects": [ )" + NavLevelObjects(extraChildren) + extraRoots + " ] }");
    }

    engine::NavMeshAgent& SpawnAgent(engine::vec3 at, const std::string& fields = "",
                                     const std::string& name = "Walker") {
        const std::string json = R"({ "objects": [ { "name": ")" + name + R"(", "position": [)" +
                                 std::to_string(at.x) + "," + std::to_string(at.y) + "," +
                                 std::to_string(at.z) + R"(], "components": [ { "type": "NavMeshAgent")" +
                                 (fields.empty() ? "" : ", " + fields) + " } ] } ] }";
        auto roots = SpawnText(json);
        EXPECT_EQ(roots.size(), 1u);
        return *roots.back()->GetComponent<engine::NavMeshAgent>();
    }

    // The arrival test the creatures use: not pending, within the stopping distance, and either
    // no path or standing still.
    static bool Arrived(const engine::NavMeshAgent& a) {
        return !a.PathPending() && a.RemainingDistance() <= a.stoppingDistance &&
               (!a.HasPath() || a.Velocity() == engine::vec3(0));
    }

    // Frames until the agent has arrived or `seconds` pass; the seconds it took, or -1.
    float WalkUntilArrived(engine::NavMeshAgent& a, float seconds, float dt = 1.0f / 60.0f) {
        for (int i = 0; i * dt < seconds; ++i) {
            Frame(dt);
            if (Arrived(a)) return static_cast<float>(i + 1) * dt;
        }
        return -1;
    }
};

}  // namespace testsupport
