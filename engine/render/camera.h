#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/render_frame.h"

namespace engine {

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1};
    vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A view into the world. The main camera (the first enabled one marked main) is what the
// window shows.
class Camera : public Component {
public:
    static void Describe(TypeBuilder<Camera>& type);

    float fieldOfView = 60;   // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 300;
    Color backgroundColor{0.62f, 0.80f, 0.95f, 1};
    bool isMain = true;

    static Camera* Main();
    // Screen size in pixels the camera maps to (set by the runner; headless 1280 x 720).
    static void SetScreenSize(int width, int height);
    static glm::ivec2 ScreenSize();

    float Aspect() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // Pixel position (origin bottom-left) to a world ray from the camera.
    Ray ScreenPointToRay(vec2 pixel) const;
    // World point to (pixel x, pixel y, distance in front of the camera).
    vec3 WorldToScreenPoint(vec3 world) const;
    RenderCamera ToRenderCamera() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
