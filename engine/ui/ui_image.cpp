/*
 * Turns an image's settings into triangles in the unit square, leaving the mapping to the screen
 * to the caller. FillTriangles yields a whole quad, a cut quad or a fan around the centre;
 * SlicedTriangles yields up to nine quads with separate texture coordinates. Both empty their
 * output first and add six points a quad or three a fan step. Broken numbers are replaced on the
 * way in, so they don't reach the vertices.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_registry.h"

namespace engine {

void UIImage::Describe(TypeBuilder<UIImage>& type) {
    RegisterEnum<UIImageType>(
        {{"Simple", UIImageType::Simple}, {"Filled", UIImageType::Filled}, {"Sliced", UIImageType::Sliced}});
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
        .Field("sliceBorder", &UIImage::sliceBorder)
        .Field("sliceScale", &UIImage::sliceScale)
        .Method("SetFillAmount", &UIImage::SetFillAmount)
        .Method("SetSprite", &UIImage::SetSprite);
}

float UIImage::FillAmount() const {
    // The field is public and can be set without SetFillAmount, so it is clamped again on reading.
    // Clamping would let NaN through, hence the separate test, which falls back to a full image.
    return std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
}

void UIImage::SetFillAmount(float value) {
    fillAmount = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

namespace {

// Two triangles sharing the diagonal from min to max.
void AddQuad(std::vector<vec2>& out, vec2 min, vec2 max) {
    out.insert(out.end(), {min, {min.x, max.y}, max, min, max, {max.x, min.y}});
}

// The point of the unit square's edge seen from its centre at an angle (degrees, counter-clockwise
// from +x).
vec2 EdgePoint(float degrees) {
    const float r = glm::radians(degrees);
    const vec2 d{std::cos(r), std::sin(r)};
    // Scales the direction until its longer component is 0.5, which lands on the square's edge: 0
    // degrees gives (1, 0.5) and 45 degrees gives the corner (1, 1).
    return vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
}

}  // namespace

void UIImage::FillTriangles(std::vector<vec2>& out) const {
    out.clear();
    const float amount = imageType == UIImageType::Filled ? FillAmount() : 1.0f;
    if (amount <= 0.0f) return;
    // A full radial fill ends here too, as one quad instead of a fan.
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
            // The fan breaks at corners because a triangle spanning one would cut it off.
            // Clockwise from the bottom with amount 0.25, the sweep is 90: the first step runs
            // from 270 to the corner at 225, the second from 225 to 180, filling the bottom-left
            // quarter.
            while (covered < sweep) {
                // Next corner (odd multiple of 45 degrees) or the end of the sweep.
                const float at = start + sign * covered;
                const float nextCorner = fillClockwise ? std::floor((at - 45.0f) / 90.0f) * 90.0f + 45.0f
                                                       : std::floor((at - 45.0f) / 90.0f + 1.0f) * 90.0f + 45.0f;
                float step = std::abs(nextCorner - at);
                // Standing on a corner, the formula can return that same corner; a zero step would
                // loop forever, so the next one is a quarter turn on.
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

void UIImage::SlicedTriangles(vec2 rectPixels, vec2 spritePixels, float pixelsPerSpritePixel,
                              std::vector<vec2>& positions, std::vector<vec2>& uvs) const {
    positions.clear();
    uvs.clear();
    auto finite = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    const vec2 rect{finite(rectPixels.x), finite(rectPixels.y)};
    const vec2 sprite{finite(spritePixels.x), finite(spritePixels.y)};
    if (rect.x <= 0 || rect.y <= 0 || sprite.x <= 0 || sprite.y <= 0) return;
    const float scale = finite(pixelsPerSpritePixel);
    // Border widths in sprite pixels, each pair no wider than the sprite.
    vec4 b{finite(sliceBorder.x), finite(sliceBorder.y), finite(sliceBorder.z), finite(sliceBorder.w)};
    // Borders of 8 and 4 on a sprite 10 wide become 5 and 5, leaving no middle.
    if (b.x + b.z > sprite.x) b.x = b.z = sprite.x * 0.5f;
    if (b.y + b.w > sprite.y) b.y = b.w = sprite.y * 0.5f;
    // On screen, as fractions of the rectangle; a pair wider than the rectangle shares it.
    float l = b.x * scale / rect.x, r = b.z * scale / rect.x;
    float d = b.y * scale / rect.y, t = b.w * scale / rect.y;
    if (l + r > 1) {
        // Shares of 0.9 and 0.6 shrink by 1 / 1.5 to 0.6 and 0.4, keeping their proportion. The
        // texture cuts below still use the unshrunk borders.
        const float k = 1 / (l + r);
        l *= k, r *= k;
    }
    if (d + t > 1) {
        const float k = 1 / (d + t);
        d *= k, t *= k;
    }
    const float xs[4] = {0, l, 1 - r, 1}, ys[4] = {0, d, 1 - t, 1};
    const float us[4] = {0, b.x / sprite.x, 1 - b.z / sprite.x, 1};
    const float vs[4] = {0, b.y / sprite.y, 1 - b.w / sprite.y, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Parts without area are left out of both lists together, so positions and uvs stay
            // paired; with no borders just the middle quad remains.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            AddQuad(positions, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]});
            AddQuad(uvs, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
        }
    }
}

}  // namespace engine
