#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Handles are plain ids; 0 is "none". A texture handle of 0 samples as plain white, so untextured
// draws and UI quads need no special case.
struct MeshHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const MeshHandle&) const = default;
};

struct TextureHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureHandle&) const = default;
};

// Left-handed: the camera looks down +Z in view space; depth maps to [-1, 1] as OpenGL expects.
glm::mat4 PerspectiveLH(float fovYDegrees, float aspect, float nearPlane, float farPlane);
glm::mat4 LookAtLH(const glm::vec3& eye, const glm::vec3& target,
                   const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

struct RenderCamera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    float nearPlane = 0.1f;
    float farPlane = 200.0f;

    // rotation turns +Z (forward) into the camera's view direction.
    static RenderCamera Perspective(const glm::vec3& position, const glm::quat& rotation,
                                    float fovYDegrees, float aspect, float nearPlane,
                                    float farPlane);
    // height is the world-space height the view shows.
    static RenderCamera Orthographic(const glm::vec3& position, const glm::quat& rotation,
                                     float height, float aspect, float nearPlane, float farPlane);
    static RenderCamera LookingAt(const glm::vec3& position, const glm::vec3& target,
                                  float fovYDegrees, float aspect, float nearPlane,
                                  float farPlane);
};

// Colours everywhere are display (sRGB-ish) values; the lit shader linearises them itself.
struct DirectionalLight {
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    bool castsShadows = false;  // only the first caster gets the shadow map
};

struct PointLight {
    glm::vec3 position{0.0f};
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
};

struct DrawItem {
    MeshHandle mesh;
    glm::mat4 model{1.0f};
    glm::vec4 baseColor{1.0f};
    glm::vec3 emission{0.0f};
    TextureHandle texture;
    bool castsShadows = true;  // opaque items only
    // Pose and shape unchanged for a while: a backend may keep its shadow from earlier frames.
    bool stationary = false;
    MeshHandle shadowMesh;  // what the shadow map draws instead, when set (a steadier detail level)
};

struct ParticleSprite {
    glm::vec3 position{0.0f};
    float size = 0.1f;  // world units, full width
    glm::vec4 color{1.0f};
};

// One emitter's sprites: a range of RenderFrame::particles. Texture 0 draws a soft round dot.
struct ParticleBatch {
    uint32_t first = 0;
    uint32_t count = 0;
    TextureHandle texture;
    bool additive = false;
};

// Screen-space vertex: position in pixels, origin bottom-left.
struct UiVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

struct UiBatch {
    TextureHandle texture;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// Rectangle in pixels, origin bottom-left.
struct UiRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// UI triangles in draw order. Consecutive additions with the same texture share one batch.
class UiDrawList {
public:
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;

    void Clear() {
        vertices.clear();
        batches.clear();
    }
    // Appends count vertices (a multiple of 3) and returns them to be filled in.
    UiVertex* Append(TextureHandle texture, uint32_t count);
    void AddTriangles(TextureHandle texture, std::span<const UiVertex> triangleVertices);
    // uvRect is (u0, v0, u1, v1) with v0 at the bottom edge of the quad.
    void AddQuad(const UiRect& rect, const glm::vec4& color, TextureHandle texture = {},
                 const glm::vec4& uvRect = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
};

// Everything one frame draws. Callers keep one instance and call Clear() each frame so the lists
// keep their capacity.
struct RenderFrame {
    RenderCamera camera;
    glm::ivec2 viewport{1280, 720};  // drawable pixels
    glm::vec4 clearColor{0.62f, 0.80f, 0.95f, 1.0f};
    glm::vec3 ambientColor{0.55f, 0.60f, 0.68f};
    float fogStart = 0.0f;  // fog is off while fogEnd <= fogStart
    float fogEnd = 0.0f;
    float shadowDistance = 60.0f;  // metres from the camera that receive shadows
    float shadowStrength = 0.75f;  // 1 = casters block the light fully

    std::vector<DirectionalLight> directionalLights;
    std::vector<PointLight> pointLights;  // the first four are used
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;  // sorted back to front by the backend
    std::vector<ParticleSprite> particles;
    std::vector<ParticleBatch> particleBatches;
    UiDrawList ui;

    void Clear() {
        directionalLights.clear();
        pointLights.clear();
        opaque.clear();
        transparent.clear();
        particles.clear();
        particleBatches.clear();
        ui.Clear();
    }
};

}  // namespace engine
