#pragma once
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle: x, y is the lower-left corner.
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
    vec2 Min() const { return {x, y}; }
    vec2 Max() const { return {x + width, y + height}; }
    vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const RectF&) const = default;
};

// Where a rectangle sits: its own space has the origin at its pivot and runs in canvas units;
// a point of it lands on the canvas plane at origin + scale * point.
struct RectPlacement {
    vec2 origin{0};
    vec2 scale{1};
    vec2 size{0};
    vec2 pivot{0.5f};
    vec2 LocalMin() const { return -pivot * size; }
    vec2 ToCanvas(vec2 local) const { return origin + scale * local; }
};

// A UI rectangle laid out inside its parent's rectangle: the anchors pick a region of the parent
// (fractions of its size), the size delta adds to that region's size, and the anchored position
// moves the pivot away from the anchors' reference point. The object's local scale (x, y)
// scales the rectangle and its children about the pivot. The root rectangle of a screen canvas
// is driven by the canvas to cover the screen.
class RectTransform : public Component {
public:
    static void Describe(TypeBuilder<RectTransform>& type);

    vec2 anchorMin{0.5f};
    vec2 anchorMax{0.5f};
    vec2 anchoredPosition{0};
    vec2 sizeDelta{100};
    vec2 pivot{0.5f};

    // The canvas whose layout this rectangle follows: the topmost enabled canvas above it.
    Canvas* RootCanvas() const;
    // Computed now from the parent chain, so it is right even between layout passes.
    RectPlacement Placement() const;
    // Size in canvas units after anchoring.
    vec2 Size() const { return Placement().size; }
    // Own space: lower-left corner relative to the pivot, in canvas units.
    RectF Rect() const;
    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<vec2, 4> ScreenCorners() const;
    RectF ScreenRect() const;
    vec2 ScreenPosition() const;  // the pivot, in pixels
    bool ContainsScreenPoint(vec2 screenPoint) const;
    // The point of this rectangle's own space under a screen point; false when the screen point
    // misses the canvas plane (a world canvas seen edge-on).
    bool ScreenPointToLocalPoint(vec2 screenPoint, vec2& local) const;
    // The anchored position that puts the pivot on a point of the parent's own space.
    vec2 AnchoredPositionFor(vec2 parentLocalPoint) const;

    // Placement of a child rectangle inside a laid-out parent.
    static RectPlacement Place(const RectPlacement& parent, const RectTransform& child);
};

}  // namespace engine
