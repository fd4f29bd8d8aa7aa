#pragma once
#include "engine/core/math.h"

namespace engine {

// What UI and pointer code need of a camera. The game camera implements it; the UI projects
// world points and casts pointer rays with it.
class ScreenCamera {
public:
    virtual ~ScreenCamera() = default;
    // Left-handed view, OpenGL clip space (depth -1 at the near plane, 1 at the far plane).
    virtual glm::mat4 ViewProjection() const = 0;
};

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1};  // unit length
};

// Pixels with the origin bottom-left; z is the clip-space w, positive in front of the camera.
vec3 WorldToScreenPoint(const glm::mat4& viewProjection, vec3 worldPoint, vec2 screenSize);
// The ray from the near plane through a screen point (pixels, origin bottom-left).
Ray ScreenPointToRay(const glm::mat4& viewProjection, vec2 screenPoint, vec2 screenSize);

}  // namespace engine
