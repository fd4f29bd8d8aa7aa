/*
 * Builds box, sphere, cylinder, capsule, cone and plane meshes in code, and works out bounds and
 * smooth normals from a mesh's own vertices and triangles. The shapes append vertices through
 * PushVertex and triangles through PushFront, which holds the winding flip in one place, and call
 * ComputeBounds last because it reads the finished vertices. The round shapes share
 * AddRevolvedRows for their curved sides, and AddDisc closes the flat ends of the cylinder and
 * cone. Indices count from the start of the mesh, so a helper can append to one that already holds
 * vertices.
 */
#include "engine/assets/mesh_data.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

// The box starts at the first vertex, not at zero, so a mesh lying away from the origin does not
// get the origin pulled into its bounds. The result is stored, so call this again after moving
// vertices.
void MeshData::ComputeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    boundsMin = boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

// Overwrites the normals already there. Vertices are smoothed only across triangles that share
// their index; two vertices at the same position stay separate and keep a hard edge.
void MeshData::ComputeNormals() {
    for (Vertex& v : vertices) v.normal = glm::vec3(0.0f);
    // Writing the test as i + 2 < size drops an incomplete last triple and avoids the unsigned
    // wrap that size - 2 would have on an empty list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose: the cross product is twice the triangle's area long, so
        // adding it up weights large faces more.
        glm::vec3 n = FaceNormal(vertices[a].position, vertices[b].position, vertices[c].position);
        vertices[a].normal += n;
        vertices[b].normal += n;
        vertices[c].normal += n;
    }
    for (Vertex& v : vertices) {
        float len = glm::length(v.normal);
        // Faces too large to measure (a damaged model) get the same upward normal as none.
        v.normal = len > 1e-12f && std::isfinite(len) ? v.normal / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

namespace {

constexpr float kPi = glm::pi<float>();

// Takes a triangle whose right-hand-rule normal cross(b - a, c - a) points outward and stores it
// as (a, c, b): in our left-handed frame that order is the one seen counter-clockwise from
// outside.
void PushFront(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(c);
    mesh.indices.push_back(b);
}

uint32_t PushVertex(MeshData& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
    mesh.vertices.push_back({position, normal, uv, glm::vec4(1.0f)});
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// Rows of rings from top to bottom, each with segments + 1 vertices (the seam is doubled so the
// texture wraps). Rows whose radius is zero are poles; their degenerate triangles are left out.
struct Ring {
    float y;
    float radius;
    float normalY;       // y of the unit normal
    float normalRadial;  // horizontal length of the unit normal
    float v;
};

void AddRevolvedRows(MeshData& mesh, const std::vector<Ring>& rings, int segments) {
    // Taken before anything is pushed, so the indices below are offset past vertices the mesh
    // already had.
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (const Ring& ring : rings) {
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = 2.0f * kPi * u;
            // Poles take the normal of the middle of their segment so the cap shades smoothly.
            if (ring.radius == 0.0f) phi = 2.0f * kPi * (static_cast<float>(s) + 0.5f) /
                                          static_cast<float>(segments);
            float c = std::cos(phi), sn = std::sin(phi);
            PushVertex(mesh, {ring.radius * c, ring.y, ring.radius * sn},
                       {ring.normalRadial * c, ring.normalY, ring.normalRadial * sn},
                       {1.0f - u, ring.v});
        }
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        // Two equal rows enclose no area. A cylinder of height 0 gives rows at 0 and -0, which
        // compare equal, so its side gets no triangles.
        if (rings[r].y == rings[r + 1].y && rings[r].radius == rings[r + 1].radius) continue;
        for (int s = 0; s < segments; ++s) {
            // a and d lie on the upper row, b and c below them. With 24 segments the stride is 25,
            // so for first = 0, r = 1, s = 2 the corners are a = 27, b = 52, c = 53, d = 28.
            uint32_t a = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            uint32_t b = a + stride, c = b + 1, d = a + 1;
            // The first triangle has its edge a-d on the upper row and the second its edge c-b on
            // the lower row; where that row is a pole the edge has no length and the triangle is
            // dropped.
            if (rings[r].radius > 0.0f) PushFront(mesh, a, d, c);
            if (rings[r + 1].radius > 0.0f) PushFront(mesh, a, c, b);
        }
    }
}

// Adds a fan around its own centre and rim vertices. They are not shared with the side of the
// shape, whose normals differ, so the rim stays a sharp edge. The order of k and k + 1 is swapped
// between the two cases to turn the face up or down.
void AddDisc(MeshData& mesh, float y, float radius, int segments, bool up) {
    const glm::vec3 normal(0.0f, up ? 1.0f : -1.0f, 0.0f);
    uint32_t centre = PushVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        float c = std::cos(phi), sn = std::sin(phi);
        PushVertex(mesh, {radius * c, y, radius * sn}, normal,
                   {0.5f + 0.5f * c, 0.5f + 0.5f * (up ? sn : -sn)});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t k = centre + 1 + static_cast<uint32_t>(s);
        if (up) PushFront(mesh, centre, k + 1, k);
        else PushFront(mesh, centre, k, k + 1);
    }
}

}  // namespace

MeshData MakeBox(glm::vec3 size) {
    MeshData mesh;
    // A negative size would mirror the corners while the face normals stayed put, turning the box
    // inside out, hence the absolute value.
    const glm::vec3 h = glm::abs(size) * 0.5f;
    struct Face { glm::vec3 n, u, v; };
    // cross(u, v) == n for every face.
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    // Six faces with four corners each: corners are not shared between faces because each face
    // needs its own normal. Two triangles per face make 36 indices.
    mesh.vertices.reserve(24);
    mesh.indices.reserve(36);
    for (const Face& f : faces) {
        uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // For the +X face and corner (-1, -1) the sum is (1, 0, 0) + (0, 0, 1) + (0, -1, 0) =
            // (1, -1, 1), then scaled by the half size. Seen from outside f.u points left, so
            // texture u runs against it and this corner gets uv (1, 0).
            glm::vec3 p = (f.n + f.u * c[0] + f.v * c[1]) * h;
            PushVertex(mesh, p, f.n, {0.5f - 0.5f * c[0], 0.5f + 0.5f * c[1]});
        }
        PushFront(mesh, base, base + 1, base + 2);
        PushFront(mesh, base, base + 2, base + 3);
    }
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeSphere(float radius, int segments, int rings) {
    radius = std::abs(radius);
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Ring> rows;
    for (int r = 0; r <= rings; ++r) {
        float t = kPi * static_cast<float>(r) / static_cast<float>(rings);
        // The sine of the float kPi is not exactly zero, and AddRevolvedRows recognises a pole by
        // a radius of exactly 0, so the end rows are set by index.
        float s = (r == 0 || r == rings) ? 0.0f : std::sin(t);
        float c = std::cos(t);
        rows.push_back({radius * c, radius * s, c, s, 1.0f - static_cast<float>(r) / rings});
    }
    MeshData mesh;
    AddRevolvedRows(mesh, rows, segments);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeCylinder(float radius, float height, int segments) {
    radius = std::abs(radius);
    height = std::abs(height);
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    MeshData mesh;
    // Two rows are enough for a straight side, and their normals are purely horizontal.
    AddRevolvedRows(mesh, {{h, radius, 0.0f, 1.0f, 1.0f}, {-h, radius, 0.0f, 1.0f, 0.0f}},
                    segments);
    AddDisc(mesh, h, radius, segments, true);
    AddDisc(mesh, -h, radius, segments, false);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeCapsule(float radius, float height, int segments) {
    radius = std::abs(radius);
    segments = std::max(segments, 3);
    // Half the length of the straight part. Radius 0.5 and height 2 give 0.5; a height below the
    // diameter gives 0, which leaves a sphere.
    const float half = std::max(std::abs(height) * 0.5f - radius, 0.0f);
    const int capRings = std::max(2, segments / 4);
    const float total = 2.0f * (half + radius);
    std::vector<Ring> rows;
    // t is the angle from +Y and offset the height of the cap's centre. v follows the height over
    // the whole capsule, so the texture is not squeezed into the caps; 0.5 avoids dividing by zero
    // when radius and height are both 0.
    auto addRow = [&](float t, float offset) {
        float s = std::sin(t), c = std::cos(t);
        if (t == 0.0f || t == kPi) s = 0.0f;
        float y = offset + radius * c;
        float v = total > 0.0f ? (y + half + radius) / total : 0.5f;
        rows.push_back({y, radius * s, c, s, v});
    };
    for (int r = 0; r <= capRings; ++r)
        addRow(0.5f * kPi * static_cast<float>(r) / capRings, half);
    // The middle row is added twice, at +half and at -half, and the quads between those two rows
    // form the straight side.
    for (int r = 0; r <= capRings; ++r)
        addRow(0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / capRings, -half);
    MeshData mesh;
    AddRevolvedRows(mesh, rows, segments);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeCone(float radius, float height, int segments) {
    radius = std::abs(radius);
    height = std::abs(height);
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    // The side normal is perpendicular to the slope: radius 3 and height 4 give a slant of 5, so
    // ny = 0.6 and nr = 0.8. A cone of no size falls back to straight up instead of dividing by
    // zero.
    const float slant = std::sqrt(radius * radius + height * height);
    const float ny = slant > 0.0f ? radius / slant : 1.0f;
    const float nr = slant > 0.0f ? height / slant : 0.0f;
    MeshData mesh;
    AddRevolvedRows(mesh, {{h, 0.0f, ny, nr, 1.0f}, {-h, radius, ny, nr, 0.0f}}, segments);
    AddDisc(mesh, -h, radius, segments, false);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakePlane(glm::vec2 size, int subdivisions) {
    // The lower limit keeps the divisions by n valid; the upper one caps the grid at 1025 x 1025
    // vertices and 6,291,456 indices.
    subdivisions = std::clamp(subdivisions, 1, 1024);
    const glm::vec2 s = glm::abs(size);
    const uint32_t n = static_cast<uint32_t>(subdivisions);
    MeshData mesh;
    mesh.vertices.reserve((n + 1) * (n + 1));
    mesh.indices.reserve(n * n * 6);
    for (uint32_t j = 0; j <= n; ++j) {
        for (uint32_t i = 0; i <= n; ++i) {
            glm::vec2 f(static_cast<float>(i) / n, static_cast<float>(j) / n);
            PushVertex(mesh, {(f.x - 0.5f) * s.x, 0.0f, (f.y - 0.5f) * s.y}, {0, 1, 0}, f);
        }
    }
    for (uint32_t j = 0; j < n; ++j) {
        for (uint32_t i = 0; i < n; ++i) {
            // a and b are neighbours along X, d and c the same pair one row further along Z; a row
            // holds n + 1 vertices, not n.
            uint32_t a = j * (n + 1) + i, b = a + 1, d = a + n + 1, c = d + 1;
            PushFront(mesh, a, d, c);
            PushFront(mesh, a, c, b);
        }
    }
    mesh.ComputeBounds();
    return mesh;
}

}  // namespace engine
