/*
 * Computes where UI rectangles lie on their canvas and on the screen. Nothing is cached between
 * calls: each query finds the root canvas, collects the ancestors below it, and folds Place over
 * them from the outermost down to this object. Screen queries then pass the result through the
 * canvas's own mapping, while the reverse query undoes canvas, origin and scale in turn. With no
 * enabled canvas above, canvas points are taken as screen pixels.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

void RectTransform::Describe(TypeBuilder<RectTransform>& type) {
    type.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
}

namespace {

// Walks all the way to the scene root without stopping at the first hit, so with nested canvases
// the outermost enabled one wins. The object itself counts.
Canvas* TopCanvasOf(const SceneObject& object) {
    Canvas* top = nullptr;
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsEnabled()) top = c;
    return top;
}

// Without a canvas, rectangles lay out on a pixel canvas the size of the screen.
RectPlacement ScreenPlacement() {
    const UISystem* ui = UISystem::Instance();
    const vec2 screen = ui ? ui->ScreenSize() : vec2(Camera::ScreenSize());
    return {screen * 0.5f, vec2(1), screen, vec2(0.5f)};
}

RectPlacement PlacementOf(const SceneObject& object, const Canvas* root) {
    thread_local std::vector<const SceneObject*> chain;
    // The buffer is shared by calls on this thread. Entries from base up belong to this call, so a
    // nested call would leave the outer call's entries alone.
    const size_t base = chain.size();
    const SceneObject* o = &object;
    // Stops short of the canvas's own object, whose rectangle comes from RootPlacement instead of
    // from its anchors.
    for (; o && (!root || &root->sceneObject != o); o = o->Parent()) chain.push_back(o);
    RectPlacement p = root ? root->RootPlacement() : ScreenPlacement();
    // Runs backwards because a parent must be placed before its child. Objects without a
    // RectTransform are skipped, so a rectangle below one lays out in the nearest ancestor
    // rectangle.
    for (size_t i = chain.size(); i-- > base;)
        if (const auto* rt = chain[i]->GetComponent<RectTransform>()) p = RectTransform::Place(p, *rt);
    chain.resize(base);
    return p;
}

bool ToScreen(const Canvas* canvas, vec2 canvasPoint, vec2& screen) {
    if (!canvas) {
        screen = canvasPoint;
        return true;
    }
    return canvas->CanvasToScreen(canvasPoint, screen);
}

}  // namespace

// Works per axis in the parent's own space. For a parent 200 wide with pivot 0.5, anchors 0 and 1
// land at -100 and 100; a size delta of -20 gives width 180, and a child pivot of 0.5 puts the
// reference at 0. With equal anchors the region has no width and the size delta alone is the size.
RectPlacement RectTransform::Place(const RectPlacement& parent, const RectTransform& child) {
    const vec2 parentMin = parent.LocalMin();
    const vec2 anchorMinAt = parentMin + parent.size * child.anchorMin;
    const vec2 anchorMaxAt = parentMin + parent.size * child.anchorMax;
    const vec2 reference = glm::mix(anchorMinAt, anchorMaxAt, child.pivot);
    const vec3 scale = child.transform.LocalScale();
    RectPlacement p;
    p.size = anchorMaxAt - anchorMinAt + child.sizeDelta;
    p.pivot = child.pivot;
    p.origin = parent.ToCanvas(reference + child.anchoredPosition);
    // Scales multiply down the chain, but size stays unscaled; ToCanvas applies the scale.
    p.scale = parent.scale * vec2(scale.x, scale.y);
    return p;
}

Canvas* RectTransform::RootCanvas() const { return TopCanvasOf(sceneObject); }

RectPlacement RectTransform::Placement() const { return PlacementOf(sceneObject, RootCanvas()); }

RectF RectTransform::Rect() const {
    const RectPlacement p = Placement();
    const vec2 min = p.LocalMin();
    return {min.x, min.y, p.size.x, p.size.y};
}

std::array<vec2, 4> RectTransform::ScreenCorners() const {
    const Canvas* canvas = RootCanvas();
    const RectPlacement p = PlacementOf(sceneObject, canvas);
    const vec2 min = p.LocalMin();
    const vec2 max = min + p.size;
    const vec2 local[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
    std::array<vec2, 4> out{};
    for (int i = 0; i < 4; ++i) ToScreen(canvas, p.ToCanvas(local[i]), out[static_cast<size_t>(i)]);
    return out;
}

RectF RectTransform::ScreenRect() const {
    const auto c = ScreenCorners();
    vec2 lo = c[0], hi = c[0];
    // A canvas mapping may tilt the corners, so the box is taken over all four instead of two
    // opposite ones.
    for (const vec2& v : c) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

vec2 RectTransform::ScreenPosition() const {
    const Canvas* canvas = RootCanvas();
    vec2 out{0};
    ToScreen(canvas, PlacementOf(sceneObject, canvas).origin, out);
    return out;
}

bool RectTransform::ContainsScreenPoint(vec2 screenPoint) const {
    vec2 local;
    if (!ScreenPointToLocalPoint(screenPoint, local)) return false;
    // Rect is relative to the pivot, the same space as local, and its edges count as inside.
    const RectF r = Rect();
    return r.Contains(local);
}

bool RectTransform::ScreenPointToLocalPoint(vec2 screenPoint, vec2& local) const {
    const Canvas* canvas = RootCanvas();
    vec2 canvasPoint = screenPoint;
    if (canvas && !canvas->ScreenToCanvas(screenPoint, canvasPoint)) return false;
    const RectPlacement p = PlacementOf(sceneObject, canvas);
    // A rectangle scaled to nothing on either axis has no inverse mapping, so it is reported as a
    // miss and never contains a point.
    if (p.scale.x == 0.0f || p.scale.y == 0.0f) return false;
    local = (canvasPoint - p.origin) / p.scale;
    return true;
}

vec2 RectTransform::AnchoredPositionFor(vec2 parentLocalPoint) const {
    const SceneObject* parent = sceneObject.Parent();
    const Canvas* canvas = RootCanvas();
    // The canvas's own object, or one without a parent, is measured against the screen placement.
    const RectPlacement p = parent && (!canvas || &canvas->sceneObject != &sceneObject)
                                ? PlacementOf(*parent, canvas)
                                : ScreenPlacement();
    const vec2 parentMin = p.LocalMin();
    const vec2 reference = glm::mix(parentMin + p.size * anchorMin, parentMin + p.size * anchorMax, pivot);
    // Inverts the reference step of Place: if the anchors' reference is at -100 and the wanted
    // point at -70, the result is 30.
    return parentLocalPoint - reference;
}

}  // namespace engine
