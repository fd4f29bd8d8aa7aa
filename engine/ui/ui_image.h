#pragma once
#include <string>
#include <vector>

#include "engine/ui/ui_graphic.h"

namespace engine {

enum class UIImageType { Simple, Filled, Sliced };
enum class UIFillMethod { Horizontal, Vertical, Radial360 };

// A sprite stretched over its rectangle, optionally drawn only in part (progress bars, charge
// rings), or sliced: the sprite's border (sprite pixels: left, bottom, right, top) keeps its
// size, sliceScale canvas units a sprite pixel, and only the middle stretches, so a rounded
// panel keeps round corners at any size. The fill grows from fillOrigin: horizontal 0 = left, 1 = right; vertical 0 = bottom,
// 1 = top; radial 0 = bottom, 1 = right, 2 = top, 3 = left, turning clockwise or not. The whole
// rectangle catches the pointer whatever the fill.
class UIImage : public UIGraphic {
public:
    static void Describe(TypeBuilder<UIImage>& type);

    std::string sprite;  // asset path; empty draws the colour alone
    UIImageType imageType = UIImageType::Simple;
    UIFillMethod fillMethod = UIFillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    vec4 sliceBorder{0};
    float sliceScale = 1;

    float FillAmount() const;  // clamped to [0, 1]
    void SetFillAmount(float value);
    void SetSprite(std::string path) { sprite = std::move(path); }

    // The drawn part as triangles (three points each) in the unit square of the rectangle,
    // (0, 0) bottom-left; also the texture coordinates. Replaces `out`.
    void FillTriangles(std::vector<vec2>& out) const;
    // A sliced image's nine parts as triangles: positions in the unit square of its rectangle
    // and the sprite's coordinates for each. The rectangle is `rectPixels` on screen, the sprite
    // `spritePixels`, and a sprite pixel of the border `pixelsPerSpritePixel` on screen; borders
    // wider than half the rectangle shrink to fit.
    void SlicedTriangles(vec2 rectPixels, vec2 spritePixels, float pixelsPerSpritePixel,
                         std::vector<vec2>& positions, std::vector<vec2>& uvs) const;
};

}  // namespace engine
