/*
 * Converts between world points and screen pixels through a view-projection matrix, one function
 * for each direction.
 */
#include "engine/ui/screen_camera.h"

namespace engine {

vec3 WorldToScreenPoint(const glm::mat4& viewProjection, vec3 worldPoint, vec2 screenSize) {
    const vec4 clip = viewProjection * vec4(worldPoint, 1.0f);
    // A point in the camera's own plane has no projection; the zero z marks it as not in front.
    if (std::abs(clip.w) < 1e-12f) return {0, 0, 0};
    const vec2 ndc = vec2(clip.x, clip.y) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, clip.w};
}

Ray ScreenPointToRay(const glm::mat4& viewProjection, vec2 screenPoint, vec2 screenSize) {
    const glm::mat4 inverse = glm::inverse(viewProjection);
    // Maps 0..size to -1..1, so pixel 480 of 1920 gives -0.5. An empty screen aims through the
    // centre.
    const vec2 ndc = screenSize.x > 0 && screenSize.y > 0
                         ? vec2(screenPoint.x / screenSize.x, screenPoint.y / screenSize.y) * 2.0f - 1.0f
                         : vec2(0);
    vec4 nearPoint = inverse * vec4(ndc, -1.0f, 1.0f);
    vec4 farPoint = inverse * vec4(ndc, 1.0f, 1.0f);
    Ray ray;
    // Falls back to the default ray, from the origin along +z.
    if (std::abs(nearPoint.w) < 1e-12f || std::abs(farPoint.w) < 1e-12f) return ray;
    ray.origin = vec3(nearPoint) / nearPoint.w;
    const vec3 d = vec3(farPoint) / farPoint.w - ray.origin;
    const float length = glm::length(d);
    if (length > 1e-12f) ray.direction = d / length;
    return ray;
}

}  // namespace engine
