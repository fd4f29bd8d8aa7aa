/*
 * Checks the engine's procedural meshes by geometry and not against stored vertices. One table
 * gives each shape its expected half extents and volume, and one loop tests bounds, normals,
 * winding, edges and volume for all of them. Corners are matched by rounded position, because
 * faces that meet may keep separate vertices there. A second test clears a box's normals and has
 * them computed again.
 */
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include "engine/assets/mesh_data.h"

namespace engine {
namespace {

using Key = std::tuple<long, long, long>;

// Rounds to steps of 1/10000, so corners that differ by float error get the same key: 0.5 and
// 0.50001 both become 5000.
Key Weld(const glm::vec3& p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// The t is a position in the index list, a multiple of 3, and not a triangle number. Halving is
// right as long as FaceNormal keeps the cross product's full length.
float Area(const MeshData& m, size_t t) {
    const glm::vec3& a = m.vertices[m.indices[t]].position;
    const glm::vec3& b = m.vertices[m.indices[t + 1]].position;
    const glm::vec3& c = m.vertices[m.indices[t + 2]].position;
    return 0.5f * glm::length(FaceNormal(a, b, c));
}

TEST(MeshData, ProceduralShapesAreClosedOutwardAndBounded) {
    const float pi = glm::pi<float>();
    struct Case {
        std::string name;
        MeshData mesh;
        glm::vec3 halfExtent;
        bool closed;
        float volume;  // analytic, for closed shapes
    };
    // The coarsest sphere is an octahedron, whose volume at radius 1 is 4/3 without pi. A
    // capsule's height includes its caps: 3 less two radii of 0.5 leaves a cylinder of 2. The
    // squat one is lower than its two caps, so it is expected to be a plain sphere.
    const Case cases[] = {
        {"box", MakeBox({2, 4, 6}), {1, 2, 3}, true, 48.0f},
        {"sphere", MakeSphere(1.5f), {1.5f, 1.5f, 1.5f}, true, 4.0f / 3.0f * pi * 3.375f},
        {"coarsest sphere", MakeSphere(1.0f, 4, 1), {1, 1, 1}, true, 4.0f / 3.0f},
        {"cylinder", MakeCylinder(0.5f, 3.0f, 16), {0.5f, 1.5f, 0.5f}, true, pi * 0.25f * 3.0f},
        {"capsule", MakeCapsule(0.5f, 3.0f, 24), {0.5f, 1.5f, 0.5f}, true,
         pi * 0.25f * 2.0f + 4.0f / 3.0f * pi * 0.125f},
        {"squat capsule", MakeCapsule(1.0f, 0.5f, 32), {1, 1, 1}, true, 4.0f / 3.0f * pi},
        {"cone", MakeCone(1.0f, 2.0f, 32), {1, 1, 1}, true, pi * 2.0f / 3.0f},
        {"plane", MakePlane({4, 2}, 3), {2, 0, 1}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData& m = c.mesh;
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());

        EXPECT_NEAR(m.boundsMax.y, c.halfExtent.y, 1e-4f);
        EXPECT_NEAR(m.boundsMin.y, -c.halfExtent.y, 1e-4f);
        for (int axis : {0, 2}) {
            // Round shapes reach their radius on X and Z within one segment's sag.
            EXPECT_LE(m.boundsMax[axis], c.halfExtent[axis] + 1e-4f);
            EXPECT_GE(m.boundsMax[axis], c.halfExtent[axis] * 0.9f);
            EXPECT_NEAR(m.boundsMin[axis], -m.boundsMax[axis], c.halfExtent[axis] * 0.1f + 1e-4f);
        }

        for (const Vertex& v : m.vertices) {
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            // The closed shapes are convex and surround the origin, so an outward normal has a
            // positive dot product with its position.
            if (c.closed) ASSERT_GT(glm::dot(v.normal, v.position), 0.0f) << "inward normal";
            else ASSERT_EQ(v.normal, glm::vec3(0, 1, 0));
        }

        // Front faces agree with their vertex normals, and every edge of a closed shape is shared
        // by exactly one other triangle running the opposite way.
        std::map<std::pair<Key, Key>, int> edges;
        double volume = 0.0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const Vertex& a = m.vertices[m.indices[t]];
            const Vertex& b = m.vertices[m.indices[t + 1]];
            const Vertex& cc = m.vertices[m.indices[t + 2]];
            ASSERT_GT(Area(m, t), 1e-7f) << "degenerate triangle " << t / 3;
            glm::vec3 n = FaceNormal(a.position, b.position, cc.position);
            ASSERT_GT(glm::dot(n, a.normal + b.normal + cc.normal), 0.0f) << "triangle " << t / 3;
            // Adds the signed volume of the tetrahedron between the origin and the triangle.
            // Crossing c with b, in that order, makes outward faces count as positive, so an
            // inward one would lower the sum.
            volume += glm::dot(a.position, glm::cross(cc.position, b.position)) / 6.0;
            const Key k[3] = {Weld(a.position), Weld(b.position), Weld(cc.position)};
            // Edges are stored with their direction, first to second, second to third and third to
            // first, so that a neighbour's opposite run has a key of its own.
            for (int e = 0; e < 3; ++e) ++edges[{k[e], k[(e + 1) % 3]}];
        }
        // The plane has a real border and no volume, so the checks below do not apply to it.
        if (!c.closed) continue;
        for (const auto& [edge, count] : edges) {
            ASSERT_EQ(count, 1) << "edge used twice the same way";
            ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "open edge";
        }
        // Flat faces cut inside a curved surface, so some loss is normal: a 16-sided cylinder
        // holds about 97.4% of the round one.
        EXPECT_NEAR(volume, c.volume, c.volume * 0.05);
    }
}

TEST(MeshData, ComputedNormalsPointOutward) {
    MeshData box = MakeBox({1, 1, 1});
    // A zero normal gives a dot product of 0, which fails the check below, so only newly computed
    // normals can pass.
    for (Vertex& v : box.vertices) v.normal = glm::vec3(0.0f);
    box.ComputeNormals();
    for (const Vertex& v : box.vertices) EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
}

}  // namespace
}  // namespace engine
