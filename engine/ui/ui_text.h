#pragma once
#include <string>

#include "engine/ui/ui_graphic.h"

namespace engine {

enum class UITextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A rich-text label laid out inside its rectangle. Tags: <color=#rrggbb[aa]>, <size=N>, <b>.
// Labels do not catch the pointer unless raycastTarget is set, so a caption never hides the
// touch stick or the button below it.
class UIText : public UIGraphic {
public:
    static void Describe(TypeBuilder<UIText>& type);

    UIText();

    std::string text;
    std::string font;  // asset path of a TrueType font; empty uses the default font
    float fontSize = 32;  // canvas units
    UITextAlignment alignment = UITextAlignment::MiddleCenter;
    bool richText = true;
    bool wrap = false;
    float lineSpacing = 1;

    void SetText(std::string value) { text = std::move(value); }
    const std::string& Text() const { return text; }
};

}  // namespace engine
