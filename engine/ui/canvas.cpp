/*
 * Works out how a UI canvas maps to the screen: its scale, its root rectangle and the conversion
 * of points between canvas plane and pixels. Screen canvases put the scale into the root
 * placement, so their plane is already in pixels and conversion copies the point. World canvases
 * go through the plane's matrix and the UI system's view-projection in both directions. An enabled
 * canvas is registered with the UI system, and the queries have fallbacks for when that system
 * does not exist.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& type) {
    RegisterEnum<CanvasRenderMode>(
        {{"ScreenOverlay", CanvasRenderMode::ScreenOverlay}, {"WorldSpace", CanvasRenderMode::WorldSpace}});
    RegisterEnum<CanvasScaleMode>({{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                   {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    type.Field("renderMode", &Canvas::renderMode)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("constantScaleFactor", &Canvas::constantScaleFactor)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("faceCamera", &Canvas::faceCamera);
}

UISystem* Canvas::System() const { return UISystem::Instance(); }

vec2 Canvas::ScreenSize() const {
    const UISystem* ui = System();
    return ui ? ui->ScreenSize() : vec2(Camera::ScreenSize());
}

// Blending logarithms treats doubling and halving as equal steps. For a 1920x1080 reference on a
// 3840x1080 screen the logs are 1 and 0, so match 0 gives 2, match 1 gives 1 and match 0.5 gives
// about 1.41.
float Canvas::ScaleFactor() const {
    if (IsWorldSpace()) return 1.0f;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return std::isfinite(constantScaleFactor) && constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    const vec2 screen = ScreenSize();
    const vec2 reference = referenceResolution;
    // Written as a negated test so that NaN falls back to 1 as well.
    if (!(reference.x > 0 && reference.y > 0)) return 1.0f;
    // std::clamp would let NaN through, hence the finite check before it.
    const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

bool Canvas::IsRoot() const {
    // The walk starts at the parent, so this canvas's own enabled state does not matter.
    for (const SceneObject* o = sceneObject.Parent(); o; o = o->Parent())
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsEnabled()) return false;
    return true;
}

RectPlacement Canvas::RootPlacement() const {
    const RectTransform* rt = sceneObject.GetComponent<RectTransform>();
    RectPlacement p;
    p.pivot = rt ? rt->pivot : vec2(0.5f);
    if (IsWorldSpace()) {
        p.size = rt ? rt->sizeDelta : vec2(100);
        return p;  // origin at the object, one unit per unit of its transform
    }
    const vec2 screen = ScreenSize();
    const float scale = ScaleFactor();
    // Size times scale always covers the screen: 3840x2160 at scale 2 gives 1920x1080 units, and a
    // centred pivot puts the origin at pixel (1920, 1080).
    p.size = screen / scale;
    p.scale = vec2(scale);
    p.origin = p.pivot * screen;
    return p;
}

glm::mat4 Canvas::PlaneToWorld() const {
    const glm::mat4& world = transform.LocalToWorld();
    const Camera* camera = faceCamera ? Camera::Main() : nullptr;
    if (!camera) return world;
    const glm::mat4 turn = glm::mat4_cast(camera->transform.Rotation());
    glm::mat4 m(1.0f);
    // Each column's length is the object's scale along that axis. Putting it on the camera's axes
    // keeps the size and replaces the rotation; the position is copied below.
    for (int i = 0; i < 3; ++i) m[i] = turn[i] * glm::length(vec3(world[i]));
    m[3] = world[3];
    return m;
}

bool Canvas::CanvasToScreen(vec2 canvasPoint, vec2& screenPoint) const {
    if (!IsWorldSpace()) {
        screenPoint = canvasPoint;
        return true;
    }
    const UISystem* ui = System();
    const vec3 world = vec3(PlaneToWorld() * vec4(canvasPoint, 0.0f, 1.0f));
    const glm::mat4 vp = ui ? ui->WorldViewProjection() : glm::mat4(1);
    const vec3 s = engine::WorldToScreenPoint(vp, world, ScreenSize());
    screenPoint = vec2(s);
    // The point is written even when this is false, so callers must check the result before using
    // it.
    return s.z > 0.0f;
}

bool Canvas::ScreenToCanvas(vec2 screenPoint, vec2& canvasPoint) const {
    if (!IsWorldSpace()) {
        canvasPoint = screenPoint;
        return true;
    }
    // The pointer's ray, unprojected straight into the canvas's own space.
    const UISystem* ui = System();
    const glm::mat4 vp = ui ? ui->WorldViewProjection() : glm::mat4(1);
    // Inverting the combined matrix puts the ray in canvas space, where the canvas is simply the
    // plane z = 0.
    const glm::mat4 toLocal = glm::inverse(vp * PlaneToWorld());
    const vec2 screen = ScreenSize();
    const vec2 ndc = vec2(screenPoint.x / screen.x, screenPoint.y / screen.y) * 2.0f - 1.0f;
    const vec4 nearPoint = toLocal * vec4(ndc, -1.0f, 1.0f);
    const vec4 farPoint = toLocal * vec4(ndc, 1.0f, 1.0f);
    // Dividing by a w this close to zero would give no usable point.
    if (std::abs(nearPoint.w) < 1e-12f || std::abs(farPoint.w) < 1e-12f) return false;
    const vec3 origin = vec3(nearPoint) / nearPoint.w;
    const vec3 direction = vec3(farPoint) / farPoint.w - origin;
    // A ray parallel to the canvas never meets it.
    if (std::abs(direction.z) < 1e-9f) return false;
    // Solves origin.z + t * direction.z = 0, with t = 0 at the near point and 1 at the far one: z
    // 4 and direction -8 give t = 0.5. A negative t lies before the near point and is rejected.
    const float t = -origin.z / direction.z;
    if (t < 0) return false;
    canvasPoint = vec2(origin + direction * t);
    return true;
}

void Canvas::OnEnable() {
    if (UISystem* ui = System()) ui->AddCanvas(this);
}

// The UI system was given a raw pointer to this canvas, so it is withdrawn here. The null check
// covers a system that is already gone.
void Canvas::OnDisable() {
    if (UISystem* ui = System()) ui->RemoveCanvas(this);
}

}  // namespace engine
