/*
 * Places child rows from the top down in two passes over the same children: the first adds up
 * their heights, the second sets their positions. Both must skip the same children and measure
 * heights alike, or the rows won't fit the computed height.
 */
#include "engine/ui/ui_stack.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void UIStack::Describe(TypeBuilder<UIStack>& type) {
    type.Field("padding", &UIStack::padding)
        .Field("spacing", &UIStack::spacing)
        .Field("fitHeight", &UIStack::fitHeight)
        .Field("minHeight", &UIStack::minHeight);
}

namespace {
float Finite(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
// Exact comparison: a child anchored even slightly off the middle row is left out.
bool Stacked(const RectTransform& rt) { return rt.anchorMin.y == 0.5f && rt.anchorMax.y == 0.5f; }
}  // namespace

void UIStack::Arrange() {
    RectTransform* own = sceneObject.GetComponent<RectTransform>();
    if (!own) return;
    const float pad = Finite(padding), gap = Finite(spacing);
    float content = 0;
    int count = 0;
    for (const auto& child : sceneObject.Children()) {
        if (!child->ActiveSelf()) continue;
        const RectTransform* rt = child->GetComponent<RectTransform>();
        if (!rt || !Stacked(*rt)) continue;
        content += Finite(rt->sizeDelta.y) * std::abs(child->transform.LocalScale().y);
        ++count;
    }
    if (count > 1) content += gap * static_cast<float>(count - 1);
    if (fitHeight) own->sizeDelta.y = std::max(Finite(minHeight), content + 2 * pad);
    // Rows hang from the top of the rectangle, whatever its height; a child's anchored position
    // counts from the middle row of this rectangle.
    const float height = own->Size().y;
    const float pivot = own->pivot.y;
    float top = (1 - pivot) * height - pad;
    const float middle = height * (0.5f - pivot);
    for (const auto& child : sceneObject.Children()) {
        if (!child->ActiveSelf()) continue;
        RectTransform* rt = child->GetComponent<RectTransform>();
        if (!rt || !Stacked(*rt)) continue;
        const float h = Finite(rt->sizeDelta.y) * std::abs(child->transform.LocalScale().y);
        // Rows of 40 and 20 with padding 16 and spacing 8 make a height of 100. With centred
        // pivots top starts at 34, so the first row sits at 14; top drops by 48 to -14 and the
        // second sits at -24.
        rt->anchoredPosition.y = top - (1 - rt->pivot.y) * h - middle;
        top -= h + gap;
    }
}

}  // namespace engine
