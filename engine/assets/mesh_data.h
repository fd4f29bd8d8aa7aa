#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

// Triangle lists. Front faces wind counter-clockwise as seen from outside on screen; in our
// left-handed world that makes cross(c - a, b - a) the outward face normal of triangle (a, b, c).
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    void ComputeBounds();
    // Smooth normals from the triangles (area weighted), for data that came without any.
    void ComputeNormals();
};

// Outward normal of a front-facing triangle.
inline glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    return glm::cross(c - a, b - a);
}

// Procedural shapes: centred on the origin, +Y up, outward normals, white vertex colour.
MeshData MakeBox(glm::vec3 size);
MeshData MakeSphere(float radius, int segments = 24, int rings = 16);
MeshData MakeCylinder(float radius, float height, int segments = 24);
// height is the full height including both caps; it is never less than the diameter.
MeshData MakeCapsule(float radius, float height, int segments = 24);
MeshData MakeCone(float radius, float height, int segments = 24);
// Lies in the XZ plane facing +Y; size.x along X, size.y along Z.
MeshData MakePlane(glm::vec2 size, int subdivisions = 1);

}  // namespace engine
