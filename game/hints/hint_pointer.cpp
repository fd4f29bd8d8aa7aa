/*
 * Keeps an arrow on the border of the screen for a target that is out of view. Show stores the
 * target and activates the object; from then on each late update projects the target through the
 * camera, PlaceOnEdge turns that point into a border point and an angle, and Place moves the arrow
 * and its icon there. The angle field carries the result from PlaceOnEdge to Place, so the two
 * must run in that order.
 */
#include "game/hints/hint_pointer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/camera/camera_rig.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec2;
using engine::vec3;

void HintPointer::Describe(engine::TypeBuilder<HintPointer>& type) {
    type.Field("pointerIMG", &HintPointer::pointerIMG)
        .Field("iconIMG", &HintPointer::iconIMG)
        .Field("iconPivot", &HintPointer::iconPivot)
        .Field("borderSize", &HintPointer::borderSize)
        .Field("upSprite", &HintPointer::upSprite)
        .Field("leftSprite", &HintPointer::leftSprite)
        .Field("downSprite", &HintPointer::downSprite)
        .Field("rightSprite", &HintPointer::rightSprite)
        .Method("Hide", &HintPointer::Hide);
}

void HintPointer::OnCreate() {
    player = RigidPlayerController::Instance;
}

bool HintPointer::PlaceOnEdge(vec3 p, vec2 screen, float b, vec2& out, float& outAngle) {
    float x = p.x, y = p.y;
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(p.z);
    if (!finite || p.z < 0) {
        // Behind the camera the projection comes out mirrored through the centre: turned back,
        // it is pushed out to the border along its direction from the centre.
        const vec2 c = screen * 0.5f;
        // A point that is not finite has no usable direction, so it is sent straight down, as is
        // one that mirrors almost onto the centre: both end in the middle of the bottom edge.
        vec2 d = finite ? vec2(screen.x - x, screen.y - y) - c : vec2(0, -1);
        if (std::abs(d.x) < 1e-3f && std::abs(d.y) < 1e-3f) d = {0, -1};
        const float hx = std::max(c.x - b, 0.0f), hy = std::max(c.y - b, 0.0f);
        const float inf = std::numeric_limits<float>::infinity();
        const float sx = d.x != 0 ? hx / std::abs(d.x) : inf;
        const float sy = d.y != 0 ? hy / std::abs(d.y) : inf;
        // The smaller scale belongs to the border met first. On a 1920 x 1080 screen with a border
        // of 100, a point at (1200, 540) behind the camera gives d = (-240, 0), sx = 860 / 240 and
        // sy infinite, so x becomes 960 - 860 = 100 and the angle 90.
        const float s = std::min(sx, sy);
        x = c.x + d.x * s;
        y = c.y + d.y * s;
        // Snaps to the exact border value: a rounding error just inside it would make the test
        // below take the target as visible.
        if (sx <= sy) x = d.x > 0 ? screen.x - b : b;
        if (sy <= sx) y = d.y > 0 ? screen.y - b : b;
    }
    const bool off = x <= b || y <= b || x >= screen.x - b || y >= screen.y - b;
    if (!off) return false;
    float a = outAngle;
    if (x <= b) {
        a = 90;
        x = b;
    }
    if (x >= screen.x - b) {
        a = 270;
        x = screen.x - b;
    }
    // The vertical checks come last, so in a corner up or down wins over left or right: (50, 1050)
    // on that screen gives (100, 980) with angle 0.
    if (y <= b) {
        a = 180;
        y = b;
    }
    if (y >= screen.y - b) {
        a = 0;
        y = screen.y - b;
    }
    out = {x, y};
    outAngle = a;
    return true;
}

void HintPointer::Show(engine::SceneObject* newTarget, const std::string& icon) {
    sceneObject.SetActive(true);
    if (!icon.empty())
        if (engine::UIImage* image = iconIMG.Get()) image->SetSprite(icon);
    target = newTarget;
    if (!newTarget)
        engine::Log::Warning("HintPointer on " + sceneObject.Path() +
                             " was given no target to point at.");
}

void HintPointer::Hide() {
    sceneObject.SetActive(false);
}

void HintPointer::SetImagesShown(bool shown) {
    if (imagesShown == shown) return;
    imagesShown = shown;
    if (engine::UIImage* image = pointerIMG.Get()) image->SetEnabled(shown);
    if (engine::UIImage* image = iconIMG.Get()) image->SetEnabled(shown);
}

void HintPointer::Place(vec2 screenPoint) {
    auto* rect = sceneObject.GetComponent<engine::RectTransform>();
    engine::SceneObject* parent = sceneObject.Parent();
    auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    vec2 local{0};
    if (rect && parentRect && parentRect->ScreenPointToLocalPoint(screenPoint, local))
        rect->anchoredPosition = rect->AnchoredPositionFor(local);
    transform.SetLocalRotation(engine::EulerToQuat(vec3(0, 0, angle)));
    // Exact comparison works because PlaceOnEdge assigns only 0, 90, 180 or 270 and the field
    // starts at 0.
    const std::string& sprite = angle == 90    ? leftSprite
                                : angle == 180 ? downSprite
                                : angle == 270 ? rightSprite
                                               : upSprite;
    if (engine::UIImage* image = pointerIMG.Get();
        image && !sprite.empty() && image->sprite != sprite)
        image->SetSprite(sprite);
    // The icon stays upright on its pivot whichever way the arrow points.
    engine::UIImage* icon = iconIMG.Get();
    engine::RectTransform* pivot = iconPivot.Get();
    auto* iconRect = icon ? icon->sceneObject.GetComponent<engine::RectTransform>() : nullptr;
    engine::SceneObject* iconParent = iconRect ? icon->sceneObject.Parent() : nullptr;
    auto* iconParentRect = iconParent ? iconParent->GetComponent<engine::RectTransform>() : nullptr;
    // The pivot's position is read after the arrow has been moved and turned, so the icon follows
    // this frame's placement and not the last one.
    if (pivot && iconRect && iconParentRect &&
        iconParentRect->ScreenPointToLocalPoint(pivot->ScreenPosition(), local))
        iconRect->anchoredPosition = iconRect->AnchoredPositionFor(local);
}

void HintPointer::OnLateUpdate() {
    engine::SceneObject* t = target.Get();
    if (!t) return;
    engine::Camera* cam = nullptr;
    if (CameraRig* rig = CameraRig::Instance.Get()) cam = rig->Cam();
    if (!cam) cam = engine::Camera::Main();
    if (!cam) return;
    const glm::ivec2 size = engine::Camera::ScreenSize();
    const vec3 p = cam->WorldToScreenPoint(t->transform.Position());
    vec2 edge{0};
    if (!PlaceOnEdge(p, vec2(size), borderSize, edge, angle)) {
        // Only the images go off; the object stays active, so a later update can bring the arrow
        // back.
        SetImagesShown(false);
        return;
    }
    SetImagesShown(true);
    at = edge;
    Place(edge);
}

}  // namespace game
