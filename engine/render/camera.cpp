/*
 * Exposes a camera's settings to data files, derives its matrices from its transform and converts
 * between screen pixels and world space. The screen size is shared, so SetScreenSize changes the
 * aspect and the conversions of every camera at once. A camera is registered with the RenderSystem
 * while it is enabled.
 */
#include "engine/render/camera.h"

#include "engine/reflect/type_registry.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
glm::ivec2 screenSize{1280, 720};
}

void Camera::Describe(TypeBuilder<Camera>& type) {
    type.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("isMain", &Camera::isMain);
}

void Camera::SetScreenSize(int width, int height) {
    // Sizes below 1 become 1, because Aspect and ScreenPointToRay divide by them.
    screenSize = {width > 0 ? width : 1, height > 0 ? height : 1};
}
glm::ivec2 Camera::ScreenSize() { return screenSize; }

Camera* Camera::Main() { return RenderSystem::MainCamera(); }

float Camera::Aspect() const {
    return static_cast<float>(screenSize.x) / static_cast<float>(screenSize.y);
}

glm::mat4 Camera::ViewMatrix() const {
    const vec3 p = transform.Position();
    const quat r = transform.Rotation();
    return LookAtLH(p, p + r * axis::Forward, r * axis::Up);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return PerspectiveLH(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
}

RenderCamera Camera::ToRenderCamera() const {
    return RenderCamera::Perspective(transform.Position(), transform.Rotation(), fieldOfView,
                                     Aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(vec2 pixel) const {
    // Maps pixels to the range -1 to 1 without flipping y: at 1280x720, (0, 0) gives (-1, -1) and
    // (640, 360) gives (0, 0).
    const vec2 ndc{pixel.x / static_cast<float>(screenSize.x) * 2 - 1,
                   pixel.y / static_cast<float>(screenSize.y) * 2 - 1};
    const glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    // Takes two points under the same pixel at depths -1 and 1 back to world space. Dividing by w
    // undoes the perspective, and the ray runs from the first point towards the second.
    vec4 nearPoint = inv * vec4(ndc, -1, 1);
    vec4 farPoint = inv * vec4(ndc, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = vec3(nearPoint);
    ray.direction = glm::normalize(vec3(farPoint) - vec3(nearPoint));
    return ray;
}

vec3 Camera::WorldToScreenPoint(vec3 world) const {
    const vec4 clip = ProjectionMatrix() * ViewMatrix() * vec4(world, 1);
    // Distance along the viewing direction, negative behind the camera. Points there still get x
    // and y values, so callers should check the sign.
    const float depth = glm::dot(world - transform.Position(), transform.Forward());
    // A w near zero would blow up the division below, so the point is reported at (0, 0) with its
    // depth.
    if (std::abs(clip.w) < 1e-6f) return {0, 0, depth};
    const vec3 ndc = vec3(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f * static_cast<float>(screenSize.x),
            (ndc.y + 1) * 0.5f * static_cast<float>(screenSize.y), depth};
}

void Camera::OnEnable() { RenderSystem::Register(*this); }
void Camera::OnDisable() { RenderSystem::Unregister(*this); }

}  // namespace engine
