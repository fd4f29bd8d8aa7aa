/*
 * Builds camera matrices for a left-handed world and collects UI triangles into batches. The
 * camera factories share the view and projection helpers and also store the position and clip
 * planes for the renderer. UI geometry goes through Append, which grows the vertex list and
 * decides whether the newest batch can be extended.
 */
#include "engine/render/render_frame.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace engine {

glm::mat4 PerspectiveLH(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // The NO variant keeps depth in -1 to 1 whatever GLM's configured default is. The angle is the
    // vertical field of view.
    return glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
}

glm::mat4 LookAtLH(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up) {
    return glm::lookAtLH(eye, target, up);
}

RenderCamera RenderCamera::Perspective(const glm::vec3& position, const glm::quat& rotation,
                                       float fovYDegrees, float aspect, float nearPlane,
                                       float farPlane) {
    RenderCamera camera;
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    camera.view = LookAtLH(position, position + forward, up);
    camera.projection = PerspectiveLH(fovYDegrees, aspect, nearPlane, farPlane);
    camera.position = position;
    camera.nearPlane = nearPlane;
    camera.farPlane = farPlane;
    return camera;
}

RenderCamera RenderCamera::Orthographic(const glm::vec3& position, const glm::quat& rotation,
                                        float height, float aspect, float nearPlane,
                                        float farPlane) {
    // Reuses Perspective for the view matrix and clip planes; the 60 degrees affect only the
    // projection, which is replaced below.
    RenderCamera camera = Perspective(position, rotation, 60.0f, aspect, nearPlane, farPlane);
    // Half extents around the view axis: height 10 at aspect 2 gives h = 5 and w = 10.
    const float h = 0.5f * height, w = h * aspect;
    camera.projection = glm::orthoLH_NO(-w, w, -h, h, nearPlane, farPlane);
    return camera;
}

RenderCamera RenderCamera::LookingAt(const glm::vec3& position, const glm::vec3& target,
                                     float fovYDegrees, float aspect, float nearPlane,
                                     float farPlane) {
    RenderCamera camera;
    glm::vec3 forward = target - position;
    // Looking straight up or down needs a different up vector.
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The cross product's length is forward's length times the sine of the angle to up, so scaling
    // the limit by that length makes the test independent of distance.
    if (glm::length(glm::cross(forward, up)) < 1e-6f * glm::length(forward)) up = {0, 0, 1};
    camera.view = LookAtLH(position, target, up);
    camera.projection = PerspectiveLH(fovYDegrees, aspect, nearPlane, farPlane);
    camera.position = position;
    camera.nearPlane = nearPlane;
    camera.farPlane = farPlane;
    return camera;
}

UiVertex* UiDrawList::Append(TextureHandle texture, uint32_t count) {
    const uint32_t first = static_cast<uint32_t>(vertices.size());
    // Only the newest batch may grow, which preserves draw order. It must also end exactly where
    // the new vertices start, since a batch is one unbroken range.
    if (!batches.empty() && batches.back().texture == texture &&
        batches.back().firstVertex + batches.back().vertexCount == first) {
        batches.back().vertexCount += count;
    } else {
        batches.push_back({texture, first, count});
    }
    vertices.resize(vertices.size() + count);
    // The pointer holds only until the list next grows, as a resize may move the storage.
    return vertices.data() + first;
}

void UiDrawList::AddTriangles(TextureHandle texture, std::span<const UiVertex> triangleVertices) {
    // Drops an incomplete last triangle: 8 vertices become 6.
    const uint32_t count = static_cast<uint32_t>(triangleVertices.size() / 3 * 3);
    if (count == 0) return;
    UiVertex* out = Append(texture, count);
    for (uint32_t i = 0; i < count; ++i) out[i] = triangleVertices[i];
}

void UiDrawList::AddQuad(const UiRect& rect, const glm::vec4& color, TextureHandle texture,
                         const glm::vec4& uvRect) {
    UiVertex* v = Append(texture, 6);
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    const UiVertex bl{{x0, y0}, {uvRect.x, uvRect.y}, color};
    const UiVertex br{{x1, y0}, {uvRect.z, uvRect.y}, color};
    const UiVertex tr{{x1, y1}, {uvRect.z, uvRect.w}, color};
    const UiVertex tl{{x0, y1}, {uvRect.x, uvRect.w}, color};
    // Two triangles share the bottom-left to top-right diagonal, both counter-clockwise for a
    // positive width and height.
    v[0] = bl, v[1] = br, v[2] = tr, v[3] = bl, v[4] = tr, v[5] = tl;
}

}  // namespace engine
