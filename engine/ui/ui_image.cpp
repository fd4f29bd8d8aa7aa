#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_registry.h"

namespace engine {

void UIImage::Describe(TypeBuilder<UIImage>& type) {
    RegisterEnum<UIImageType>({{"Simple", UIImageType::Simple}, {"Filled", UIImageType::Filled}});
    RegisterEnum<UIFillMethod>({{"Horizontal", UIFillMethod::Horizontal},
                                {"Vertical", UIFillMethod::Vertical},
                                {"Radial360", UIFillMethod::Radial360}});
    type.Base<UIGraphic>()
        .Field("sprite", &UIImage::sprite)
        .Field("imageType", &UIImage::imageType)
        .Field("fillMethod", &UIImage::fillMethod)
        .Field("fillOrigin", &UIImage::fillOrigin)
        .Field("fillClockwise", &UIImage::fillClockwise)
        .Field("fillAmount", &UIImage::fillAmount)
        .Method("SetFillAmount", &UIImage::SetFillAmount)
        .Method("SetSprite", &UIImage::SetSprite);
}

float UIImage::FillAmount() const {
    return std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
}

void UIImage::SetFillAmount(float value) {
    fillAmount = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

namespace {

void AddQuad(std::vector<vec2>& out, vec2 min, vec2 max) {
    out.insert(out.end(), {min, {min.x, max.y}, max, min, max, {max.x, min.y}});
}

// The point of the unit square's edge seen from its centre at an angle (degrees, counter-clockwise
// from +x).
vec2 EdgePoint(float degrees) {
    const float r = glm::radians(degrees);
    const vec2 d{std::cos(r), std::sin(r)};
    return vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
}

}  // namespace

void UIImage::FillTriangles(std::vector<vec2>& out) const {
    out.clear();
    const float amount = imageType == UIImageType::Filled ? FillAmount() : 1.0f;
    if (amount <= 0.0f) return;
    if (amount >= 1.0f) {
        AddQuad(out, vec2(0), vec2(1));
        return;
    }
    const bool fromFar = fillOrigin == 1;
    switch (fillMethod) {
        case UIFillMethod::Horizontal:
            AddQuad(out, {fromFar ? 1 - amount : 0, 0}, {fromFar ? 1 : amount, 1});
            return;
        case UIFillMethod::Vertical:
            AddQuad(out, {0, fromFar ? 1 - amount : 0}, {1, fromFar ? 1 : amount});
            return;
        case UIFillMethod::Radial360: {
            // Origins: bottom, right, top, left.
            static constexpr float kStart[4] = {270, 0, 90, 180};
            const float start = kStart[static_cast<size_t>(std::clamp(fillOrigin, 0, 3))];
            const float sweep = amount * 360.0f;
            const float sign = fillClockwise ? -1.0f : 1.0f;
            const vec2 centre(0.5f);
            float covered = 0;
            vec2 previous = EdgePoint(start);
            while (covered < sweep) {
                // Next corner (odd multiple of 45 degrees) or the end of the sweep.
                const float at = start + sign * covered;
                const float nextCorner = fillClockwise ? std::floor((at - 45.0f) / 90.0f) * 90.0f + 45.0f
                                                       : std::floor((at - 45.0f) / 90.0f + 1.0f) * 90.0f + 45.0f;
                float step = std::abs(nextCorner - at);
                if (step < 1e-4f) step = 90.0f;
                step = std::min(step, sweep - covered);
                covered += step;
                const vec2 next = EdgePoint(start + sign * covered);
                out.insert(out.end(), {centre, previous, next});
                previous = next;
            }
            return;
        }
    }
}

}  // namespace engine
